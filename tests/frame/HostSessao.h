// A host's session for the frame's tests: a fresh embedded database built by the server
// (schema and packages, no demo data) with a few rows of the test's own. The connection is what
// a host hands to DBSync.
#pragma once
#include <memory>
#include <string>

#include "platform/core/Variant.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "server/Database.h"

namespace framefixture {

class HostSessao {
public:
    explicit HostSessao(const std::string& usuario = "VENDAS01");

    std::shared_ptr<server::Database> banco;
    std::shared_ptr<db::Connection> conexao;
    db::oracle::Engine& engine() { return static_cast<db::oracle::EmbeddedConnection&>(*conexao).engine(); }
    db::oracle::Session& sessao() { return engine().session(); }
    // The address DBSync receives.
    void* handle() { return &conexao; }

    void run(const std::string& sql, db::oracle::Binds binds = {});
    core::Variant value(const std::string& sql, db::oracle::Binds binds = {});
    int count(const std::string& table);

    // One "*BDE*" row as the host writes it.
    void sessionRow(const std::string& name, const std::string& value, int order);
};

}  // namespace framefixture
