#include <gtest/gtest.h>

#include "TituloExemplo.h"
#include "bankslip/gbBancos.h"
#include "bankslip/gbCobranca.h"
#include "bankslip/gbCodBar.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "support/ErrorText.h"

using namespace bankslip;
using testsupport::ErrorText;

namespace {

struct Exibidos {
    std::string ag = "AG", nn = "NN", cart = "CART", esp = "ESP", uso = "USO";
};

Exibidos Formatados(const TgbTitulo& t) {
    Exibidos x;
    auto b = CriarBanco("TgbBanco" + t.Cedente->ContaBancaria->Banco.Codigo());
    b->FormatarBoleto(t, x.ag, x.nn, x.cart, x.esp, x.uso);
    return x;
}

std::string Livre(const TgbTitulo& t) {
    return CriarBanco("TgbBanco" + t.Cedente->ContaBancaria->Banco.Codigo())->GetCampoLivreCodigoBarra(t);
}

}  // namespace

TEST(RegistroDeBancos, HoldsTheTwentyEightBanksInOrder) {
    const std::vector<std::string> esperados = {
        "707", "237", "001", "004", "275", "356", "033", "341", "453", "422", "399", "479", "409", "347",
        "653", "745", "748", "756", "104", "246", "212", "643", "224", "021", "604", "329", "457", "094"};
    std::vector<std::string> nomes;
    for (const auto& c : esperados) nomes.push_back("TgbBanco" + c);
    EXPECT_EQ(BancosRegistrados(), nomes);
    EXPECT_EQ(CriarBanco("TgbBanco229"), nullptr);
    EXPECT_EQ(CriarBanco("TgbBanco000"), nullptr);
    RegistrarBancos();
    EXPECT_EQ(BancosRegistrados().size(), 28u) << "a second registration changes nothing";
}

TEST(RegistroDeBancos, DisplayNames) {
    struct Caso { const char* codigo; const char* nome; };
    const Caso casos[] = {{"707", "DAYCOVAL"}, {"341", "Banco Itaú S.A."}, {"212", " Banco Original S/A"},
                          {"653", "Banco Indusval S. A. - Voiter"}, {"104", "Caixa Econ. Federal"}, {"094", "Banco FINAXIS"}};
    for (const auto& c : casos) {
        TgbBanco b;
        b.SetCodigo(c.codigo);
        EXPECT_EQ(b.Nome(), c.nome);
    }
}

TEST(RegistroDeBancos, DispatchMessagesNameTheCode) {
    TgbBanco b999;
    b999.SetCodigo("999");
    EXPECT_EQ(ErrorText([&] { (void)b999.Nome(); }), "O banco 999 não está disponível");
    TgbTitulo semBanco;
    semBanco.NossoNumero = "1";
    EXPECT_EQ(ErrorText([&] { (void)semBanco.CalcularDigitoNossoNumero(); }),
              "Os boletos para o banco 000 não estão disponíveis");
    TgbTitulo t229;
    teste::PreencherTitulo(t229, "229");
    EXPECT_EQ(ErrorText([&] { (void)t229.CalcularDigitoNossoNumero(); }), "Os boletos para o banco 237 não estão disponíveis");
    EXPECT_EQ(ErrorText([&] { (void)t229.CodigoBarra(); }), "Os boletos para o banco 237 não estão disponíveis");
}

TEST(RegrasDosBancos, CheckDigitsAndFreeFields) {
    core::ScopedClock relogio(std::make_shared<core::FixedClock>(core::EncodeDate(2026, 6, 1)));
    struct Caso {
        const char* banco;
        std::function<void(TgbTitulo&)> dados;
        std::string digito, livre;
        const char* porque;
    };
    const Caso casos[] = {
        {"237", [](TgbTitulo& t) { t.Carteira = "9"; t.NossoNumero = "2"; }, "P", "", "rule P: remainder 1 gives P"},
        {"237", [](TgbTitulo& t) { t.Carteira = "9"; t.NossoNumero = "7"; }, "0", "", "rule P: remainder 0 gives 0"},
        {"341", [](TgbTitulo& t) { t.Cedente->ContaBancaria->CodigoAgencia = "57"; t.Cedente->ContaBancaria->NumeroConta = "12345";
                                   t.Carteira = "109"; t.NossoNumero = "12345678"; },
         "0", "1091234567800057123457000", "bank 341 worked example"},
        {"707", [](TgbTitulo& t) { t.Cedente->ContaBancaria->CodigoAgencia = "0001"; t.Carteira = "112"; t.NossoNumero = "123";
                                   t.Cedente->CodigoConvenio = "7654321"; },
         "2", "000111276543210000000123" "2", "bank 707: rule A"},
        {"422", [](TgbTitulo& t) { t.NossoNumero = "5"; }, "1", "", "bank 422: digit only (remainder 0 gives 1)"},
        {"422", [](TgbTitulo& t) { t.NossoNumero = "6"; }, "0", "", "bank 422: digit only"},
        {"453", [](TgbTitulo& t) { auto& c = *t.Cedente->ContaBancaria; c.CodigoAgencia = "1"; c.TipoContrato = "1";
                                   c.NumeroContrato = "1234567"; c.DigitoContrato = "8"; t.NossoNumero = "123"; },
         "8", "0001011234567800001238000", "bank 453: weights 1973"},
        {"756", [](TgbTitulo& t) { t.Cedente->ContaBancaria->CodigoAgencia = "3069"; t.Cedente->CodigoCedente = "12345";
                                   t.Cedente->DigitoCodigoCedente = "6"; t.NossoNumero = "1"; t.Carteira = "1"; t.Parcela = "1"; },
         "0", "1306901012345600000010100", "bank 756: parcel 1 ends the field with 100"},
        {"021", [](TgbTitulo& t) { t.NossoNumero = "123"; t.Cedente->ContaBancaria->NumeroConta = "12345678";
                                   t.Cedente->ContaBancaria->DigitoConta = "9"; },
         "60", "0000012300123456789402113", "bank 021: two digits and the ASBACE key"},
        {"104", [](TgbTitulo& t) { t.NossoNumero = "14000000000000123"; t.Cedente->CodigoCedente = "123456";
                                   t.Cedente->DigitoCodigoCedente = "7"; },
         "", "1234567000100040000001231", "bank 104: the nosso número is spread over the field"},
        {"033", [](TgbTitulo& t) { t.NossoNumero = "1234567"; t.Cedente->CodigoCedente = "7654321"; t.Carteira = "101"; },
         "", "97654321" "00000" "1234567" "9" "0" "101", "bank 033: short number gets five zeros"},
        {"033", [](TgbTitulo& t) { t.NossoNumero = "12345678"; t.Cedente->CodigoCedente = "7654321"; t.Carteira = "101"; },
         "", "97654321" "000012345678" "9" "0" "101", "bank 033: eight characters use 12 positions"},
        {"001", [](TgbTitulo& t) { t.Cedente->CodigoConvenio = "1234567"; t.NossoNumero = "123"; t.Carteira = "18"; },
         "", "000000" "00000000000000123" "18", "bank 001: 7-character agreement uses 17 digits"},
        {"001", [](TgbTitulo& t) { t.Cedente->CodigoConvenio = "123456"; t.NossoNumero = "123"; t.Carteira = "18";
                                   t.Cedente->ContaBancaria->CodigoAgencia = "1234"; t.Cedente->CodigoCedente = "87654321"; },
         "", "00000000123" "1234" "87654321" "18", "bank 001: other agreements use 11 digits"},
        {"399", [](TgbTitulo& t) { t.CobrancaRegistrada = 0; t.NossoNumero = "123"; t.Cedente->CodigoCedente = "1234567";
                                   t.DataJuliana = "3456"; },
         "", "1234567" "0000000000000" "3456" "2", "bank 399 unregistered: short numbers leave 13 zeros"},
        {"399", [](TgbTitulo& t) { t.NossoNumero = "1"; t.Cedente->ContaBancaria->CodigoAgencia = "1234";
                                   t.Cedente->ContaBancaria->NumeroConta = "54321"; t.Cedente->ContaBancaria->DigitoConta = "5"; },
         "9", "0000000001" "9" "1234" "54321" "05" "001", "bank 399 registered: account digit in two positions"},
        {"748", [](TgbTitulo& t) { t.Cedente->CodigoCedente = ""; t.Cedente->ContaBancaria->NumeroConta = "98765";
                                   t.Cedente->ContaBancaria->CodigoAgencia = "0101"; t.Cedente->ContaBancaria->PostoAgencia = "2";
                                   t.Carteira = "1"; t.NossoNumero = "26000001"; },
         "", "", "bank 748: empty assignor code uses the account"},
        {"237", [](TgbTitulo& t) { auto& c = *t.Cedente->ContaBancaria; c.BancoCorrespondente = "320";
                                   c.CodigoAgenciaCorrespondente = "45"; c.CodigoAgencia = "1234"; c.NumeroConta = "7654321";
                                   t.Carteira = "09"; t.NossoNumero = "123"; },
         "4", "1234" "09" "00000000123" "7654321" "0", "bank 237 with correspondent 320: digit from its agency"},
    };
    for (const auto& c : casos) {
        TgbTitulo t;
        teste::PreencherTitulo(t, c.banco);
        c.dados(t);
        if (!c.digito.empty()) {
            EXPECT_EQ(t.CalcularDigitoNossoNumero(), c.digito) << c.porque;
        }
        if (!c.livre.empty()) {
            EXPECT_EQ(Livre(t), c.livre) << c.porque;
        }
        EXPECT_EQ(Livre(t).size(), 25u) << c.porque;
    }
}

TEST(RegrasDosBancos, Bank748StartsItsFieldByRegistration) {
    TgbTitulo t;
    teste::PreencherTitulo(t, "748");
    t.Carteira = "1";
    EXPECT_EQ(Livre(t).substr(0, 1), "1");
    t.CobrancaRegistrada = 2;
    EXPECT_EQ(Livre(t).substr(0, 1), "3");
}

TEST(RegrasDosBancos, SlipTexts) {
    struct Caso {
        const char* banco;
        std::function<void(TgbTitulo&)> dados;
        Exibidos esperado;
        const char* porque;
    };
    const Caso casos[] = {
        {"409", [](TgbTitulo& t) { t.NossoNumero = "1234567"; t.Cedente->ContaBancaria->CodigoAgencia = "12";
                                   t.Cedente->ContaBancaria->DigitoAgencia = "3"; t.Carteira = "5"; },
         {"  12-3/012345-6", "1/00012345679/2", "5  ", "DM", ""}, "bank 409: both digits"},
        {"341", [](TgbTitulo&) {}, {"0057/12345-6", "109/12345678-0", "109", "DM", ""}, "bank 341"},
        {"745", [](TgbTitulo& t) { t.EspecieDocumento = edRecibo; t.Cedente->CodigoConvenio = "123"; },
         {"0057/000000123", "0012345678-9", "CART", "ESP", ""}, "bank 745 keeps portfolio and species"},
        {"347", [](TgbTitulo& t) { t.EspecieDocumento = edDuplicataServico; },
         {"", "0000012345678", "10", "08", ""}, "bank 347 species code"},
        {"104", [](TgbTitulo& t) { t.EspecieDocumento = edFatura; t.Carteira = "1"; },
         {"", "", "1 ", "FAT", ""}, "bank 104 species abbreviation"},
        {"399", [](TgbTitulo& t) { t.CobrancaRegistrada = 0; }, {"AG", "NN", "CART", "", "USO"}, "bank 399 unregistered"},
    };
    for (const auto& c : casos) {
        TgbTitulo t;
        teste::PreencherTitulo(t, c.banco);
        c.dados(t);
        Exibidos x = Formatados(t);
        if (!c.esperado.ag.empty()) {
            EXPECT_EQ(x.ag, c.esperado.ag) << c.porque;
        }
        if (!c.esperado.nn.empty()) {
            EXPECT_EQ(x.nn, c.esperado.nn) << c.porque;
        }
        EXPECT_EQ(x.cart, c.esperado.cart) << c.porque;
        EXPECT_EQ(x.esp, c.esperado.esp) << c.porque;
        EXPECT_EQ(x.uso, c.esperado.uso) << c.porque;
    }
}

TEST(RegrasDosBancos, BanksWithoutFilesAnswerAsTheyDo) {
    TgbCobranca c;
    std::vector<std::string> linhas{"x"};
    TgbLinhas remessa{"x"};
    EXPECT_EQ(ErrorText([&] { CriarBanco("TgbBanco275")->GerarRemessa(c, remessa); }),
              "Geração de arquivo remessa não está disponível para o banco 275 - Banco Real S.A.");
    EXPECT_EQ(ErrorText([&] { CriarBanco("TgbBanco001")->LerRetorno(c, linhas); }),
              "Processamento de arquivo retorno não está disponível para o banco 001 - Banco do Brasil SA");
    EXPECT_FALSE(CriarBanco("TgbBanco707")->GerarRemessa(c, remessa));
    EXPECT_FALSE(CriarBanco("TgbBanco094")->LerRetorno(c, linhas));
    EXPECT_EQ(linhas.size(), 1u);
    EXPECT_EQ(remessa.Linhas(), linhas);
}
