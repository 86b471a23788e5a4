// ICargas over HTTP against a server on 127.0.0.1 that checks what arrives and answers results,
// faults, slowness and oversized answers.
#include <gtest/gtest.h>

#include <functional>

#include "support/FakeSoapService.h"
#include "support/XmlCanon.h"
#include "tms/generated/CargasService.h"

namespace {

using namespace tms;
using testsupport::XmlCanon;

// Common start of the data-contract namespaces; each use appends the rest.
const std::string kDc = "http://schemas.datacontract.org/2004/07/";

using testsupport::FakeSoapService;

std::string Envelope(const std::string& body) { return testsupport::SoapEnvelope(body); }

// Each test gets a fresh server and an empty log. A test sets the next answer on service_, calls
// the client, then looks at what the server received or what the client made of the answer.
class CargasClientTest : public ::testing::Test {
protected:
    // The trace callback holds this fixture's pointer, so the client must not outlive the test.
    // Both time limits are short, to keep a hanging call from stalling the run.
    std::unique_ptr<ICargas> Client(const std::string& path = "/cargas") {
        soap::ClientSettings s;
        s.url = service_.url(path);
        s.message.firm = "Acme";
        s.http.connectTimeoutMs = 1000;
        s.http.timeoutMs = 2000;
        s.trace = [this](const std::string&, const std::string& xml) { log_ += xml; };
        return NewICargas(std::move(s));
    }
    // The expected request in canonical form, so the client may choose other prefixes than the
    // fixtures do. Unprefixed parameters fall into the tempuri.org namespace, and the i prefix is
    // declared here for the nil ones.
    std::string Request(const std::string& op, const std::string& params) {
        return XmlCanon::Of(Envelope("<" + op + " xmlns=\"http://tempuri.org/\" "
                                     "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">" + params + "</" + op + ">"));
    }
    // A successful answer for the operation: FecharCarga gives FecharCargaResult inside
    // FecharCargaResponse. An empty `objeto` leaves that element out, as the request table does.
    static std::string Boolean(const std::string& op, const std::string& objeto = "<a:Objeto>true</a:Objeto>") {
        return Envelope("<" + op + "Response xmlns=\"http://tempuri.org/\"><" + op + "Result xmlns:a=\"" + kDc +
                        "VIZ.WebService\"><a:Mensagem>ok</a:Mensagem>" + objeto +
                        "<a:Status>true</a:Status></" + op + "Result></" + op + "Response>");
    }

    FakeSoapService service_;
    // Text of the messages traced by clients made with Client(), appended one after another.
    std::string log_;
};

// A table of calls, each with the parameters it must put on the wire. The comparison keeps element
// order, so swapped parameters fail even when their values are right.
TEST_F(CargasClientTest, RequestsCarryTheActionAndTheParametersInOrder) {
    auto client = Client();
    const std::string carga = kDc + "Dominio.ObjetosDeValor.WebService.Carga";
    struct Case {
        const char* op;
        std::function<void(ICargas&)> call;
        std::string params;
        const char* why;
    } cases[] = {
        {"BuscarCargasPorTransportador", [](ICargas& c) { c.BuscarCargasPorTransportador(); }, "",
         "no parameter: an empty request element"},
        {"AgruparCargas", [](ICargas& c) { c.AgruparCargas({0, 42}); },
         "<ProtocoloCargas xmlns:b=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\">"
         "<b:int>0</b:int><b:int>42</b:int></ProtocoloCargas>",
         "integers as items int in the arrays namespace"},
        {"AverbarCarga",
         [](ICargas& c) {
             // The zeros and the empty string must still be sent: 0 as text, "" as an empty
             // element and not as nil. The decimal is built from text, so 1000.10 must keep its
             // last zero.
             c.AverbarCarga(0, 7, "B1", 0, "", FormaAverbacaoCTE::Provisoria, soap::XsDecimal("1000.10"));
         },
         "<protocoloIntegracaoCarga>0</protocoloIntegracaoCarga><codigoBooking>7</codigoBooking>"
         "<numeroBooking>B1</numeroBooking><codigoOrdemServico>0</codigoOrdemServico>"
         "<numeroOrgemServico/><forma>Provisoria</forma><novoValorMercadoria>1000.10</novoValorMercadoria>",
         "integers always sent, the enumeration by name, the decimal exact"},
        {"AtualizarFaixaTemperatura",
         [](ICargas& c) { c.AtualizarFaixaTemperatura("F1", "Congelado", std::nullopt, soap::XsDecimal("-18")); },
         "<codigoIntegracao>F1</codigoIntegracao><descricao>Congelado</descricao>"
         "<faixaInicial i:nil=\"true\"/><faixaFinal>-18</faixaFinal>",
         "a nillable decimal left empty is sent nil"},
        {"AdicionarCarga", [](ICargas& c) { c.AdicionarCarga(nullptr); }, "<cargaIntegracao i:nil=\"true\"/>",
         "no object: nil"},
        {"ConfirmarFrete",
         [](ICargas& c) {
             // Only the property set here may appear: another element, even a nil one, would make
             // the canonical texts differ.
             Protocolos4 p;
             p.protocoloIntegracaoCarga.set(5);
             c.ConfirmarFrete(&p);
         },
         "<protocolo xmlns:a=\"" + carga + "\"><a:protocoloIntegracaoCarga>5</a:protocoloIntegracaoCarga></protocolo>",
         "a message parameter's content in its data-contract namespace"},
        {"VincularCargas",
         [](ICargas& c) {
             // The item element is the contract's name, Protocolos, not the C++ class name
             // Protocolos4.
             std::vector<std::unique_ptr<Protocolos4>> v;
             v.push_back(std::make_unique<Protocolos4>());
             v.back()->protocoloIntegracaoPedido.set(9);
             c.VincularCargas(v);
         },
         "<protocolos xmlns:a=\"" + carga + "\"><a:Protocolos><a:protocoloIntegracaoPedido>9"
         "</a:protocoloIntegracaoPedido></a:Protocolos></protocolos>",
         "array of messages with its item element"},
    };
    // One client serves the whole table, so a call must not leave anything behind that changes the
    // next request. The answer is set before the call because the call waits for it.
    for (const auto& c : cases) {
        service_.answer(200, Boolean(c.op, ""));
        c.call(*client);
        // The action is compared with the double quotes around it, as SOAP 1.1 writes the header.
        EXPECT_EQ(service_.action(), std::string("\"http://tempuri.org/ICargas/") + c.op + "\"") << c.why;
        EXPECT_EQ(XmlCanon::Of(service_.body()), Request(c.op, c.params)) << c.why << "\n" << service_.body();
    }
}

// Covers a simple value, a nested object and a nil result, read in turn by the same client.
TEST_F(CargasClientTest, AnswersBecomeWrappers) {
    auto client = Client();
    service_.answer(200, Boolean("FecharCarga"));
    auto ok = client->FecharCarga(3);
    // Fatal, because the lines below dereference the wrapper.
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->Objeto.get());
    EXPECT_EQ(ok->Mensagem.get(), "ok");
    // The answer has no CodigoMensagem, and its absence must stay visible to the caller instead of
    // passing for a received value.
    EXPECT_FALSE(ok->CodigoMensagem.specified());

    // Objeto and its content lie in different namespaces, hence the two prefixes. Mensagem and
    // Status are left out, so the wrapper must also be readable without them.
    service_.answer(200, Envelope("<ConsultarCargaAtivaPorNumeroResponse xmlns=\"http://tempuri.org/\">"
                                  "<ConsultarCargaAtivaPorNumeroResult xmlns:a=\"" + kDc + "VIZ.WebService\" "
                                  "xmlns:b=\"" + kDc + "Dominio.ObjetosDeValor.WebService.Carga\"><a:Objeto>"
                                  "<b:protocoloIntegracaoCarga>77</b:protocoloIntegracaoCarga></a:Objeto>"
                                  "</ConsultarCargaAtivaPorNumeroResult></ConsultarCargaAtivaPorNumeroResponse>"));
    auto p = client->ConsultarCargaAtivaPorNumero("C-1");
    ASSERT_TRUE(p && p->Objeto.get());
    EXPECT_EQ(p->Objeto.get()->protocoloIntegracaoCarga.get(), 77);

    service_.answer(200, Envelope("<FecharCargaResponse xmlns=\"http://tempuri.org/\"><FecharCargaResult "
                                  "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:nil=\"true\"/>"
                                  "</FecharCargaResponse>"));
    EXPECT_EQ(client->FecharCarga(3), nullptr) << "a nil result yields no wrapper";
}

// A SOAP fault must arrive as soap::Fault even though its HTTP status is 500; the other failures
// here surface as net::HttpError.
TEST_F(CargasClientTest, FaultsTransportFailuresAndLimits) {
    auto client = Client();
    service_.answer(500, Envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>Carga não encontrada"
                                  "</faultstring></s:Fault>"));
    try {
        client->FecharCarga(1);
        // Reached only when the call returns normally; FAIL also leaves the test, so the later
        // cases do not run.
        FAIL() << "no fault";
    } catch (const soap::Fault& f) {
        EXPECT_EQ(f.faultCode(), "s:Server");
        EXPECT_EQ(f.faultString(), "Carga não encontrada");
    }
    // Neither a fault nor XML, so the HTTP status is what the caller gets to know.
    service_.answer(404, "not here");
    EXPECT_THROW(client->FecharCarga(1), net::HttpError);

    soap::ClientSettings s;
    s.url = service_.url("/slow");
    s.message.firm = "Acme";
    s.http.timeoutMs = 100;
    auto impatient = NewICargas(std::move(s));
    try {
        impatient->FecharCarga(1);
        FAIL() << "no time-out";
    } catch (const net::HttpError& e) {
        // Other transport failures have the same exception type, so the text is what tells a
        // time-out apart.
        EXPECT_NE(std::string(e.what()).find("Time-out"), std::string::npos) << e.what();
    }

    soap::ClientSettings small;
    small.url = service_.url("/cargas");
    small.message.firm = "Acme";
    // The opening tags of the answer's body alone pass 64 bytes: FecharCargaResponse with its
    // namespace takes 49 and the start of FecharCargaResult another 18.
    small.message.maxAnswerBytes = 64;
    service_.answer(200, Boolean("FecharCarga"));
    EXPECT_THROW(NewICargas(std::move(small))->FecharCarga(1), net::HttpError);

    soap::ClientSettings closed;
    // Nothing is expected to listen on port 1, so this stands for a connection that cannot be
    // made.
    closed.url = "http://127.0.0.1:1/cargas";
    closed.message.firm = "Acme";
    EXPECT_THROW(NewICargas(std::move(closed))->FecharCarga(1), net::HttpError);
}

// No operation is called, so a bad firm must be refused by NewICargas itself, before a request
// exists. The samples cover an empty name, a leading digit, a space and a slash.
TEST_F(CargasClientTest, TheFirmSegmentMustBeAName) {
    struct Case {
        std::string firm;
        bool valid;
    } cases[] = {{"Acme", true}, {"_x-1.b", true}, {"", false}, {"1abc", false}, {"a b", false}, {"a/b", false}};
    for (const auto& c : cases) {
        // Built anew for each case, since NewICargas takes the settings by move.
        soap::ClientSettings s;
        s.url = service_.url("/cargas");
        s.message.firm = c.firm;
        if (c.valid) {
            EXPECT_NO_THROW(NewICargas(std::move(s))) << c.firm;
        } else {
            EXPECT_THROW(NewICargas(std::move(s)), core::Exception) << c.firm;
        }
    }
}

// The password sits two levels down, in a company inside an order inside an array, so hiding it
// must work at depth and not just on top-level parameters.
TEST_F(CargasClientTest, TheLogNeverShowsPasswords) {
    auto client = Client();
    service_.answer(200, Boolean("DisponibilizarCargaPedidosDestinadoParaSeparacao"));
    std::vector<std::unique_ptr<Pedido7>> pedidos;
    pedidos.push_back(std::make_unique<Pedido7>());
    auto empresa = std::make_unique<Empresa4>();
    empresa->RazaoSocial.set("Transportes Ltda");
    empresa->SenhaCertificado.set("segredo123");
    pedidos.back()->TransportadoraEmitente.set(std::move(empresa));
    client->DisponibilizarCargaPedidosDestinadoParaSeparacao(pedidos);
    // These checks need each other: the password in the body proves it was sent, and the company
    // name in the log proves the message was traced. Without them an empty log would satisfy the
    // last check.
    EXPECT_NE(service_.body().find("segredo123"), std::string::npos) << "the service gets the password";
    EXPECT_NE(log_.find("Transportes Ltda"), std::string::npos) << log_;
    EXPECT_EQ(log_.find("segredo123"), std::string::npos) << log_;
}

}  // namespace
