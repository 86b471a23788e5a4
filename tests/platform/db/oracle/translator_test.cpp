// The tokenizer and the translation of statement texts: what SQLite is given.
#include <gtest/gtest.h>
#include "platform/db/oracle/Lexer.h"
#include "platform/db/oracle/Script.h"
#include "platform/db/oracle/Translator.h"

using namespace db::oracle;

namespace {

class Functions : public Catalog {
public:
    RoutineKind routineKind(const std::string& q) const override {
        if (q == "ORVEK_VEN.PKG_PEDIDO.VALIDAR_PEDIDO" || q == "ORVEK.PKG_ORVEK.GET_EMPRESA") return RoutineKind::Function;
        if (q == "ORVEK_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL_VENDAS") return RoutineKind::Pipelined;
        return RoutineKind::None;
    }
};

struct Case {
    const char* oracle;
    const char* sqlite;
    const char* why;
};

TEST(Translator, RewritesOnlyWhatSqliteWouldReadDifferently) {
    const Case cases[] = {
        {"select * from orvek_ven.pedido p where p.codigo = :Cod", "SELECT * FROM ORVEK_VEN__PEDIDO P WHERE P.CODIGO = :COD",
         "schema names, upper case, binds"},
        {"SELECT 'orvek_ven.pedido' || \"Nome\" X FROM DUAL", "SELECT ORA_CONCAT('orvek_ven.pedido',\"Nome\") X FROM DUAL",
         "literals and quoted identifiers stay as written"},
        {"SELECT /*PRG# 0263*/ A -- ORVEK_VEN.X\nFROM T", "SELECT /*PRG# 0263*/ A -- ORVEK_VEN.X\nFROM T", "comments untouched"},
        {"DELETE ORVEK.CLAUSULA_IN WHERE CHAVE = :Chave", "DELETE FROM ORVEK__CLAUSULA_IN WHERE CHAVE = :CHAVE", "DELETE without FROM"},
        {"SELECT X FROM T WHERE A = '' ORDER BY X, Y DESC", "SELECT X FROM T WHERE A = NULL ORDER BY ORA_NUMKEY(X) NULLS LAST, ORA_NUMKEY(Y) DESC NULLS FIRST",
         "'' is NULL, Oracle's NULL ordering"},
        {"SELECT X FROM T WHERE ROWNUM = 1", "SELECT X FROM T WHERE 1 = 1 LIMIT 1", "ROWNUM = 1"},
        {"SELECT X FROM (SELECT X FROM T WHERE ROWNUM <= :N) Y", "SELECT X FROM (SELECT X FROM T WHERE 1 = 1 LIMIT :N) Y",
         "ROWNUM limit inside a subquery"},
        {"SELECT ORVEK.SQ_X.NEXTVAL, SQ_Y.CURRVAL FROM DUAL",
         "SELECT ORA_NEXTVAL('ORVEK__SQ_X') \"NEXTVAL\", ORA_CURRVAL('SQ_Y') \"CURRVAL\" FROM DUAL", "sequences"},
        {"select ORVEK.PKG_ORVEK.Get_Empresa EMPRESA from dual", "SELECT ORVEK__PKG_ORVEK__GET_EMPRESA() EMPRESA FROM DUAL",
         "package function without arguments"},
        {"SELECT ORVEK_VEN.PKG_PEDIDO.VALIDAR_PEDIDO(:P) V FROM DUAL", "SELECT ORVEK_VEN__PKG_PEDIDO__VALIDAR_PEDIDO(:P) V FROM DUAL",
         "package function with arguments"},
        {"SELECT S.X FROM TABLE(ORVEK_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL_VENDAS(1, SYSDATE, SYSDATE)) S",
         "SELECT S.X FROM ORVEK_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_DISPONIVEL_VENDAS(1, ORA_SYSDATE(), ORA_SYSDATE()) S",
         "pipelined function as a table"},
        {"SELECT X FROM T WHERE A = 1 FOR UPDATE NOWAIT", "SELECT X FROM T WHERE A = 1 ", "row locks dropped"},
        {"UPDATE ORVEK_VEN.PEDIDO P SET P.FECHADO = 1 WHERE P.ID = 2", "UPDATE ORVEK_VEN__PEDIDO AS P SET FECHADO = 1 WHERE P.ID = 2",
         "UPDATE alias"},
        {"SELECT A FROM T MINUS SELECT A FROM U", "SELECT A FROM T EXCEPT SELECT A FROM U", "MINUS"},
        {"SELECT T.A, U.B FROM ORVEK.T T, ORVEK.U U, ORVEK.V WHERE T.X = U.X(+) AND U.K(+) = 'S' AND T.Y = V.Y",
         "SELECT T.A, U.B FROM ORVEK__T T, ORVEK__V V LEFT JOIN ORVEK__U U ON (T.X = U.X) AND (U.K = 'S') WHERE 1 = 1 AND 1 = 1 AND T.Y = V.Y ",
         "Oracle's outer join"},
        {"SELECT EMPRESA.CIDADE FROM ORVEK_FIS.EMPRESA, ORVEK_FIN.CLIENTE WHERE EMPRESA.X = CLIENTE.X",
         "SELECT EMPRESA.CIDADE FROM ORVEK_FIS__EMPRESA EMPRESA, ORVEK_FIN__CLIENTE CLIENTE WHERE EMPRESA.X = CLIENTE.X",
         "an unaliased schema table answers to its bare name"},
        {"SELECT X FROM ORVEK.T AS Y JOIN ORVEK.U ON Y.A = U.A", "SELECT X FROM ORVEK__T AS Y JOIN ORVEK__U U ON Y.A = U.A",
         "an alias of its own is kept"},
        {"DELETE FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 0", "DELETE FROM ORVEK__CLAUSULA_IN WHERE CHAVE = 0",
         "no alias where SQLite takes none"},
        {"SELECT A / B FROM T", "SELECT ORA_DIV(A, B) \"A/B\" FROM T", "division"},
        {"SELECT -A + B * (C - 1) / 2 X FROM T", "SELECT ORA_ADD((ORA_SUB(0, A)), ORA_DIV(ORA_MUL(B, (ORA_SUB(C, 1))), 2)) X FROM T",
         "arithmetic in exact decimals, Oracle's precedence"},
        {"SELECT COUNT(*) * 2 X FROM T", "SELECT ORA_MUL(COUNT(*), 2) X FROM T", "stars that are no products"},
        {"SELECT T.*, 2 * 3 X FROM T", "SELECT T.*, ORA_MUL(2, 3) X FROM T", "alias.* is no product"},
        {"UPDATE T SET A = :A WHERE (K = :K) AND (A = :R OR (A IS NULL AND :R IS NULL)) AND (\"B\" = :A OR (\"B\" IS NULL AND :A IS NULL))",
         "UPDATE T SET A = :A WHERE (K = :K) AND (A IS :R) AND (\"B\" IS :A)", "a null-safe equality in a WHERE of ANDed groups"},
        {"SELECT X FROM T WHERE NOT (A = :R OR (A IS NULL AND :R IS NULL))",
         "SELECT X FROM T WHERE NOT (A = :R OR (A IS NULL AND :R IS NULL))", "under NOT a NULL is no false"},
        {"SELECT X FROM T WHERE (A = :R OR (A IS NULL AND :R IS NULL)) OR (B = 1)",
         "SELECT X FROM T WHERE (A = :R OR (A IS NULL AND :R IS NULL)) OR (B = 1)", "only a WHERE of ANDed groups"},
        {"SELECT X FROM T WHERE (A = :R OR (A IS NULL AND :S IS NULL))", "SELECT X FROM T WHERE (A = :R OR (A IS NULL AND :S IS NULL))",
         "other operands in the NULL test"},
        {"SELECT (SELECT B FROM U WHERE U.A = T.A) X FROM T", "SELECT (SELECT ORA_ONE_ROW(ORA_V_) FROM (SELECT B AS ORA_V_ FROM U WHERE U.A = T.A)) X FROM T",
         "a scalar subquery checks for a second row"},
        {"SELECT (SELECT COUNT(*) FROM U WHERE U.A = T.A) X FROM T", "SELECT (SELECT COUNT(*) FROM U WHERE U.A = T.A) X FROM T",
         "an aggregate of the subquery's rows is one row"},
        {"SELECT NVL((SELECT SUM(I.Q) FROM ORVEK.ITEM I JOIN ORVEK.P P ON P.ID = I.P WHERE I.K = T.K), 0) X FROM T",
         "SELECT NVL((SELECT SUM(I.Q) FROM ORVEK__ITEM I JOIN ORVEK__P P ON P.ID = I.P WHERE I.K = T.K), 0) X FROM T",
         "a sum over a join of the subquery's own tables"},
        {"SELECT (SELECT MAX(T.A) FROM U) X FROM T", "SELECT (SELECT ORA_ONE_ROW(ORA_V_) FROM (SELECT ORA_NUMVAL(MAX(ORA_NUMKEY(T.A))) AS ORA_V_ FROM U)) X FROM T",
         "an aggregate of the outer query's column belongs to the outer query"},
        {"SELECT (SELECT MAX(A) FROM U) X FROM T", "SELECT (SELECT ORA_ONE_ROW(ORA_V_) FROM (SELECT ORA_NUMVAL(MAX(ORA_NUMKEY(A))) AS ORA_V_ FROM U)) X FROM T",
         "an unqualified column may be the outer query's"},
        {"SELECT (SELECT MAX(U.A) FROM U GROUP BY U.B) X FROM T",
         "SELECT (SELECT ORA_ONE_ROW(ORA_V_) FROM (SELECT ORA_NUMVAL(MAX(ORA_NUMKEY(U.A))) AS ORA_V_ FROM U GROUP BY U.B)) X FROM T", "grouped: a row per group"},
        {"SELECT (SELECT COUNT(*) OVER () FROM U) X FROM T", "SELECT (SELECT ORA_ONE_ROW(ORA_V_) FROM (SELECT COUNT(*) OVER () AS ORA_V_ FROM U)) X FROM T",
         "analytic: a row per row"},
        {"SELECT (SELECT COUNT(*) FROM U UNION ALL SELECT 1 FROM DUAL) X FROM T",
         "SELECT (SELECT ORA_ONE_ROW(ORA_V_) FROM (SELECT COUNT(*) AS ORA_V_ FROM U UNION ALL SELECT 1 FROM DUAL)) X FROM T", "a set of selects"},
        {"SELECT (SELECT COUNT(*) + (SELECT B FROM V) FROM U) X FROM T",
         "SELECT (SELECT ORA_ADD(COUNT(*), (SELECT ORA_ONE_ROW(ORA_V_) FROM (SELECT B AS ORA_V_ FROM V))) FROM U) X FROM T",
         "a subquery inside the aggregate's is checked on its own"},
        {"SELECT (SELECT MAX(V.B) FROM V) + (SELECT U.B FROM U) X FROM T",
         "SELECT ORA_ADD((SELECT ORA_NUMVAL(MAX(ORA_NUMKEY(V.B))) FROM V), (SELECT ORA_ONE_ROW(ORA_V_) FROM (SELECT U.B AS ORA_V_ FROM U))) X FROM T",
         "each subquery of an expression on its own"},
    };
    Functions catalog;
    for (const auto& c : cases) EXPECT_EQ(Translate(c.oracle, catalog).sql, c.sqlite) << c.why;
}

TEST(Translator, UnsupportedConstructsNameThemselvesAndTheTag) {
    const Case cases[] = {
        {"SELECT /*PRG# 6111*/ U.X(+) FROM T, U WHERE T.X = U.X",
         "ORA-03001: unimplemented feature: outer join operator (+) in this form in PRG# 6111", "outer join operator in the select list"},
        {"SELECT /*PRG# 6111*/ A FROM T, U WHERE T.X = U.X(+) OR T.Y = 1",
         "ORA-01719: outer join operator (+) not allowed in operand of OR or IN", "outer join under OR"},
        {"SELECT A FROM T START WITH A = 1 CONNECT BY PRIOR A = B",
         "ORA-03001: unimplemented feature: hierarchical query (CONNECT) (statement without program tag)", "hierarchy"},
        {"GRANT SELECT ON T TO U", "ORA-00900: invalid SQL statement (GRANT)", "not a statement the engine runs"},
    };
    Functions catalog;
    for (const auto& c : cases) {
        try {
            Translate(c.oracle, catalog);
            ADD_FAILURE() << c.why << ": no error";
        } catch (const core::DatabaseError& e) {
            EXPECT_EQ(e.message(), c.sqlite) << c.why;
        }
    }
}

TEST(Lexer, KeepsEveryCharacterAndFindsTheTag) {
    const char* sql = "SELECT 'it''s' \"A b\", :X1, 1.5e3 /*PRG# 0042*/ FROM DUAL -- fim";
    auto tokens = Tokenize(sql);
    EXPECT_EQ(Join(tokens, 0, tokens.size()), sql);
    EXPECT_EQ(ProgramTag(tokens), "PRG# 0042");
    EXPECT_EQ(tokens[2].stringValue(), "it's");
    EXPECT_THROW(Tokenize("SELECT 'aberto"), core::DatabaseError);
}

TEST(Script, StatementsEndAtSemicolonAndBlocksAtSlash) {
    auto parts = SplitScript("SELECT ';' FROM DUAL;\nBEGIN\n  NULL; -- ;\nEND;\n/\nUPDATE T SET A = 1 / 2;\n");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].text, "SELECT ';' FROM DUAL");
    EXPECT_EQ(parts[1].text, "BEGIN\n  NULL; -- ;\nEND;");
    EXPECT_EQ(parts[1].line, 2);
    EXPECT_EQ(parts[2].text, "UPDATE T SET A = 1 / 2");
}

}  // namespace
