// A SOAP service stood in for by an HTTP server on 127.0.0.1: it keeps the SOAP action and the
// body of the last request to any path and answers with a status and body set by the test;
// "/slow" answers an empty envelope after 300 ms.
#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

inline std::string SoapEnvelope(const std::string& body) {
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + body +
           "</s:Body></s:Envelope>";
}

class FakeSoapService {
public:
    FakeSoapService() {
        server_.Post("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.set_content(SoapEnvelope(""), "text/xml");
        });
        server_.Post(R"(/\w+)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            action_ = req.get_header_value("SOAPAction");
            body_ = req.body;
            ++requests_;
            res.status = status_;
            res.set_content(answer_, "text/xml; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the accept loop runs would be lost and leave the loop waiting forever.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeSoapService() {
        server_.stop();
        thread_.join();
    }

    void answer(int status, std::string body) {
        std::lock_guard lock(mutex_);
        status_ = status;
        answer_ = std::move(body);
    }
    std::string action() {
        std::lock_guard lock(mutex_);
        return action_;
    }
    std::string body() {
        std::lock_guard lock(mutex_);
        return body_;
    }
    int requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::string url(const std::string& path = "/servico") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::string action_, body_, answer_;
    int status_ = 200;
    int requests_ = 0;
};

}  // namespace testsupport
