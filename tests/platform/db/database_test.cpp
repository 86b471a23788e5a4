/*
 * Checks how connections are found, made and shared, and what transactions keep or undo. A Query
 * is tied to a Database only by name, looked up in a session, while a Database gets its connection
 * from its own driver and parameters, from an alias, or from a handle adopted from another
 * Database. The tests share the fixture's db, whose pedido table starts with three rows. Those
 * that need a further connection open one on a file in a temporary directory.
 */
#include <QTemporaryDir>

#include "db_fixture.h"

using namespace db;

TEST_F(DbTest, QueriesFindTheirDatabaseWithoutRegardToCase) {
    Query q("DATA_BASE");
    q.SQL().add("select count(*) as n from pedido");
    q.Open();
    // Field names ignore case too: the column is aliased n and asked for as N.
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 3);
    EXPECT_EQ(&Session::Default().DatabaseByName("data_base"), db.get());
}

TEST_F(DbTest, ParameterListFindsTheFirstMatch) {
    Lines p;
    // One name occurs twice and the last line has no '=', which counts as having no value rather
    // than an empty one.
    p.setText("USER NAME=ANA\nlanguage=2\nUSER NAME=BRUNO\nSEM VALOR");
    EXPECT_EQ(p.value("User Name").value(), "ANA");
    EXPECT_EQ(p.value("LANGUAGE").value(), "2");
    EXPECT_FALSE(p.value("SEM VALOR").has_value());
    // The first matching line is rewritten whole, so its name takes the caller's spelling, while
    // the duplicate at index 2 stays as it was.
    p.setValue("user name", "CARLA");
    EXPECT_EQ(p[0], "user name=CARLA");
    EXPECT_EQ(p[2], "USER NAME=BRUNO");
}

TEST_F(DbTest, AdoptingAHandleSkipsAfterConnectAndReleasingKeepsItOpen) {
    Database lib("LibBase");
    int afterConnect = 0;
    lib.AfterConnect = [&](Database&) { ++afterConnect; };
    // The handle belongs to a connection that is already open, so nothing is connected here and
    // the counter must stay at 0.
    lib.SetHandle(db->Handle());
    EXPECT_TRUE(lib.Connected());
    EXPECT_EQ(afterConnect, 0);

    Query q("LibBase");
    q.SQL().add("select cliente from pedido where id = 1");
    q.Open();
    EXPECT_EQ(q.FieldByName("cliente").AsString(), "Ana");

    lib.SetHandle(nullptr);  // release: closes our datasets, not the host's connection
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(lib.Connected());
    EXPECT_EQ(scalar("select count(*) from pedido").toInt(), 3);
    EXPECT_EQ(afterConnect, 0);
}

TEST_F(DbTest, AHandleOfAnotherSessionIsRefused) {
    Session other("Other");
    Database foreign("Foreign", other);
    foreign.DriverName = "sqlite";
    foreign.Open();
    Database lib("LibBase");
    try {
        lib.SetHandle(foreign.Handle());
        // FAIL returns from the test without throwing, so the handler below sees only what
        // SetHandle raises.
        FAIL() << "accepted a foreign handle";
    } catch (const core::Exception& e) {
        EXPECT_STREQ(e.what(), "Database handle owned by a different session");
    }
    EXPECT_FALSE(lib.Connected());
}

TEST_F(DbTest, AfterConnectRunsWhenTheDatabaseConnectsByItselfAndItsFailureFailsTheConnection) {
    QTemporaryDir dir;
    std::string path = dir.filePath("base.db").toStdString();
    Database second("Database_Login");
    second.DriverName = "sqlite";
    second.Params.add("DATABASE NAME=" + path);
    std::vector<std::string> steps;
    second.AfterConnect = [&](Database& d) {
        steps.push_back("after-connect");
        // The handler can already run statements on the connection whose opening it is part of.
        d.Execute("create table if not exists t (x integer)");
    };
    second.Open();
    EXPECT_EQ(steps, std::vector<std::string>{"after-connect"});
    second.Close();

    // Replaced while closed, so the handler first runs in the Open below, whose caller gets the
    // exception and a database that is not connected.
    second.AfterConnect = [](Database&) { throw core::DatabaseError(1031, "ORA-01031: insufficient privileges"); };
    EXPECT_THROW(second.Open(), core::DatabaseError);
    EXPECT_FALSE(second.Connected());
}

TEST_F(DbTest, ASecondDatabaseFromParametersHasItsOwnConnection) {
    QTemporaryDir dir;
    std::string path = dir.filePath("shared.db").toStdString();
    Database main("Main");
    main.DriverName = "sqlite";
    main.Params.add("DATABASE NAME=" + path);
    // No Open comes before this: the statement makes the database connect by itself.
    main.Execute("create table t (x integer)");

    Database login("Database_Senha");
    login.DriverName = "sqlite";
    // Taking over the file name puts both connections on the same data; only the user name set
    // next differs.
    login.Params = main.Params;
    login.Params.setValue("USER NAME", "SUPERVISOR");
    login.Open();
    EXPECT_NE(login.Handle(), main.Handle());
    EXPECT_EQ(login.Handle()->attribute("USER NAME").toString(), "SUPERVISOR");

    main.StartTransaction();
    main.Execute("insert into t values (1)");
    Query q("Database_Senha");
    q.SQL().add("select count(*) as n from t");
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 0) << "the other connection must not see uncommitted rows";
    // Reopening runs the select again, so the count goes from 0 before the commit to 1 after it.
    q.Close();
    main.Commit();
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
}

TEST_F(DbTest, AliasGivesDriverAndParametersAfterTheDatabasesOwn) {
    QTemporaryDir dir;
    std::string path = dir.filePath("alias.db").toStdString();
    // Both sides give a USER NAME and the database's own wins; the driver and the file path come
    // from the alias alone.
    Session::Default().AddAlias("Alias_Teste", "sqlite", {{"DATABASE NAME", path}, {"USER NAME", "HOST"}});
    Database d("ViaAlias");
    d.AliasName = "alias_teste";
    d.Params.add("USER NAME=PROPRIO");
    d.Open();
    EXPECT_EQ(d.Handle()->driverName(), "sqlite");
    EXPECT_EQ(d.Handle()->attribute("USER NAME").toString(), "PROPRIO");
}

TEST_F(DbTest, ClosingTheDatabaseClosesItsDatasets) {
    Query a("Data_Base"), b("Data_Base");
    a.SQL().add("select * from pedido");
    b.SQL().add("select * from pedido where id = 2");
    a.Open();
    b.Open();
    // Only open datasets count, so closing the database brings this from 2 to 0.
    EXPECT_EQ(db->DataSetCount(), 2);
    db->Close();
    EXPECT_FALSE(a.Active());
    EXPECT_FALSE(b.Active());
    EXPECT_EQ(db->DataSetCount(), 0);
}

TEST_F(DbTest, StatementsOutsideATransactionCommitOnTheirOwn) {
    exec("insert into pedido (id, cliente) values (10, 'X')");
    db->Rollback();  // nothing open: nothing undone
    EXPECT_EQ(scalar("select count(*) from pedido").toInt(), 4);

    db->StartTransaction();
    EXPECT_TRUE(db->InTransaction());
    exec("insert into pedido (id, cliente) values (11, 'Y')");
    db->Rollback();
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(scalar("select count(*) from pedido").toInt(), 4);

    db->StartTransaction();
    // Row 10 was kept because its insert ran outside a transaction; deleting it takes the count
    // from 4 back to 3.
    exec("delete from pedido where id = 10");
    db->Commit();
    EXPECT_EQ(scalar("select count(*) from pedido").toInt(), 3);
}

TEST_F(DbTest, AFailingStatementRaisesTheDriversErrorAndChangesNothing) {
    db->StartTransaction();
    exec("update pedido set valor = 99 where id = 1");
    try {
        // The second row violates the NOT NULL constraint: the whole statement is undone.
        exec("update pedido set cliente = case when id = 2 then null else cliente || '!' end");
        FAIL() << "constraint not enforced";
    } catch (const core::DatabaseError& e) {
        EXPECT_NE(e.code(), 0);
        EXPECT_NE(std::string(e.what()).find("NOT NULL"), std::string::npos) << e.what();
    }
    // The failed statement ends only itself: the transaction stays open, and the earlier update of
    // valor to 99 survives to the commit.
    EXPECT_TRUE(db->InTransaction());
    // Had the undo covered only the failing row, row 1 could read 'Ana!' here.
    EXPECT_EQ(scalar("select cliente from pedido where id = 1").toString(), "Ana");
    db->Commit();
    EXPECT_EQ(scalar("select valor from pedido where id = 1").toDouble(), 99);
}
