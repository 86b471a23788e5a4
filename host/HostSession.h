// The host's own session on the embedded database and the connection parameters it leaves for
// a plug-in in ORVEK.ORVEK_SESSION.
#pragma once
#include <memory>
#include <string>

#include "platform/db/Database.h"

namespace host {

struct SessionSettings {
    std::string banco;    // database file
    std::string odbc;     // else a company's server through ODBC: data source or connection string
    std::string usuario;  // empty: the demo data's user
    std::string senha;    // never shown or logged
    int idioma = 1;
    int empresa = 1;
};

class HostSession {
public:
    // Opens the file (building the demo database first when it does not exist), or connects to
    // the company's server through ODBC, as the user, with the company set on the session.
    explicit HostSession(const SessionSettings& settings);
    ~HostSession();

    db::Database& Database() { return *database_; }
    // What DBSync receives as its second argument: the address of the host's connection.
    void* Handle() { return &handle_; }
    const std::string& Usuario() const { return usuario_; }
    bool BancoCriado() const { return criado_; }

    // The "*BDE*" rows: LANGUAGE, DEFAULT COMPANY, SERVER NAME, USER NAME, PASSWORD, in that
    // order, replacing any left before. They are written in a transaction left open: the plug-in
    // reads them on this same connection, and the password never reaches the file.
    void GravaParametrosSessao();
    // Ends the hand-over: rolls the rows back whether or not the plug-in read them. Runs after
    // DBSync, on every failure before it, and when the session goes.
    void DescartaParametrosSessao();

private:
    SessionSettings settings_;
    std::unique_ptr<db::Database> database_;
    std::shared_ptr<db::Connection> handle_;
    std::string usuario_;
    bool criado_ = false;
};

}  // namespace host
