// The postal-code lookup against a stand-in IKLWCep service on 127.0.0.1 (rpc/encoded): the
// request it sends, how it fills Dados and the master tables, and its three results.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "platform/net/HttpClient.h"
#include "platform/soap/Registry.h"
#include "services/U_CEP.h"
#include "services/WS_CEP.h"
#include "support/DialogScript.h"

using namespace servicestest;

namespace {

// Must match the path configured in SetUp exactly, since the server looks up verb and path as one
// string; otherwise it answers 404.
const char* kRota = "POST /WS/ConsultaCepWS.dll/soap/IKLWCep";

// Street, state and district are fixed, so a test varies just the city, the code and the municipal
// code. The values go into the XML unescaped.
std::string Item(const std::string& cep, const std::string& cidade, const std::string& ibge) {
    return "<item xsi:type=\"NS2:CepStruct\"><cod_munic xsi:type=\"xsd:string\">" + ibge +
           "</cod_munic><cep xsi:type=\"xsd:string\">" + cep +
           "</cep><endereco xsi:type=\"xsd:string\">RUA 7</endereco><uf xsi:type=\"xsd:string\">GO</uf>"
           "<nome_munic xsi:type=\"xsd:string\">" + cidade +
           "</nome_munic><bairro xsi:type=\"xsd:string\">SETOR OESTE</bairro></item>";
}

// The response element is named after the operation plus "Response", so the caller must pass the
// operation that the form will really call.
std::string Envelope(const std::string& operacao, const std::string& itens) {
    return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body "
           "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><NS1:" + operacao +
           "Response xmlns:NS1=\"urn:U_KLW-IKLWCep\" xmlns:NS2=\"urn:ActionWebService\"><return "
           "xsi:type=\"SOAP-ENC:Array\">" + itens + "</return></NS1:" + operacao + "Response></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

class CepTest : public ServicesTest {
protected:
    // The base SetUp comes first because it creates the data module and installs a configuration.
    // The postal-code fields are filled afterwards, so the configuration has to be installed a
    // second time before the form is used. The server is a member, already listening when its port
    // is needed here.
    void SetUp() override {
        ServicesTest::SetUp();
        configuracao.cepEndereco = servico.url("/WS/ConsultaCepWS.dll/soap/IKLWCep");
        configuracao.cepHashPrefixo = "AB";
        configuracao.cepHashSufixo = "1234567";
        configuracao.cepHashCodigo = "C";
        DefineConfiguracaoServicos(configuracao);
        cep = ui::CreateForm<TF_CEP>(&app);
    }
    void TearDown() override {
        // The form goes before the base TearDown deletes the data module and its connection.
        cep->Free();
        ServicesTest::TearDown();
    }
    ServidorFalso servico;
    TF_CEP* cep = nullptr;
};

}  // namespace

TEST_F(CepTest, AKnownCodeFillsDadosAndReusesTheCityAndCode) {
    // The second address holds the nonsense values 1, X and 2, so any use of it would show up in
    // the checks on Dados.
    servico.responde(kRota, {200, Envelope("ConsultaCep", Item("74000000", "GOIANIA", "5208707") + Item("1", "X", "2"))});
    const int cidades = count("ORVEK_FIN.CIDADE");
    ASSERT_EQ(cep->Consulta("74000-000"), 0);
    EXPECT_EQ(cep->Dados.CEP, "74000-000");
    EXPECT_EQ(cep->Dados.Municipio, "GOIANIA") << "the first element only";
    EXPECT_EQ(cep->Dados.Endereco, "RUA 7");
    EXPECT_EQ(cep->Dados.Bairro, "SETOR OESTE");
    EXPECT_DOUBLE_EQ(cep->Dados.IDCidade, 1) << "the city already known";
    EXPECT_EQ(count("ORVEK_FIN.CIDADE"), cidades) << "no city added";
    // The answer says RUA 7 while the table already holds AVENIDA GOIAS. Dados takes the street
    // from the answer, but the stored row must not be overwritten.
    EXPECT_EQ(scalar("SELECT LOGRADOURO FROM ORVEK_FIN.CEP WHERE CEP = '74000-000'").toString(), "AVENIDA GOIAS")
        << "an existing code is left as it is";

    auto r = servico.recebidos();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].headers["SOAPAction"], "\"urn:U_KLW-IKLWCep#ConsultaCep\"");
    // The dash typed by the user is dropped on the way out: 74000-000 is sent as 74000000.
    EXPECT_NE(r[0].body.find(">74000000</cep>"), std::string::npos) << r[0].body;
    // Adjacent literals join into one string before hashing. The order matters: configured prefix,
    // two values that SetUp does not configure, configured code, configured suffix.
    const std::string hash = net::Md5Hex("AB" "ORVEK" "12345678000190" "C" "1234567");
    EXPECT_NE(r[0].body.find(hash), std::string::npos) << r[0].body;
    EXPECT_NE(r[0].body.find("UC:VENDAS01"), std::string::npos) << r[0].body;
    EXPECT_NE(r[0].body.find("encodingStyle"), std::string::npos) << "section-5 encoding";
}

// Neither the city nor the code exists beforehand, so both rows are written. The new city gets the
// number 1000, which must appear in Dados, in the city's own CODIGO and in the CODIGO_CIDADE of
// the postal code, tying the two rows together.
TEST_F(CepTest, ANewCityAndCodeAreInserted) {
    servico.responde(kRota, {200, Envelope("ConsultaCep", Item("75900100", "RIO VERDE", "5218805"))});
    ASSERT_EQ(cep->Consulta("75900-100"), 0);
    EXPECT_DOUBLE_EQ(cep->Dados.IDCidade, 1000);
    EXPECT_EQ(scalar("SELECT DESCRICAO || '/' || UF || '/' || CODIGO || '/' || CODIGO_MUNICIPIO_IBGE FROM ORVEK_FIN.CIDADE WHERE ID_CIDADE = 1000").toString(),
              "RIO VERDE/GO/1000/5218805");
    EXPECT_EQ(scalar("SELECT LOGRADOURO || '/' || CODIGO_CIDADE || '/' || BAIRRO FROM ORVEK_FIN.CEP WHERE CEP = '75900-100'").toString(),
              "RUA 7/1000/SETOR OESTE");
}

// Separates -1, for a badly written code or an answer without addresses, from 9, for a failed
// call. The accepted form is five digits, a dash and three digits. The first three cases must be
// refused before any request, so their default answer is never sent.
TEST_F(CepTest, ResultsForBadCodesEmptyAnswersAndFailures) {
    struct Caso {
        const char* codigo;
        Resposta resposta;
        int esperado;
        bool chama;
        const char* porque;
    } casos[] = {
        {"74000000", {}, -1, false, "no dash"},
        {"7400-0000", {}, -1, false, "dash at the fifth position"},
        {"74000-0000", {}, -1, false, "too long"},
        {"74000-000", {200, Envelope("ConsultaCep", "")}, -1, true, "no address"},
        {"74000-000", {500, "<x/>"}, 9, true, "an HTTP error without a fault"},
        {"74000-000", {200, "não é xml"}, 9, true, "garbage"},
        {"74000-000", {200, Envelope("ConsultaCep", Item("1", "X", "2")), 3000}, 9, true, "time-out"},
    };
    // The form is shared by all cases, while limpa also empties the list of requests, so the size
    // checked below belongs to the current case. The last case delays 3000 ms against limits of
    // 2000 ms; its request still counts as one because the server records it before waiting.
    for (const auto& c : casos) {
        servico.limpa();
        servico.responde(kRota, c.resposta);
        EXPECT_EQ(cep->Consulta(c.codigo), c.esperado) << c.porque;
        EXPECT_EQ(servico.recebidos().size(), c.chama ? 1u : 0u) << c.porque;
        // No case may leave a code behind in Dados, whether the result is -1 or 9.
        EXPECT_EQ(cep->Dados.CEP, "") << c.porque;
    }
}

namespace {
// One address with each element's text as given (already XML), for answers a broken service sends.
std::string ItemBruto(const std::string& cep, const std::string& cidade, const std::string& ibge, const std::string& uf = "GO",
                      const std::string& endereco = "RUA 7", const std::string& bairro = "SETOR OESTE") {
    // The content is inserted as given, without escaping, so a case can also pass markup in place
    // of text.
    auto elemento = [](const char* nome, const std::string& conteudo) {
        return std::string("<") + nome + " xsi:type=\"xsd:string\">" + conteudo + "</" + nome + ">";
    };
    return "<item xsi:type=\"NS2:CepStruct\">" + elemento("cod_munic", ibge) + elemento("cep", cep) +
           elemento("endereco", endereco) + elemento("uf", uf) + elemento("nome_munic", cidade) + elemento("bairro", bairro) +
           "</item>";
}
}  // namespace

// Each case spoils one part of an otherwise good address, apart from the last, which leaves out
// everything but the code. The code asked for is well formed, so the 9 comes from judging the
// answer and not from the check on what was typed.
TEST_F(CepTest, AMalformedAddressIsAFailureAndWritesNothing) {
    struct Caso {
        std::string item;
        const char* porque;
    } casos[] = {
        {ItemBruto("7590010", "RIO VERDE", "5218805"), "a code of seven digits"},
        {ItemBruto("759001000", "RIO VERDE", "5218805"), "a code of nine digits"},
        {ItemBruto("7590A100", "RIO VERDE", "5218805"), "a code with a letter"},
        {ItemBruto("75900-10", "RIO VERDE", "5218805"), "a code with a dash"},
        {ItemBruto("", "RIO VERDE", "5218805"), "no code"},
        {ItemBruto("75900100", "", "5218805"), "no city"},
        {ItemBruto("75900100", "   ", "5218805"), "a blank city"},
        {ItemBruto("75900100", std::string(101, 'A'), "5218805"), "a city longer than its column"},
        {ItemBruto("75900100", "RIO VERDE", "5218805", "G"), "a state of one letter"},
        {ItemBruto("75900100", "RIO VERDE", "5218805", "GOI"), "a state of three letters"},
        {ItemBruto("75900100", "RIO VERDE", "5218805", "g1"), "a state that is no pair of letters"},
        {ItemBruto("75900100", "RIO VERDE", "52188O5"), "a municipal code with a letter"},
        {ItemBruto("75900100", "RIO VERDE", "99999999999999999999"), "a municipal code too long"},
        {ItemBruto("75900100", "RIO VERDE", "5218805", "GO", std::string(201, 'R')), "a street longer than its column"},
        {ItemBruto("75900100", "RIO VERDE", "5218805", "GO", "RUA 7", std::string(101, 'B')), "a district longer than its column"},
        {"<item xsi:type=\"NS2:CepStruct\"><cod_munic xsi:type=\"xsd:string\">5218805</cod_munic><cep "
         "xsi:type=\"xsd:string\">75900100</cep><uf xsi:type=\"xsd:string\">GO</uf><nome_munic><a>RIO</a><b>VERDE</b></nome_munic>"
         "</item>",
         "a city that is a structure"},
        {"<item xsi:type=\"NS2:CepStruct\"><cep xsi:type=\"xsd:string\">75900100</cep></item>", "only the code"},
    };
    // Counted once before the loop: a row left by any case would also upset the cases after it.
    // Both tables are watched because a bad street or district must be noticed before the new city
    // is inserted, or a city without its postal code would remain.
    const int cidades = count("ORVEK_FIN.CIDADE"), ceps = count("ORVEK_FIN.CEP");
    for (const auto& c : casos) {
        servico.limpa();
        servico.responde(kRota, {200, Envelope("ConsultaCep", c.item)});
        EXPECT_EQ(cep->Consulta("75900-100"), 9) << c.porque;
        EXPECT_EQ(count("ORVEK_FIN.CIDADE"), cidades) << c.porque;
        EXPECT_EQ(count("ORVEK_FIN.CEP"), ceps) << c.porque;
    }
    // A municipal code left out is no fault.
    servico.limpa();
    // The same address with an empty municipal code is accepted and adds one postal code. This
    // also shows that the refusals above come from the spoiled values, not from the shape that
    // ItemBruto builds.
    servico.responde(kRota, {200, Envelope("ConsultaCep", ItemBruto("75900100", "RIO VERDE", ""))});
    EXPECT_EQ(cep->Consulta("75900-100"), 0);
    EXPECT_EQ(count("ORVEK_FIN.CEP"), ceps + 1);
}

TEST_F(CepTest, TheSearchDialogListsAddressesAndCancelGivesMinusTwo) {
    // The search calls another operation at the same address, so the route is unchanged and just
    // the response element differs.
    servico.responde("POST /WS/ConsultaCepWS.dll/soap/IKLWCep",
                     {200, Envelope("ConsultaEndereco", Item("74000000", "GOIANIA", "5208707") + Item("74000100", "GOIANIA", "5208707"))});
    testsupport::DialogScript script;
    // The script has to be in place before Pesquisa opens the dialog, since its steps run while
    // that call is still waiting.
    script.Modal("F_CEP", [&](ui::Form&) {
        cep->edtEnd->SetText("rua 7");
        cep->B_Localiza->Click();
        EXPECT_EQ(cep->CDS.RecordCount(), 2);
        // The service sends 74000000 and the list shows it with the dash, the form that Consulta
        // accepts.
        EXPECT_EQ(cep->CDS.FieldByName("Cep").AsString(), "74000-000");
        cep->B_Cancela->Click();
        return ui::mrNone;
    });
    // Cancelling gives -2 even though the search found two addresses, which keeps it apart from
    // the -1 and 9 of Consulta.
    EXPECT_EQ(cep->Pesquisa(), -2);
    auto r = servico.recebidos();
    ASSERT_EQ(r.size(), 1u);
    // The text was typed in small letters and must leave in capitals.
    EXPECT_NE(r[0].body.find(">RUA 7</endereco>"), std::string::npos) << "typed in capitals";
    EXPECT_NE(r[0].body.find(">30</limit>"), std::string::npos);
}

// Needs no fixture, as registration happens when the program loads. Comparing addresses proves
// that the registry hands out the very objects the functions return, not equal copies.
TEST(WsCep, RegisteredAtLoad) {
    auto& r = soap::Registry::Instance();
    EXPECT_EQ(r.findService("IKLWCep"), &IKLWCepService());
    EXPECT_EQ(r.findType("urn:ActionWebService", "CepStruct"), &CepStructType());
    EXPECT_EQ(r.findType("urn:ActionWebService", "CepStructArray"), &CepStructArrayType());
    EXPECT_EQ(IKLWCepService().operations.size(), 9u);
    // ns is a C string, so the characters are compared here and not the pointers.
    EXPECT_STREQ(IKLWCepService().ns, "urn:U_KLW-IKLWCep");
}
