// A host's session for the frame's tests: a fresh embedded database holding the tables the
// frame reads and writes, with stand-ins for the server routines it calls when the embedded
// server does not provide them. The connection is what a host hands to DBSync.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/oracle/EmbeddedDriver.h"

namespace framefixture {

// Calls of the stand-in accounting procedures, in order ("GRAVA", "ZERA").
std::vector<std::string>& ChamadasContabeis();

class HostSessao {
public:
    explicit HostSessao(const std::string& usuario = "VENDAS01");

    std::shared_ptr<db::Connection> conexao;
    db::oracle::Engine& engine() { return static_cast<db::oracle::EmbeddedConnection&>(*conexao).engine(); }
    // The address DBSync receives.
    void* handle() { return &conexao; }

    void run(const std::string& sql, db::oracle::Binds binds = {});
    core::Variant value(const std::string& sql, db::oracle::Binds binds = {});
    int count(const std::string& table);

    // One "*BDE*" row as the host writes it.
    void sessionRow(const std::string& name, const std::string& value, int order);
};

}  // namespace framefixture
