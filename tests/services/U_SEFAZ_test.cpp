// The taxpayer-registry lookup against a stand-in e-document manager on 127.0.0.1: what it
// asks, how it reads one or several registrations, the day's cache, and every failure that
// must give "no definite answer" (9), never an active registration.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "platform/net/HttpClient.h"
#include "services/U_SEFAZ.h"
#include "support/DialogScript.h"

using namespace servicestest;

namespace {

const char* kRota = "GET /ManagerAPIWeb/nfe/conscad";

// Builds one registration block. Text values travel URL-encoded, both as %20 and as "+", so the
// caller must encode nome itself. The city is "-" to force the lookup by municipal code.
std::string Bloco(const std::string& ie, const std::string& sit, const std::string& nome, bool endereco = true) {
    std::string b = "<infCad><IE>" + ie + "</IE><CNPJ>23456789000101</CNPJ><UF>GO</UF><cSit>" + sit + "</cSit><xNome>" +
                    nome + "</xNome><xFant>Bom+Preco</xFant><xRegApur>NORMAL</xRegApur><CNAE>4711302</CNAE>";
    if (endereco)
        b += "<ender><xLgr>Avenida%20Goi%C3%A1s</xLgr><nro>100</nro><xCpl>Sala%201</xCpl><xBairro>Centro</xBairro>"
             "<cMun>5208707</cMun><xMun>-</xMun><CEP>74000000</CEP></ender>";
    return b + "</infCad>";
}

// The outer state is SP while the blocks say GO. A reader that took the first UF tag in the whole
// answer would get SP, so the tests can tell which one was used.
std::string RespostaCad(const std::string& stat, const std::string& blocos) {
    return "<retConsCad><infCons><cStat>" + stat + "</cStat><xMotivo>Consulta cadastro</xMotivo><UF>SP</UF>" + blocos +
           "</infCons></retConsCad>";
}

class SefazTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Set again on each start, because some cases change or delete the settings row.
        exec("UPDATE ORVEK_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(edoc.porta()));
        sefaz = ui::CreateForm<TF_SEFAZ>(&app);
    }
    void TearDown() override {
        sefaz->Free();
        ServicesTest::TearDown();
    }
    // A fresh database and form for the next case. The server object stays, so its answers and
    // requests are cleared between the two steps.
    void reinicia() {
        TearDown();
        edoc.limpa();
        SetUp();
    }
    // Asks for company 1 and returns the lookup's code: 0 active, 1 inactive, 9 no definite
    // answer, -1 when the company has no settings.
    int consulta(const std::string& cnpj = "23.456.789/0001-01", const std::string& uf = "GO") {
        return sefaz->ConsultaCNPJ(1, cnpj, uf);
    }

    ServidorFalso edoc;
    TF_SEFAZ* sefaz = nullptr;
};

}  // namespace

TEST_F(SefazTest, OneActiveRegistrationFillsTheRecord) {
    edoc.responde(kRota, {200, RespostaCad("111", Bloco("101112223", "1", "Supermercado%20Bom%20Pre%C3%A7o"))});
    EXPECT_EQ(consulta(), 0);
    const TXMLCadastro& c = sefaz->XMLCadastro;
    EXPECT_EQ(c.SituacaoRetorno, "111");
    EXPECT_EQ(c.MotivoRetorno, "Consulta cadastro");
    EXPECT_EQ(c.Nome, "Supermercado Bom Preço");
    EXPECT_EQ(c.Fantasia, "Bom Preco");
    // Street and complement are joined with a comma, while the number stays in its own field:
    // "Avenida Goiás" and "Sala 1" become one text and "100" goes to Numero.
    EXPECT_EQ(c.Endereco, "Avenida Goiás, Sala 1");
    EXPECT_EQ(c.Numero, "100");
    EXPECT_EQ(c.Cidade, "GOIANIA") << "a city given as '-' comes from the municipal code";
    EXPECT_EQ(c.UF, "GO") << "the registration's state, not the query's";
    // The answer has 74000000; the hyphen is added after the fifth digit.
    EXPECT_EQ(c.CEP, "74000-000");
    EXPECT_EQ(c.CNAE, "4711302");
    EXPECT_NE(c.XML.find("<cStat>111</cStat>"), std::string::npos);
    EXPECT_EQ(sefaz->L_nome->Caption(), "Supermercado Bom Preço");
    EXPECT_EQ(sefaz->LProgresso->Caption(), "Retorno: 111 - Consulta cadastro");

    auto r = edoc.recebidos();
    ASSERT_EQ(r.size(), 1u);
    // query is the decoded form and target the raw one. CNPJConsCad is the customer being looked
    // up, while cnpj is the company that asks.
    EXPECT_EQ(r[0].query, "CNPJConsCad=23.456.789/0001-01&UF=GO&cnpj=12.345.678/0001-90&grupo=CORVANTA");
    EXPECT_NE(r[0].target.find("cnpj=12.345.678%2F0001-90"), std::string::npos) << r[0].target;
    EXPECT_EQ(r[0].headers["encode"], "true");
    EXPECT_EQ(r[0].headers["grupo"], "CORVANTA");
    EXPECT_EQ(r[0].headers["cnpj"], "12.345.678/0001-90");
    // rfind with position 0 is a starts-with test, so the scheme is checked without comparing the
    // credentials.
    EXPECT_EQ(r[0].authorization.rfind("Basic ", 0), 0u);
}

TEST_F(SefazTest, AnInactiveRegistrationGivesOne) {
    edoc.responde(kRota, {200, RespostaCad("111", Bloco("101112223", "0", "X"))});
    EXPECT_EQ(consulta(), 1);
}

TEST_F(SefazTest, QueryValuesAreEncodedSoTheyCannotAddParameters) {
    edoc.responde(kRota, {200, RespostaCad("111", Bloco("1", "1", "X"))});
    // The "&" and "=" inside the value would start a second UF parameter if they were sent as they
    // are.
    consulta("1&UF=SP", "GO");
    auto r = edoc.recebidos();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].query, "CNPJConsCad=1&UF=SP&UF=GO&cnpj=12.345.678/0001-90&grupo=CORVANTA") << r[0].target;
    // The decoded query above looks the same with or without escaping, so this raw text is the
    // real proof: "&" went out as %26 and "=" as %3D.
    EXPECT_NE(r[0].target.find("CNPJConsCad=1%26UF%3DSP&UF=GO"), std::string::npos) << r[0].target;
}

TEST_F(SefazTest, AHostWithItsSchemeIsUsedAsItIs) {
    exec("UPDATE ORVEK_NFE.PARAMETROS SET EDOC_HOST = 'http://127.0.0.1'");
    edoc.responde(kRota, {200, RespostaCad("111", Bloco("1", "1", "X"))});
    EXPECT_EQ(consulta(), 0);
}

TEST_F(SefazTest, TheDaysCacheAnswersWithoutARequest) {
    edoc.responde(kRota, {200, RespostaCad("111", Bloco("1", "1", "X"))});
    EXPECT_EQ(consulta(), 0);
    // The row is keyed by the CNPJ as it was passed in, punctuation included, together with the
    // state.
    EXPECT_EQ(count("ORVEK.CACHE_CADASTRO WHERE CNPJ = '23.456.789/0001-01' AND UF = 'GO'"), 1);
    EXPECT_EQ(consulta(), 0);
    EXPECT_EQ(edoc.recebidos().size(), 1u) << "the second lookup came from the cache";

    // A cached answer without a status is asked again; a long answer is used but not kept.
    exec("UPDATE ORVEK.CACHE_CADASTRO SET XML = '<retConsCad/>'");
    // The filler makes the answer too long for the cache. Its situation is "0", so a result of 1
    // can only come from this answer and not from the active one cached earlier.
    const std::string longa = RespostaCad("111", Bloco("1", "0", "X") + "<!--" + std::string(4100, 'x') + "-->");
    edoc.responde(kRota, {200, longa});
    EXPECT_EQ(consulta(), 1);
    EXPECT_EQ(edoc.recebidos().size(), 2u);
    // The row still has the text set above, which shows the long answer was neither stored nor cut
    // to fit.
    EXPECT_EQ(scalar("SELECT XML FROM ORVEK.CACHE_CADASTRO").toString(), "<retConsCad/>");
    // An old row is not used.
    exec("UPDATE ORVEK.CACHE_CADASTRO SET XML = '" + RespostaCad("111", Bloco("1", "1", "X")) + "', DATA = SYSDATE - 2");
    // The row now holds a complete, active answer, so its age of two days is the one reason left
    // to refuse it. The request count below shows that it was.
    consulta();
    EXPECT_EQ(edoc.recebidos().size(), 3u);
}

TEST_F(SefazTest, SeveralRegistrationsTheFirstActiveOrTheCustomersOwn) {
    // With status 112 the blocks are walked in order until one is active or carries the customer's
    // own IE. In the first case 999 is inactive and 888 active, so "Terceira" is never taken. In
    // the third, the own IE ends the walk although it is inactive and an active block follows.
    struct Caso {
        std::string blocos;
        int esperado;
        const char* nome;
        const char* porque;
    } casos[] = {
        {Bloco("999", "0", "Primeira") + Bloco("888", "1", "Segunda") + Bloco("777", "1", "Terceira"), 0, "Segunda",
         "the second is active"},
        {Bloco("999", "0", "Primeira") + Bloco("888", "0", "Segunda"), 1, "Segunda", "all inactive: the last one"},
        {Bloco("101112223", "0", "DoCliente") + Bloco("888", "1", "Segunda"), 1, "DoCliente",
         "the customer's own registration (IE 10.111.222-3) stops the walk"},
        {Bloco("1", "0", "SemEndereco", false), 1, "SemEndereco", "a block without address"},
    };
    for (const auto& c : casos) {
        reinicia();
        edoc.responde(kRota, {200, RespostaCad("112", c.blocos)});
        EXPECT_EQ(consulta(), c.esperado) << c.porque;
        // The name shows which block filled the record; the code alone could not tell "Segunda"
        // from "Terceira".
        EXPECT_EQ(sefaz->XMLCadastro.Nome, c.nome) << c.porque;
    }
}

// A company without the manager's settings does not use the registry check: -1, the customer
// counts as exempt, and nothing is asked.
TEST_F(SefazTest, MissingSettingsGiveMinusOne) {
    exec("DELETE FROM ORVEK_NFE.PARAMETROS");
    // An active answer is ready, so -1 can only come from the missing settings.
    edoc.responde(kRota, {200, RespostaCad("111", Bloco("1", "1", "X"))});
    EXPECT_EQ(consulta(), -1);
    EXPECT_EQ(sefaz->XMLCadastro.MotivoRetorno, "Parametros NFE não configurado para a empresa");
    EXPECT_TRUE(edoc.recebidos().empty()) << "no request without settings";
}

TEST_F(SefazTest, NoDefiniteAnswerGivesNine) {
    // Starting a server and deleting it yields a port that was free a moment ago and has no
    // listener now, which gives a refused connection.
    ServidorFalso* desligado = new ServidorFalso();
    const int portaFechada = desligado->porta();
    delete desligado;
    struct Caso {
        std::string sql;
        // In the time-out case the third value, 2500, delays the answer. It has to stay above the
        // client's time-out, because the answer itself is an active registration and would give 0
        // if it arrived in time.
        Resposta resposta;
        const char* motivo;
        const char* porque;
    } casos[] = {
        {"", {500, "erro interno"}, "HTTP/1.1 500 ao consultar o eDoc", "HTTP error"},
        {"", {200, "EspdManNFeException|Servidor; da SEFAZ fora"}, "Servidor da SEFAZ fora", "an exception answer"},
        {"", {200, RespostaCad("112", "")}, "Consulta cadastro", "several registrations without any"},
        {"", {200, RespostaCad("259", "")}, "Consulta cadastro", "an unknown status"},
        {"", {200, "não é xml"}, "", "garbage"},
        {"", {200, RespostaCad("111", Bloco("1", "1", "X")), 2500}, "Time-out", "slower than the time-out"},
        {"UPDATE ORVEK_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(portaFechada), {}, "Could not call",
         "connection refused"},
        {"UPDATE ORVEK_NFE.PARAMETROS SET EDOC_GRUPO = 'A' || CHR(13) || CHR(10) || 'X-Injetado: 1'", {200, RespostaCad("111", Bloco("1", "1", "X"))},
         "Invalid HTTP header", "a line break in a header value"},
    };
    for (const auto& c : casos) {
        reinicia();
        if (!c.sql.empty()) exec(c.sql);
        edoc.responde(kRota, c.resposta);
        EXPECT_EQ(consulta(), 9) << c.porque;
        // The reason only has to contain the expected text. An empty motivo is found at position
        // 0, so the garbage case checks just the code 9.
        EXPECT_NE(sefaz->XMLCadastro.MotivoRetorno.find(c.motivo), std::string::npos)
            << c.porque << ": " << sefaz->XMLCadastro.MotivoRetorno;
    }
    // reinicia clears the server before each case, so this sees the last case only, the one with
    // the line break in the group. It also holds when no request was sent.
    for (const auto& r : edoc.recebidos()) EXPECT_EQ(r.headers.count("X-Injetado"), 0u);
}

// The search is for a literal opening tag and a closing tag after it, and the first pair wins. An
// attribute, a missing end tag or an end tag that comes first gives empty text, not an error.
TEST(GetValueTag, LiteralTagsOnly) {
    struct Caso {
        const char* tag;
        const char* xml;
        const char* esperado;
    } casos[] = {
        {"cStat", "<a><cStat>111</cStat></a>", "111"},
        {"cStat", "<cStat>1</cStat><cStat>2</cStat>", "1"},
        {"cStat", "<cStat a=\"1\">1</cStat>", ""},
        {"cStat", "<cStat>1", ""},
        {"cStat", "</cStat><cStat>", ""},
        {"x", "", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(TF_SEFAZ::GetValueTag(c.tag, c.xml), c.esperado) << c.xml;
}

TEST(UrlText, EncodingAndDecoding) {
    // Dots and hyphens stay, while the slash is escaped. A blank is written as %20, though
    // decoding accepts "+" as well.
    EXPECT_EQ(net::UrlEncode("12.345.678/0001-90 &="), "12.345.678%2F0001-90%20%26%3D");
    EXPECT_EQ(net::UrlDecode("Jo%C3%A3o+da%20Silva%"), "João da Silva%");
    // Broken escapes are copied through unchanged: "%zz" has no hex digits and "%4" ends too
    // early.
    EXPECT_EQ(net::UrlDecode("%zz%4"), "%zz%4");
    EXPECT_EQ(net::Md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST_F(SefazTest, TheDialogOffersThePostalCodesAddress) {
    ServidorFalso cepServico;
    configuracao.cepEndereco = cepServico.url("/soap");
    DefineConfiguracaoServicos(configuracao);
    cepServico.responde("POST /soap",
                        {200, "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><r:ConsultaCepResponse "
                              "xmlns:r=\"urn:U_KLW-IKLWCep\"><return><item><cod_munic>5208707</cod_munic><cep>74000000</cep>"
                              "<endereco>RUA DO CEP</endereco><uf>GO</uf><nome_munic>GOIANIA</nome_munic><bairro>CENTRO</bairro>"
                              "</item></return></r:ConsultaCepResponse></s:Body></s:Envelope>"});
    edoc.responde(kRota, {200, RespostaCad("111", Bloco("101112223", "1", "Loja"))});
    testsupport::DialogScript script;
    script.Modal("F_SEFAZ", [&](ui::Form&) {
        EXPECT_EQ(sefaz->edDocumento->Text(), "23.456.789/0001-01");
        EXPECT_FALSE(sefaz->Panel1->Visible());
        sefaz->cmbUF->SetItemIndex(8);  // GO
        // The click runs both lookups. The address panel is hidden until then and appears once
        // there is a choice to make.
        sefaz->cxButton1->Click();
        EXPECT_TRUE(sefaz->Panel1->Visible());
        EXPECT_EQ(sefaz->LProgresso->Caption(), "Escolha o endereço e clique em \"Confirmar\".");
        // The caption joins street, district, city and state from the postal-code answer, so the
        // user can compare it with the registry's address.
        EXPECT_EQ(sefaz->R_endereco2->Caption(), "RUA DO CEP CENTRO GOIANIA-GO");
        sefaz->R_endereco2->SetChecked(true);
        sefaz->b_confirmar->Click();
        return ui::mrNone;
    });
    EXPECT_EQ(sefaz->ConsultaNovoCNPJ(1, "23.456.789/0001-01"), 0);
    EXPECT_EQ(sefaz->XMLCadastro.Endereco, "RUA DO CEP");
    // The postal-code answer has no house number, so the registry's "100" must go too: it belongs
    // to the other street.
    EXPECT_EQ(sefaz->XMLCadastro.Numero, "");
    EXPECT_EQ(sefaz->XMLCadastro.Cidade, "GOIANIA");
}

TEST_F(SefazTest, TheDialogAsksAgainAfterNoAnswer) {
    edoc.responde(kRota, {500, "x"});
    testsupport::DialogScript script;
    script.Modal("F_SEFAZ", [&](ui::Form&) {
        sefaz->cxButton1->Click();
        return ui::mrNone;
    });
    // Queued before the dialog opens, because ConsultaNovoCNPJ does not return until the question
    // is answered. Answering No ends the loop and hands back the 9 of the failed lookup.
    script.Answer("Deseja efetuar nova consulta?", ui::mrNo);
    EXPECT_EQ(sefaz->ConsultaNovoCNPJ(1, "1"), 9);
}
