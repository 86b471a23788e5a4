#include <gtest/gtest.h>

#include <memory>
#include <string>
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/DataSetRowSource.h"
#include "platform/report/Report.h"

namespace {

class DataSetRowSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<db::Database>("Data_Base");
        db->DriverName = "sqlite";
        db->Params.add("DATABASE NAME=:memory:");
        db->Open();
        db->Execute("create table produto (codigo number(10), descricao varchar2(40), preco number(15,2), validade date)");
        db->Execute("insert into produto values (1, 'Picanha', 89.9, 46022)");
        db->Execute("insert into produto values (2, 'Maminha', 1234.5, null)");
        db->Execute("insert into produto values (3, 'Fraldinha', null, 46024)");
        q.SQL().add("select codigo, descricao, preco, validade from produto order by codigo");
        q.Open();
    }

    std::unique_ptr<db::Database> db;
    db::Query q{"Data_Base"};
};

TEST_F(DataSetRowSourceTest, AReportPrintsTheFieldsDisplayTextsWithoutMovingTheDataSet) {
    q.FieldByName("PRECO").DisplayFormat = "#,##0.00";
    q.FieldByName("DESCRICAO").OnGetText = [](db::Field& f, std::string& text, bool) {
        text = "<" + f.AsString() + ">";
    };
    q.Last();
    report::DataSetRowSource src(q);
    report::Report r;
    r.detail().height = 5;
    r.detail().addDataText("c", {0, 0, 20, 5}, "codigo");  // field names match without case
    r.detail().addDataText("d", {20, 0, 40, 5}, "DESCRICAO");
    r.detail().addDataText("p", {60, 0, 30, 5}, "PRECO");
    r.detail().addDataText("v", {90, 0, 30, 5}, "VALIDADE");
    r.setRowSource(&src);
    const report::Document doc = r.prepare();
    EXPECT_EQ(doc.pageText(0),
              "1\n<Picanha>\n89,90\n31/12/2025\n"
              "2\n<Maminha>\n1.234,50\n\n"
              "3\n<Fraldinha>\n\n02/01/2026\n");
    EXPECT_EQ(q.RecNo(), 3) << "the data set stays on its row";
}

TEST_F(DataSetRowSourceTest, FieldsKeepTheirKindsAndLabels) {
    q.FieldByName("PRECO").DisplayLabel = "Preço";
    report::DataSetRowSource src(q);
    ASSERT_EQ(src.fieldCount(), 4);
    EXPECT_EQ(src.displayLabel(2), "Preço");
    EXPECT_EQ(src.displayLabel(1), "descricao") << "no label: the name as selected";
    EXPECT_TRUE(report::IsNumericKind(src.fieldKind(0)));
    EXPECT_EQ(src.fieldKind(1), report::FieldKind::Text);
    EXPECT_EQ(src.fieldKind(3), report::FieldKind::DateTime);
}

TEST_F(DataSetRowSourceTest, AClosedDataSetHasNoRows) {
    q.Close();
    report::DataSetRowSource src(q);
    src.first();
    EXPECT_TRUE(src.eof());
}

}  // namespace
