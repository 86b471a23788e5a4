// The lookup routines of U_ORVEK on a plain SQLite "Data_Base": what reaches the database and
// what comes back.
#include <gtest/gtest.h>

#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Params.h"
#include "platform/db/Query.h"

namespace {

// The lookups receive no connection as an argument, so the fixture opens a database under the name
// "Data_Base" for them to use. The table is built anew for each test.
class U_ORVEK_Consulta : public ::testing::Test {
protected:
    void SetUp() override {
        database_.DriverName = "sqlite";
        database_.Params.add("DATABASE NAME=:memory:");
        database_.Open();
        database_.Execute("create table cliente (codigo integer, nome varchar(40), uf varchar(2), limite real)");
        database_.Execute("insert into cliente values (1, 'ALFA', 'SP', 10.5)");
        database_.Execute("insert into cliente values (2, 'BETA', 'RS', null)");
        database_.Execute("insert into cliente values (3, 'GAMA', 'SP', 7)");
    }
    db::Database database_{"Data_Base"};
};

TEST_F(U_ORVEK_Consulta, RetornaValorCampoReadsTheFirstRowOrNull) {
    EXPECT_EQ(RetornaValorCampo("cliente", "nome", "codigo", 2), core::Variant("BETA"));
    // A key without a row gives a null Variant, not an exception.
    EXPECT_TRUE(RetornaValorCampo("cliente", "nome", "codigo", 9).isNull());
    EXPECT_EQ(RetornaValorCampo("cliente", "nome", "codigo", "3"), core::Variant("GAMA")) << "key bound as text";
}

TEST_F(U_ORVEK_Consulta, RetornaValorCampoWrapsTheConditionInParentheses) {
    // Unwrapped, "codigo = :1 AND uf = 'RS' OR uf = 'RS'" would find BETA for any key.
    EXPECT_TRUE(RetornaValorCampo("cliente", "nome", "codigo", 1, "uf = 'RS' or uf = 'RS'").isNull());
    // The same key with a condition its row does meet, which shows that the null above comes from
    // the condition and not from the key.
    EXPECT_EQ(RetornaValorCampo("cliente", "nome", "codigo", 1, "uf = 'SP'"), core::Variant("ALFA"));
}

TEST_F(U_ORVEK_Consulta, NamesThatAreNotIdentifiersRaiseBeforeAnySql) {
    // Each case puts SQL text in a different one of the three name arguments, so every one of them
    // has to be checked. Names become part of the statement text and cannot be bound like the key
    // value.
    struct { const char* table; const char* column; const char* key; } cases[] = {
        {"cliente; drop table cliente", "nome", "codigo"},
        {"cliente", "nome from cliente --", "codigo"},
        {"cliente", "nome", "codigo = codigo or 1"},
    };
    for (auto& c : cases) {
        EXPECT_THROW(RetornaValorCampo(c.table, c.column, c.key, 1), core::Exception) << c.table << c.column << c.key;
        EXPECT_THROW(RetornaRegistro(c.table, c.column, c.key, 1), core::Exception);
    }
    EXPECT_THROW(RetornaConfiguracao("x from y"), core::Exception);
    // This lookup would fail if the "drop table" of the first case had reached the database.
    EXPECT_EQ(RetornaValorCampo("cliente", "nome", "codigo", 1), core::Variant("ALFA")) << "the table is untouched";
}

TEST_F(U_ORVEK_Consulta, RetornaRegistroGivesOneTextParameterPerColumn) {
    // The column list is split at the commas and the blanks around names do not count. Names keep
    // the case they were given, yet "NOME" still finds "nome".
    auto r = RetornaRegistro("cliente", "nome, uf, limite", "codigo", 2);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Count(), 3);
    EXPECT_EQ(r->Items(0).Name(), "nome");
    EXPECT_EQ(r->ParamByName("NOME").AsString(), "BETA");
    EXPECT_EQ(r->ParamByName("uf").AsString(), "RS");
    EXPECT_EQ(r->ParamByName("limite").AsString(), "") << "a null column as empty text";
    EXPECT_EQ(r->Items(0).Direction, db::ParamType::InputOutput);
    // With no matching row the result is a null pointer, so a caller has to test it before reading
    // a parameter.
    EXPECT_EQ(RetornaRegistro("cliente", "nome", "codigo", 99), nullptr);
}

TEST_F(U_ORVEK_Consulta, ProximaSequenciaNamesTheTrimmedSequenceOnAnyFailure) {
    // SQLite has no sequences, so both calls fail. The two spellings must give the same message,
    // which shows that the blanks are cut before the name is used in it.
    for (const char* name : {"  ORVEK.SQ_NAO_EXISTE  ", "ORVEK.SQ_NAO_EXISTE"}) {
        try {
            ProximaSequencia(name);
            ADD_FAILURE() << "no error";
        } catch (const core::Exception& e) {
            EXPECT_STREQ(e.what(), "Sequence ORVEK.SQ_NAO_EXISTE não existe!");
        }
    }
}

TEST_F(U_ORVEK_Consulta, SubstituiTextoSQLRewritesEveryLine) {
    db::Query q("Data_Base");
    q.SQL().add("select * from cliente");
    q.SQL().add("/*FILTRO*/");
    q.SQL().add("order by 1 /*FILTRO*/");
    SubstituiTextoSQL(q, "/*FILTRO*/", "where uf = 'SP'");
    EXPECT_EQ(q.SQL()[1], "where uf = 'SP'");
    EXPECT_EQ(q.SQL()[2], "order by 1 where uf = 'SP'");
}

}  // namespace
