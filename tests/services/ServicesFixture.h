// What the services' tests share: a fresh embedded database with the demo data, the library's
// data module with "Data_Base" connected as the host's session (VENDAS01), and a stand-in HTTP
// server on 127.0.0.1 that answers each method and path as a test tells it and records what
// arrived.
#pragma once
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/U_Datamodule_Library.h"
#include "platform/core/Clock.h"
#include "platform/ui/Application.h"
#include "server/Database.h"
#include "services/Configuracao.h"

namespace servicestest {

struct Recebido {
    std::string method, path, query, body, authorization, target;
    std::map<std::string, std::string> headers;
};

struct Resposta {
    Resposta(int s = 200, std::string b = {}, int atraso = 0, std::string redireciona = {})
        : status(s), body(std::move(b)), atrasoMs(atraso), location(std::move(redireciona)) {}
    int status = 200;
    std::string body;
    int atrasoMs = 0;
    std::string location;  // a redirect
};

class ServidorFalso {
public:
    ServidorFalso();
    ~ServidorFalso();
    // The answer to METHOD PATH ("GET /v1/products/abc"); unknown routes answer 404 empty.
    void responde(const std::string& metodoCaminho, Resposta resposta);
    std::vector<Recebido> recebidos();
    // Forgets the answers and what arrived.
    void limpa();
    int porta() const { return porta_; }
    std::string url(const std::string& caminho = "") const {
        return "http://127.0.0.1:" + std::to_string(porta_) + caminho;
    }

private:
    void trata(const httplib::Request& req, httplib::Response& res);
    httplib::Server server_;
    std::thread thread_;
    int porta_ = 0;
    std::mutex mutex_;
    std::map<std::string, Resposta> respostas_;
    std::vector<Recebido> recebidos_;
};

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const std::string& sql);
    core::Variant scalar(const std::string& sql);
    int count(const std::string& tableAndWhere) { return static_cast<int>(scalar("SELECT COUNT(*) FROM " + tableAndWhere).toInt64()); }

    std::shared_ptr<server::Database> server;
    ui::Application app{"Teste"};
    std::shared_ptr<core::FixedClock> clock;
    std::unique_ptr<core::ScopedClock> scopedClock;
    TConfiguracaoServicos configuracao;
};

}  // namespace servicestest
