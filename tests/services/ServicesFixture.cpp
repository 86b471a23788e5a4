/*
 * Runs an HTTP server on its own thread and prepares the surroundings of a services test. A
 * request is recorded and matched to its prepared answer under one mutex, which the test's thread
 * also takes to set answers or read what arrived. SetUp builds the clock, database, data module
 * and configuration in that order, because the connection takes its parameters from the database
 * object. TearDown restores the configuration first, then releases the data module before the
 * database and the clock.
 */
#include "ServicesFixture.h"

#include "platform/db/Query.h"

namespace servicestest {

ServidorFalso::ServidorFalso() {
    // One handler serves the five verbs through a catch-all pattern, so routing is left to trata
    // and its map.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { trata(req, res); };
    const char* padrao = R"(/.*)";
    server_.Get(padrao, handler);
    server_.Post(padrao, handler);
    server_.Put(padrao, handler);
    server_.Delete(padrao, handler);
    server_.Patch(padrao, handler);
    // Binding comes before the thread starts, so the port is known when the constructor returns
    // and url() can be used at once.
    porta_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServidorFalso::~ServidorFalso() {
    // The thread sits in listen_after_bind until the server stops, so joining first would wait
    // forever.
    server_.stop();
    thread_.join();
}

void ServidorFalso::responde(const std::string& metodoCaminho, Resposta resposta) {
    std::lock_guard lock(mutex_);
    respostas_[metodoCaminho] = std::move(resposta);
}

// Returns a copy made under the lock, so a test can walk through it while further requests arrive.
std::vector<Recebido> ServidorFalso::recebidos() {
    std::lock_guard lock(mutex_);
    return recebidos_;
}

void ServidorFalso::limpa() {
    std::lock_guard lock(mutex_);
    respostas_.clear();
    recebidos_.clear();
}

void ServidorFalso::trata(const httplib::Request& req, httplib::Response& res) {
    Resposta r;
    r.status = 404;
    {
        // The lock ends before the delay below, so a slow answer does not hold up the test's own
        // calls. Recording also comes before the delay, which means a request whose client gave up
        // waiting is still counted.
        std::lock_guard lock(mutex_);
        Recebido rec{req.method, req.path, "", req.body, req.get_header_value("Authorization"), req.target, {}};
        // Rebuilds the query from the parsed parameters: a=1 and b=2 become "a=1&b=2".
        for (const auto& [k, v] : req.params) rec.query += (rec.query.empty() ? "" : "&") + k + "=" + v;
        for (const auto& [k, v] : req.headers) rec.headers[k] = v;
        recebidos_.push_back(rec);
        // The key is the verb, a space and the path without its query, so one answer serves a path
        // whatever its parameters.
        auto it = respostas_.find(req.method + " " + req.path);
        if (it != respostas_.end()) r = it->second;
    }
    if (r.atrasoMs) std::this_thread::sleep_for(std::chrono::milliseconds(r.atrasoMs));
    res.status = r.status;
    if (!r.location.empty()) res.set_header("Location", r.location);
    if (!r.body.empty()) res.set_content(r.body, "application/json");
}

void ServicesTest::SetUp() {
    clock = std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 10, 9, 30, 0));
    scopedClock = std::make_unique<core::ScopedClock>(clock);
    server = server::Database::Create();
    DataModule_Library = new TDataModule_Library(&app);
    db::Database& banco = *DataModule_Library->Database1;
    banco.DriverName = "embedded";
    for (const auto& [name, value] : server->params("VENDAS01")) banco.Params.add(name + "=" + value);
    banco.Open();
    // Short limits keep time-out tests quick; a prepared delay must exceed 2000 ms to trigger one.
    configuracao.conexaoTimeoutMs = 2000;
    configuracao.totalTimeoutMs = 2000;
    configuracao.sefazTimeoutMs = 1000;
    // The stand-in services listen on plain http.
    configuracao.enderecosHttpComSenha = {"http://127.0.0.1"};
    DefineConfiguracaoServicos(configuracao);
    // An error that reaches the application's handler fails the running test instead of passing
    // unnoticed.
    app.OnException = [](const std::exception& e) { ADD_FAILURE() << "error form: " << e.what(); };
}

void ServicesTest::TearDown() {
    RestauraConfiguracaoServicos();
    delete DataModule_Library;
    // The pointer is global, so it is cleared to keep later tests from reaching the deleted
    // module.
    DataModule_Library = nullptr;
    server.reset();
    scopedClock.reset();
}

void ServicesTest::exec(const std::string& sql) { DataModule_Library->Database1->Execute(sql); }

// Gives the first column of the first row; count() relies on this for its COUNT(*).
core::Variant ServicesTest::scalar(const std::string& sql) {
    db::Query q("Data_Base");
    q.SQL().setText(sql);
    q.Open();
    return q.Fields(0).Value();
}

}  // namespace servicestest
