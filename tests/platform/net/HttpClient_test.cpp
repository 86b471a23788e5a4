// The HTTP client against a server on 127.0.0.1 that records what arrives.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "support/PortaFechada.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Waiting.h"

namespace {

using testsupport::PortaFechada;

class Recorder {
public:
    Recorder() {
        server_.Post("/svc", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            ++calls_;
            authorization_ = req.get_header_value("Authorization");
            res.set_content("ok", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Recorder() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/svc"; }
    int calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::string authorization() {
        std::lock_guard lock(mutex_);
        return authorization_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    int calls_ = 0;
    std::string authorization_;
};

TEST(HttpClient, BasicCredentialsGoOverPlainHttpOnlyWhereAllowed) {
    Recorder server;
    struct Case {
        std::string user;
        std::vector<std::string> allowed;
        bool sent;
        std::string authorization;
        const char* why;
    } cases[] = {
        {"user", {}, false, "", "credentials over http are refused"},
        {"user", {server.url() + "/other", "http://127.0.0.2/svc"}, false, "", "allowed for other addresses only"},
        {"user", {server.url()}, true, "Basic dXNlcjpzM2NyZXQ=", "allowed for this address"},
        {"user", {server.url() + "0"}, false, "", "a longer port is another address"},
        {"", {}, true, "", "no credentials, nothing to protect"},
    };
    for (const auto& c : cases) {
        net::HttpSettings settings;
        settings.userName = c.user;
        settings.password = "s3cret";
        settings.plainHttpCredentialsAllowed = c.allowed;
        net::HttpClient client(settings);
        int before = server.calls();
        try {
            net::HttpResponse r = client.post(server.url(), "x", {});
            EXPECT_TRUE(c.sent) << c.why;
            EXPECT_EQ(r.status, 200) << c.why;
            EXPECT_EQ(server.authorization(), c.authorization) << c.why;
        } catch (const net::HttpError& e) {
            EXPECT_FALSE(c.sent) << c.why << ": " << e.what();
            EXPECT_EQ(server.calls(), before) << c.why << ": nothing reaches the server";
            EXPECT_NE(std::string(e.what()).find("plain http"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
        }
    }
}

TEST(HttpClient, EveryKindOfCredentialFollowsThePlainHttpRule) {
    Recorder server;
    struct Case {
        const char* kind;
        std::string bearer;
        std::vector<std::pair<std::string, std::string>> headers;
    } cases[] = {
        {"a bearer token", "t0ken-s3cret", {}},
        {"an Authorization header", "", {{"Authorization", "Bearer t0ken-s3cret"}}},
        {"a token header", "", {{"X-Auth-Token", "t0ken-s3cret"}}},
        {"a key header", "", {{"x-api-key", "t0ken-s3cret"}}},
        {"a token in another header", "", {{"MerchantToken", "t0ken-s3cret"}}},
        {"user information in the address", "", {}},
    };
    for (const auto& c : cases) {
        net::HttpRequest request;
        request.method = "POST";
        request.url = server.url() + "?q=s3cret-query";
        if (std::string(c.kind) == "user information in the address")
            request.url.replace(request.url.find("//") + 2, 0, "user:s3cret@");
        request.bearerToken = c.bearer;
        request.headers = c.headers;
        {
            net::HttpClient client;
            const int before = server.calls();
            try {
                client.send(request);
                ADD_FAILURE() << c.kind << " went over plain http";
            } catch (const net::HttpError& e) {
                EXPECT_EQ(e.failure(), net::HttpFailure::Credentials) << c.kind;
                EXPECT_NE(std::string(e.what()).find("plain http"), std::string::npos) << e.what();
                EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
            }
            EXPECT_EQ(server.calls(), before) << c.kind << ": nothing reaches the server";
        }
        net::HttpSettings allowed;
        allowed.plainHttpCredentialsAllowed = {server.url(), "http://user:s3cret@127.0.0.1"};
        net::HttpClient client(allowed);
        EXPECT_EQ(client.send(request).status, 200) << c.kind << " where the address is allowed";
    }
    // Headers that carry no credential go anywhere.
    net::HttpClient client;
    EXPECT_EQ(client.post(server.url(), "x", {{"SOAPAction", "\"a\""}, {"Content-Type", "text/xml"}, {"grupo", "1"}}).status, 200);
}

TEST(HttpClient, FailuresNameTheirCauseAndNoSecretOfTheAddress) {
    const int port = PortaFechada();
    net::HttpSettings settings;
    settings.connectTimeoutMs = 2000;
    net::HttpClient client(settings);
    try {
        client.post("https://user:pa55word@127.0.0.1:" + std::to_string(port) + "/svc?token=s3cret", "x", {});
        FAIL() << "no error";
    } catch (const net::HttpError& e) {
        EXPECT_EQ(e.failure(), net::HttpFailure::Refused) << e.what();
        const std::string text = e.what();
        EXPECT_NE(text.find("https://127.0.0.1:" + std::to_string(port) + "/svc"), std::string::npos) << text;
        EXPECT_EQ(text.find("pa55word"), std::string::npos) << text;
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    }
    EXPECT_EQ(net::AddressForMessages("https://u:p@h:1/a/b?c=d#e"), "https://h:1/a/b");
    EXPECT_EQ(net::AddressForMessages("http://h/x@y"), "http://h/x@y") << "an @ in the path is no user information";
}

TEST(HttpClient, HttpsAddressesTakeCredentials) {
    // Nothing listens there: the call fails to connect, not for the credentials.
    net::HttpSettings settings;
    settings.userName = "user";
    settings.password = "s3cret";
    settings.connectTimeoutMs = 2000;
    net::HttpClient client(settings);
    try {
        client.post("HTTPS://127.0.0.1:1/svc", "x", {});
        FAIL() << "no error";
    } catch (const net::HttpError& e) {
        EXPECT_EQ(std::string(e.what()).find("plain http"), std::string::npos) << e.what();
    }
}

}  // namespace

namespace {

// The caller's wait hook runs while the call waits; when it says stop, the call fails as
// cancelled and no answer is taken for one.
TEST(HttpClient, AWaitHookThatSaysStopCancelsTheCall) {
    Recorder server;
    net::HttpClient client;
    int waited = 0;
    net::WaitHook previous = net::SetWaitHook([&] {
        ++waited;
        return true;
    });
    try {
        client.post(server.url(), "x", {});
        ADD_FAILURE() << "the call went through";
    } catch (const net::HttpError& e) {
        EXPECT_NE(std::string(e.what()).find("cancelled by the user"), std::string::npos) << e.what();
    }
    net::SetWaitHook(std::move(previous));
    EXPECT_GT(waited, 0);
    EXPECT_EQ(client.post(server.url(), "x", {}).body, "ok") << "without the hook the call goes through";
}

}  // namespace

namespace {

// A server on 127.0.0.1 whose answer carries headers past any sane size.
class HugeHeaders {
public:
    HugeHeaders() {
        server_.Post("/one", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Pagamento", std::string(300 << 10, 'a'));
            res.set_content("{}", "application/json");
        });
        server_.Post("/many", [](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 3000; ++i) res.set_header("X-Linha-" + std::to_string(i), std::string(100, 'b'));
            res.set_content("{}", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HugeHeaders() {
        server_.stop();
        thread_.join();
    }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

TEST(HttpClient, AnAnswerWithHugeHeadersIsTooLargeNotOutOfMemory) {
    HugeHeaders server;
    net::HttpClient client;
    for (const char* path : {"/one", "/many"}) {
        try {
            client.post(server.url(path), "{}", {});
            ADD_FAILURE() << path << ": the answer was taken";
        } catch (const net::HttpError& e) {
            const std::string text = e.what();
            EXPECT_EQ(e.failure(), net::HttpFailure::TooLarge) << path << ": " << text;
            EXPECT_NE(text.find("is too large"), std::string::npos) << path << ": " << text;
            EXPECT_EQ(text.find("memory"), std::string::npos) << path << ": " << text;
        }
    }
}

}  // namespace
