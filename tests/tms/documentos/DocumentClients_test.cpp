// The three document clients over HTTP against a server on 127.0.0.1: what each call sends
// (SOAP action, envelope, parameter order, base64 bytes), what its answers become, and faults.
#include <gtest/gtest.h>

#include <functional>

#include "platform/soap/Base64.h"
#include "support/FakeSoapService.h"
#include "support/XmlCanon.h"
#include "tms/generated/CTeService.h"
#include "tms/generated/MDFeService.h"
#include "tms/generated/NFeService.h"

namespace {

using testsupport::SoapEnvelope;
using testsupport::XmlCanon;

// Prefix of the data-contract namespaces; the cases append the CLR namespace of the message at
// hand.
const std::string kDc = "http://schemas.datacontract.org/2004/07/";
// Namespace of the item elements in arrays of simple values, such as b:string in listaLacres and
// in the ChavesDeCTe of an answer.
const std::string kArrays = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";

// Gives each test its own local server and the helpers to build expected requests and canned
// answers. Clients are locals of the test body, so they are destroyed before the server they talk
// to.
class DocumentClientTest : public ::testing::Test {
protected:
    // Returns a fresh copy, so a test can change a limit before handing it to a client. The
    // timeouts, one second to connect and three for the call, keep a lost answer from holding up
    // the run.
    tms::DocumentSettings Settings() {
        tms::DocumentSettings s;
        s.soap.url = service_.url();
        s.soap.http.connectTimeoutMs = 1000;
        s.soap.http.timeoutMs = 3000;
        return s;
    }
    // The operation element sets the default namespace, so the parameters in params are written
    // without a prefix. The result is canonical and must be compared with a canonical body.
    static std::string Request(const std::string& op, const std::string& params) {
        return XmlCanon::Of(SoapEnvelope("<" + op + " xmlns=\"http://tempuri.org/\" "
                                         "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">" + params + "</" +
                                         op + ">"));
    }
    // An answer whose wrapper holds `content` (children in the VIZ.WebService namespace, prefix a).
    static std::string Answer(const std::string& op, const std::string& content, const std::string& extraNs = "") {
        // For BuscarCanhoto this nests BuscarCanhotoResult inside BuscarCanhotoResponse. extraNs
        // lands inside the start tag right after a closing quote, so a value that is not empty has
        // to begin with a space.
        return SoapEnvelope("<" + op + "Response xmlns=\"http://tempuri.org/\"><" + op + "Result xmlns:a=\"" + kDc +
                            "VIZ.WebService\"" + extraNs + ">" + content + "</" + op + "Result></" + op + "Response>");
    }
    static std::string Fault(const std::string& text) {
        // text is inserted as it is and must already be valid XML content. The code keeps its s:
        // prefix, and the fault test expects it back in that form.
        return SoapEnvelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>" + text + "</faultstring></s:Fault>");
    }

    // service and op together form the expected SOAP action, and op also names the request element
    // and the answer's elements. call is stored now and run later by Check.
    struct Case {
        const char* service;
        const char* op;
        std::function<void()> call;
        std::string params;
        const char* why;
    };
    // Runs the calls one after another and checks the action and the body of each. One short
    // answer serves for all operations because the cases drop what the call returns.
    void Check(const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            // The answer has to be in place before the call, which waits for it.
            service_.answer(200, Answer(c.op, "<a:Status>true</a:Status>"));
            c.call();
            // The double quotes are part of the header value. For INFe and RemoverNotaFiscal the
            // quoted text ends in INFe/RemoverNotaFiscal.
            EXPECT_EQ(service_.action(), std::string("\"http://tempuri.org/") + c.service + "/" + c.op + "\"") << c.why;
            // The comparison is canonical, but a failure prints the raw body, so the prefixes
            // really sent can be seen.
            EXPECT_EQ(XmlCanon::Of(service_.body()), Request(c.op, c.params)) << c.why << "\n" << service_.body();
        }
    }

    // action() and body() describe the latest request, and requests() counts those received so
    // far, so a test reads them right after the call it is interested in.
    testsupport::FakeSoapService service_;
};

TEST_F(DocumentClientTest, InvoiceRequests) {
    auto nfe = tms::nfe::NewINFe(Settings());
    const std::string carga = kDc + "Dominio.ObjetosDeValor.WebService.Carga";
    const std::string nfeNs = kDc + "Dominio.ObjetosDeValor.Embarcador.NFe";
    // In these cases an empty optional, an empty list and a null object each travel as an element
    // marked nil. The parameter is not left out, so the order the service expects stays intact.
    // The lambdas hold nfe by reference, which is fine because Check runs them before it returns.
    Check({
        {"INFe", "EnviarImagemCanhoto",
         [&] { nfe->EnviarImagemCanhoto("-23.5", "-46.6", 7, 0, "tk", std::nullopt, "3524", 15, 1, "123"); },
         "<latitude>-23.5</latitude><longitude>-46.6</longitude><usuario>7</usuario><canhoto>0</canhoto>"
         "<tokenImagem>tk</tokenImagem><dataEntregaNotaCliente i:nil=\"true\"/><chaveNFe>3524</chaveNFe>"
         "<numeroNota>15</numeroNota><serieNota>1</serieNota><cnpjCpfEmissor>123</cnpjCpfEmissor>",
         "ten parameters in order; the nillable date left empty is nil"},
        {"INFe", "EnvioNFeColeta",
         [&] { nfe->EnvioNFeColeta("OS1", "C1", soap::XsDecimal("2200.50"), {"L1", "L2"}, {}); },
         "<numeroOS>OS1</numeroOS><numeroContainer>C1</numeroContainer><taraContainer>2200.50</taraContainer>"
         "<listaLacres xmlns:b=\"" + kArrays + "\"><b:string>L1</b:string><b:string>L2</b:string></listaLacres>"
         "<listaChaves i:nil=\"true\"/>",
         "the decimal by value and exact; string items in the arrays namespace"},
        {"INFe", "IntegrarNotasFiscais",
         [&] {
             // The message lives on the stack and is passed by address, so the client reads it
             // during the call and ownership stays here.
             tms::Protocolos4 p;
             p.protocoloIntegracaoCarga.set(5);
             std::vector<std::unique_ptr<tms::nfe::TokenNF2>> tokens;
             tokens.push_back(std::make_unique<tms::nfe::TokenNF2>());
             tokens.back()->Token.set("T1");
             tokens.back()->TipoNotaFiscalIntegrada.set(tms::nfe::TipoNotaFiscalIntegrada::RemessaPallet);
             // The token's type is set after its text but expected before it, because the order
             // comes from the type's table.
             nfe->IntegrarNotasFiscais(&p, tokens);
         },
         "<protocolo xmlns:a=\"" + carga + "\"><a:protocoloIntegracaoCarga>5</a:protocoloIntegracaoCarga></protocolo>"
         "<TokensXMLNotasFiscais xmlns:b=\"" + nfeNs + "\"><b:TokenNF><b:TipoNotaFiscalIntegrada>RemessaPallet"
         "</b:TipoNotaFiscalIntegrada><b:Token>T1</b:Token></b:TokenNF></TokensXMLNotasFiscais>",
         "a shared message and an array of the service's own, items TokenNF"},
        {"INFe", "RemoverNotaFiscal", [&] { nfe->RemoverNotaFiscal(nullptr); }, "<notaFiscal i:nil=\"true\"/>",
         "no object: nil"},
    });
}

TEST_F(DocumentClientTest, ByteStreamsTravelAsBase64AndHaveALimit) {
    auto settings = Settings();
    // The limit has to be set before the settings are moved into the client.
    settings.maxStreamBytes = 1000;
    auto nfe = tms::nfe::NewINFe(std::move(settings));
    // Exactly at the limit of 1000 bytes, so this call must go through; the extra byte appended
    // further down makes 1001 and must be refused.
    std::vector<std::uint8_t> image(1000);
    // 7 is odd, so the products modulo 256 run through all 256 byte values before repeating. At
    // index 37, for example, 259 becomes 3. Bytes that are no valid text are therefore covered as
    // well.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
    service_.answer(200, Answer("EnviarStreamImagemCanhoto", "<a:Objeto>id-9</a:Objeto>"));
    auto r = nfe->EnviarStreamImagemCanhoto(image);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Objeto.get(), "id-9");
    // The server decodes what arrived into the same bytes.
    std::string body = service_.body();
    // The search expects the element without a prefix.
    size_t open = body.find("<imagem>"), close = body.find("</imagem>");
    ASSERT_NE(open, std::string::npos) << body;
    std::vector<std::uint8_t> arrived;
    // The 8 is the length of the start tag. 1000 bytes make 334 groups of four, 1336 characters,
    // so with the tag at 100 the content runs from 108 and the end tag stands at 1444. The view
    // points into the local body, which outlives the decoding.
    ASSERT_TRUE(soap::Base64Decode(std::string_view(body).substr(open + 8, close - open - 8), arrived));
    EXPECT_EQ(arrived, image);
    EXPECT_EQ(service_.action(), "\"http://tempuri.org/INFe/EnviarStreamImagemCanhoto\"");

    // Taken after the successful call, so an unchanged number proves that the refused one sent
    // nothing.
    const int before = service_.requests();
    image.push_back(0);
    // A different operation from the one above: the limit belongs to the client's settings, not to
    // a single method.
    EXPECT_THROW(nfe->EnviarArquivoXMLNFe(image), core::Exception);
    EXPECT_EQ(service_.requests(), before) << "refused before anything is sent";
}

TEST_F(DocumentClientTest, InvoiceAnswersAndFaults) {
    auto nfe = tms::nfe::NewINFe(Settings());
    const std::string nfeNs = kDc + "Dominio.ObjetosDeValor.Embarcador.NFe";
    // The wrapper's own elements use prefix a, while the members of the object inside use b, the
    // namespace of their type.
    service_.answer(200, Answer("BuscarCanhoto",
                                "<a:CodigoMensagem>0</a:CodigoMensagem><a:Objeto><b:Arquivo>JVBER</b:Arquivo>"
                                "<b:Extensao>pdf</b:Extensao></a:Objeto><a:Status>true</a:Status>",
                                " xmlns:b=\"" + nfeNs + "\""));
    auto r = nfe->BuscarCanhoto(12);
    ASSERT_TRUE(r && r->Objeto.get());
    // The file content stays the text that arrived; the client does not decode it.
    EXPECT_EQ(r->Objeto.get()->Arquivo.get(), "JVBER");
    EXPECT_EQ(r->Objeto.get()->Extensao.get(), "pdf");
    EXPECT_TRUE(r->CodigoMensagem.specified());
    EXPECT_FALSE(r->DataRetorno.specified());
    EXPECT_EQ(XmlCanon::Of(service_.body()), Request("BuscarCanhoto", "<protocolo>12</protocolo>"));

    // The outcome depends on the body as well as the status: 500 with a fault envelope becomes
    // soap::Fault, 200 with something other than SOAP becomes MessageError, and 503 with plain
    // text becomes HttpError.
    service_.answer(500, Fault("Canhoto não encontrado"));
    // Caught by hand so that the code and the text can be checked, including the non-ASCII letter
    // in it.
    try {
        nfe->BuscarCanhoto(13);
        FAIL() << "no fault";
    } catch (const soap::Fault& f) {
        EXPECT_EQ(f.faultCode(), "s:Client");
        EXPECT_EQ(f.faultString(), "Canhoto não encontrado");
    }
    service_.answer(200, "<html>not soap</html>");
    EXPECT_THROW(nfe->BuscarCanhoto(14), soap::MessageError);
    service_.answer(503, "busy");
    EXPECT_THROW(nfe->BuscarCanhoto(15), net::HttpError);
}

TEST_F(DocumentClientTest, TransportDocumentRequests) {
    auto cte = tms::cte::NewICTe(Settings());
    const std::string carga = kDc + "Dominio.ObjetosDeValor.WebService.Carga";
    const std::string emb = kDc + "Dominio.ObjetosDeValor.Embarcador.CTe";
    // An empty string differs from a missing value: it travels as an empty element, as the blank
    // observations in two of these cases show, while the null protocol travels as nil.
    Check({
        {"ICTe", "BuscarCTesTk",
         [&] {
             tms::Protocolos4 p;
             // Just one of the protocol's members is set, so one child is expected inside
             // protocolo; members that are not set are left out instead of being sent as zero.
             p.protocoloIntegracaoPedido.set(9);
             cte->BuscarCTesTk(&p, tms::cte::TipoDocumentoRetorno::PDF, "tok", 0, 50);
         },
         "<protocolo xmlns:a=\"" + carga + "\"><a:protocoloIntegracaoPedido>9</a:protocoloIntegracaoPedido></protocolo>"
         "<tipoDocumentoRetorno>PDF</tipoDocumentoRetorno><token>tok</token><inicio>0</inicio><limite>50</limite>",
         "token third, the enumeration by name"},
        {"ICTe", "AnularCTe", [&] { cte->AnularCTe(3, "2024-02-29", soap::XsDecimal("10.50"), "12", "", "obs"); },
         "<protocoloCTe>3</protocoloCTe><dataEventoDesacordo>2024-02-29</dataEventoDesacordo>"
         "<valorCTeSustituicao>10.50</valorCTeSustituicao><cnpjTomador>12</cnpjTomador>"
         "<observacaoCTeAnulacao></observacaoCTeAnulacao><observacaoCTeSustituicao>obs</observacaoCTeSustituicao>",
         "the service's spellings travel as they are"},
        {"ICTe", "IntegrarCTesAnteriores",
         [&] {
             // The vector holds unique_ptr and is passed as an lvalue, so the client can take it
             // by reference alone and the tokens still belong to this lambda. The items are called
             // TokenCte although the type is TokenCte2.
             std::vector<std::unique_ptr<tms::cte::TokenCte2>> tokens;
             tokens.push_back(std::make_unique<tms::cte::TokenCte2>());
             tokens.back()->Token.set("X");
             cte->IntegrarCTesAnteriores(nullptr, tokens);
         },
         "<protocolo i:nil=\"true\"/><TokensXMLCtes xmlns:b=\"" + emb + "\"><b:TokenCte><b:Token>X</b:Token>"
         "</b:TokenCte></TokensXMLCtes>",
         "items TokenCte in the CT-e namespace"},
        {"ICTe", "QuitarTituloCTe",
         [&] { cte->QuitarTituloCTe(1, "01/03/2024", "", soap::XsDecimal("0"), soap::XsDecimal("-1.5")); },
         "<codigoTitulo>1</codigoTitulo><dataPagamento>01/03/2024</dataPagamento><observacao></observacao>"
         "<valorAcrescimo>0</valorAcrescimo><valorDesconto>-1.5</valorDesconto>",
         "decimals always sent"},
    });
}

TEST_F(DocumentClientTest, TransportDocumentAnswers) {
    auto cte = tms::cte::NewICTe(Settings());
    const std::string ws = kDc + "Dominio.ObjetosDeValor.WebService.CTe";
    // Two items with different members filled, so the checks below can tell whether values or
    // flags leak from one item into the next.
    service_.answer(200, Answer("VerificarSituacaoCTe",
                                "<a:Objeto><c:SituacaoCTe><c:ChaveCTe>K1</c:ChaveCTe><c:SituacaoDocumento>Rejeitado"
                                "</c:SituacaoDocumento></c:SituacaoCTe><c:SituacaoCTe><c:ProtocoloCTe>4</c:ProtocoloCTe>"
                                "</c:SituacaoCTe></a:Objeto><a:Status>true</a:Status>",
                                " xmlns:c=\"" + ws + "\""));
    auto r = cte->VerificarSituacaoCTe({"K1", "K2"});
    ASSERT_TRUE(r);
    // An ASSERT, because the items are indexed right after it.
    ASSERT_EQ(r->Objeto.get().size(), 2u);
    EXPECT_EQ(r->Objeto.get()[0]->SituacaoDocumento.get(), tms::cte::SituacaoDocumento::Rejeitado);
    EXPECT_EQ(r->Objeto.get()[1]->ProtocoloCTe.get(), 4);
    EXPECT_FALSE(r->Objeto.get()[1]->ChaveCTe.specified());

    // The two types named "CTe": by protocol the web-service one, by key the shipper's.
    service_.answer(200, Answer("BuscarCTePorChave", "<a:Objeto><e:Chave>C3</e:Chave></a:Objeto>",
                                " xmlns:e=\"" + kDc + "Dominio.ObjetosDeValor.Embarcador.CTe\""));
    // The child is called Chave in both answers and just its namespace differs. If the two
    // operations had their types swapped, the element would not match and Chave would stay unset.
    auto byKey = cte->BuscarCTePorChave("C3");
    ASSERT_TRUE(byKey && byKey->Objeto.get());
    EXPECT_EQ(byKey->Objeto.get()->Chave.get(), "C3");
    service_.answer(200, Answer("BuscarCTePorProtocolo", "<a:Objeto><w:Chave>C4</w:Chave></a:Objeto>",
                                " xmlns:w=\"" + ws + "\""));
    auto byProtocol = cte->BuscarCTePorProtocolo(4, tms::cte::TipoDocumentoRetorno::Nenhum);
    ASSERT_TRUE(byProtocol && byProtocol->Objeto.get());
    EXPECT_EQ(byProtocol->Objeto.get()->Chave.get(), "C4");

    // An operation whose normal answer is not looked at still has to turn a fault into an
    // exception.
    service_.answer(500, Fault("CT-e inexistente"));
    EXPECT_THROW(cte->ConfirmarIntegracaoCTeFaturado(1), soap::Fault);
}

TEST_F(DocumentClientTest, ManifestRequestsAndAnswers) {
    auto mdfe = tms::mdfe::NewIMDFe(Settings());
    // The document type enumeration comes from the tms::cte namespace: the manifest client shares
    // it with the transport document client.
    Check({
        {"IMDFe", "AtualizarSituacaoMDFeAquaviario",
         [&] {
             mdfe->AtualizarSituacaoMDFeAquaviario("K", tms::StatusMDFe::Encerrado, "P1",
                                                   soap::XsDateTime("2024-02-29T10:00:00"), "", "m");
         },
         "<chaveMDFe>K</chaveMDFe><statusMDFe>Encerrado</statusMDFe><protocolo>P1</protocolo>"
         "<dataEvento>2024-02-29T10:00:00</dataEvento><mensagemRetornoSefaz></mensagemRetornoSefaz>"
         "<motivo>m</motivo>",
         "the date-time by value, the status by name"},
        {"IMDFe", "BuscarMDFes", [&] { mdfe->BuscarMDFes(1, tms::cte::TipoDocumentoRetorno::XML, 0, 10); },
         "<protocoloIntegracaoCarga>1</protocoloIntegracaoCarga><tipoDocumentoRetorno>XML</tipoDocumentoRetorno>"
         "<inicio>0</inicio><limite>10</limite>",
         "paged search"},
        {"IMDFe", "BuscarMDFesPorCarga", [&] { mdfe->BuscarMDFesPorCarga(1, tms::cte::TipoDocumentoRetorno::XML, 0, 10); },
         "<protocoloIntegracaoCarga>1</protocoloIntegracaoCarga><tipoDocumentoRetorno>XML</tipoDocumentoRetorno>"
         "<inicio>0</inicio><limite>10</limite>",
         "same parameters, its own element and action"},
    });

    // The status is the direct text of Objeto, with no object in between.
    service_.answer(200, Answer("ConsultaStatusMDFePorChaveCTe", "<a:Objeto>Encerrado</a:Objeto>"));
    auto status = mdfe->ConsultaStatusMDFePorChaveCTe("K");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Objeto.get(), tms::StatusMDFe::Encerrado);

    const std::string ws = kDc + "Dominio.ObjetosDeValor.WebService.MDFe";
    // Three namespaces are nested here: the page and its total belong to the wrapper's, the
    // manifest and its members to the one under m, and the key strings to the arrays namespace.
    service_.answer(200, Answer("BuscarMDFesPorPeriodo",
                                "<a:Objeto><a:Itens><m:MDFe><m:ChavesDeCTe xmlns:b=\"" + kArrays +
                                    "\"><b:string>X</b:string></m:ChavesDeCTe><m:Numero>8</m:Numero></m:MDFe>"
                                    "</a:Itens><a:NumeroTotalDeRegistro>1</a:NumeroTotalDeRegistro></a:Objeto>",
                                " xmlns:m=\"" + ws + "\""));
    auto page = mdfe->BuscarMDFesPorPeriodo("01/01/2024", "31/01/2024", tms::cte::TipoDocumentoRetorno::Todos, 0, 1);
    ASSERT_TRUE(page && page->Objeto.get());
    // Itens is the list for this page, while NumeroTotalDeRegistro is a separate element beside
    // it; the size is asserted before the first item is used.
    ASSERT_EQ(page->Objeto.get()->Itens.get().size(), 1u);
    EXPECT_EQ(page->Objeto.get()->Itens.get()[0]->Numero.get(), 8);
    EXPECT_EQ(page->Objeto.get()->Itens.get()[0]->ChavesDeCTe.get(), std::vector<std::string>{"X"});

    service_.answer(200, Answer("ConsultaStatusMDFePorChaveCTe", "<a:Objeto>Desconhecido</a:Objeto>"));
    // An unknown member makes the whole answer fail, so a caller does not receive some default
    // status in its place.
    EXPECT_THROW(mdfe->ConsultaStatusMDFePorChaveCTe("K"), soap::MessageError) << "unknown status text";
    service_.answer(500, Fault("MDF-e não autorizado"));
    EXPECT_THROW(mdfe->SolicitarEncerramentoMDFePorChaveCTe("K"), soap::Fault);
}

TEST_F(DocumentClientTest, AnAddressIsRequired) {
    tms::DocumentSettings s;
    // The factory itself refuses settings without an address, so the mistake shows up before a
    // first call is made.
    EXPECT_THROW(tms::cte::NewICTe(std::move(s)), core::Exception);
}

}  // namespace
