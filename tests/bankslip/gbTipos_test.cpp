#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <type_traits>

#include "TituloExemplo.h"
#include "bankslip/gbCobranca.h"
#include "bankslip/gbTipos.h"
#include "support/ErrorText.h"

using namespace bankslip;
using testsupport::ErrorText;

template <class E>
constexpr bool UmByteFixo() {
    return std::is_same_v<std::underlying_type_t<E>, std::uint8_t>;
}

TEST(Tipos, EveryEnumerationIsOneByteOfAFixedType) {
    struct Caso { bool fixo; const char* nome; };
    const Caso casos[] = {
        {UmByteFixo<TTipoInscricao>(), "TTipoInscricao"},
        {UmByteFixo<TAceiteDocumento>(), "TAceiteDocumento"},
        {UmByteFixo<TImprimeComprovanteEntrega>(), "TImprimeComprovanteEntrega"},
        {UmByteFixo<TImprimeFichaRegistro>(), "TImprimeFichaRegistro"},
        {UmByteFixo<TEmissaoBoleto>(), "TEmissaoBoleto"},
        {UmByteFixo<TLayoutArquivo>(), "TLayoutArquivo"},
        {UmByteFixo<TTipoMovimento>(), "TTipoMovimento"},
        {UmByteFixo<TEspecieDocumento>(), "TEspecieDocumento"},
        {UmByteFixo<TTipoOcorrencia>(), "TTipoOcorrencia"},
    };
    for (const auto& c : casos) EXPECT_TRUE(c.fixo) << c.nome;
}

// Values no member has reach the files from callers and stored forms: each is refused, or
// written as the layout's code for "any other".
TEST(Tipos, OutOfRangeValuesAreRefusedOrTakenAsOther) {
    QTemporaryDir dir;
    struct Caso {
        TLayoutArquivo layout;
        std::function<void(TgbTitulo&)> muda;
        std::string mensagem;
        const char* porque;
    };
    const Caso casos[] = {
        {laCNAB240, [](TgbTitulo& t) { t.EmissaoBoleto = static_cast<TEmissaoBoleto>(200); },
         "Identificação inválida de emissão de boleto em remessa - Nosso número: 12345678 / Seu número: PED-0001",
         "emission"},
        {laCNAB240, [](TgbTitulo& t) { t.TipoOcorrencia = static_cast<TTipoOcorrencia>(255); },
         "Ocorrência inválida em remessa - Nosso número: 12345678 / Seu número: PED-0001", "occurrence"},
    };
    for (const auto& c : casos) {
        TgbCobranca col;
        TgbTitulo t;
        teste::PreencherTitulo(t, "104");
        c.muda(t);
        col.Titulos.Add(t);
        col.LayoutArquivo = c.layout;
        col.NomeArquivo = dir.filePath("remessa.txt").toStdString();
        EXPECT_EQ(ErrorText([&] { col.GerarRemessa(); }), c.mensagem) << c.porque;
    }

    TgbCobranca col;
    TgbTitulo t;
    teste::PreencherTitulo(t, "104");
    t.EspecieDocumento = static_cast<TEspecieDocumento>(99);
    t.Cedente->TipoInscricao = static_cast<TTipoInscricao>(7);
    col.Titulos.Add(t);
    col.NomeArquivo = dir.filePath("remessa.txt").toStdString();
    col.LayoutArquivo = static_cast<TLayoutArquivo>(9);
    EXPECT_FALSE(col.GerarRemessa()) << "a layout no member names writes nothing";
    EXPECT_FALSE(QFile::exists(dir.filePath("remessa.txt")));
    col.LayoutArquivo = laCNAB240;
    ASSERT_TRUE(col.GerarRemessa());
    QFile f(dir.filePath("remessa.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    EXPECT_EQ(linhas[0].mid(17, 1), "3") << "another inscription kind";
    EXPECT_EQ(linhas[2].mid(106, 2), "99") << "another species";
    col.TipoMovimento = static_cast<TTipoMovimento>(77);
    col.LayoutArquivo = static_cast<TLayoutArquivo>(9);
    const auto relatorio = col.Relatorio();
    EXPECT_NE(std::find(relatorio.begin(), relatorio.end(), "Layout do arquivo: Outro"), relatorio.end());
}

TEST(Tipos, TitlesOfABatchShareTheirTextsAndStayApart) {
    TgbTituloList lista;
    TgbTitulo t;
    teste::PreencherTitulo(t, "341");
    for (int i = 0; i < 3; ++i) {
        t.Sacado->Nome = "Pagador " + std::to_string(i);
        lista.Add(t);
    }
    // What is the same in every title is kept once...
    EXPECT_TRUE(lista[0].Cedente->Nome.MesmoBuffer(lista[2].Cedente->Nome));
    EXPECT_TRUE(lista[0].LocalPagamento.MesmoBuffer(lista[1].LocalPagamento));
    // ...yet each title's own texts stay its own, also after one of them changes.
    EXPECT_EQ(lista[1].Sacado->Nome, "Pagador 1");
    lista[1].Cedente->Nome = "Outro cedente";
    lista[2].Cedente->Nome += " Filial";
    EXPECT_EQ(lista[0].Cedente->Nome, t.Cedente->Nome);
    EXPECT_EQ(lista[1].Cedente->Nome, "Outro cedente");
    EXPECT_EQ(lista[2].Cedente->Nome.str(), t.Cedente->Nome.str() + " Filial");
    lista[0].Cedente->Nome = "";
    EXPECT_TRUE(lista[0].Cedente->Nome.empty());
    EXPECT_EQ(lista[2].Cedente->Nome.str(), t.Cedente->Nome.str() + " Filial");
}
