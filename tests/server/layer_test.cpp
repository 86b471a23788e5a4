// The embedded driver under the data-access layer: a screen's database "Data_Base", its
// queries with named parameters, date fields, OUT parameters of a block, and Oracle's errors.
#include <gtest/gtest.h>
#include "platform/core/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "server/Database.h"

namespace {

class Layer : public ::testing::Test {
protected:
    void SetUp() override {
        database_ = server::Database::Create();
        base_ = std::make_unique<db::Database>("Data_Base");
        for (const auto& [name, value] : database_->params("VENDAS01")) base_->Params.add(name + "=" + value);
        base_->Open();
    }
    void TearDown() override {
        base_.reset();
        database_.reset();
    }

    core::ScopedClock clock_{std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 14, 10, 0, 0))};
    std::shared_ptr<server::Database> database_;
    std::unique_ptr<db::Database> base_;
};

TEST_F(Layer, QueriesRunOracleTextWithDatesAndBinds) {
    db::Query q("Data_Base");
    // ROWNUM counts before ORDER BY, so the first order by key is picked from an ordered sub-select.
    q.SQL().add("SELECT * FROM (SELECT /*PRG# 0263*/ P.SEQUENCIAL_PEDIDO, P.DATA_EMISSAO, SYSDATE DATA, USER USUARIO");
    q.SQL().add("  FROM ORVEK_VEN.PEDIDO P");
    q.SQL().add(" WHERE P.CODIGO_EMPRESA = :EMPRESA");
    q.SQL().add(" ORDER BY P.SEQUENCIAL_PEDIDO) WHERE ROWNUM = 1");
    q.ParamByName("EMPRESA").SetValue(2);
    q.Open();
    EXPECT_EQ(q.FieldByName("SEQUENCIAL_PEDIDO").AsInteger(), 2001);
    EXPECT_EQ(q.FieldByName("DATA_EMISSAO").DataType(), db::FieldType::DateTime);
    EXPECT_EQ(core::DateToStr(q.FieldByName("DATA_EMISSAO").AsDateTime()), "11/03/2026");
    EXPECT_EQ(q.FieldByName("DATA").DataType(), db::FieldType::DateTime);
    EXPECT_EQ(q.FieldByName("USUARIO").AsString(), "VENDAS01");
}

TEST_F(Layer, BlockWritesItsOutParameter) {
    db::Query q("Data_Base");
    q.SQL().add("DECLARE");
    q.SQL().add("  V_ERRO VARCHAR2(200);");
    q.SQL().add("BEGIN");
    q.SQL().add("  SELECT MAX(RAZAO_SOCIAL) INTO V_ERRO FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = :CLIENTE;");
    q.SQL().add("  :RESULTADO ::= 'Cliente ' || V_ERRO;");
    q.SQL().add("END;");
    q.ParamByName("CLIENTE").SetValue(2);
    q.ParamByName("RESULTADO").Direction = db::ParamType::Output;
    q.ExecSQL();
    EXPECT_EQ(q.ParamByName("RESULTADO").AsString(), "Cliente Açougue São Jorge");
}

TEST_F(Layer, FailingBlockRaisesOracleErrorAndLeavesNothing) {
    db::Query q("Data_Base");
    q.SQL().add("BEGIN UPDATE ORVEK_VEN.PEDIDO SET FECHADO = 1 WHERE SEQUENCIAL_PEDIDO = 1001;");
    q.SQL().add("  RAISE_APPLICATION_ERROR(-20001, 'Pedido sem itens'); END;");
    try {
        q.ExecSQL();
        FAIL() << "no error";
    } catch (const core::DatabaseError& e) {
        EXPECT_EQ(e.code(), 20001);
        EXPECT_EQ(e.message(), "ORA-20001: Pedido sem itens");
    }
    db::Query check("Data_Base");
    check.SQL().add("SELECT FECHADO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001");
    check.Open();
    EXPECT_EQ(check.FieldByName("FECHADO").AsInteger(), 0);
}

}  // namespace
