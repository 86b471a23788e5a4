// A condition that picks its column by a bound switch, DECODE(:switch, n, a, b) BETWEEN x AND y,
// answers as before once it is written out as two guarded conditions, and each of them can use
// an index on its own column.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/Translator.h"

using namespace db::oracle;

namespace {

class DecodeBetween : public ::testing::Test {
protected:
    void SetUp() override {
        connection_ = std::make_unique<EmbeddedConnection>(":memory:");
        e = &connection_->engine();
        e->run("CREATE TABLE ORVEK_VEN.P (ID NUMBER(10) PRIMARY KEY, EMPRESA NUMBER(5), A DATE, B DATE)");
        e->run("CREATE INDEX ORVEK_VEN.IX_P_A ON ORVEK_VEN.P (EMPRESA, TRUNC(A))");
        e->run("CREATE INDEX ORVEK_VEN.IX_P_B ON ORVEK_VEN.P (EMPRESA, TRUNC(B))");
        const char* rows[] = {
            "1, 1, TO_DATE('10/03/2026 10:00', 'DD/MM/YYYY HH24:MI'), TO_DATE('12/03/2026', 'DD/MM/YYYY')",
            "2, 1, TO_DATE('11/03/2026', 'DD/MM/YYYY'), NULL",
            "3, 1, NULL, TO_DATE('10/03/2026 23:59', 'DD/MM/YYYY HH24:MI')",
            "4, 2, TO_DATE('10/03/2026', 'DD/MM/YYYY'), TO_DATE('10/03/2026', 'DD/MM/YYYY')",
            "5, 1, TO_DATE('20/03/2026', 'DD/MM/YYYY'), TO_DATE('01/03/2026', 'DD/MM/YYYY')",
        };
        for (const char* r : rows) e->run(std::string("INSERT INTO ORVEK_VEN.P VALUES (") + r + ")");
    }
    std::string ids(const std::string& sql, const core::Variant& chave) {
        Binds b{{"S", chave},
                {"X", core::Variant(core::DateTime(46091))},   // 10/03/2026
                {"Y", core::Variant(core::DateTime(46093))}};  // 12/03/2026
        auto r = e->run(sql, b);
        std::string out;
        for (const auto& row : r.rows) out += (out.empty() ? "" : ",") + row[0].toString();
        return out;
    }
    std::unique_ptr<EmbeddedConnection> connection_;
    Engine* e = nullptr;
};

}  // namespace

TEST_F(DecodeBetween, AnswersAsTheSwitchedConditionDoes) {
    struct Caso {
        const char* condicao;
        const char* referencia;
        const char* why;
    };
    const Caso casos[] = {
        {"DECODE(:S, 0, TRUNC(A), TRUNC(B)) BETWEEN TRUNC(:X) AND TRUNC(:Y)",
         "(CASE WHEN :S = 0 THEN TRUNC(A) ELSE TRUNC(B) END) BETWEEN TRUNC(:X) AND TRUNC(:Y)", "plain"},
        {"NOT (DECODE(:S, 0, TRUNC(A), TRUNC(B)) BETWEEN TRUNC(:X) AND TRUNC(:Y))",
         "NOT ((CASE WHEN :S = 0 THEN TRUNC(A) ELSE TRUNC(B) END) BETWEEN TRUNC(:X) AND TRUNC(:Y))", "negated: unknown stays unknown"},
        {"EMPRESA = 1 AND  DECODE(:S, 0, TRUNC(A), TRUNC(B)) BETWEEN TRUNC(:X) AND TRUNC(:Y) /*FILTRO*/ AND ID > 0",
         "EMPRESA = 1 AND (CASE WHEN :S = 0 THEN TRUNC(A) ELSE TRUNC(B) END) BETWEEN TRUNC(:X) AND TRUNC(:Y) AND ID > 0",
         "between other conditions and a marker"},
        {"DECODE(:S, 0, TRUNC(A), TRUNC(B)) BETWEEN TRUNC(:X) AND TRUNC(:Y) OR ID = 5",
         "(CASE WHEN :S = 0 THEN TRUNC(A) ELSE TRUNC(B) END) BETWEEN TRUNC(:X) AND TRUNC(:Y) OR ID = 5", "inside an OR"},
    };
    for (const auto& c : casos) {
        for (const core::Variant& chave : {core::Variant(0), core::Variant(1), core::Variant(core::Null)}) {
            SCOPED_TRACE(std::string(c.why) + " with " + chave.toString());
            EXPECT_EQ(ids(std::string("SELECT ID FROM ORVEK_VEN.P WHERE ") + c.condicao + " ORDER BY ID", chave),
                      ids(std::string("SELECT ID FROM ORVEK_VEN.P WHERE ") + c.referencia + " ORDER BY ID", chave));
        }
    }
    EXPECT_EQ(ids("SELECT ID FROM ORVEK_VEN.P WHERE EMPRESA = 1 AND DECODE(:S, 0, TRUNC(A), TRUNC(B)) BETWEEN TRUNC(:X) AND TRUNC(:Y) ORDER BY ID",
                  core::Variant(0)),
              "1,2");
}

TEST_F(DecodeBetween, EachColumnUsesItsIndex) {
    auto tr = e->translate("SELECT ID FROM ORVEK_VEN.P WHERE EMPRESA = :E AND DECODE(:S, 0, TRUNC(A), TRUNC(B)) BETWEEN TRUNC(:X) AND TRUNC(:Y)");
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(e->handle(), ("EXPLAIN QUERY PLAN " + tr->sql).c_str(), -1, &st, nullptr), SQLITE_OK);
    std::string plano;
    while (sqlite3_step(st) == SQLITE_ROW) plano += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string("\n");
    sqlite3_finalize(st);
    EXPECT_NE(plano.find("IX_P_A"), std::string::npos) << plano;
    EXPECT_NE(plano.find("IX_P_B"), std::string::npos) << plano;
}

TEST_F(DecodeBetween, OtherDecodesAreLeftAlone) {
    for (const char* sql : {"SELECT DECODE(:S, 0, A, B) FROM ORVEK_VEN.P",
                            "SELECT ID FROM ORVEK_VEN.P WHERE DECODE(EMPRESA, 1, A, B) BETWEEN :X AND :Y",
                            "SELECT ID FROM ORVEK_VEN.P WHERE DECODE(:S, 0, A, 1, B, A) BETWEEN :X AND :Y"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(e->translate(sql)->sql.find("CASE WHEN"), std::string::npos);
    }
}
