#include <gtest/gtest.h>

#include "bankslip/gbBancos.h"
#include "bankslip/gbTexto.h"
#include "bankslip/gbTitulo.h"
#include "platform/core/Exceptions.h"

using namespace bankslip;

TEST(Formatar, PutsTextsIntoFixedWidthFields) {
    struct Caso { std::string texto; int largura; bool esquerda; char fill; std::string esperado; const char* porque; };
    const Caso casos[] = {
        {"12", 5, false, '0', "00012", "numbers are right-aligned and zero-filled"},
        {"12345678", 4, false, '0', "5678", "right-aligned texts keep their last characters"},
        {"Ação", 6, true, ' ', "ACAO  ", "accented letters fold, text is upper-cased"},
        {"a?b", 3, true, '*', "A B", "the question mark becomes a blank, no padding needed"},
        {"x", 0, true, ' ', "", "width 0 gives the empty text"},
        {"1", 3, true, '-', "1  ", "a hyphen fill pads with blanks"},
        {"  ab  ", 4, false, 'z', "ZZAB", "trimmed, and a letter fill is upper-cased"},
        {"São Paulo Ç", 11, true, ' ', "SAO PAULO C", "lower-case accents fold like their capitals"},
        {"Å Æ Ø", 5, true, ' ', "     ", "other accented capitals become blanks"},
        {"linha1\r\nlinha2", 14, true, ' ', "LINHA1  LINHA2", "line breaks become blanks"},
        {" abcdef", 3, true, ' ', "ABC", "left-aligned texts keep their first characters"},
        {"ab\tcd ", 5, false, '0', "AB CD", "a tab inside becomes a blank, no padding needed"},
        {"\tab", 4, false, '0', "00AB", "a leading tab is trimmed like a blank"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Formatar(c.texto, c.largura, c.esquerda, c.fill), c.esperado) << c.porque;
}

TEST(FormatarMascara, AppliesEditMasksToBareDigits) {
    struct Caso { std::string mascara, texto, esperado; const char* porque; };
    const Caso casos[] = {
        {"!###\\.###\\.###\\.###\\-##;0; ", "12345678909", "   .123.456.789-09", "eleven digits fill the person mask from the right"},
        {"!##\\.###\\.###\\/####\\-##;0; ", "12345678000195", "12.345.678/0001-95", "company number"},
        {"#####\\-##;0; ", "01001000", "01001-000", "postal code keeps the eighth digit after the last position"},
        {"#####\\-##;0; ", "0100", "0100 -  ", "missing positions at the end become blanks"},
        {"!000\\.000\\.000\\-00;0; ", "12345678909", "123.456.789-09", "'0' positions act like '#'"},
        {"00000-000;0; ", "01001000", "01001-000", "an unescaped hyphen is a literal"},
        {"!##\\-##;0; ", "123456", "12" "34-56", "input beyond the positions stays in front with '!'"},
    };
    for (const auto& c : casos) EXPECT_EQ(FormatarMascara(c.mascara, c.texto), c.esperado) << c.porque;
}

TEST(TirarZerosEsquerda, DropsEverythingBeforeTheFirstSignificantCharacter) {
    struct Caso { std::string texto, esperado; };
    const Caso casos[] = {{"000", ""}, {"0012", "12"}, {"AB-3", "-3"}, {"0.50", "50"}, {"", ""}};
    for (const auto& c : casos) EXPECT_EQ(TirarZerosEsquerda(c.texto), c.esperado) << c.texto;
}

TEST(TgbBanco, NormalisesTheCodeAndComputesItsDigit) {
    struct Caso { std::string entrada, codigo, digito; };
    const Caso casos[] = {{"1", "001", "9"}, {"000", "", ""}, {"0", "", ""}, {"", "", ""},
                          {"12345", "345", "8"}, {"ab", "0AB", ""}, {"237", "237", "2"}, {"104", "104", "0"},
                          {"341", "341", "7"}};
    for (const auto& c : casos) {
        TgbBanco b;
        b.SetCodigo("999");
        b.SetCodigo(c.entrada);
        EXPECT_EQ(b.Codigo(), c.codigo) << c.entrada;
        if (c.entrada != "ab" && c.entrada != "12345") {
            EXPECT_EQ(b.Digito(), c.digito) << c.entrada;
        }
    }
}

TEST(TgbEndereco, CutsStateAndPostalCode) {
    TgbEndereco e;
    e.Estado = "SPX";
    e.CEP = "010010001";
    EXPECT_EQ(e.Estado.str(), "SP");
    EXPECT_EQ(e.CEP.str(), "01001000");
}

TEST(TgbTitulo, ConstructorDefaults) {
    TgbTitulo t;
    EXPECT_EQ(t.LocalPagamento, "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    EXPECT_EQ(t.TipoOcorrencia, toRemessaRegistrar);
    EXPECT_EQ(t.EspecieDocumento, edRecibo);
    EXPECT_EQ(t.AceiteDocumento, adNao);
    EXPECT_EQ(t.ImprimeComprovanteEntrega, aNao);
    EXPECT_EQ(t.ImprimeFichaRegistro, tNao);
    EXPECT_EQ(t.EmissaoBoleto, ebClienteEmite);
    EXPECT_EQ(t.CobrancaRegistrada, 1);
    EXPECT_EQ(t.TipoIdentificadorBoleto, 4);
}

TEST(TgbTitulo, AssignLeavesTheReceiversOwnFieldsAlone) {
    TgbTitulo origem;
    origem.NossoNumero = "123";
    origem.DataJuliana = "1234";
    origem.ChaveASBACE = "999";
    origem.Instrucoes = {"a", "b"};
    origem.Cedente->ContaBancaria->Banco.SetCodigo("341");
    origem.Cedente->ContaBancaria->CIP = "555";
    origem.Cedente->ContaBancaria->BancoCorrespondente = "320";
    origem.Cedente->ContaBancaria->ImprimirDigitoBoleto = 1;
    origem.Cedente->IdentificacaoEmpresa = "ID";
    origem.Cedente->Cedente7posicoes = true;
    TgbTitulo destino;
    destino.DataJuliana = "0001";
    destino.Assign(origem);
    EXPECT_EQ(destino.NossoNumero, "123");
    EXPECT_EQ(destino.Instrucoes, origem.Instrucoes);
    EXPECT_EQ(destino.Cedente->ContaBancaria->Banco.Codigo(), "341");
    EXPECT_TRUE(destino.Cedente->Cedente7posicoes);
    EXPECT_EQ(destino.DataJuliana, "0001");
    EXPECT_EQ(destino.ChaveASBACE, "");
    EXPECT_EQ(destino.Cedente->ContaBancaria->CIP, "");
    EXPECT_EQ(destino.Cedente->ContaBancaria->BancoCorrespondente, "");
    EXPECT_EQ(destino.Cedente->ContaBancaria->ImprimirDigitoBoleto, 0);
    EXPECT_EQ(destino.Cedente->IdentificacaoEmpresa, "");
}

TEST(TgbTituloList, OwnsItsItemsAndCopiesOnAdd) {
    TgbTituloList lista;
    TgbTitulo meu;
    meu.NossoNumero = "1";
    EXPECT_EQ(lista.Add(meu), 0);
    meu.NossoNumero = "2";
    EXPECT_EQ(lista[0].NossoNumero, "1");
    auto proprio = std::make_unique<TgbTitulo>();
    TgbTitulo* p = proprio.get();
    lista.Insert(0, std::move(proprio));
    EXPECT_EQ(lista.IndexOf(p), 0);
    EXPECT_EQ(lista.IndexOf(&meu), -1);
    EXPECT_EQ(lista.FindInstanceOf<TgbTitulo>(true, 0), 0);
    EXPECT_EQ(lista.FindInstanceOf<TgbTitulo>(false, lista.Count()), -1);
    EXPECT_EQ(lista.Remove(p), 0);
    EXPECT_EQ(lista.Count(), 1);
    EXPECT_THROW(lista.GetItem(5), core::Exception);
}

TEST(TgbTitulo, ModuloHsbcAddsThreeDecimalTexts) {
    EXPECT_EQ(TgbTitulo::ModuloHsbc("1,5", "2", "0,25"), "3,75");
    EXPECT_THROW(TgbTitulo::ModuloHsbc("x", "2", "0"), core::ConvertError);
}
