// Binds named by a quoted name (:"Preço Anterior"): one parameter per name, bound from the row's
// field of that name when cached updates are applied, on the plain and the embedded driver.
#include <gtest/gtest.h>

#include "platform/db/SqlText.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "db_fixture.h"

using namespace db;

TEST(SqlText, AQuotedNameAfterTheColonIsOneBind) {
    struct Case { const char* sql; std::vector<std::string> names; const char* numbered; const char* why; };
    const Case cases[] = {
        {"update t set p = :\"Preço Anterior\" where id = :OLD_ID", {"PREçO ANTERIOR", "OLD_ID"}, "update t set p = ?1 where id = ?2",
         "spaces and accents inside the quotes"},
        {"values (:\"Data\", :\"data\", :DATA)", {"DATA"}, "values (?1, ?1, ?1)", "quoted or not, one name is one value"},
        {"select \"Preço Anterior\" from t where x = :\"OLD_Preço Liberado\"", {"OLD_PREçO LIBERADO"},
         "select \"Preço Anterior\" from t where x = ?1", "a quoted column is no bind; the old value's prefix stays"},
        {"where a = :\"\" and b = :\"aberto", {}, "where a = :\"\" and b = :\"aberto", "empty or unclosed quotes are no bind"},
        {"begin x ::= :\"Número Tabela\"; end;", {"NúMERO TABELA"}, "begin x := ?1; end;", "inside a block"},
    };
    for (const Case& c : cases) {
        ParsedSql p = ParseSqlParams(c.sql);
        EXPECT_EQ(p.names, c.names) << c.why;
        EXPECT_EQ(p.numbered, c.numbered) << c.why;
    }
}

namespace {

// The list's row with accented field names, written back through its update object.
void EditaEGrava(db::Database& base, const std::string& tabela) {
    db::Query q(base.DatabaseName);
    db::UpdateSql upd;
    q.SQL().setText("SELECT ID, VALOR \"Preço Anterior\", CLIENTE \"Número Tabela\" FROM " + tabela + " ORDER BY ID");
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
    upd.ModifySQL.setText("UPDATE " + tabela + " SET VALOR = :\"Preço Anterior\", CLIENTE = :\"Número Tabela\" WHERE ID = :OLD_ID AND VALOR = :\"OLD_Preço Anterior\"");
    upd.InsertSQL.setText("INSERT INTO " + tabela + " (ID, VALOR, CLIENTE) VALUES (:ID, :\"Preço Anterior\", :\"Número Tabela\")");
    q.Open();
    q.First();
    q.Edit();
    q.FieldByName("Preço Anterior").SetValue(core::Variant(12.5));
    q.FieldByName("Número Tabela").SetValue(core::Variant(std::string("T7")));
    q.Post();
    q.Append();
    q.FieldByName("ID").SetValue(core::Variant(9.0));
    q.FieldByName("Preço Anterior").SetValue(core::Variant(3.25));
    q.FieldByName("Número Tabela").SetValue(core::Variant(std::string("T9")));
    q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
}

}  // namespace

class QuotedBind : public DbTest {};

TEST_F(QuotedBind, CachedUpdatesBindAccentedFieldsByName) {
    EditaEGrava(*db, "pedido");
    EXPECT_EQ(scalar("select valor from pedido where id = 1").toDouble(), 12.5);
    EXPECT_EQ(scalar("select cliente from pedido where id = 1").toString(), "T7");
    EXPECT_EQ(scalar("select valor from pedido where id = 9").toDouble(), 3.25);
    EXPECT_EQ(scalar("select cliente from pedido where id = 9").toString(), "T9");
}

TEST(QuotedBindEmbedded, TheOracleEngineBindsQuotedNamesInStatementsAndBlocks) {
    db::Database base("Base_Aspas");
    base.DriverName = "embedded";
    base.Params.add("DATABASE NAME=:memory:");
    base.Open();
    base.Execute("CREATE TABLE ORVEK_VEN.PRECO (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,4), CLIENTE VARCHAR2(10))");
    base.Execute("INSERT INTO ORVEK_VEN.PRECO (ID, VALOR, CLIENTE) VALUES (1, 10, 'A')");
    EditaEGrava(base, "ORVEK_VEN.PRECO");

    db::Query q("Base_Aspas");
    q.SQL().setText("SELECT VALOR, CLIENTE FROM ORVEK_VEN.PRECO WHERE ID = :\"Código\"");
    q.ParamByName("Código") = core::Variant(9.0);
    q.Open();
    EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 3.25);
    EXPECT_EQ(q.FieldByName("CLIENTE").AsString(), "T9");
    q.Close();
    q.SQL().setText("SELECT VALOR FROM ORVEK_VEN.PRECO WHERE ID = 1");
    q.Open();
    EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 12.5);

    db::Query bloco("Base_Aspas");
    bloco.SQL().setText("BEGIN UPDATE ORVEK_VEN.PRECO SET VALOR = :\"Preço Liberado\" WHERE ID = :\"Código\"; END;");
    bloco.ParamByName("Preço Liberado") = core::Variant(7.0);
    bloco.ParamByName("Código") = core::Variant(1.0);
    bloco.ExecSQL();
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 7.0);
}
