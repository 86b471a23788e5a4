#include <gtest/gtest.h>

#include "TituloExemplo.h"
#include "bankslip/gbCobranca.h"
#include "platform/core/Exceptions.h"

using namespace bankslip;

namespace {

const std::string kIguais(80, '=');
const std::string kTracos(80, '-');

}  // namespace

TEST(Relatorio, EmptyCollectionGivesTheNineHeaderLines) {
    TgbCobranca c;
    c.NomeArquivo = "/tmp/ret.txt";
    const std::vector<std::string> esperado = {
        kIguais, "", "Nome do arquivo  : /tmp/ret.txt", "Número do arquivo: 0", "Data do arquivo  : 30/12/1899",
        "Layout do arquivo: CNAB400", "Tipo de movimento: Retorno", "", kIguais};
    EXPECT_EQ(c.Relatorio(), esperado);
}

TEST(Relatorio, TitleWithOnlyDefaults) {
    TgbCobranca c;
    c.TipoMovimento = tmRemessaTeste;
    c.LayoutArquivo = laOutro;
    c.DataArquivo = core::EncodeDateTime(2026, 12, 1, 14, 30, 0);
    c.Titulos.Add(TgbTitulo());
    auto r = c.Relatorio();
    EXPECT_EQ(r[4], "Data do arquivo  : 01/12/2026 14:30:00");
    EXPECT_EQ(r[5], "Layout do arquivo: Outro");
    EXPECT_EQ(r[6], "Tipo de movimento: Remessa - Teste");
    const std::vector<std::string> titulo(r.begin() + 9, r.end());
    const std::vector<std::string> esperado = {
        "", "Tipo ocorrência  : Registrar o título no banco", "Valor documento  : 0,00", "CEDENTE",
        " Nome / CPF      :  / " + std::string("   .   .   .   -  "), "SACADO", " Nome / CPF      :  / " + std::string("   .   .   .   -  "),
        "", kTracos};
    EXPECT_EQ(titulo, esperado);
}

TEST(Relatorio, TitleBlockFollowsTheTitlesData) {
    TgbCobranca c;
    TgbTitulo t;
    teste::PreencherTitulo(t, "341");
    t.ValorDesconto = core::Currency::fromString("1,50");
    t.ValorMoraJuros = core::Currency::fromString("0,25");
    t.DataMoraJuros = core::EncodeDate(2027, 1, 1);
    t.DataCredito = core::EncodeDate(2027, 1, 2);
    t.ValorDespesaCobranca = core::Currency::fromString("2,00");
    t.Sacado->TipoInscricao = tiOutro;
    t.Sacado->NumeroCPFCGC = "ISENTO-1";
    t.Instrucoes = {"Linha 1", "Linha 2"};
    t.TipoOcorrencia = toRetornoCustasEdital;
    c.Titulos.Add(t);
    // Add copies through Assign, which leaves the account's slip options at their defaults.
    c.Titulos[0].Cedente->ContaBancaria->ImprimirDigitoBoleto = 1;
    auto r = c.Relatorio();
    auto tem = [&r](const std::string& l) { return std::find(r.begin(), r.end(), l) != r.end(); };
    EXPECT_TRUE(tem("Tipo ocorrência  : Outra ocorrência não identificada"));
    EXPECT_TRUE(tem("Nosso número     : 12345678-0"));
    EXPECT_TRUE(tem("Valor documento  : 1.234,50"));
    EXPECT_TRUE(tem("Valor desconto   : 1,50"));
    EXPECT_TRUE(tem("Juros a partir de: 01/01/2027"));
    EXPECT_TRUE(tem("Valor juros/dia  : 0,25"));
    EXPECT_TRUE(tem("Valor do crédito : 1.231,25"));
    EXPECT_TRUE(tem(" Nome / CNPJ     : Frigorífico Exemplo Ltda / 12.345.678/0001-95"));
    EXPECT_TRUE(tem(" Banco/Ag./Conta : 341-7 - Banco Itaú S.A. / 57 / 12345-7"));
    EXPECT_TRUE(tem(" Código cedente  : 12345-6"));
    EXPECT_TRUE(tem(" Nome / Inscrição: José da Conceição / ISENTO-1"));
    EXPECT_TRUE(tem(" Endereço        : Rua das Flores 100 Sala 2 - Centro - São Paulo - SP - 01001-000"));
    EXPECT_TRUE(tem("<INSTRUÇÕES>     :"));
    EXPECT_TRUE(tem("Linha 1\nLinha 2"));
    t.DataDesconto = core::EncodeDate(2026, 12, 20);
    c.Titulos.Clear();
    c.Titulos.Add(t);
    r = c.Relatorio();
    EXPECT_TRUE(tem("Desconto até     : 20/12/2026"));
    EXPECT_TRUE(tem("Vr. desconto/dia : 1,50"));
    EXPECT_FALSE(tem("Valor desconto   : 1,50"));
}

TEST(Relatorio, UnknownBankRaisesTheNameMessage) {
    TgbCobranca c;
    TgbTitulo t;
    t.Sacado->ContaBancaria->Banco.SetCodigo("999");
    c.Titulos.Add(t);
    try {
        c.Relatorio();
        ADD_FAILURE();
    } catch (const core::Exception& e) {
        EXPECT_STREQ(e.what(), "O banco 999 não está disponível");
    }
}
