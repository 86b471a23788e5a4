// Comparisons the translation leaves plain where both sides are known numbers or dates, so
// SQLite's planner searches the index: the order list's search by order number with each
// operator, a date range and a BETWEEN on a key, on the server's own schema; and the answers
// stay Oracle's (NULLs, text binds by the session's NLS, numbers of more than 15 digits).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "CaseTable.h"
#include "support/QueryPlan.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/Engine.h"
#include "server/Database.h"

using namespace db::oracle;

namespace {

class IndexUse : public ::testing::Test {
protected:
    void SetUp() override {
        database_ = server::Database::Create();
        connection_ = database_->connect("ORVEK");
    }

    std::string plan(const std::string& oracle) { return support::QueryPlan(connection_->engine(), oracle); }

    std::shared_ptr<server::Database> database_;
    std::shared_ptr<EmbeddedConnection> connection_;
};

struct Search {
    const char* condition;
    const char* index;  // what the plan's SEARCH names
};

TEST_F(IndexUse, OrderListSearchesUseAnIndex) {
    // The order list's search appends " AND PEDIDO.NUMERO_PEDIDO <op> :VALOR_PESQUISA" with the
    // typed text as the value.
    const Search searches[] = {
        {"PEDIDO.NUMERO_PEDIDO < :VALOR_PESQUISA", "IX_PEDIDO_NUMERO (NUMERO_PEDIDO<?)"},
        {"PEDIDO.NUMERO_PEDIDO <= :VALOR_PESQUISA", "IX_PEDIDO_NUMERO (NUMERO_PEDIDO<?)"},
        {"PEDIDO.NUMERO_PEDIDO > :VALOR_PESQUISA", "IX_PEDIDO_NUMERO (NUMERO_PEDIDO>?)"},
        {"PEDIDO.NUMERO_PEDIDO >= :VALOR_PESQUISA", "IX_PEDIDO_NUMERO (NUMERO_PEDIDO>?)"},
        {"PEDIDO.NUMERO_PEDIDO = :VALOR_PESQUISA", "IX_PEDIDO_NUMERO (NUMERO_PEDIDO=?)"},
        {":VALOR_PESQUISA <= PEDIDO.NUMERO_PEDIDO", "IX_PEDIDO_NUMERO (NUMERO_PEDIDO>?)"},
        {"PEDIDO.NUMERO_PEDIDO >= 10999994", "IX_PEDIDO_NUMERO (NUMERO_PEDIDO>?)"},
        {"PEDIDO.CODIGO_EMPRESA = 1 AND PEDIDO.DATA_EMISSAO >= :DATA AND PEDIDO.DATA_EMISSAO < :DATA_FINAL",
         "IX_PEDIDO_EMPRESA_EMISSAO (CODIGO_EMPRESA=? AND DATA_EMISSAO>? AND DATA_EMISSAO<?)"},
        {"PEDIDO.CODIGO_EMPRESA = 1 AND PEDIDO.DATA_EMISSAO BETWEEN TO_DATE('01/03/2026', 'DD/MM/YYYY') AND SYSDATE",
         "IX_PEDIDO_EMPRESA_EMISSAO (CODIGO_EMPRESA=? AND DATA_EMISSAO>? AND DATA_EMISSAO<?)"},
        {"PEDIDO.SEQUENCIAL_PEDIDO BETWEEN :INICIO AND :FIM", "INTEGER PRIMARY KEY (rowid>? AND rowid<?)"},
        {"PEDIDO.SEQUENCIAL_PEDIDO BETWEEN 1001 AND 1040", "INTEGER PRIMARY KEY (rowid>? AND rowid<?)"},
    };
    for (const auto& s : searches) {
        const std::string sql = "SELECT PEDIDO.SEQUENCIAL_PEDIDO, PEDIDO.NUMERO_PEDIDO FROM ORVEK_VEN.PEDIDO PEDIDO"
                                " WHERE 1 = 1 AND " + std::string(s.condition);
        const std::string p = plan(sql);
        EXPECT_NE(p.find("SEARCH PEDIDO USING"), std::string::npos) << s.condition << "\n  " << p;
        EXPECT_NE(p.find(s.index), std::string::npos) << s.condition << "\n  " << p;
        EXPECT_EQ(p.find("SCAN"), std::string::npos) << s.condition << "\n  " << p;
    }
}

struct Hinted {
    const char* condition;
    const char* translated;  // how the condition reads in SQLite
};

// A NUMBER column above (or at least) zero is hinted as likely, nothing else is.
TEST_F(IndexUse, ZeroLowerBoundsAreHintedAsLikely) {
    const Hinted cases[] = {
        {"P.SEQUENCIAL_PEDIDO > 0", "likely(P.SEQUENCIAL_PEDIDO > 0)"},
        {"P.NUMERO_PEDIDO >= 0", "likely(P.NUMERO_PEDIDO >= 0)"},
        {"0 < P.SEQUENCIAL_PEDIDO", "likely(0 < P.SEQUENCIAL_PEDIDO)"},
        {"0 <= P.VALOR_FRETE", "likely(0 <= P.VALOR_FRETE)"},
        {"P.SEQUENCIAL_PEDIDO > 1", "P.SEQUENCIAL_PEDIDO > 1"},
        {"P.SEQUENCIAL_PEDIDO < 0", "P.SEQUENCIAL_PEDIDO < 0"},
        {"0 > P.SEQUENCIAL_PEDIDO", "0 > P.SEQUENCIAL_PEDIDO"},
        {"P.SEQUENCIAL_PEDIDO = 0", "P.SEQUENCIAL_PEDIDO = 0"},
        {"P.SEQUENCIAL_PEDIDO > :V", "P.SEQUENCIAL_PEDIDO > ORA_KEY(:V, 0)"},
        {"P.SITUACAO > '0'", "P.SITUACAO > '0'"},
        {"P.SEQUENCIAL_PEDIDO + 1 > 0", "ORA_CMP(ORA_ADD(P.SEQUENCIAL_PEDIDO, 1) , 0) > 0"},
    };
    Engine& e = connection_->engine();
    for (const auto& c : cases) {
        const std::string sql = e.translate("SELECT P.SITUACAO FROM ORVEK_VEN.PEDIDO P WHERE " + std::string(c.condition))->sql;
        EXPECT_EQ(sql, "SELECT P.SITUACAO FROM ORVEK_VEN__PEDIDO P WHERE " + std::string(c.translated)) << c.condition;
    }
}

class PlainComparisons : public oracletest::CaseTable {
protected:
    void SetUp() override {
        const char* const schema[] = {
            "CREATE TABLE ORVEK_VEN.PEDIDO_TESTE (SEQUENCIAL NUMBER(10) PRIMARY KEY, NUMERO NUMBER(10), VALOR NUMBER(15,2))",
            "CREATE INDEX ORVEK_VEN.IX_PEDIDO_TESTE_NUMERO ON ORVEK_VEN.PEDIDO_TESTE (NUMERO)",
            "CREATE INDEX ORVEK_VEN.IX_PEDIDO_TESTE_VALOR ON ORVEK_VEN.PEDIDO_TESTE (VALOR)",
            "INSERT INTO ORVEK_VEN.PEDIDO_TESTE VALUES (1, 10999993, 1.5)",
            "INSERT INTO ORVEK_VEN.PEDIDO_TESTE VALUES (2, 10999994, 2.25)",
            "INSERT INTO ORVEK_VEN.PEDIDO_TESTE VALUES (3, 10999995, 3)",
            "INSERT INTO ORVEK_VEN.PEDIDO_TESTE VALUES (4, NULL, NULL)",
        };
        Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), schema);
    }
    std::string count(const std::string& condition, const core::Variant& value) {
        Binds b{{"V", value}};
        return ask("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO_TESTE WHERE " + condition, b);
    }
};

struct Counted {
    const char* condition;
    const char* value;  // bound as text, as the order list binds what was typed
    const char* expected;
};

TEST_F(PlainComparisons, TextBindsAndLongNumbersAnswerAsOracle) {
    const Counted cases[] = {
        {"NUMERO >= :V", "10999994", "2"},
        {"NUMERO > :V", "10999994", "1"},
        {"NUMERO <= :V", "10999994", "2"},
        {"NUMERO < :V", "10999994", "1"},
        {"NUMERO = :V", "10999994", "1"},
        {":V < NUMERO", "10999994", "1"},
        {":V >= NUMERO", "10999994", "2"},
        {"NUMERO BETWEEN :V AND 10999995", "10999994", "2"},
        {"NOT NUMERO BETWEEN :V AND 10999995", "10999994", "1"},
        {"VALOR >= :V", "2,25", "2"},
        {"VALOR < :V", "2,25", "1"},
        // More than 15 digits: the column's values lie on either side of it, none equal.
        {"NUMERO >= :V", "10999993,5000000000000001", "2"},
        {"NUMERO > :V", "10999993,5000000000000001", "2"},
        {"NUMERO <= :V", "10999993,9999999999999999", "1"},
        {"NUMERO < :V", "10999994,0000000000000001", "2"},
        {"VALOR > :V", "1,50000000000000000001", "2"},
        {"VALOR >= :V", "1,49999999999999999999", "3"},
        {"VALOR < :V", "2,25000000000000000001", "2"},
        {"VALOR <= :V", "2,24999999999999999999", "1"},
        {"NUMERO > :V", "-123456789012345678901234567", "3"},
        {"NUMERO < :V", "123456789012345678901234567", "3"},
        {"NUMERO < :V", "-123456789012345678901234567", "0"},
        {"NUMERO BETWEEN :V AND 99999999999999999999", "10999993,00000000000000001", "2"},
    };
    for (const auto& c : cases) EXPECT_EQ(count(c.condition, core::Variant(std::string(c.value))), c.expected) << c.condition << " " << c.value;
    EXPECT_EQ(count("NUMERO >= :V", core::Variant(core::Null)), "0") << "NULL matches nothing";
    EXPECT_EQ(count("NUMERO >= :V", core::Variant(10999994)), "2") << "a number bind";
    EXPECT_EQ(count("NUMERO >= :V", core::Variant(std::string("abc"))), "ORA-01722: invalid number") << "text that is no number";
}

// The hint changes no answer: NULLs, zero and negatives stay out, in WHERE and in a CASE.
TEST_F(PlainComparisons, ZeroLowerBoundsAnswerAsBefore) {
    const char* const rows[] = {"INSERT INTO ORVEK_VEN.PEDIDO_TESTE VALUES (5, 0, 0)", "INSERT INTO ORVEK_VEN.PEDIDO_TESTE VALUES (6, -7, -0.5)"};
    for (const char* r : rows) ask(r);
    const Counted cases[] = {
        {"NUMERO > 0", "", "3"},
        {"NUMERO >= 0", "", "4"},
        {"0 < VALOR", "", "3"},
        {"0 <= VALOR", "", "4"},
        {"NOT NUMERO > 0", "", "2"},
        {"(CASE WHEN VALOR > 0 THEN 1 ELSE 0 END) = 0", "", "3"},
    };
    for (const auto& c : cases) EXPECT_EQ(count(c.condition, core::Variant(std::string(c.value))), c.expected) << c.condition;
}

}  // namespace
