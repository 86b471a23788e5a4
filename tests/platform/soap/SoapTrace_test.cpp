// The trace hook of the SOAP client against a stand-in service on 127.0.0.1: what it hands to a
// log never holds a password, a token or an authorization header, in the request or the answer.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "platform/soap/Client.h"

namespace {

// The names vary in case, and tokenImagem only begins with token, so an exact match on one
// spelling would not mask them all. The value of usuario is the one that has to stay readable.
const soap::ParamInfo kParams[] = {
    {"usuario", soap::Kind::String, 0, nullptr, nullptr},
    {"Senha", soap::Kind::String, 0, nullptr, nullptr},
    {"token", soap::Kind::String, 0, nullptr, nullptr},
    {"tokenImagem", soap::Kind::String, 0, nullptr, nullptr},
    {"Token", soap::Kind::String, 0, nullptr, nullptr},
    {"Authorization", soap::Kind::String, 0, nullptr, nullptr},
};
const soap::OperationInfo kOps[] = {{"Entra", "EntraResult", soap::Kind::String, nullptr, kParams}};
const soap::ServiceInfo kService{"IEntrada", "http://tempuri.org/", "http://tempuri.org/IEntrada/%operationName%",
                                 soap::Style::Document, kOps};

// Answers every post to /svc with one fixed envelope, from its own thread. Secrets sit in the
// Authorization header and in two elements beside the result, while the result itself holds text
// that must survive masking.
class Servico {
public:
    Servico() {
        server_.Post("/svc", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header>"
                "<h:Authorization xmlns:h=\"urn:h\">Bearer resposta-1</h:Authorization></s:Header><s:Body>"
                "<EntraResponse xmlns=\"http://tempuri.org/\"><EntraResult>visivel</EntraResult>"
                "<Token>resposta-2</Token><tokenImagem>resposta-3</tokenImagem></EntraResponse></s:Body></s:Envelope>",
                "text/xml");
        });
        // Binding happens before the thread starts, so port_ is set by the time url() is called.
        // The wait below keeps a client from connecting before the server runs.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stopping makes the listening call return, and only then can join finish. Destroying a thread
    // that is still joinable would end the program.
    ~Servico() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/svc"; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace

TEST(SoapTrace, TokensAndAuthorizationHeadersAreMaskedLikePasswords) {
    Servico servico;
    soap::ClientSettings settings;
    settings.url = servico.url();
    std::vector<std::pair<std::string, std::string>> vistos;
    // The lambda stores copies in call order and refers to vistos, which is declared before the
    // client and so outlives it.
    settings.trace = [&](const std::string& what, const std::string& xml) { vistos.emplace_back(what, xml); };
    soap::Client client(kService, settings);
    // Request secrets share the prefix pedido- and answer secrets resposta-, so two searches below
    // cover them all.
    const std::string usuario = "joao", senha = "pedido-1", token = "pedido-2", imagem = "pedido-3", token2 = "pedido-4",
                      autorizacao = "pedido-5";
    // The pointers follow the order of kParams, one for each parameter.
    const void* args[] = {&usuario, &senha, &token, &imagem, &token2, &autorizacao};
    try {
        client.call(kOps[0], args);
    } catch (const std::exception&) {
        // Only what the trace saw matters here.
    }
    ASSERT_EQ(vistos.size(), 2u);
    EXPECT_EQ(vistos[0].first, "request");
    EXPECT_EQ(vistos[1].first, "answer");
    for (const auto& [what, xml] : vistos)
        for (const char* segredo : {"pedido-", "resposta-"}) EXPECT_EQ(xml.find(segredo), std::string::npos) << what << ": " << xml;
    EXPECT_NE(vistos[0].second.find("joao"), std::string::npos) << "the rest stays readable";
    EXPECT_NE(vistos[1].second.find("visivel"), std::string::npos) << "the rest stays readable";
}
