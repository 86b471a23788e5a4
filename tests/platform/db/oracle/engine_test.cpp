// Oracle statements and blocks against a fresh embedded database with a small schema: each
// case gives the statement and what Oracle would answer (the first row, or the error).
#include <gtest/gtest.h>
#include "platform/core/Clock.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/NlsFormat.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/Routines.h"

using namespace db::oracle;

namespace {

// The statements run in this order: CLIENTE must exist before PEDIDO can refer to it, and a client
// before its orders. The rows are small on purpose, and many expected answers count on them.
// Client 1 has two orders, client 2 has one and client 3 none, so an outer join from clients to
// orders gives 4 rows holding 3 orders. The NULL city, limit, value and dates feed the NULL cases,
// and the two dates that are set lie 16 days apart.
const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.CLIENTE (CODIGO NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60) NOT NULL, CIDADE VARCHAR2(40),"
    " LIMITE NUMBER(15,2), CADASTRO DATE)",
    "CREATE TABLE ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO NUMBER(10) PRIMARY KEY, CODIGO_CLIENTE NUMBER(10) NOT NULL"
    " REFERENCES ORVEK_VEN.CLIENTE (CODIGO), VALOR NUMBER(15,2), FECHADO NUMBER(1) DEFAULT 0, DATA_PEDIDO DATE)",
    "CREATE TABLE ORVEK.CLAUSULA_IN (CHAVE NUMBER(5) NOT NULL, NUMERO NUMBER, CARACTER VARCHAR2(200), DATA DATE)",
    "CREATE SEQUENCE ORVEK_VEN.SQ_PEDIDO START WITH 100",
    "CREATE TABLE ORVEK.LOG (TEXTO VARCHAR2(100), USUARIO VARCHAR2(30) DEFAULT USER, DATA DATE DEFAULT SYSDATE)",
    "INSERT INTO ORVEK_VEN.CLIENTE VALUES (1, 'Frigorífico Alfa', 'Goiânia', 1500.5, TO_DATE('15/01/2026', 'DD/MM/YYYY'))",
    "INSERT INTO ORVEK_VEN.CLIENTE VALUES (2, 'Mercado Beta', NULL, NULL, TO_DATE('31/01/2026', 'DD/MM/YYYY'))",
    "INSERT INTO ORVEK_VEN.CLIENTE VALUES (3, 'Casa Gama', 'Anápolis', 200, NULL)",
    "INSERT INTO ORVEK_VEN.PEDIDO VALUES (10, 1, 100.25, 0, TO_DATE('10/02/2026 14:30', 'DD/MM/YYYY HH24:MI'))",
    "INSERT INTO ORVEK_VEN.PEDIDO VALUES (11, 1, 50, 1, TO_DATE('11/02/2026', 'DD/MM/YYYY'))",
    "INSERT INTO ORVEK_VEN.PEDIDO VALUES (12, 2, NULL, 0, NULL)",
};

// Turns one value into the text that the expected strings are written in. The order of the tests
// matters: NULL comes first so that an empty date is not converted, and dates come before numbers
// so that a date column handed over as a number still prints as a date. The flag describes the
// column, while the type test catches a value that is itself marked as a date.
std::string render(const core::Variant& v, bool date) {
    if (v.isNull()) return "NULL";
    if (date || v.type() == core::VarType::Date) {
        Nls nls;
        return FormatDate(v.toDateTime(), "YYYY-MM-DD HH24:MI:SS", nls);
    }
    if (v.isNumeric()) {
        Nls nls;
        // Numbers that come back as numbers print with a point whatever the session uses, which
        // tells them apart from text made by TO_CHAR. TO_NUMBER('12,5') is therefore expected as
        // 12.5, but TO_CHAR(-1.25) as -1,25.
        nls.decimal = '.';
        // The value passes through a double, so this text cannot tell apart neighbouring integers
        // past 2^53. Exact digits and storage classes need a check that reads SQLite's own column
        // value.
        return NumberText(v.toDouble(), nls);
    }
    return v.toString();
}

// GoogleTest builds a new fixture object for each TEST_F, so a test starts from the schema above
// and sees no changes made by another test. Statements inside one test do share the database.
class Oracle : public ::testing::Test {
protected:
    void SetUp() override {
        connection_ = std::make_unique<EmbeddedConnection>(":memory:");
        // This pointer does not own the engine, which belongs to the connection. It must not be
        // used after connection_ is reset or replaced.
        engine_ = &connection_->engine();
        // The session user is neither ORVEK nor ORVEK_VEN, so the cases name tables with their
        // schema. The sequence case also reads SQ_PEDIDO.CURRVAL without one, and expects it to be
        // found all the same.
        engine_->session().user = "VENDAS01";
        engine_->session().uid = 42;
        // A fixed clock keeps the SYSDATE answers stable. The 589 milliseconds are there to be
        // dropped: the expected time is 09:26:53 exactly. The day is a Saturday in March, which
        // the SÁB MAR case needs.
        engine_->session().clock = std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 14, 9, 26, 53, 589));
        // Nothing catches a database error here. If a schema statement throws, GoogleTest reports
        // the failure and does not run the test's body against a half-built schema.
        for (const char* s : kSchema) engine_->run(s);
    }

    // The first row as "a|b|c", "n rows" for DML, or the error's text.
    std::string ask(const std::string& sql, Binds binds = {}) {
        // Errors become ordinary return text, so one expected string can stand for a row, a count
        // or an ORA message. Only DatabaseError is turned into text; another exception leaves this
        // method and fails the test.
        try {
            Result r = engine_->run(sql, binds);
            // This is tested before the empty check because DML has no rows to show. An UPDATE
            // that matches nothing gives "0 rows", while a query that finds nothing gives "no
            // rows".
            if (!r.isQuery) return std::to_string(r.rowsAffected) + " rows";
            if (r.rows.empty()) return "no rows";
            std::string out;
            // dateColumns runs parallel to the columns of a row, so the same index serves both.
            // The bar goes before each column except the first: NVL2 results a and b print as
            // "a|b".
            for (std::size_t i = 0; i < r.rows[0].size(); ++i)
                out += (i ? "|" : "") + render(r.rows[0][i], r.dateColumns[i]);
            return out;
        } catch (const core::DatabaseError& e) {
            return e.message();
        }
    }
    // Joins one column over the whole result with commas, for tests about row order, which a
    // first-row check cannot show. An empty result gives an empty string. Unlike ask, it lets a
    // database error escape, and col must be a valid column index.
    std::string column(const std::string& sql, std::size_t col = 0) {
        Result r = engine_->run(sql);
        std::string out;
        for (std::size_t i = 0; i < r.rows.size(); ++i) out += (i ? "," : "") + render(r.rows[i][col], r.dateColumns[col]);
        return out;
    }

    std::unique_ptr<EmbeddedConnection> connection_;
    Engine* engine_ = nullptr;
};

struct Case {
    const char* sql;
    const char* expected;
    // Printed with the statement when a case fails, since the failure would otherwise point at the
    // shared loop and not at the table entry.
    const char* why;
};

// The cases run from top to bottom on one database, so their order is part of the test. The row
// with CHAVE 7 is inserted before it is read, and NEXTVAL gives 100 because nothing drew from the
// sequence earlier. The DELETE of client 3 has to stay after the cases that count three clients.
// LISTAGG at the end still finds orders 10, 11 and 12, which also shows that the refused INSERT
// and DELETE statements changed nothing.
TEST_F(Oracle, StatementsAnswerAsOracleDoes) {
    // Widths in the number models include a place for the sign. '9G999' has five characters, so
    // 123456 overflows into six # signs, and '9G999D000' gives 1.234,500 with one blank before it.
    // FM removes that padding. The UPDATE case expects 2 rows although order 11 already has
    // FECHADO = 1, because matched rows are counted, not changed values.
    const Case cases[] = {
        {"SELECT USER, UID FROM DUAL", "VENDAS01|42", "session user and uid"},
        {"SELECT SYSDATE FROM DUAL", "2026-03-14 09:26:53", "server clock, whole seconds"},
        {"SELECT TRUNC(SYSDATE) + 1 FROM DUAL", "2026-03-15 00:00:00", "date arithmetic"},
        {"SELECT TO_DATE('20/03/2026','DD/MM/YYYY') - TO_DATE('14/03/2026','DD/MM/YYYY') FROM DUAL", "6", "date minus date"},
        {"SELECT NVL(NULL, 'x'), NVL2(1, 'a', 'b'), NVL2(NULL, 'a', 'b') FROM DUAL", "x|a|b", "NVL and NVL2"},
        {"SELECT DECODE(NULL, NULL, 'null matches', 'no') FROM DUAL", "null matches", "DECODE matches NULL with NULL"},
        {"SELECT DECODE(2, 1, 'um', 2, 'dois', 'outro'), DECODE(9, 1, 'um') FROM DUAL", "dois|NULL", "DECODE pairs and missing default"},
        {"SELECT ROUND(2.5), ROUND(-2.5), ROUND(1.005, 2), ROUND(1234.5678, -2) FROM DUAL", "3|-3|1.01|1200", "ties away from zero"},
        {"SELECT TRUNC(2.789, 2), TRUNC(-2.7), TRUNC(1.15 * 100) FROM DUAL", "2.78|-2|115", "numeric TRUNC"},
        {"SELECT CASE WHEN '' IS NULL THEN 'null' ELSE 'not null' END FROM DUAL", "null", "'' is NULL"},
        {"SELECT 'a' || NULL || 'b', NULL || NULL FROM DUAL", "ab|NULL", "concatenation ignores NULL"},
        {"SELECT 'Pedido ' || SEQUENCIAL_PEDIDO || ' de ' || TO_CHAR(DATA_PEDIDO, 'DD/MM/YYYY') FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 10",
         "Pedido 10 de 10/02/2026", "concatenation of columns and functions"},
        {"SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", "14/03/2026 09:26:53", "date model"},
        {"SELECT 'Emitido em ' || TRUNC(SYSDATE), TO_CHAR(SYSDATE) FROM DUAL", "Emitido em 14/03/2026|14/03/2026",
         "a date as text takes the session's format"},
        {"SELECT TO_CHAR(CADASTRO), 'Desde ' || C.CADASTRO FROM ORVEK_VEN.CLIENTE C WHERE CODIGO = 1", "15/01/2026|Desde 15/01/2026",
         "date columns as text"},
        {"SELECT NVL(MAX(CADASTRO), SYSDATE), MAX(CADASTRO) - MIN(CADASTRO) FROM ORVEK_VEN.CLIENTE", "2026-01-31 00:00:00|16",
         "date expressions stay dates, their difference is days"},
        {"SELECT 7 / 2, 'x' || 10 / 4 * 2, 1 / 3 * 3 FROM DUAL", "3.5|x5|1", "exact division, * and / before ||"},
        {"SELECT 1 / (2 - 2) FROM DUAL", "ORA-01476: divisor is equal to zero", "division by zero"},
        {"SELECT TO_CHAR(SYSDATE, 'FMDD \"de\" Month \"de\" YYYY'), TO_CHAR(SYSDATE, 'DY MON') FROM DUAL", "14 de Março de 2026|SÁB MAR",
         "names follow the session language"},
        {"SELECT TO_CHAR(1234.5, '9G999D000'), TO_CHAR(1234.5, 'FM9G999D00'), TO_CHAR(-5, 'FM990D00') FROM DUAL",
         " 1.234,500|1.234,50|-5,00", "number models with NLS separators"},
        {"SELECT TO_CHAR(1234.5, 'L999G999D00'), TO_CHAR(1234.5, 'FML999G999D00') FROM DUAL", "           R$1.234,50|R$1.234,50",
         "currency model"},
        {"SELECT TO_CHAR(123456, '9G999') FROM DUAL", "######", "overflow shows #"},
        {"SELECT TO_CHAR(0.5, '990D00'), TO_CHAR(5, '000'), TO_CHAR(0, 'FM9999990D0000'), TO_CHAR(-1234.567, 'FM999G990D00') FROM DUAL",
         "   0,50| 005|0,0000|-1.234,57", "leading zeros, blanks and signs"},
        {"SELECT TO_CHAR(0.5), TO_CHAR(15), TO_CHAR(-1.25) FROM DUAL", ",5|15|-1,25", "numbers as text"},
        {"SELECT TO_NUMBER('1.234,56', '9G999D99'), TO_NUMBER('12,5') FROM DUAL", "1234.56|12.5", "TO_NUMBER by NLS"},
        {"SELECT TO_NUMBER('abc') FROM DUAL", "ORA-01722: invalid number", "bad number"},
        {"SELECT SUBSTR('Goiânia', 3, 3), SUBSTR('abcdef', -2), SUBSTR('abc', 0, 2), SUBSTR('abc', 5) FROM DUAL", "iân|ef|ab|NULL",
         "SUBSTR by characters"},
        {"SELECT INSTR('banana', 'an'), INSTR('banana', 'an', 1, 2), INSTR('banana', 'an', -1), INSTR('banana', 'x') FROM DUAL",
         "2|4|4|0", "INSTR"},
        {"SELECT LPAD('7', 3, '0'), RPAD('ab', 5, '.'), LPAD('abcdef', 3), RPAD('x', 0) FROM DUAL", "007|ab...|abc|NULL", "padding"},
        {"SELECT LTRIM('  a '), RTRIM('xxaxx', 'x'), TRIM('  b  '), TRIM('   ') FROM DUAL", "a |xxa|b|NULL", "trimming"},
        {"SELECT TRIM(LEADING '0' FROM '0012'), TRIM(TRAILING FROM 'a  '), TRIM('x' FROM 'xax') FROM DUAL", "12|a|a",
         "TRIM ... FROM"},
        {"SELECT REPLACE('a-b-c', '-'), REPLACE('a-b', '-', '+'), UPPER('ação'), LOWER('ÇÃO'), LENGTH('ação') FROM DUAL",
         "abc|a+b|AÇÃO|ção|4", "REPLACE, case and LENGTH on UTF-8"},
        {"SELECT ADD_MONTHS(TO_DATE('31/01/2026','DD/MM/YYYY'), 1), LAST_DAY(TO_DATE('10/02/2024','DD/MM/YYYY')) FROM DUAL",
         "2026-02-28 00:00:00|2024-02-29 00:00:00", "month arithmetic"},
        {"SELECT MONTHS_BETWEEN(TO_DATE('31/03/2026','DD/MM/YYYY'), TO_DATE('28/02/2026','DD/MM/YYYY')),"
         " MONTHS_BETWEEN(TO_DATE('15/03/2026','DD/MM/YYYY'), TO_DATE('15/01/2026','DD/MM/YYYY')) FROM DUAL",
         "1|2", "MONTHS_BETWEEN on month ends"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CLIENTE WHERE NOME LIKE 'c%' OR NOME LIKE 'Casa%'", "1", "LIKE tells case apart"},
        {"INSERT INTO ORVEK.LOG (TEXTO) VALUES ('x')", "1 rows", "defaults from the session"},
        {"INSERT INTO ORVEK.CLAUSULA_IN (CHAVE, NUMERO, DATA) VALUES ('7', '2,5', '01/04/2026')", "1 rows", "text converted by NLS"},
        {"SELECT CHAVE + 1, NUMERO * 2, DATA + 1 FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 7", "8|5|2026-04-02 00:00:00",
         "stored as number and date"},
        {"SELECT GREATEST(1, 5, 3), LEAST('b', 'a'), GREATEST(1, NULL) FROM DUAL", "5|a|NULL", "GREATEST and LEAST"},
        {"SELECT SYS_CONTEXT('USERENV', 'SESSION_USER') FROM DUAL", "VENDAS01", "SYS_CONTEXT"},
        {"SELECT TRUNC(TO_DATE('14/03/2026 18:00','DD/MM/YYYY HH24:MI'), 'MM') FROM DUAL", "2026-03-01 00:00:00", "TRUNC of a date"},
        {"SELECT NOME FROM ORVEK_VEN.CLIENTE WHERE ROWNUM = 1 ORDER BY CODIGO", "Frigorífico Alfa", "ROWNUM = 1"},
        {"SELECT COUNT(*) FROM (SELECT CODIGO FROM ORVEK_VEN.CLIENTE WHERE ROWNUM <= 2)", "2", "ROWNUM <= n"},
        {"SELECT COUNT(*) FROM (SELECT CODIGO FROM ORVEK_VEN.CLIENTE WHERE CIDADE IS NOT NULL AND ROWNUM < 2)", "1", "ROWNUM < n with AND"},
        {"SELECT MAX(LINHA) FROM (SELECT ROWNUM LINHA, NOME FROM ORVEK_VEN.CLIENTE)", "3", "ROWNUM as a line number"},
        {"SELECT CODIGO FROM ORVEK_VEN.CLIENTE WHERE ROWNUM > 1", "no rows", "ROWNUM > 1 never matches"},
        {"SELECT /*PRG# 0263*/ COUNT(*), COUNT(B.SEQUENCIAL_PEDIDO) FROM ORVEK_VEN.CLIENTE A, ORVEK_VEN.PEDIDO B"
         " WHERE A.CODIGO = B.CODIGO_CLIENTE(+)", "4|3", "Oracle's outer join"},
        {"SELECT /*PRG# 0263*/ COUNT(B.CODIGO_CLIENTE(+)) FROM ORVEK_VEN.CLIENTE A, ORVEK_VEN.PEDIDO B WHERE A.CODIGO = B.CODIGO_CLIENTE",
         "ORA-03001: unimplemented feature: outer join operator (+) in this form in PRG# 0263", "unsupported construct names the tag"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CLIENTE A, ORVEK_VEN.PEDIDO B WHERE A.CODIGO = B.CODIGO_CLIENTE(+) OR A.CODIGO = 1",
         "ORA-01719: outer join operator (+) not allowed in operand of OR or IN", "(+) in an operand of OR"},
        {"SELECT ORVEK_VEN.SQ_PEDIDO.NEXTVAL, SQ_PEDIDO.CURRVAL FROM DUAL", "100|100", "sequences with and without schema"},
        {"SELECT ORVEK_VEN.SQ_NADA.NEXTVAL FROM DUAL", "ORA-02289: sequence does not exist (ORVEK_VEN.SQ_NADA)", "unknown sequence"},
        {"SELECT NOME FROM ORVEK_VEN.CLIENTE WHERE CODIGO = :COD", "Mercado Beta", "named bind"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CLIENTE C WHERE C.CADASTRO BETWEEN :DE AND :ATE AND LIMITE > :LIM", "1",
         "text binds compared with DATE and NUMBER columns convert by NLS"},
        {"SELECT 1 FROM DUAL; DELETE ORVEK_VEN.PEDIDO", "ORA-00911: invalid character", "one statement at a time"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.NADA", "ORA-00942: table or view does not exist (ORVEK_VEN.NADA)", "unknown table"},
        {"SELECT \"SEM_COLUNA\" FROM ORVEK_VEN.CLIENTE", "ORA-00904: \"SEM_COLUNA\": invalid identifier",
         "a quoted unknown name is an identifier, never a text"},
        {"INSERT INTO ORVEK_VEN.CLIENTE (CODIGO, NOME) VALUES (1, 'Repetido')", "ORA-00001: unique constraint (ORVEK_VEN.PK_CLIENTE) violated",
         "unique key"},
        {"INSERT INTO ORVEK_VEN.CLIENTE (CODIGO, NOME) VALUES (9, '')", "ORA-01400: cannot insert NULL into (\"ORVEK_VEN\".\"CLIENTE\".\"NOME\")",
         "NOT NULL with ''"},
        {"INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_CLIENTE) VALUES (99, 77)",
         "ORA-02291: integrity constraint (ORVEK_VEN.SYS_C9669668) violated - parent key not found", "foreign key on insert"},
        {"DELETE ORVEK_VEN.CLIENTE WHERE CODIGO = 1", "ORA-02292: integrity constraint (ORVEK_VEN.SYS_C9669668) violated - child record found",
         "DELETE without FROM, foreign key on delete"},
        {"DELETE ORVEK_VEN.CLIENTE WHERE CODIGO = 3", "1 rows", "DELETE without FROM"},
        {"UPDATE ORVEK_VEN.PEDIDO P SET P.FECHADO = 1 WHERE P.CODIGO_CLIENTE = 1", "2 rows", "UPDATE with an alias"},
        {"SELECT LISTAGG(SEQUENCIAL_PEDIDO, ',') WITHIN GROUP (ORDER BY SEQUENCIAL_PEDIDO DESC) FROM ORVEK_VEN.PEDIDO", "12,11,10",
         "string aggregation"},
    };
    for (const auto& c : cases) {
        // The same binds go to every case, so a statement must accept names it does not use. COD =
        // 2 picks Mercado Beta. In the BETWEEN case only client 1 passes: 15/01 lies in the range
        // and 1500.5 is above 1000,5. Client 2's 31/01 is too late, and client 3 has no date.
        Binds b{{"COD", 2}, {"DE", "01/01/2026"}, {"ATE", "20/01/2026"}, {"LIM", "1000,5"}};
        // EXPECT_EQ lets the loop go on after a mismatch, so one run shows the other failures too.
        // A failed INSERT can make a later case that reads its row fail as well.
        EXPECT_EQ(ask(c.sql, b), c.expected) << c.why << "\n  " << c.sql;
    }
}

// The table above can only see "1 rows" for such an INSERT. This test reads the row back to prove
// that the omitted USUARIO and DATA were filled with the session's user and clock. LOG starts
// empty, so the first row is the one just inserted.
TEST_F(Oracle, ColumnDefaultsComeFromTheSession) {
    engine_->run("INSERT INTO ORVEK.LOG (TEXTO) VALUES ('entrada')");
    EXPECT_EQ(ask("SELECT USUARIO, DATA FROM ORVEK.LOG"), "VENDAS01|2026-03-14 09:26:53");
}

// SQLite by itself treats NULL as the smallest value and would put it first in ascending order,
// the reverse of Oracle. Client 2 supplies the NULL city. The third query checks that an explicit
// NULLS FIRST overrides the default.
TEST_F(Oracle, NullsSortLastAscendingAndFirstDescending) {
    EXPECT_EQ(column("SELECT CIDADE FROM ORVEK_VEN.CLIENTE ORDER BY CIDADE"), "Anápolis,Goiânia,NULL");
    EXPECT_EQ(column("SELECT CIDADE FROM ORVEK_VEN.CLIENTE ORDER BY CIDADE DESC"), "NULL,Goiânia,Anápolis");
    EXPECT_EQ(column("SELECT CIDADE FROM ORVEK_VEN.CLIENTE ORDER BY CIDADE NULLS FIRST"), "NULL,Anápolis,Goiânia");
}

TEST_F(Oracle, ColumnsCarryOracleNames) {
    // The statement is in lower case on purpose. Unquoted names and aliases come back in upper
    // case, and an expression without an alias is named by its own text with the blanks removed,
    // so nvl(limite, 0) becomes NVL(LIMITE,0). It calls run directly because ask drops the column
    // names.
    Result r = engine_->run("select sysdate, user, nome, nvl(limite, 0), codigo cod from orvek_ven.cliente");
    std::vector<std::string> expected{"SYSDATE", "USER", "NOME", "NVL(LIMITE,0)", "COD"};
    EXPECT_EQ(r.columns, expected);
}

}  // namespace
