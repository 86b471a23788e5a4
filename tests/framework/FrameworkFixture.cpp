#include "FrameworkFixture.h"

#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/Routines.h"
#include "platform/ui/Control.h"

namespace frameworktest {

namespace {

// The server package's record-rights functions: the session user's row of ORVEK.USUARIO.
void InstallRightsFunctions() {
    using namespace db::oracle;
    for (const char* column : {"NO_INSERT", "NO_UPDATE", "NO_DELETE"}) {
        Routine r;
        r.name = std::string("ORVEK.PKG_ORVEK.GET_") + column;
        r.kind = RoutineKind::Function;
        r.call = [column = std::string(column)](Engine& e, Args&) {
            return e.value("SELECT " + column + " FROM ORVEK.USUARIO WHERE USERNAME = :U",
                           {{"U", e.session().user}});
        };
        Routines::Instance().add(r);
    }
}

const char* const kSchema[] = {
    "CREATE TABLE ORVEK.USUARIO (USERNAME VARCHAR2(30) NOT NULL PRIMARY KEY, NOME VARCHAR2(60),"
    " NO_INSERT NUMBER(1) DEFAULT 0, NO_UPDATE NUMBER(1) DEFAULT 0, NO_DELETE NUMBER(1) DEFAULT 0)",
    "INSERT INTO ORVEK.USUARIO (USERNAME, NOME) VALUES ('VENDAS01', 'Vendedor Um')",
    "CREATE TABLE ORVEK_VEN.CLIENTE_DEMO (CODIGO NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60) NOT NULL,"
    " UF VARCHAR2(2), LIMITE NUMBER(15,2), CADASTRO DATE)",
    "INSERT INTO ORVEK_VEN.CLIENTE_DEMO VALUES (1, 'Frigorífico Alfa', 'GO', 1500.5, TO_DATE('15/01/2024', 'DD/MM/YYYY'))",
    "INSERT INTO ORVEK_VEN.CLIENTE_DEMO VALUES (2, 'Mercado Beta', 'SP', NULL, TO_DATE('31/01/2024 18:30', 'DD/MM/YYYY HH24:MI'))",
    "INSERT INTO ORVEK_VEN.CLIENTE_DEMO VALUES (3, 'Casa Gama', 'GO', 200, TO_DATE('01/02/2024', 'DD/MM/YYYY'))",
    "INSERT INTO ORVEK_VEN.CLIENTE_DEMO VALUES (4, 'Açougue D''Ávila', 'MG', 50, NULL)",
};

}  // namespace

void FrameworkTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("orvek.db").toStdString();
    InstallRightsFunctions();
    database = std::make_unique<db::Database>("Data_Base");
    database->DriverName = "embedded";
    database->Params.add("DATABASE NAME=" + path);
    database->Params.add("USER NAME=VENDAS01");
    database->Open();
    for (const char* s : kSchema) exec(s);
    app.OnException = [this](const std::exception& e) { errors.push_back(e.what()); };
}

void FrameworkTest::TearDown() { database.reset(); }

core::Variant FrameworkTest::scalar(const std::string& sql) {
    db::Query q("Data_Base");
    q.SQL().add(sql);
    q.Open();
    return q.Fields(0).Value();
}

void FrameworkTest::setRights(int noInsert, int noUpdate, int noDelete) {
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
    ui::Application::Dispatch(c, [c] { c->Click(); });
}

}  // namespace frameworktest
