// The listing built from real grids over a query, as list screens call it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "framework/U_Listagem5.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"

namespace {

class ListagemGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_unique<db::Database>("Data_Base");
        database->DriverName = "sqlite";
        database->Params.add("DATABASE NAME=:memory:");
        database->Open();
        database->Execute("create table pedido (id number(10), cliente varchar2(40), valor number(15,2), emissao date)");
        database->Execute("insert into pedido values (1, 'Açougue Boi Gordo', 1500.5, 46022)");
        database->Execute("insert into pedido values (2, 'Mercado Central', 320, 46023)");
        query = std::make_unique<db::Query>("Data_Base");
        query->SQL().add("select id, cliente, valor, emissao from pedido order by id");
        query->Open();
        form = ui::CreateForm<ui::Form>(&app, "F_Lista");
        ds = new ui::DataSource(form, "DS_MainTable", query.get());
    }
    void TearDown() override {
        form->Free();
        query.reset();
        database.reset();
    }

    ui::Grid* MakeGrid(ui::GridKind kind) {
        auto* grid = new ui::Grid(form, form, "Grid" + std::to_string(++grids), kind);
        grid->SetDataSource(ds);
        grid->AddColumn("colId", "ID", "Pedido", 60);
        grid->AddColumn("colCliente", "CLIENTE", "Cliente", 220);
        grid->AddColumn("colValor", "VALOR", "Valor", 90);
        grid->AddColumn("colEmissao", "EMISSAO", "Emissão", 90)->SetVisible(false);
        return grid;
    }

    ui::Application app{"Teste"};
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Query> query;
    ui::Form* form = nullptr;
    ui::DataSource* ds = nullptr;
    int grids = 0;
};

TEST_F(ListagemGridTest, EachGridKindGivesItsColumnsAlignmentsAndRows) {
    struct Case {
        ui::GridKind kind;
        std::vector<std::string> captions;
        std::vector<report::Align> aligns;
        const char* why;
    };
    using report::Align;
    const Case cases[] = {
        {ui::GridKind::DBGrid, {"Pedido", "Cliente", "Valor", "Emissão"},
         {Align::Right, Align::Left, Align::Right, Align::Left}, "hidden column printed; only numbers right"},
        {ui::GridKind::TableView, {"Pedido", "Cliente", "Valor", "Emissão"},
         {Align::Right, Align::Right, Align::Right, Align::Right}, "texts and dates right too"},
        {ui::GridKind::BandedTableView, {"Pedido", "Cliente", "Valor"},
         {Align::Right, Align::Right, Align::Right}, "hidden column left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ui::Grid* grid = MakeGrid(c.kind);
        TF_Listagem5 l;
        l.Logotipo = nullptr;
        l.CriaRelatorio(*grid);
        std::vector<std::string> captions;
        std::vector<report::Align> aligns;
        for (const auto& e : l.ColumnHeaderBand1.elements()) {
            captions.push_back(dynamic_cast<report::Label&>(*e).text);
            aligns.push_back(dynamic_cast<report::Label&>(*e).align);
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(aligns, c.aligns);
        const std::string text = l.prepare().pageText(0);
        EXPECT_NE(text.find("Açougue Boi Gordo\n"), std::string::npos);
        EXPECT_NE(text.find("Mercado Central\n"), std::string::npos);
    }
}

TEST_F(ListagemGridTest, AGridWithoutADataSetGivesAnEmptyListing) {
    auto* grid = new ui::Grid(form, form, "GridVazio", ui::GridKind::TableView);
    grid->AddColumn("colId", "ID", "Pedido", 60);
    TF_Listagem5 l;
    l.Logotipo = nullptr;
    l.CriaRelatorio(*grid);
    EXPECT_TRUE(l.DetailBand1.elements().empty());
    EXPECT_EQ(l.prepare().pageCount(), 1);
}

}  // namespace
