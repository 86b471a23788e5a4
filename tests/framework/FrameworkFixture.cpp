/*
 * Builds a throwaway database for each test, connects to it and fills the customer table the tests
 * work on. The server comes up first and hands out the connection parameters; the helpers then run
 * through the connection named "Data_Base".
 */
#include "FrameworkFixture.h"

#include "platform/ui/Control.h"

namespace frameworktest {

namespace {

// Run in order, so the table exists before its rows. The data holds edge cases: two customers
// share GO, one date has a time of day, one limit and one date are null, and a name contains a
// quote.
const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.CLIENTE_DEMO (CODIGO NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60) NOT NULL,"
    " UF VARCHAR2(2), LIMITE NUMBER(15,2), CADASTRO DATE)",
    "INSERT INTO ORVEK_VEN.CLIENTE_DEMO VALUES (1, 'Frigorífico Alfa', 'GO', 1500.5, TO_DATE('15/01/2024', 'DD/MM/YYYY'))",
    "INSERT INTO ORVEK_VEN.CLIENTE_DEMO VALUES (2, 'Mercado Beta', 'SP', NULL, TO_DATE('31/01/2024 18:30', 'DD/MM/YYYY HH24:MI'))",
    "INSERT INTO ORVEK_VEN.CLIENTE_DEMO VALUES (3, 'Casa Gama', 'GO', 200, TO_DATE('01/02/2024', 'DD/MM/YYYY'))",
    "INSERT INTO ORVEK_VEN.CLIENTE_DEMO VALUES (4, 'Açougue D''Ávila', 'MG', 50, NULL)",
};

}  // namespace

void FrameworkTest::SetUp() {
    // A failed assertion leaves SetUp at once, so nothing is created without a folder.
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("orvek.db").toStdString();
    server::DatabaseOptions options;
    options.path = path;
    options.userPasswords = {{"VENDAS01", "vendas01"}, {"ORVEK", "orvek"}, {"CONSULTA", "consulta"}};
    server = server::Database::Create(options);
    database = std::make_unique<db::Database>("Data_Base");
    database->DriverName = "embedded";
    // Parameters must be in place before Open.
    for (const auto& [name, value] : server->params("VENDAS01", "vendas01")) database->Params.add(name + "=" + value);
    database->Open();
    // The demo test table: customers with a registration date, so dates can be filtered.
    for (const char* s : kSchema) exec(s);
    // Starts with nothing forbidden, whatever the demo user was given.
    setRights(0, 0, 0);
    app.OnException = [this](const std::exception& e) { errors.push_back(e.what()); };
}

void FrameworkTest::TearDown() {
    // The client connection closes before the server it talks to.
    database.reset();
    server.reset();
}

core::Variant FrameworkTest::scalar(const std::string& sql) {
    db::Query q("Data_Base");
    q.SQL().add(sql);
    q.Open();
    // Takes the first column of the first row.
    return q.Fields(0).Value();
}

void FrameworkTest::setRights(int noInsert, int noUpdate, int noDelete) {
    // USER is the session's own name, so just the connected user's row changes.
    exec("UPDATE ORVEK.USUARIO SET NO_INSERT = " + std::to_string(noInsert) + ", NO_UPDATE = " +
         std::to_string(noUpdate) + ", NO_DELETE = " + std::to_string(noDelete) + " WHERE USERNAME = USER");
}

void FrameworkTest::makeList(db::Query& q, db::UpdateSql& upd) {
    q.Name = "MainTable";
    q.SQL().setText(
        "SELECT * FROM (SELECT CODIGO, NOME, UF, LIMITE, CADASTRO FROM ORVEK_VEN.CLIENTE_DEMO)\n"
        "/* Clausula WHERE */\n"
        "/* Clausula ORDER BY */\n"
        "ORDER BY \"CODIGO\"");
    q.CachedUpdates = true;
    // The query keeps a pointer, so upd must outlive it.
    q.UpdateObject = &upd;
    upd.ModifySQL.setText(
        "UPDATE ORVEK_VEN.CLIENTE_DEMO SET NOME = :NOME, UF = :UF, LIMITE = :LIMITE, CADASTRO = :CADASTRO\n"
        "WHERE CODIGO = :OLD_CODIGO");
    upd.InsertSQL.setText(
        "INSERT INTO ORVEK_VEN.CLIENTE_DEMO (CODIGO, NOME, UF, LIMITE, CADASTRO)\n"
        "VALUES (:CODIGO, :NOME, :UF, :LIMITE, :CADASTRO)");
    upd.DeleteSQL.setText("DELETE FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = :OLD_CODIGO");
}

void FrameworkTest::userClick(ui::Control* c) {
    // Going through Dispatch sends a handler's exception to OnException; a direct Click would
    // throw it into the test.
    ui::Application::Dispatch(c, [c] { c->Click(); });
}

}  // namespace frameworktest
