// What Oracle documents, class by class, next to what the embedded engine answers: a wrong
// answer without an error is the fault these tables guard against.
#include <gtest/gtest.h>
#include <cstdio>
#include "platform/core/Clock.h"
#include "CaseTable.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/NlsFormat.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/Routines.h"
#include "platform/db/Driver.h"
#include "support/TempDir.h"

using namespace db::oracle;
using oracletest::Case;

namespace {

// Expected values throughout the fixture's tests are worked out from these two rows: VALOR adds up
// to 30, the 10:30 in row 1 makes TRUNC matter, and the blanks around its 7 make TRIM matter.
// SIGLA is CHAR(3) holding two letters, so it is stored with a trailing blank, and the NULL
// VENCIMENTO in row 2 is what makes NVL fall back to its default. A change to a value here moves
// results in many of the tables below.
const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.CONTA (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(10), SIGLA CHAR(3), VENCIMENTO DATE,"
    " VALOR NUMBER(15,2))",
    "INSERT INTO ORVEK_VEN.CONTA VALUES (1, ' 7 ', 'AB', TO_DATE('17/12/2026 10:30', 'DD/MM/YYYY HH24:MI'), 10)",
    "INSERT INTO ORVEK_VEN.CONTA VALUES (2, '8', 'CD', NULL, 20)",
};

// Adds to the table-running base a way to observe a PL/SQL block, which returns no rows: the block
// writes what it saw into :X and the test compares that one value as text. Tests of plain
// statements go through ask or check instead.
class Documented : public oracletest::CaseTable {
protected:
    // Googletest calls this before each test on a new fixture object, so rows a test commits or
    // deletes are not there for the next one. The date is Friday 18 December 2026 at 09:00, one
    // day after row 1's VENCIMENTO.
    void SetUp() override { Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), kSchema); }
    // Runs a block and gives back the bind X it set.
    std::string block(const std::string& sql) {
        // X must exist before the run so that the block has a bind to assign; it starts as NULL,
        // which is also what remains if the block ends without setting it.
        Binds b{{"X", core::Variant(core::Null)}};
        std::string r = ask(sql, b);
        // An error the block did not handle comes back from ask as its message, and it is returned
        // in place of X. A test can therefore expect an ORA- text from either route: raised out of
        // the block, or caught inside it and stored in :X through SQLERRM.
        if (r.rfind("ORA-", 0) == 0) return r;
        return render(b["X"], false);
    }
};

TEST_F(Documented, ImplicitConversionTypesTheWholeOperand) {
    // The second case tells more than the first: comparing '10' || 5 with '105' as numbers would
    // also give equality, but 'A5' has no number to convert to, so it passes only when the whole
    // concatenation is typed as text. In the NVL case both rows qualify, since row 2 takes
    // SYSDATE, and ORDER BY puts ID 1 first. TRUNC is needed in the date case because '17/12/2026'
    // converts to midnight while the stored value is 10:30.
    const Case cases[] = {
        {"SELECT CASE WHEN '10' || 5 = '105' THEN 'S' ELSE 'N' END FROM DUAL", "S", "text || number is text; compared as text"},
        {"SELECT CASE WHEN 'A' || 5 = 'A5' THEN 'S' ELSE 'N' END FROM DUAL", "S", "no number conversion of 'A5'"},
        {"SELECT CASE WHEN '12' = 12 THEN 'S' ELSE 'N' END FROM DUAL", "S", "text against a number converts to a number"},
        {"SELECT CASE WHEN 5 + 5 = '10' THEN 'S' ELSE 'N' END FROM DUAL", "S", "a number expression against text"},
        {"SELECT ID FROM ORVEK_VEN.CONTA WHERE TRUNC(VENCIMENTO) = '17/12/2026'", "1", "a date expression against text converts the text to a date"},
        {"SELECT ID FROM ORVEK_VEN.CONTA WHERE NVL(VENCIMENTO, SYSDATE) > '01/12/2026' ORDER BY ID", "1", "NVL of a date is a date"},
        {"SELECT ID FROM ORVEK_VEN.CONTA WHERE TRIM(NOME) = 7", "1", "text expression against a number converts the text"},
        {"SELECT ID FROM ORVEK_VEN.CONTA WHERE '7' = TRIM(NOME)", "1", "text against text stays text"},
        {"SELECT CASE WHEN 'AB ' = 'AB' THEN 'S' ELSE 'N' END FROM DUAL", "S", "two text literals compare blank-padded"},
        {"SELECT CASE WHEN 'AB' < 'AB ' THEN 'S' ELSE 'N' END FROM DUAL", "N", "blank-padded: equal, so not less"},
        {"SELECT ID FROM ORVEK_VEN.CONTA WHERE SIGLA = 'AB'", "1", "CHAR column against a literal compares blank-padded"},
    };
    check(cases);
}

TEST_F(Documented, ScalarSubqueryOfManyRowsRaises) {
    // What decides is the number of rows the subquery yields, not whether it holds an aggregate:
    // MAX(ID) alone is one row, while with GROUP BY D.ID it is two groups and raises. HAVING
    // COUNT(*) > 5 tests 2 > 5, so the single row disappears and the answer is NULL, not 0. The
    // correlated sum for ID 2 is 10 + 20 = 30, which also shows that the refused UPDATE earlier in
    // the table left VALOR alone.
    const Case cases[] = {
        {"SELECT (SELECT ID FROM ORVEK_VEN.CONTA) FROM DUAL", "ORA-01427: single-row subquery returns more than one row", "select list"},
        {"SELECT 1 FROM DUAL WHERE 1 = (SELECT ID FROM ORVEK_VEN.CONTA)", "ORA-01427: single-row subquery returns more than one row", "WHERE col = (subquery)"},
        {"UPDATE ORVEK_VEN.CONTA SET VALOR = (SELECT VALOR FROM ORVEK_VEN.CONTA)", "ORA-01427: single-row subquery returns more than one row", "UPDATE SET"},
        {"SELECT (SELECT ID FROM ORVEK_VEN.CONTA WHERE ID = 2) FROM DUAL", "2", "one row"},
        {"SELECT (SELECT ID FROM ORVEK_VEN.CONTA WHERE ID = 3) FROM DUAL", "NULL", "no row is NULL"},
        {"SELECT (SELECT MAX(ID) FROM ORVEK_VEN.CONTA) FROM DUAL", "2", "an aggregate is one row"},
        {"SELECT C.ID, (SELECT COUNT(*) FROM ORVEK_VEN.CONTA D WHERE D.ID <= C.ID) FROM ORVEK_VEN.CONTA C ORDER BY 1 DESC", "2|2", "correlated"},
        {"SELECT (SELECT ID FROM ORVEK_VEN.CONTA WHERE ROWNUM = 1) FROM DUAL", "1", "ROWNUM keeps one row"},
        {"SELECT 1 FROM DUAL WHERE 2 IN (SELECT ID FROM ORVEK_VEN.CONTA)", "1", "IN takes many rows"},
        {"SELECT 1 FROM DUAL WHERE EXISTS (SELECT ID FROM ORVEK_VEN.CONTA)", "1", "EXISTS takes many rows"},
        {"SELECT COUNT(*) FROM (SELECT ID FROM ORVEK_VEN.CONTA)", "2", "a FROM subquery takes many rows"},
        {"SELECT (SELECT COUNT(*) FROM ORVEK_VEN.CONTA D WHERE D.ID > 5) FROM DUAL", "0", "a count of no rows is 0"},
        {"SELECT (SELECT SUM(D.VALOR) FROM ORVEK_VEN.CONTA D WHERE D.ID > 5) FROM DUAL", "NULL", "a sum of no rows is NULL"},
        {"SELECT C.ID, (SELECT SUM(D.VALOR) FROM ORVEK_VEN.CONTA D WHERE D.ID <= C.ID) FROM ORVEK_VEN.CONTA C ORDER BY 1 DESC", "2|30",
         "a correlated sum"},
        {"SELECT (SELECT COUNT(*) FROM ORVEK_VEN.CONTA D HAVING COUNT(*) > 5) FROM DUAL", "NULL", "HAVING may leave no row"},
        {"SELECT (SELECT MAX(D.ID) FROM ORVEK_VEN.CONTA D GROUP BY D.ID) FROM DUAL", "ORA-01427: single-row subquery returns more than one row",
         "grouped aggregate"},
        {"SELECT (SELECT COUNT(*) OVER () FROM ORVEK_VEN.CONTA) FROM DUAL", "ORA-01427: single-row subquery returns more than one row",
         "analytic count"},
        {"SELECT (SELECT MAX(D.ID) FROM ORVEK_VEN.CONTA D UNION ALL SELECT 1 FROM DUAL) FROM DUAL",
         "ORA-01427: single-row subquery returns more than one row", "an aggregate and another select"},
        {"SELECT (SELECT MAX(D.ID) + (SELECT ID FROM ORVEK_VEN.CONTA) FROM ORVEK_VEN.CONTA D) FROM DUAL",
         "ORA-01427: single-row subquery returns more than one row", "a subquery inside an aggregate's select"},
    };
    check(cases);
}

// NVL, NVL2 and DECODE give back the value they choose as it is: its type, its sign, its digits.
TEST_F(Documented, NvlAndDecodeGiveTheChosenValueAsItIs) {
    // TYPEOF answers with SQLite's storage class names, so it shows a type change that the printed
    // value could hide, such as 3 turned into text. ORDER BY ID brings row 1 first, with its date
    // filled, and DESC brings row 2, whose NULL date makes NVL use the default. NVL2 tests for
    // NULL and not for zero: NVL2(0, -1, 1) picks -1. An empty string that gets chosen comes out
    // as NULL, as in NVL2(1, '', 'b').
    const Case cases[] = {
        {"SELECT NVL(NULL, 'x'), NVL('', 'x'), NVL('a', 'x') FROM DUAL", "x|x|a", "'' is NULL"},
        {"SELECT NVL(-1.5, 0), NVL(NULL, -2), NVL('12', 0) FROM DUAL", "-1.5|-2|12", "negative values, a number as text"},
        {"SELECT TYPEOF(NVL(NULL, -2.5)), TYPEOF(NVL(NULL, 3)), TYPEOF(NVL(NULL, 'x')), TYPEOF(NVL('', 'x')) FROM DUAL",
         "real|integer|text|text", "the chosen value's type"},
        {"SELECT TYPEOF(NVL(NULL, NULL)), TYPEOF(NVL('', '')) FROM DUAL", "null|null", "nothing to choose"},
        {"SELECT NVL(VENCIMENTO, TO_DATE('01/01/2027', 'DD/MM/YYYY')) FROM ORVEK_VEN.CONTA ORDER BY ID", "2026-12-17 10:30:00", "a date"},
        {"SELECT NVL(VENCIMENTO, TO_DATE('01/01/2027', 'DD/MM/YYYY')) FROM ORVEK_VEN.CONTA ORDER BY ID DESC", "2027-01-01 00:00:00",
         "the default date"},
        {"SELECT NVL(VALOR, 0) * 3, NVL(NOME, 'sem') FROM ORVEK_VEN.CONTA ORDER BY ID", "30| 7 ", "columns, blanks kept"},
        {"SELECT NVL2(NULL, 'a', 'b'), NVL2('', 'a', 'b'), NVL2(0, -1, 1), NVL2(1, '', 'b') FROM DUAL", "b|b|-1|NULL", "NVL2"},
        {"SELECT DECODE(2, 1, 'um', 2, 'dois', 'outro'), DECODE(3, 1, 'um', -5), DECODE(1, 1, '') FROM DUAL", "dois|-5|NULL",
         "a match, the default, an empty result"},
        {"SELECT DECODE(NULL, NULL, 'nulo', 'x'), DECODE('', NULL, 'vazio'), DECODE('10', 10, 'dez') FROM DUAL", "nulo|vazio|dez",
         "NULL matches NULL; text against a number compares as numbers"},
        {"SELECT TYPEOF(DECODE(1, 1, 2.5)), TYPEOF(DECODE(1, 1, 'x')), TYPEOF(DECODE(1, 2, 'x')) FROM DUAL", "real|text|null",
         "the chosen value's type"},
    };
    check(cases);
}

TEST_F(Documented, FunctionsRaiseWhereOracleDoes) {
    // NVL(VALOR, 'X') must raise although VALOR is filled in both rows: the default is converted
    // to the first argument's type whether or not it is needed. The 18-digit integer is beyond
    // 2^53, about 9.007e15, so passing through a double would lose its last digits.
    // TO_NUMBER('2,5') reads a comma, yet the result is printed with a point.
    const Case cases[] = {
        {"SELECT NVL(1, 'X') FROM DUAL", "ORA-01722: invalid number", "the default converts to the first's type"},
        {"SELECT NVL(VALOR, 'X') FROM ORVEK_VEN.CONTA", "ORA-01722: invalid number", "also for a column"},
        {"SELECT TO_NUMBER('2.5') FROM DUAL", "ORA-01722: invalid number", "the decimal character is the comma"},
        {"SELECT TO_NUMBER('2,5') FROM DUAL", "2.5", "the comma is the decimal character"},
        {"SELECT TO_CHAR(TO_DATE('13:00', 'HH:MI'), 'HH24') FROM DUAL", "ORA-01849: hour must be between 1 and 12", "HH is 12-hour"},
        {"SELECT TO_CHAR(TO_DATE('12:00 PM', 'HH:MI AM'), 'HH24') FROM DUAL", "12", "12 PM is noon"},
        {"SELECT INSTR('ABC', 'B', 1, 0) FROM DUAL", "ORA-01428: argument '0' is out of range", "occurrence 0"},
        {"SELECT INSTR('ABCB', 'B', 1, 2) FROM DUAL", "4", "second occurrence"},
        {"SELECT TO_CHAR(123456789012345678) FROM DUAL", "123456789012345678", "every digit of a long integer"},
    };
    check(cases);
}

TEST_F(Documented, SqlcodeAndValueError) {
    // SQLCODE for NO_DATA_FOUND is the odd one out, 100 and not -1403, although SQLERRM for the
    // same condition carries the number 01403.
    EXPECT_EQ(block("BEGIN SELECT 1 INTO :X FROM DUAL WHERE 1 = 0; EXCEPTION WHEN NO_DATA_FOUND THEN :X := SQLCODE; END;"), "100");
    // An exception declared in the block without a number of its own reports SQLCODE 1, a positive
    // value, unlike the negative codes of Oracle's numbered errors.
    EXPECT_EQ(block("DECLARE E EXCEPTION; BEGIN RAISE E; EXCEPTION WHEN OTHERS THEN :X := SQLCODE; END;"), "1");
    EXPECT_EQ(block("DECLARE E EXCEPTION; BEGIN RAISE E; EXCEPTION WHEN OTHERS THEN :X := SQLERRM; END;"), "User-Defined Exception");
    EXPECT_EQ(block("BEGIN SELECT 1 INTO :X FROM DUAL WHERE 1 = 0; EXCEPTION WHEN OTHERS THEN :X := SQLERRM; END;"),
              "ORA-01403: no data found");
    EXPECT_EQ(block("DECLARE N NUMBER; BEGIN N := 'ABC'; EXCEPTION WHEN VALUE_ERROR THEN :X := 'VE'; END;"), "VE");
    // Three characters do not fit VARCHAR2(2). The assignment raises instead of cutting the value
    // to 'AB', and the code is the negative of ORA-06502.
    EXPECT_EQ(block("DECLARE V VARCHAR2(2); BEGIN V := 'ABC'; EXCEPTION WHEN VALUE_ERROR THEN :X := SQLCODE; END;"), "-6502");
    // Both handlers are present so that :X tells which one was taken. The same failed conversion
    // is ORA-01722, INVALID_NUMBER, inside a SQL statement, as in the SELECT cases above, but
    // VALUE_ERROR when PL/SQL evaluates it in an assignment.
    EXPECT_EQ(block("DECLARE N NUMBER; BEGIN N := TO_NUMBER('X'); EXCEPTION WHEN INVALID_NUMBER THEN :X := 'IN'; WHEN VALUE_ERROR THEN :X := 'VE'; END;"),
              "VE");
}

}  // namespace

namespace {

TEST_F(Documented, MergeRefusesWhatOracleRefuses) {
    // NOVO has no primary key on purpose of the cases below: it must hold ID 1 twice, which is
    // what leaves MERGE without a stable value for target row 1.
    engine_->run("CREATE TABLE ORVEK_VEN.NOVO (ID NUMBER(10), VALOR NUMBER(15,2))");
    engine_->run("INSERT INTO ORVEK_VEN.NOVO VALUES (1, 100)");
    engine_->run("INSERT INTO ORVEK_VEN.NOVO VALUES (1, 200)");
    engine_->run("INSERT INTO ORVEK_VEN.NOVO VALUES (2, 0)");
    // The cases run in order on the same rows, and the counts between them check what each MERGE
    // left. Source row (2, 0) first turns VALOR from 20 into 0, and DELETE WHERE, tested on the
    // new value, then removes the row: the statement still reports one row, and 1|10 remains. The
    // last MERGE turns 10 into 5, the condition 5 = 0 fails, and the row stays, giving 1|5.
    const Case cases[] = {
        {"MERGE INTO ORVEK_VEN.CONTA C USING ORVEK_VEN.NOVO N ON (C.ID = N.ID) WHEN MATCHED THEN UPDATE SET C.VALOR = N.VALOR",
         "ORA-30926: unable to get a stable set of rows in the source tables", "two source rows for target row 1"},
        {"MERGE INTO ORVEK_VEN.CONTA C USING (SELECT 2 ID FROM DUAL) N ON (C.ID = N.ID) WHEN MATCHED THEN UPDATE SET C.ID = 3",
         "ORA-38104: Columns referenced in the ON Clause cannot be updated: \"C\".\"ID\"", "the ON column"},
        {"SELECT COUNT(*), SUM(VALOR) FROM ORVEK_VEN.CONTA", "2|30", "nothing of the refused statements remains"},
        {"MERGE INTO ORVEK_VEN.CONTA C USING (SELECT ID, VALOR FROM ORVEK_VEN.NOVO WHERE ID = 2) N ON (C.ID = N.ID)"
         " WHEN MATCHED THEN UPDATE SET C.VALOR = N.VALOR DELETE WHERE C.VALOR = 0",
         "1 rows", "the updated row goes when DELETE WHERE holds after the update"},
        {"SELECT COUNT(*), SUM(VALOR) FROM ORVEK_VEN.CONTA", "1|10", "row 2 deleted"},
        {"MERGE INTO ORVEK_VEN.CONTA C USING (SELECT 1 ID, 5 VALOR FROM DUAL) N ON (C.ID = N.ID)"
         " WHEN MATCHED THEN UPDATE SET C.VALOR = N.VALOR DELETE WHERE C.VALOR = 0",
         "1 rows", "DELETE WHERE false keeps the row"},
        {"SELECT COUNT(*), SUM(VALOR) FROM ORVEK_VEN.CONTA", "1|5", "row 1 updated"},
    };
    check(cases);
}

}  // namespace

namespace {

TEST_F(Documented, SavepointsUndoOnlyWhatFollows) {
    // One session runs through this table, so a case cannot be moved or dropped alone; those with
    // an empty reason only build up state. The order is insert 10, A, insert 11, B, insert 12.
    // Going back to B removes 12 and keeps B usable, while going back to A removes 11 and B with
    // it. Row 10 was inserted before A, so no rollback here reaches it, and the count stays 1 to
    // the end.
    const Case cases[] = {
        {"ROLLBACK TO SAVEPOINT NENHUM", "ORA-01086: savepoint 'NENHUM' never established in this session or is invalid", "no transaction"},
        {"INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (10)", "1 rows", ""},
        {"SAVEPOINT A", "0 rows", "a savepoint opens the transaction"},
        {"INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (11)", "1 rows", ""},
        {"SAVEPOINT B", "0 rows", ""},
        {"INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (12)", "1 rows", ""},
        {"ROLLBACK TO B", "0 rows", ""},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CONTA WHERE ID >= 10", "2", "12 undone, 10 and 11 kept"},
        {"ROLLBACK TO SAVEPOINT B", "0 rows", "the savepoint stays after a rollback to it"},
        {"ROLLBACK WORK TO A", "0 rows", ""},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CONTA WHERE ID >= 10", "1", "11 undone"},
        {"ROLLBACK TO B", "ORA-01086: savepoint 'B' never established in this session or is invalid", "B was after A"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CONTA WHERE ID >= 10", "1", "a failed ROLLBACK TO undoes nothing"},
        {"COMMIT", "0 rows", ""},
        {"ROLLBACK TO A", "ORA-01086: savepoint 'A' never established in this session or is invalid", "COMMIT ends savepoints"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CONTA WHERE ID >= 10", "1", "committed"},
    };
    check(cases);
}

TEST_F(Documented, SavepointsInBlocks) {
    // Row 21 lies between the savepoint and the rollback and is undone; 20 came before and 22
    // after, hence two rows with sum 42.
    engine_->run("BEGIN INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (20); SAVEPOINT S; INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (21);"
                 " ROLLBACK TO S; INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (22); END;");
    EXPECT_EQ(ask("SELECT COUNT(*), SUM(ID) FROM ORVEK_VEN.CONTA WHERE ID >= 20"), "2|42");
    // FORA is set by a statement of its own, outside a block, so that the blocks below must reach
    // a savepoint they did not establish. Going back to it removes row 30, inserted between the
    // blocks, as well as row 31.
    engine_->run("SAVEPOINT FORA");
    engine_->run("INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (30)");
    engine_->run("BEGIN INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (31); ROLLBACK TO FORA; INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (32); END;");
    EXPECT_EQ(ask("SELECT COUNT(*), SUM(ID) FROM ORVEK_VEN.CONTA WHERE ID >= 30"), "1|32") << "back to a savepoint set before the block";
    // A failing block still undoes what it did after the rollback to the outer savepoint.
    EXPECT_EQ(ask("BEGIN ROLLBACK TO FORA; INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (33); INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (33); END;"),
              "ORA-00001: unique constraint (ORVEK_VEN.PK_CONTA) violated");
    // Zero covers two things: the first 33 was undone with the failed block, and row 32, removed
    // by the block's ROLLBACK TO FORA, was not brought back by the failure.
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_VEN.CONTA WHERE ID >= 30"), "0");
    engine_->run("COMMIT");
    EXPECT_EQ(block("BEGIN ROLLBACK TO NADA; EXCEPTION WHEN OTHERS THEN :X := SQLCODE; END;"), "-1086");
}

// Does not use the fixture, because it needs a database file that several connections open in
// turn: an owner connection made directly on the path creates users, and sessions with a user name
// and password come in through the driver. The test follows one path through the users' life, from
// creation and login through a password change to removal, so later logins depend on the
// statements before them.
TEST(DocumentedCatalog, OrdinarySessionsCannotReachTheCatalog) {
    testsupport::TempDir dir("oracle-catalog");
    const std::string path = dir.file("catalogo.db");
    {
        // The inner scope closes the owner's connection before the first login opens the same
        // file.
        EmbeddedConnection owner(path);
        owner.engine().run("CREATE USER VENDAS IDENTIFIED BY Segredo1");
        // The quotes are needed because of the blank in this password; unquoted, it would end at
        // the first word.
        owner.engine().run("CREATE USER CHEFE IDENTIFIED BY \"outro segredo\"");
        EXPECT_THROW(owner.engine().run("CREATE USER VENDAS IDENTIFIED BY x"), core::DatabaseError);
        core::Variant hash = owner.engine().value("SELECT PASSWORD_HASH FROM ORA_USER WHERE USERNAME = 'VENDAS'");
        // rfind with position 0 finds a match at the very start or nowhere, so this is a test for
        // the prefix.
        EXPECT_EQ(hash.toString().rfind("PBKDF2-SHA256$", 0), 0u) << "salted, slow hash";
        EXPECT_NE(hash.toString(), owner.engine().value("SELECT PASSWORD_HASH FROM ORA_USER WHERE USERNAME = 'CHEFE'").toString());
    }
    auto login = [&](const std::string& user, const std::string& password) {
        return db::FindDriver("embedded")->connect({{"DATABASE NAME", path}, {"USER NAME", user}, {"PASSWORD", password}});
    };
    // The dialogs send the password in lower case; the password as typed logs in too.
    EXPECT_NO_THROW(login("VENDAS", "segredo1"));
    EXPECT_NO_THROW(login("VENDAS", "Segredo1"));
    EXPECT_THROW(login("VENDAS", "segredo2"), core::DatabaseError);
    auto c = login("VENDAS", "segredo1");
    // The cast to a reference throws std::bad_cast if the driver hands back another class. The
    // engine belongs to the connection in c, so neither this reference nor the lambda that
    // captures it may be used after c.reset().
    auto& engine = dynamic_cast<EmbeddedConnection&>(*c).engine();
    // Nine characters are just the code, such as ORA-00942, so the cases do not depend on the
    // wording of the message. A statement that goes through gives "ok".
    auto error = [&](const std::string& sql) {
        try {
            engine.run(sql);
            return std::string("ok");
        } catch (const core::DatabaseError& e) {
            return e.message().substr(0, 9);
        }
    };
    // For such a session the catalog tables are reported as not existing, ORA-00942, while user
    // management is refused for lack of privilege, ORA-01031. The order matters at the end: the
    // attempt with the wrong old password comes first, and the last case really changes the
    // password, which the logins after the loop rely on.
    const Case cases[] = {
        {"SELECT PASSWORD_HASH FROM ORA_USER", "ORA-00942", "no reading of the hashes"},
        {"SELECT COUNT(*) FROM ORA_ROLE", "ORA-00942", "nor of the roles"},
        {"UPDATE ORA_USER SET PASSWORD_HASH = (SELECT PASSWORD_HASH FROM ORA_USER WHERE USERNAME = 'VENDAS')", "ORA-00942",
         "no taking over another user"},
        {"INSERT INTO ORA_USER (USERNAME, USER_ID) VALUES ('X', 1)", "ORA-00942", "no new users"},
        {"DROP TABLE ORA_USER", "ORA-00942", ""},
        {"CREATE USER NOVO IDENTIFIED BY x", "ORA-01031", "only the administrator creates users"},
        {"DROP USER CHEFE", "ORA-01031", ""},
        {"ALTER USER CHEFE IDENTIFIED BY x", "ORA-01031", "another user's password"},
        {"ALTER USER VENDAS IDENTIFIED BY Novo2 REPLACE errada", "ORA-28008", "the old password must match"},
        {"ALTER USER VENDAS IDENTIFIED BY Novo2 REPLACE Segredo1", "ok", "one's own password"},
    };
    // The loop stands in for the fixture's check, since the statements must run in the logged-in
    // session.
    for (const auto& k : cases) EXPECT_EQ(error(k.sql), k.expected) << k.why << "\n  " << k.sql;
    c.reset();
    // The old password is refused and the new one accepted in a fresh login, so the change was
    // stored in the file and not just in the session that made it.
    EXPECT_THROW(login("VENDAS", "segredo1"), core::DatabaseError);
    EXPECT_NO_THROW(login("VENDAS", "novo2"));
    {
        // On the owner's connection ALTER USER changes another user's password without a REPLACE
        // clause, the statement that was refused to VENDAS above.
        EmbeddedConnection owner(path);
        owner.engine().run("ALTER USER CHEFE IDENTIFIED BY Chefe");
        owner.engine().run("DROP USER VENDAS");
    }
    EXPECT_NO_THROW(login("CHEFE", "chefe"));
    // This password worked a few lines earlier, so the refusal comes from DROP USER and not from a
    // wrong password.
    EXPECT_THROW(login("VENDAS", "novo2"), core::DatabaseError);
}

}  // namespace

namespace {

TEST_F(Documented, QuotedIdentifiersKeepTheirCase) {
    // Runs the engine directly because the test looks at the column names of the result, not at
    // its values. The unquoted alias is folded to upper case, so the two names stay distinct.
    Result r = engine_->run("SELECT 1 \"Total\", 2 total FROM DUAL");
    // ASSERT stops the test here on a wrong count; the lines below index both columns and would
    // read past the end.
    ASSERT_EQ(r.columns.size(), 2u);
    EXPECT_EQ(r.columns[0], "Total");
    EXPECT_EQ(r.columns[1], "TOTAL");
}

}  // namespace

namespace {

TEST_F(Documented, RegularExpressionsAndDayFunctions) {
    // In 'a1b22c333' the digit runs are at positions 1-based 2, 4-5 and 7-9, so the third starts
    // at 7, the position just after it is 10, and the digits number 1 + 2 + 3 = 6. NEXT_DAY gives
    // a date strictly later than its argument: from Friday the 18th, 'SEX' leads to the 25th, and
    // Monday is the 21st. The doubled backslashes are C++ escapes; the SQL receives \w and \1.
    const Case cases[] = {
        {"SELECT COUNT(*) FROM ORVEK_VEN.CONTA WHERE REGEXP_LIKE(SIGLA, '^[[:upper:]]{2}')", "2", "POSIX classes"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CONTA WHERE REGEXP_LIKE(SIGLA, '^ab', 'i')", "1", "case-insensitive match parameter"},
        {"SELECT REGEXP_SUBSTR('a1b22c333', '[0-9]+', 1, 2) FROM DUAL", "22", "second occurrence"},
        {"SELECT REGEXP_SUBSTR('nome=valor', '(\\w+)=(\\w+)', 1, 1, NULL, 2) FROM DUAL", "valor", "a subexpression"},
        {"SELECT REGEXP_INSTR('a1b22c333', '[0-9]+', 1, 3) FROM DUAL", "7", "where the third run starts"},
        {"SELECT REGEXP_INSTR('a1b22c333', '[0-9]+', 1, 3, 1) FROM DUAL", "10", "just after it"},
        {"SELECT REGEXP_REPLACE('a1b22c333', '[0-9]+', '#') FROM DUAL", "a#b#c#", "every occurrence"},
        {"SELECT REGEXP_REPLACE('a1b22c333', '([0-9]+)', '<\\1>', 1, 2) FROM DUAL", "a1b<22>c333", "only the second, with a backreference"},
        {"SELECT REGEXP_COUNT('a1b22c333', '[0-9]') FROM DUAL", "6", "count"},
        {"SELECT REGEXP_SUBSTR('abc', 'b', 0) FROM DUAL", "ORA-01428: argument '0' is out of range", "position 0"},
        {"SELECT CONCAT('A', NULL) || CONCAT(NULL, 'B') FROM DUAL", "AB", "CONCAT ignores NULL as || does"},
        {"SELECT NEXT_DAY(TO_DATE('18/12/2026 10:00', 'DD/MM/YYYY HH24:MI'), 'SEGUNDA-FEIRA') FROM DUAL", "2026-12-21 10:00:00",
         "the next Monday, in the session's language, time kept"},
        {"SELECT NEXT_DAY(TO_DATE('18/12/2026', 'DD/MM/YYYY'), 'SEX') FROM DUAL", "2026-12-25 00:00:00", "abbreviated; a Friday gives the next one"},
        {"SELECT NEXT_DAY(SYSDATE, 'FRIDAY') FROM DUAL", "ORA-01846: not a valid day of the week", "another language's name"},
        {"SELECT NEXT_DAY(TO_DATE('18/12/2026', 'DD/MM/YYYY'), 'segunda') FROM DUAL", "2026-12-21 00:00:00",
         "what follows the abbreviation is ignored"},
    };
    check(cases);
}

}  // namespace

namespace {

TEST_F(Documented, OuterJoinOperatorErrorsAsOracleWordsThem) {
    engine_->run("CREATE TABLE ORVEK_VEN.PARCELA (ID NUMBER(10), CONTA NUMBER(10))");
    // Only account 1 has an instalment row, so the outer join counts 2, one matched and one filled
    // with NULLs, where an inner join would count 1.
    engine_->run("INSERT INTO ORVEK_VEN.PARCELA VALUES (1, 1)");
    // The first case shows that the tables and the operator work, so the errors after it come from
    // where (+) stands. Parentheses around the OR must not hide it, and IN is refused as well
    // because it is a list of equalities joined by OR.
    const Case cases[] = {
        {"SELECT COUNT(*) FROM ORVEK_VEN.CONTA C, ORVEK_VEN.PARCELA P WHERE C.ID = P.CONTA(+)", "2", "the outer join itself"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CONTA C, ORVEK_VEN.PARCELA P WHERE C.ID = P.CONTA(+) OR C.ID = 1",
         "ORA-01719: outer join operator (+) not allowed in operand of OR or IN", "OR at the top"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CONTA C, ORVEK_VEN.PARCELA P WHERE (C.ID = P.CONTA(+) OR C.ID = 1)",
         "ORA-01719: outer join operator (+) not allowed in operand of OR or IN", "OR in parentheses"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CONTA C, ORVEK_VEN.PARCELA P WHERE P.CONTA(+) IN (1, 2)",
         "ORA-01719: outer join operator (+) not allowed in operand of OR or IN", "IN"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CONTA C, ORVEK_VEN.PARCELA P WHERE C.ID(+) = P.CONTA(+)",
         "ORA-01468: a predicate may reference only one outer-joined table", "both sides"},
    };
    check(cases);
}

TEST_F(Documented, CaseStatement) {
    EXPECT_EQ(block("DECLARE N NUMBER := 2; BEGIN CASE N WHEN 1 THEN :X := 'um'; WHEN 2 THEN :X := 'dois'; ELSE :X := 'outro'; END CASE; END;"),
              "dois");
    // The branches are tried in order and the first true one wins: 7 < 5 fails and 7 < 10 holds.
    EXPECT_EQ(block("DECLARE N NUMBER := 7; BEGIN CASE WHEN N < 5 THEN :X := 'baixo'; WHEN N < 10 THEN :X := 'medio'; END CASE; END;"),
              "medio");
    // With no matching branch and no ELSE the CASE statement raises, whereas a CASE expression
    // would give NULL. Nothing handles the error here, so it comes back through the ORA- return of
    // block.
    EXPECT_EQ(block("DECLARE N NUMBER := 3; BEGIN CASE N WHEN 1 THEN :X := 'um'; END CASE; END;"),
              "ORA-06592: CASE not found while executing CASE statement");
    // N has no initial value and is therefore NULL, yet WHEN NULL is passed over and ELSE is
    // taken. DECODE differs, since it does match NULL with NULL.
    EXPECT_EQ(block("DECLARE N NUMBER; BEGIN CASE N WHEN NULL THEN :X := 'nulo'; ELSE :X := 'senao'; END CASE; END;"), "senao")
        << "a simple CASE compares with =, NULL matches nothing";
}

}  // namespace

namespace {

TEST_F(Documented, RatioToReport) {
    // 10 / 30 is expected with the 17 significant digits of a double, so a change in how numbers
    // are printed breaks this case. Partitioned by ID, each row is its own total, so the ratio is
    // 10 / 10 = 1.
    const Case cases[] = {
        {"SELECT ID, RATIO_TO_REPORT(VALOR) OVER () FROM ORVEK_VEN.CONTA ORDER BY ID", "1|0.33333333333333331", "10 of 30"},
        {"SELECT 'R=' || RATIO_TO_REPORT(VALOR) OVER (PARTITION BY ID) FROM ORVEK_VEN.CONTA ORDER BY ID", "R=1", "inside an expression"},
    };
    check(cases);
}

}  // namespace

namespace {

TEST_F(Documented, WeekAndRomanMonthElements) {
    // 18 December is day 352 of the year: W is (18 - 1) / 7 + 1 = 3 and WW is (352 - 1) / 7 + 1 =
    // 51, in whole division. RM is padded to four characters, which explains the blank after XII;
    // fm takes the padding away and lower-case rm gives lower-case letters. 1 January 2027 is a
    // Friday, and the Thursday of its week is 31 December 2026, so ISO counts it as week 53 of
    // 2026.
    const Case cases[] = {
        {"SELECT TO_CHAR(TO_DATE('18/12/2026', 'DD/MM/YYYY'), 'W WW IW IYYY RM') FROM DUAL", "3 51 51 2026 XII ", "a Friday of December"},
        {"SELECT TO_CHAR(TO_DATE('01/01/2027', 'DD/MM/YYYY'), 'IYYY-IW fmrm') FROM DUAL", "2026-53 i", "ISO year and week of 1 January"},
        {"SELECT TO_CHAR(TO_DATE('18/12/2026', 'DD/MM/YYYY'), 'J') FROM DUAL", "2461393", "the Julian day"},
    };
    check(cases);
}

}  // namespace

namespace {

TEST_F(Documented, OutArgumentsOfAFailedCallAreNotCopiedBack) {
    // A native procedure stands in for a stored one, because the test needs a callee that has
    // already written its argument at the moment it fails.
    Routine falha;
    falha.name = "ORVEK_VEN.PKG_DOCUMENTADO.FALHA";
    falha.kind = RoutineKind::Procedure;
    falha.minArgs = falha.maxArgs = 1;
    // The return type is written out because the body ends in a throw and has no return; it would
    // otherwise be deduced as void.
    falha.call = [](Engine&, Args& a) -> core::Variant {
        a[0] = core::Variant(99);
        throw OraError(20001, "falhou");
    };
    // The registry is reached through Instance() and not through this test's engine, and the entry
    // is not removed afterwards, so the name should stay unlike that of any other routine.
    Routines::Instance().add(falha);
    // V is still 1 in the handler, not the 99 the procedure assigned: the argument is copied back
    // to the variable when the call returns normally, and an exception skips that step.
    EXPECT_EQ(block("DECLARE V NUMBER := 1; BEGIN ORVEK_VEN.PKG_DOCUMENTADO.FALHA(V); EXCEPTION WHEN OTHERS THEN :X := V; END;"), "1");
}

}  // namespace

namespace {

// Inputs the fuzzing run found faults with; each gives an Oracle error now.
TEST_F(Documented, FuzzFindings) {
    engine_->run("CREATE TABLE ORVEK_VEN.T (ID NUMBER(10), VALOR NUMBER(15,2))");
    // The text is kept exactly as found, including ORVKE and the run-together VALORUSING.
    // Correcting it would make it a different input; further findings can be added as new entries.
    const char* inputs[] = {
        "MERGE INTO ORVKE_VEN.T T USING (SELECT 1 ID, 0 VALOR FROM DUAL) S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.VALOR = "
        "S.VALORUSING (SELECT 1 ID, 0 VALOR FROM DUAL) S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.",
    };
    // Only the ORA- prefix is required, so the test does not fix which error the engine settles
    // on.
    for (const char* sql : inputs) EXPECT_EQ(ask(sql).rfind("ORA-", 0), 0u) << sql;
}

}  // namespace

namespace {

TEST_F(Documented, ExplicitCursorsWithParameters) {
    // With MINIMO = 15 only row 2, with VALOR 20, passes. %ISOPEN may be asked before OPEN and
    // gives false without an error. EXIT must stand between FETCH and the append, or the last row
    // would be added twice, and the fetch that finds nothing does not raise %ROWCOUNT above 1.
    EXPECT_EQ(block("DECLARE CURSOR C (MINIMO NUMBER) IS SELECT ID, VALOR FROM ORVEK_VEN.CONTA WHERE VALOR >= MINIMO ORDER BY ID;"
                    " V_ID NUMBER; V_VALOR NUMBER; S VARCHAR2(100);"
                    " BEGIN S := CASE WHEN C%ISOPEN THEN 'aberto' ELSE 'fechado' END; OPEN C(15);"
                    " LOOP FETCH C INTO V_ID, V_VALOR; EXIT WHEN C%NOTFOUND; S := S || ' ' || V_ID || '=' || V_VALOR; END LOOP;"
                    " S := S || ' linhas=' || C%ROWCOUNT; CLOSE C; :X := S; END;"),
              "fechado 2=20 linhas=1");
    EXPECT_EQ(block("DECLARE CURSOR C IS SELECT ID FROM ORVEK_VEN.CONTA; BEGIN OPEN C; OPEN C; END;"),
              "ORA-06511: PL/SQL: cursor already open");
    EXPECT_EQ(block("DECLARE CURSOR C IS SELECT ID FROM ORVEK_VEN.CONTA; V NUMBER; BEGIN FETCH C INTO V; END;"), "ORA-01001: invalid cursor");
    EXPECT_EQ(block("DECLARE CURSOR C IS SELECT ID FROM ORVEK_VEN.CONTA; BEGIN CLOSE C; END;"), "ORA-01001: invalid cursor");
    // Unlike %ISOPEN, %FOUND needs an open cursor: after CLOSE, merely reading it raises.
    EXPECT_EQ(block("DECLARE CURSOR C IS SELECT ID FROM ORVEK_VEN.CONTA; V NUMBER; BEGIN OPEN C; CLOSE C; IF C%FOUND THEN NULL; END IF; END;"),
              "ORA-01001: invalid cursor");
    // Between OPEN and the first FETCH, %FOUND is NULL, neither true nor false, so code that tests
    // it too early takes the false path of an IF. After a fetch from the empty result, %NOTFOUND
    // is true and ' fim' is appended.
    EXPECT_EQ(block("DECLARE CURSOR C IS SELECT ID FROM ORVEK_VEN.CONTA WHERE 1 = 0; V NUMBER;"
                    " BEGIN OPEN C; :X := CASE WHEN C%FOUND IS NULL THEN 'nulo' END; FETCH C INTO V;"
                    " IF C%NOTFOUND THEN :X := :X || ' fim'; END IF; CLOSE C; END;"),
              "nulo fim");
}

}  // namespace

namespace {

TEST_F(Documented, RowtypeRecords) {
    // The record takes its fields from the table's columns, and SELECT * fills them in column
    // order. Its fields can be assigned like variables: VALOR goes from 20 to 21 in the record,
    // while the table is not touched.
    EXPECT_EQ(block("DECLARE R ORVEK_VEN.CONTA%ROWTYPE; BEGIN SELECT * INTO R FROM ORVEK_VEN.CONTA WHERE ID = 2;"
                    " R.VALOR := R.VALOR + 1; :X := R.ID || ':' || R.NOME || ':' || R.VALOR; END;"),
              "2:8:21");
    // A record of a cursor's row type gets its field names from the select list, so the expression
    // VALOR * 2 needs the alias DOBRO to be reachable; for row 1 it is 10 * 2 = 20.
    EXPECT_EQ(block("DECLARE CURSOR C (N NUMBER) IS SELECT ID, VALOR * 2 DOBRO FROM ORVEK_VEN.CONTA WHERE ID = N; R C%ROWTYPE;"
                    " BEGIN OPEN C(1); FETCH C INTO R; CLOSE C; :X := R.ID || '/' || R.DOBRO; END;"),
              "1/20");
    // The body does nothing, so the error must come from resolving the declaration. ORA-06550 goes
    // on with a line and column, which the first nine characters leave out.
    EXPECT_EQ(block("DECLARE R ORVEK_VEN.NAO_HA%ROWTYPE; BEGIN NULL; END;").substr(0, 9), "ORA-06550");
}

}  // namespace

namespace {

// A table created without a schema is the creating user's, and keeps its column types.
TEST(DocumentedSchemas, UnqualifiedTablesLandInTheUsersSchema) {
    testsupport::TempDir dir("oracle-schema");
    const std::string path = dir.file("esquema.db");
    {
        EmbeddedConnection owner(path);
        owner.engine().run("CREATE USER ORVEK IDENTIFIED BY orvek");
        owner.engine().run("CREATE USER VENDAS IDENTIFIED BY vendas");
    }
    auto login = [&](const std::string& user, const std::string& password) {
        return db::FindDriver("embedded")->connect({{"DATABASE NAME", path}, {"USER NAME", user}, {"PASSWORD", password}});
    };
    auto orvek = login("ORVEK", "orvek");
    auto& e = dynamic_cast<EmbeddedConnection&>(*orvek).engine();
    // Takes the engine as an argument because two sessions are compared. It gives the first column
    // of the first row, the affected row count for other statements, or the full error message.
    auto ask = [](Engine& engine, const std::string& sql) {
        try {
            Result r = engine.run(sql);
            if (!r.isQuery) return std::to_string(r.rowsAffected) + " rows";
            return r.rows.empty() ? std::string("no rows") : r.rows[0][0].toString();
        } catch (const core::DatabaseError& err) {
            return err.message();
        }
    };
    EXPECT_EQ(ask(e, "CREATE TABLE T (ID NUMBER(5) PRIMARY KEY, SIGLA CHAR(3))"), "0 rows");
    EXPECT_EQ(ask(e, "INSERT INTO T VALUES (1, 'AB')"), "1 rows");
    // Two things are checked at once: the bare and the qualified name lead to one table, and 'AB'
    // matches the stored three-character value, which requires the CHAR type to have been recorded
    // for a table created without a schema.
    EXPECT_EQ(ask(e, "SELECT COUNT(*) FROM ORVEK.T WHERE SIGLA = 'AB'"), "1") << "the same table as ORVEK.T, CHAR blank-padded";
    EXPECT_EQ(ask(e, "SELECT T.ID FROM T WHERE T.SIGLA = 'AB'"), "1") << "named by its bare name";
    // A bare name and a qualified one appear in the same statement and must resolve to the same
    // table; its single row joins with itself and counts 1.
    EXPECT_EQ(ask(e, "SELECT COUNT(*) FROM T A, ORVEK.T B WHERE A.ID = B.ID"), "1");
    EXPECT_EQ(ask(e, "INSERT INTO T VALUES (1, 'CD')"), "ORA-00001: unique constraint (ORVEK.PK_T) violated") << "the owner in the message";
    // Both sessions stay open on the file from here on, and VENDAS sees the row ORVEK inserted
    // although no COMMIT was run.
    auto vendas = login("VENDAS", "vendas");
    auto& v = dynamic_cast<EmbeddedConnection&>(*vendas).engine();
    // This must come before VENDAS creates its own T below, or the bare name would resolve and the
    // check would lose its meaning.
    EXPECT_EQ(ask(v, "SELECT COUNT(*) FROM T").substr(0, 9), "ORA-00942") << "another user's T is not this one's";
    EXPECT_EQ(ask(v, "SELECT COUNT(*) FROM ORVEK.T"), "1");
    EXPECT_EQ(ask(v, "CREATE TABLE T (X NUMBER)"), "0 rows") << "a T of its own";
    // ORVEK's T has one row and the new one has none, so 0 proves that the bare name now leads to
    // the session's own table.
    EXPECT_EQ(ask(v, "SELECT COUNT(*) FROM T"), "0");
    // DUAL belongs to neither user, so a bare name that is not in the user's schema must still be
    // found when it is a system table.
    EXPECT_EQ(ask(v, "SELECT COUNT(*) FROM DUAL"), "1");
}

}  // namespace
