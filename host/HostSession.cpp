/*
 * Opens the host's connection and uses it to hand the session parameters to the plug-in. The
 * constructor picks the ODBC server or the database file, connects, then sets the role and the
 * company. GravaParametrosSessao leaves its rows in an open transaction, to be read through the
 * same connection handle, and DescartaParametrosSessao rolls them back, so the password among them
 * is not committed here. The reading must therefore happen between those two calls.
 */
#include "host/HostSession.h"

#include <QSettings>
#include <QStandardPaths>
#include <filesystem>

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "server/Database.h"
#include "server/Packages.h"

namespace host {

namespace {

constexpr const char* kDemoUser = "VENDAS01";

// In LIKE the asterisks are plain characters and only % is a wildcard, so this matches the five
// names GravaParametrosSessao writes.
constexpr const char* D_Parametros = "DELETE FROM ORVEK.ORVEK_SESSION WHERE NAME LIKE '*BDE*%'";
constexpr const char* I_Parametro =
    "INSERT INTO ORVEK.ORVEK_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:NAME, :C_VALUE, :N_VALUE)";

// The installation's password of the role ORVEK_USER (the same setting the plug-ins read).
std::string RolePassword() {
    // A missing file or key gives an empty string, not an error.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings config(folder + "/corvanta/corvanta.conf", QSettings::IniFormat);
    return config.value("banco/senha_papel").toString().toStdString();
}

void Exec(db::Database& database, const std::string& sql) {
    db::Query q(database.DatabaseName);
    q.SQL().add(sql);
    q.ExecSQL();
}

}  // namespace

HostSession::HostSession(const SessionSettings& settings) : settings_(settings) {
    usuario_ = settings.usuario.empty() ? kDemoUser : settings.usuario;
    database_ = std::make_unique<db::Database>("Host_Base");
    if (!settings.odbc.empty()) {
        // The company's server holds the schemas and packages itself: nothing is built here.
        database_->DriverName = "odbc";
        database_->Params.setValue("SERVER NAME", settings.odbc);
    } else {
        // The error_code overloads keep a missing file from throwing here, so it falls through to
        // the creation below. An empty file has to be caught first: it exists, so it would skip
        // creation and be opened as a database.
        std::error_code ec;
        if (std::filesystem::is_regular_file(settings.banco, ec) && std::filesystem::file_size(settings.banco, ec) == 0)
            throw core::Exception("O arquivo do banco " + settings.banco +
                                  " está vazio (0 bytes): não é um banco de dados. Indique outro arquivo, ou apague "
                                  "este para criar o banco de demonstração.");
        if (!std::filesystem::exists(settings.banco)) {
            server::DatabaseOptions options;
            options.path = settings.banco;
            options.demoData = true;
            options.rolePassword = RolePassword();
            server::Database::Create(options);
            criado_ = true;
        }
        // Runs for an existing file as well as a new one, and before the connection opens.
        server::InstallPackages();
        database_->DriverName = "embedded";
        database_->Params.setValue("DATABASE NAME", settings.banco);
    }
    database_->Params.setValue("USER NAME", usuario_);
    database_->Params.setValue("PASSWORD", settings.senha);
    database_->Open();
    handle_ = database_->Handle();

    // The host's own session settings, which the plug-in inherits with the connection.
    const std::string senhaPapel = RolePassword();
    // The password is placed between double quotes in the statement below, where a quote inside it
    // would end it early.
    if (senhaPapel.find('"') != std::string::npos)
        throw core::Exception("A senha do papel ORVEK_USER não pode conter aspas.");
    Exec(*database_, "SET ROLE ORVEK_USER IDENTIFIED BY \"" + senhaPapel + "\"");
    Exec(*database_, "BEGIN ORVEK.SET_NLS_PARAMETERS; END;");
    db::Query q(database_->DatabaseName);
    q.SQL().add("BEGIN ORVEK.PKG_ORVEK.SET_EMPRESA(:empresa); END;");
    q.ParamByName("empresa").SetAsInteger(settings.empresa);
    q.ExecSQL();
}

HostSession::~HostSession() {
    try {
        DescartaParametrosSessao();
    } catch (const std::exception&) {
        // Closing the connection below discards the uncommitted rows all the same.
    }
}

void HostSession::GravaParametrosSessao() {
    // Ends a hand-over still open, so that the delete below runs outside that transaction and a
    // later rollback does not bring the old rows back.
    DescartaParametrosSessao();
    // Rows an older host committed go first, for good.
    Exec(*database_, D_Parametros);
    const std::pair<const char*, std::string> linhas[] = {
        {"*BDE*LANGUAGE", std::to_string(settings_.idioma)},
        {"*BDE*DEFAULT COMPANY", std::to_string(settings_.empresa)},
        {"*BDE*SERVER NAME", settings_.odbc.empty() ? settings_.banco : settings_.odbc},
        {"*BDE*USER NAME", usuario_},
        {"*BDE*PASSWORD", settings_.senha},
    };
    // On success the transaction stays open on purpose: a commit would make the rows permanent,
    // and the discard could no longer remove them.
    database_->StartTransaction();
    try {
        int ordem = 0;
        for (const auto& [nome, valor] : linhas) {
            db::Query q(database_->DatabaseName);
            q.SQL().add(I_Parametro);
            q.ParamByName("NAME").SetAsString(nome);
            q.ParamByName("C_VALUE").SetAsString(valor);
            // Numbers the rows from 1 for the language to 5 for the password, so reordering the
            // list changes N_VALUE.
            q.ParamByName("N_VALUE").SetAsInteger(++ordem);
            q.ExecSQL();
        }
    } catch (...) {
        // Removes the rows already inserted, so a failure halfway leaves no partial set, and the
        // caller still gets the error.
        database_->Rollback();
        throw;
    }
}

void HostSession::DescartaParametrosSessao() {
    // Does nothing without an open transaction, so repeated calls are harmless. It undoes the
    // whole transaction, including any other uncommitted work on this connection.
    if (database_ && database_->InTransaction()) database_->Rollback();
}

}  // namespace host
