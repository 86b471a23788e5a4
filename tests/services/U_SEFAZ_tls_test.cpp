// The registry lookup over https: a manager whose certificate the installation trusts answers;
// an untrusted certificate or one for another host name is refused (no definite answer, 9).
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <thread>

#include "ServicesFixture.h"
#include "services/CorvantaCheckout.API.Conn.h"
#include "services/U_SEFAZ.h"
#include "support/TempDir.h"

using namespace servicestest;

namespace {

// A self-signed certificate for `nome` (a DNS name or an IP address), written as PEM files.
void Certificado(const std::string& nome, bool ip, const std::string& cert, const std::string& chave) {
    // The pair made here both sits in the certificate and signs it, so one PEM file can serve as
    // the server's certificate and as the CA file that trusts it.
    EVP_PKEY* pkey = EVP_RSA_gen(2048);
    X509* x = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Offsets in seconds from now: valid from one hour ago to one hour ahead, so the dates cannot
    // be the cause of a refusal while the test runs.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, pkey);
    X509_NAME* n = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(nome.c_str()), -1, -1, 0);
    // Issuer equal to subject is what makes it self-signed. The name is copied here, so the CN has
    // to be added first.
    X509_set_issuer_name(x, n);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    const std::string san = (ip ? "IP:" : "DNS:") + nome;
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, san.c_str());
    // The certificate takes a copy (-1 appends it), so the extension made here still has to be
    // freed.
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
    X509_EXTENSION* bc = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
    X509_add_ext(x, bc, -1);
    X509_EXTENSION_free(bc);
    // The signature covers all the fields set above; a change after this step would invalidate it.
    X509_sign(x, pkey, EVP_sha256());
    FILE* f = std::fopen(cert.c_str(), "w");
    PEM_write_X509(f, x);
    std::fclose(f);
    f = std::fopen(chave.c_str(), "w");
    // No cipher and no passphrase: the key is written unencrypted, so the server can load it
    // without asking for a password.
    PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(x);
    EVP_PKEY_free(pkey);
}

// A local https server that lives as long as the object: the constructor returns once it is
// running, the destructor stops it and waits for its thread.
class ServidorTls {
public:
    ServidorTls(const std::string& cert, const std::string& chave) : server_(cert.c_str(), chave.c_str()) {
        // The answer is a good one in each case, so a result other than 0 comes from the
        // connection and not from the content.
        server_.Get("/ManagerAPIWeb/nfe/conscad", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<retConsCad><cStat>111</cStat><xMotivo>ok</xMotivo><infCad><cSit>1</cSit></infCad></retConsCad>",
                            "text/xml");
        });
        server_.Post("/api/.*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"id":"l","shortUrl":"u","price":1})", "application/json");
        });
        // The port is chosen by the system and must be known before the thread starts, as the
        // tests write it into the database.
        porta_ = server_.bind_to_any_port("127.0.0.1");
        // Listening blocks, hence the thread. The wait below keeps a test from calling, or
        // stopping, a server that is not running yet.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ServidorTls() {
        // Stopping makes the listening call return; without it the join would wait for ever, and
        // without the join the thread's destructor would end the program.
        server_.stop();
        thread_.join();
    }
    int porta() const { return porta_; }

private:
    httplib::SSLServer server_;
    std::thread thread_;
    int porta_ = 0;
};

}  // namespace

TEST_F(ServicesTest, RegistryOverHttpsVerifiesThePeer) {
    testsupport::TempDir dir("corvanta-tls");
    Certificado("127.0.0.1", true, dir.file("ip.pem"), dir.file("ip.key"));
    Certificado("outro.exemplo", false, dir.file("outro.pem"), dir.file("outro.key"));
    struct Caso {
        std::string certServidor, chaveServidor, confia;
        int esperado;
        const char* porque;
    } casos[] = {
        {dir.file("ip.pem"), dir.file("ip.key"), dir.file("ip.pem"), 0, "a trusted certificate for the address"},
        {dir.file("ip.pem"), dir.file("ip.key"), "", 9, "not trusted by the installation"},
        {dir.file("outro.pem"), dir.file("outro.key"), dir.file("outro.pem"), 9, "trusted, but for another host"},
    };
    for (const auto& c : casos) {
        ServidorTls servidor(c.certServidor, c.chaveServidor);
        exec("UPDATE ORVEK_NFE.PARAMETROS SET EDOC_HOST = 'https://127.0.0.1', EDOC_PORTA = " + std::to_string(servidor.porta()));
        // The first case succeeds; an answer kept from it could otherwise hide the refusals that
        // follow.
        exec("DELETE FROM ORVEK.CACHE_CADASTRO");
        configuracao.caFile = c.confia;
        DefineConfiguracaoServicos(configuracao);
        auto* sefaz = ui::CreateForm<TF_SEFAZ>(&app);
        EXPECT_EQ(sefaz->ConsultaCNPJ(1, "23.456.789/0001-01", "GO"), c.esperado) << c.porque << ": "
                                                                                   << sefaz->XMLCadastro.MotivoRetorno;
        sefaz->Free();
    }
}

TEST_F(ServicesTest, ARestCallRefusedOverHttpsShowsAndLogsWhyWithoutSecrets) {
    testsupport::TempDir dir("corvanta-tls");
    Certificado("127.0.0.1", true, dir.file("ip.pem"), dir.file("ip.key"));
    Certificado("outro.exemplo", false, dir.file("outro.pem"), dir.file("outro.key"));
    struct Caso {
        std::string certServidor, chaveServidor, confia, causa;
    } casos[] = {
        {dir.file("ip.pem"), dir.file("ip.key"), "", "certificado do servidor não confiável"},
        {dir.file("outro.pem"), dir.file("outro.key"), dir.file("outro.pem"), "o certificado do servidor não é do endereço chamado"},
        {dir.file("ip.pem"), dir.file("ip.key"), dir.file("ip.pem"), ""},
    };
    for (const auto& c : casos) {
        ServidorTls servidor(c.certServidor, c.chaveServidor);
        exec("DELETE FROM ORVEK_MAT.INTEGRACAO_LOG");
        // The token and the query string passed below both contain "segredo", so one search for
        // that word finds a leak of either.
        exec("UPDATE ORVEK_MAT.INTEGRACAO_API SET URL = 'https://127.0.0.1:" + std::to_string(servidor.porta()) +
             "/api', TOKEN = 'segredo-do-token' WHERE ID_INTEGRACAO_API = 1");
        configuracao.caFile = c.confia;
        DefineConfiguracaoServicos(configuracao);
        TCorvantaCheckoutConn conn;
        const TJSONObject corpo = TJSONObject::object();
        int status = 0;
        std::string retorno;
        const std::string r = conn.RequestJson("1", "I", "v1/products", "CriarLinkPagamento", "1001", &corpo,
                                               "x?chave=segredo-da-consulta", status, retorno, "I", TAutenticacao::OAUTH2,
                                               false, true);
        // State and message are joined so that one search covers both columns; the table was
        // emptied above, so the row belongs to this call.
        const std::string log = scalar("SELECT SITUACAO || ' ' || MENSAGEM_RETORNO FROM ORVEK_MAT.INTEGRACAO_LOG").toString();
        if (c.causa.empty()) {
            EXPECT_EQ(r, "OK") << "a trusted certificate for the address";
            continue;
        }
        const std::string mensagem = nlohmann::json::parse(r)["message"];
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // check; what follows the bracket is left open.
        EXPECT_EQ(mensagem.rfind("Erro ao executar - " + c.causa + " (", 0), 0u) << mensagem;
        EXPECT_EQ(mensagem.find("segredo"), std::string::npos) << mensagem;
        EXPECT_EQ(scalar("SELECT SITUACAO FROM ORVEK_MAT.INTEGRACAO_LOG").toString(), "ERRO DE COMUNICAÇÃO (" + c.causa + ")");
        EXPECT_NE(log.find(c.causa), std::string::npos) << log;
        EXPECT_EQ(log.find("segredo"), std::string::npos) << log;
    }
}
