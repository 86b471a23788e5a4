// Anonymous PL/SQL blocks, MERGE, transactions and server routines on the embedded engine.
#include <gtest/gtest.h>
#include <unordered_map>
#include "platform/core/Clock.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/Routines.h"
#include "support/TempDir.h"

using namespace db::oracle;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.PRODUTO (CODIGO NUMBER(10) PRIMARY KEY, DESCRICAO VARCHAR2(10) NOT NULL, PRECO NUMBER(15,2))",
    "CREATE TABLE ORVEK_FIN.MOVIMENTO (ID NUMBER(10) PRIMARY KEY, CODIGO NUMBER(10), VALOR NUMBER(15,2))",
    "CREATE SEQUENCE ORVEK_FIN.SQ_MOVIMENTO",
    "INSERT INTO ORVEK_VEN.PRODUTO VALUES (1, 'Picanha', 80)",
    "INSERT INTO ORVEK_VEN.PRODUTO VALUES (2, 'Alcatra', 50)",
    "INSERT INTO ORVEK_VEN.PRODUTO VALUES (3, 'Fraldinha', NULL)",
};

int multiplosPorValor = 0, multiplosDeUmaVez = 0;

// Server routines of the kinds the engine serves: a function, a procedure with an OUT
// argument, a pipelined function.
void registerTestRoutines() {
    Routine dobro;
    dobro.name = "ORVEK_VEN.PKG_TESTE.DOBRO";
    dobro.minArgs = dobro.maxArgs = 1;
    dobro.call = [](Engine&, Args& a) { return a[0].isNull() ? core::Variant(core::Null) : core::Variant(a[0].toDouble() * 2); };
    Routines::Instance().add(dobro);

    Routine preco;
    preco.name = "ORVEK_VEN.PKG_TESTE.PRECO_PRODUTO";
    preco.kind = RoutineKind::Procedure;
    preco.minArgs = preco.maxArgs = 2;
    preco.call = [](Engine& e, Args& a) {
        a[1] = e.value("SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = :C", {{"C", a[0]}});
        return core::Variant();
    };
    Routines::Instance().add(preco);

    Routine serie;
    serie.name = "ORVEK_VEN.PKG_TESTE.SERIE";
    serie.kind = RoutineKind::Pipelined;
    serie.minArgs = serie.maxArgs = 2;
    serie.columns = {"N", "QUADRADO"};
    serie.rows = [](Engine&, const Args& a) {
        Rows rows;
        for (std::int64_t i = a[0].toInt64(); i <= a[1].toInt64(); ++i) rows.push_back({i, i * i});
        return rows;
    };
    Routines::Instance().add(serie);

    // The first N multiples of a value, one value at a time or every value at once: the calls
    // of each kind are counted.
    Routine multiplos;
    multiplos.name = "ORVEK_VEN.PKG_TESTE.MULTIPLOS";
    multiplos.kind = RoutineKind::Pipelined;
    multiplos.minArgs = multiplos.maxArgs = 2;
    multiplos.columns = {"VALOR", "MULTIPLO"};
    multiplos.rows = [](Engine&, const Args& a) {
        ++multiplosPorValor;
        Rows rows;
        for (std::int64_t k = 1; k <= a[1].toInt64(); ++k) rows.push_back({a[0].toInt64(), a[0].toInt64() * k});
        return rows;
    };
    multiplos.rowsByFirst = [](Engine& e, const Args& a) {
        ++multiplosDeUmaVez;
        std::unordered_map<std::string, Rows> out;
        for (const auto& linha : e.run("SELECT CODIGO FROM ORVEK_VEN.PRODUTO").rows)
            for (std::int64_t k = 1; k <= a[1].toInt64(); ++k)
                out[RowsKey(linha[0])].push_back({linha[0].toInt64(), linha[0].toInt64() * k});
        return out;
    };
    Routines::Instance().add(multiplos);
}

class Blocks : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestRoutines();
        connection_ = std::make_unique<EmbeddedConnection>(":memory:");
        engine_ = &connection_->engine();
        for (const char* s : kSchema) engine_->run(s);
    }

    std::string run(const std::string& sql, Binds* binds = nullptr) {
        Binds none;
        try {
            Result r = engine_->run(sql, binds ? *binds : none);
            return std::to_string(r.rowsAffected);
        } catch (const core::DatabaseError& e) {
            return e.message();
        }
    }
    std::string value(const std::string& sql) {
        core::Variant v = engine_->value(sql);
        return v.isNull() ? "NULL" : v.toString();
    }

    std::unique_ptr<EmbeddedConnection> connection_;
    Engine* engine_ = nullptr;
};

struct Case {
    const char* block;
    const char* check;     // a query whose value tells what the block did
    const char* expected;  // its value
    const char* error;     // the block's error, "" when it succeeds
    const char* why;
};

TEST_F(Blocks, BlocksRunAsOracleRunsThem) {
    const Case cases[] = {
        {"DECLARE V NUMBER := 2; BEGIN UPDATE ORVEK_VEN.PRODUTO SET PRECO = PRECO * V WHERE CODIGO = 1; END;",
         "SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 1", "160", "", "variables bound into DML"},
        {"BEGIN FOR R IN (SELECT CODIGO, PRECO FROM ORVEK_VEN.PRODUTO WHERE PRECO IS NOT NULL) LOOP\n"
         "  UPDATE ORVEK_VEN.PRODUTO SET PRECO = R.PRECO + R.CODIGO WHERE CODIGO = R.CODIGO;\n END LOOP; END;",
         "SELECT SUM(PRECO) FROM ORVEK_VEN.PRODUTO", "133", "", "FOR loop over a query updating rows"},
        {"DECLARE V_TOTAL NUMBER := 0; BEGIN FOR I IN 1..4 LOOP V_TOTAL := V_TOTAL + I; END LOOP;\n"
         " UPDATE ORVEK_VEN.PRODUTO SET PRECO = V_TOTAL WHERE CODIGO = 3; END;",
         "SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 3", "10", "", "numeric FOR"},
        {"DECLARE I INTEGER := 0; BEGIN WHILE I < 10 LOOP I := I + 1; EXIT WHEN I = 3; END LOOP;\n"
         " UPDATE ORVEK_VEN.PRODUTO SET PRECO = I WHERE CODIGO = 3; END;",
         "SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 3", "3", "", "WHILE and EXIT WHEN"},
        {"DECLARE I INTEGER := 0; BEGIN LOOP I := I + 1;\n"
         "  BEGIN IF I = 4 THEN EXIT; END IF; EXCEPTION WHEN OTHERS THEN NULL; END;\n END LOOP;\n"
         " UPDATE ORVEK_VEN.PRODUTO SET PRECO = I WHERE CODIGO = 3; END;",
         "SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 3", "4", "", "EXIT from a nested block leaves the loop"},
        {"DECLARE V ORVEK_VEN.PRODUTO.DESCRICAO%TYPE; BEGIN SELECT DESCRICAO INTO V FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 2;\n"
         " IF V = 'Picanha' THEN V := 'P'; ELSIF V = 'Alcatra' THEN V := 'A'; ELSE V := 'X'; END IF;\n"
         " UPDATE ORVEK_VEN.PRODUTO SET DESCRICAO = V WHERE CODIGO = 2; END;",
         "SELECT DESCRICAO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 2", "A", "", "SELECT INTO, %TYPE, IF/ELSIF"},
        {"DECLARE V NUMBER; BEGIN SELECT PRECO INTO V FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 99; END;",
         "SELECT COUNT(*) FROM ORVEK_VEN.PRODUTO", "3", "ORA-01403: no data found", "SELECT INTO with no row"},
        {"DECLARE V NUMBER; BEGIN SELECT PRECO INTO V FROM ORVEK_VEN.PRODUTO; END;", "SELECT COUNT(*) FROM ORVEK_VEN.PRODUTO", "3",
         "ORA-01422: exact fetch returns more than requested number of rows", "SELECT INTO with many rows"},
        {"DECLARE V NUMBER; BEGIN SELECT PRECO INTO V FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 99;\n"
         "EXCEPTION WHEN NO_DATA_FOUND THEN UPDATE ORVEK_VEN.PRODUTO SET PRECO = -1 WHERE CODIGO = 3; END;",
         "SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 3", "-1", "", "NO_DATA_FOUND handler"},
        {"BEGIN UPDATE ORVEK_VEN.PRODUTO SET PRECO = 0 WHERE CODIGO = 1;\n"
         " RAISE_APPLICATION_ERROR(-20001, 'Pedido bloqueado: ' || 'cliente 7'); END;",
         "SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 1", "80", "ORA-20001: Pedido bloqueado: cliente 7",
         "a failing block leaves none of its work"},
        {"BEGIN UPDATE ORVEK_VEN.PRODUTO SET PRECO = 1 WHERE CODIGO = 1; COMMIT;\n"
         " UPDATE ORVEK_VEN.PRODUTO SET PRECO = 2 WHERE CODIGO = 1; RAISE_APPLICATION_ERROR(-20002, 'depois do commit'); END;",
         "SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 1", "1", "ORA-20002: depois do commit", "COMMIT inside a block stays"},
        {"BEGIN UPDATE ORVEK_VEN.PRODUTO SET PRECO = 5 WHERE CODIGO = 2; ROLLBACK; END;",
         "SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 2", "50", "", "ROLLBACK inside a block"},
        {"BEGIN INSERT INTO ORVEK_VEN.PRODUTO VALUES (1, 'Dup', 1); EXCEPTION WHEN DUP_VAL_ON_INDEX THEN\n"
         " UPDATE ORVEK_VEN.PRODUTO SET PRECO = 81 WHERE CODIGO = 1; END;",
         "SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 1", "81", "", "DUP_VAL_ON_INDEX handler"},
        {"DECLARE E_SEM_PRECO EXCEPTION; BEGIN\n BEGIN RAISE E_SEM_PRECO; END;\n"
         "EXCEPTION WHEN E_SEM_PRECO THEN UPDATE ORVEK_VEN.PRODUTO SET PRECO = 0 WHERE CODIGO = 3; END;",
         "SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 3", "0", "", "user exception raised in a nested block"},
        {"BEGIN UPDATE ORVEK_VEN.PRODUTO SET PRECO = 7 WHERE CODIGO = 3;\n"
         "  RAISE_APPLICATION_ERROR(-20010, 'x'); EXCEPTION WHEN OTHERS THEN\n"
         "  UPDATE ORVEK_VEN.PRODUTO SET DESCRICAO = SUBSTR(SQLERRM, 1, 9) WHERE CODIGO = 2; END;",
         "SELECT (SELECT DESCRICAO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 2) || '/' ||"
         " (SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 3) FROM DUAL", "ORA-20010/7", "",
         "WHEN OTHERS with SQLERRM keeps earlier work"},
        {"BEGIN UPDATE ORVEK_VEN.PRODUTO SET PRECO = 1 WHERE CODIGO = 1; RAISE_APPLICATION_ERROR(-20003, 'y');\n"
         "EXCEPTION WHEN OTHERS THEN UPDATE ORVEK_VEN.PRODUTO SET PRECO = 2 WHERE CODIGO = 2; RAISE; END;",
         "SELECT SUM(PRECO) FROM ORVEK_VEN.PRODUTO", "130", "ORA-20003: y", "RAISE in a handler re-raises, block undone"},
        {"DECLARE V VARCHAR2(3); BEGIN V := 'abcd'; END;", "SELECT COUNT(*) FROM ORVEK_VEN.PRODUTO", "3",
         "ORA-06502: PL/SQL: numeric or value error: character string buffer too small", "VARCHAR2 length"},
        {"DECLARE N NUMBER; BEGIN UPDATE ORVEK_VEN.PRODUTO SET PRECO = PRECO + 1 WHERE PRECO > 10; N := SQL%ROWCOUNT;\n"
         " IF SQL%FOUND AND NOT SQL%NOTFOUND THEN INSERT INTO ORVEK_FIN.MOVIMENTO VALUES (ORVEK_FIN.SQ_MOVIMENTO.NEXTVAL, 0, N); END IF; END;",
         "SELECT VALOR FROM ORVEK_FIN.MOVIMENTO", "2", "", "SQL%ROWCOUNT, %FOUND, %NOTFOUND and sequences"},
        {"MERGE INTO ORVEK_VEN.PRODUTO P USING (SELECT 2 CODIGO, 'Alcatra' DESCRICAO, 55 PRECO FROM DUAL UNION ALL\n"
         " SELECT 4, 'Cupim', 40 FROM DUAL) S ON (P.CODIGO = S.CODIGO)\n"
         "WHEN MATCHED THEN UPDATE SET P.PRECO = S.PRECO WHEN NOT MATCHED THEN INSERT (CODIGO, DESCRICAO, PRECO)\n"
         " VALUES (S.CODIGO, S.DESCRICAO, S.PRECO)",
         "SELECT SUM(PRECO) || '/' || COUNT(*) FROM ORVEK_VEN.PRODUTO", "175/4", "", "MERGE updates and inserts"},
        {"DECLARE N NUMBER; BEGIN MERGE INTO ORVEK_VEN.PRODUTO P USING (SELECT 3 CODIGO FROM DUAL) S ON (P.CODIGO = S.CODIGO)\n"
         " WHEN MATCHED THEN UPDATE SET P.PRECO = 9; N := SQL%ROWCOUNT;\n"
         " INSERT INTO ORVEK_FIN.MOVIMENTO VALUES (1, 3, N); END;",
         "SELECT (SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 3) || '/' || VALOR FROM ORVEK_FIN.MOVIMENTO", "9/1", "",
         "MERGE inside a block"},
        {"DECLARE CURSOR C_CAROS IS SELECT CODIGO FROM ORVEK_VEN.PRODUTO WHERE PRECO > 60; V_N INTEGER := 0;\n"
         "BEGIN FOR R IN C_CAROS LOOP V_N := V_N + 1; END LOOP; UPDATE ORVEK_VEN.PRODUTO SET PRECO = V_N WHERE CODIGO = 3; END;",
         "SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 3", "1", "", "FOR over a declared cursor"},
        {"DECLARE V NUMBER; BEGIN ORVEK_VEN.PKG_TESTE.PRECO_PRODUTO(1, V);\n"
         " UPDATE ORVEK_VEN.PRODUTO SET PRECO = ORVEK_VEN.PKG_TESTE.DOBRO(V) WHERE CODIGO = 3; END;",
         "SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 3", "160", "", "procedure OUT argument and package function"},
        {"SELECT SUM(QUADRADO) FROM TABLE(ORVEK_VEN.PKG_TESTE.SERIE(1, 3))", "SELECT 1 FROM DUAL", "1", "", "pipelined function"},
        {"BEGIN ORVEK_VEN.PKG_TESTE.NADA(1); END;", "SELECT 1 FROM DUAL", "1",
         "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'ORVEK_VEN.PKG_TESTE.NADA' must be declared", "unknown procedure"},
        {"BEGIN IF THEN NULL; END IF; END;", "SELECT 1 FROM DUAL", "1", "ORA-06550: PLS-00103: Encountered the symbol \"THEN\"",
         "a condition is required"},
        {"BEGIN EXECUTE IMMEDIATE 'DROP TABLE X'; END;", "SELECT 1 FROM DUAL", "1",
         "ORA-03001: unimplemented feature: EXECUTE statement in a block (statement without program tag)", "unsupported statement"},
    };
    for (const auto& c : cases) {
        SetUp();
        std::string got = run(c.block);
        if (*c.error) EXPECT_EQ(got, c.error) << c.why;
        else EXPECT_EQ(got.rfind("ORA-", 0), std::string::npos) << c.why << ": " << got;
        EXPECT_EQ(value(c.check), c.expected) << c.why;
    }
}

TEST_F(Blocks, PipelinedFunctionIsATable) {
    EXPECT_EQ(value("SELECT SUM(QUADRADO) FROM TABLE(ORVEK_VEN.PKG_TESTE.SERIE(1, 3))"), "14");
    EXPECT_EQ(engine_->value("SELECT COUNT(*) FROM TABLE(ORVEK_VEN.PKG_TESTE.SERIE(:A, 10)) WHERE N > 5", {{"A", 3}}).toInt(), 5);
}

// A pipelined function called once per row of another table answers every value at once from
// its second call in the statement on; each row still gets its own value's rows.
TEST_F(Blocks, PipelinedFunctionCalledPerRowAnswersEveryValueOnce) {
    struct Caso {
        const char* sql;
        const char* expected;
        int porValor, deUmaVez;
    };
    const Caso casos[] = {
        {"SELECT LISTAGG(P.CODIGO || ':' || M.MULTIPLO, ',') WITHIN GROUP (ORDER BY P.CODIGO * 100 + M.MULTIPLO)"
         " FROM ORVEK_VEN.PRODUTO P CROSS JOIN TABLE(ORVEK_VEN.PKG_TESTE.MULTIPLOS(P.CODIGO, 2)) M WHERE M.VALOR = P.CODIGO",
         "1:1,1:2,2:2,2:4,3:3,3:6", 1, 1},
        {"SELECT LISTAGG(MULTIPLO, ',') WITHIN GROUP (ORDER BY MULTIPLO) FROM TABLE(ORVEK_VEN.PKG_TESTE.MULTIPLOS(2, 3))",
         "2,4,6", 1, 0},
    };
    for (const auto& c : casos) {
        for (int vez = 0; vez < 2; ++vez) {  // again: a statement run anew asks anew
            multiplosPorValor = multiplosDeUmaVez = 0;
            EXPECT_EQ(value(c.sql), c.expected) << c.sql;
            EXPECT_EQ(multiplosPorValor, c.porValor) << c.sql;
            EXPECT_EQ(multiplosDeUmaVez, c.deUmaVez) << c.sql;
        }
    }
}

// SYSDATE is one value for the whole statement, however many rows read it.
TEST_F(Blocks, SysdateIsOneValuePerStatement) {
    EXPECT_EQ(value("SELECT COUNT(DISTINCT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS')) FROM ORVEK_VEN.PRODUTO A, ORVEK_VEN.PRODUTO B"), "1");
}

TEST_F(Blocks, BindsAreReadAndWritten) {
    Binds b{{"SEQUENCIAL", 2}, {"V_ERRO", core::Null}};
    // "::=" is the query component's escape of ":=".
    run("DECLARE V_ERRO VARCHAR2(100); BEGIN\n"
        "  SELECT DESCRICAO INTO V_ERRO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = :SEQUENCIAL;\n"
        "  :V_ERRO ::= 'Produto ' || V_ERRO; END;",
        &b);
    EXPECT_EQ(b["V_ERRO"].toString(), "Produto Alcatra");
}

TEST_F(Blocks, BlockInsideAnOpenTransactionJoinsIt) {
    engine_->run("BEGIN NULL; END;");
    connection_->begin();
    run("BEGIN UPDATE ORVEK_VEN.PRODUTO SET PRECO = 99 WHERE CODIGO = 1; END;");
    EXPECT_TRUE(connection_->inTransaction());
    connection_->rollback();
    EXPECT_EQ(value("SELECT PRECO FROM ORVEK_VEN.PRODUTO WHERE CODIGO = 1"), "80");
}

TEST_F(Blocks, SecondConnectionSeesCommittedDataOnly) {
    testsupport::TempDir dir("oracle-test");
    const std::string path = dir.file("db.sqlite");
    EmbeddedConnection first(path), second(path);
    first.engine().run("CREATE TABLE ORVEK.T (X NUMBER)");
    first.engine().run("INSERT INTO ORVEK.T VALUES (1)");
    first.begin();
    first.engine().run("INSERT INTO ORVEK.T VALUES (2)");
    EXPECT_EQ(second.engine().value("SELECT COUNT(*) FROM ORVEK.T").toInt(), 1);
    first.commit();
    EXPECT_EQ(second.engine().value("SELECT COUNT(*) FROM ORVEK.T").toInt(), 2);
}

}  // namespace
