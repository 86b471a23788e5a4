/*
 * Tests the writing of remittance files and the reading of return files for banks 341, 653 and
 * 104, mostly through TgbCobranca. Remittances are built from sample titles, written to a
 * temporary directory and compared byte by byte with stored fixtures. Return tests read a fixture
 * as it stands, or split it into lines, alter one place, join it again and expect titles or an
 * exact error text. The test class gives each test its own directory and collection, with a fixed
 * file date and number so that the output can be repeated.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "TituloExemplo.h"
#include "bankslip/gbBancos.h"
#include "bankslip/gbCobranca.h"
#include "platform/core/Exceptions.h"
#include "support/ErrorText.h"

using namespace bankslip;
using testsupport::ErrorText;

namespace {

// Reads in binary, so that line ends count in the comparisons. A file that cannot be opened gives
// an empty string; a missing fixture therefore shows up as a difference in size, not as an error
// of its own.
std::string Ler(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Binary again: the tests choose CR LF, LF or CR themselves, and the bytes must reach the disk
// unchanged. An existing file is replaced.
void Gravar(const std::string& caminho, const std::string& bytes) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << bytes;
}

std::string Fixture(const std::string& nome) { return Ler(std::string(BANKSLIP_DATA) + "/" + nome); }

// Compares two files position by position and names the first difference.
::testing::AssertionResult MesmoConteudo(const std::string& obtido, const std::string& esperado) {
    // Both count from 1, as the positions of the bank layouts do, and columns count bytes.
    int linha = 1, coluna = 1;
    for (std::size_t i = 0; i < std::min(obtido.size(), esperado.size()); ++i) {
        if (obtido[i] != esperado[i])
            return ::testing::AssertionFailure() << "line " << linha << ", position " << coluna << ": got '"
                                                 << obtido.substr(i, 20) << "', expected '" << esperado.substr(i, 20) << "'";
        // Set to 0 because the increment below makes it 1 for the first byte of the next line.
        if (esperado[i] == '\n') ++linha, coluna = 0;
        ++coluna;
    }
    // Reached only when the common part is equal, so one file is the beginning of the other.
    if (obtido.size() != esperado.size())
        return ::testing::AssertionFailure() << "sizes differ: " << obtido.size() << " vs " << esperado.size();
    return ::testing::AssertionSuccess();
}

// Changes a title already filled by PreencherTitulo. It sets what that one leaves alone, such as
// interest, discount, rebate and tax, and picks another occurrence, species and kind of payer, so
// that the second detail line covers fields and codes the first does not.
void SegundoTitulo(TgbTitulo& t) {
    t.SeuNumero = "PED-0002";
    t.NossoNumero = "87654321";
    t.ValorDocumento = core::Currency::fromString("99,90");
    t.ValorMoraJuros = core::Currency::fromString("0,50");
    t.DataDesconto = core::EncodeDate(2026, 12, 20);
    t.ValorDesconto = core::Currency::fromUnits(10);
    t.TipoOcorrencia = toRemessaBaixar;
    t.AceiteDocumento = adSim;
    t.EspecieDocumento = edRecibo;
    t.Sacado->TipoInscricao = tiPessoaJuridica;
    t.Sacado->NumeroCPFCGC = "98765432000110";
    t.Sacado->Nome = "Açougue Boa Carne";
    t.ValorIOF = core::Currency::fromString("0,01");
    t.ValorAbatimento = core::Currency::fromString("1,25");
}

// A title for bank 104. The plain form has two instructions and none of the optional dates or
// amounts; with segundo it gets those, other codes and no instructions, so the two together cover
// both sides of these fields.
void TituloCaixa(TgbTitulo& t, bool segundo) {
    teste::PreencherTitulo(t, "104");
    t.Carteira = "1";
    t.Cedente->ContaBancaria->DigitoAgencia = "0";
    t.Cedente->CodigoCedente = "123456";
    t.Cedente->DigitoCodigoCedente = "7";
    t.NossoNumero = "1400000123";
    t.SeuNumero = "1001";
    t.Instrucoes = {"Não receber após o vencimento", "Multa de 2%"};
    if (!segundo) return;
    t.NossoNumero = "1400000456";
    t.SeuNumero = "1002";
    t.ValorDocumento = core::Currency::fromString("99,90");
    t.ValorMoraJuros = core::Currency::fromString("1,50");
    t.DataMoraJuros = core::EncodeDate(2027, 1, 1);
    t.ValorDesconto = core::Currency::fromUnits(5);
    t.DataDesconto = core::EncodeDate(2026, 12, 25);
    // The due date is still 2026-12-31 from PreencherTitulo, so protest falls 5 days after it and
    // the write-off below 30. Bank 104's CNAB 240 file carries such dates as a count of days, in 2
    // and 3 positions.
    t.DataProtesto = core::EncodeDate(2027, 1, 5);
    t.DataBaixa = core::EncodeDate(2027, 1, 30);
    t.TipoOcorrencia = toRemessaProtestar;
    t.EmissaoBoleto = ebBancoEmite;
    t.EspecieDocumento = edRecibo;
    t.AceiteDocumento = adSim;
    t.Sacado->TipoInscricao = tiPessoaJuridica;
    t.Sacado->NumeroCPFCGC = "98765432000110";
    t.Sacado->Nome = "Açougue Boa Carne";
    t.Instrucoes.clear();
}

// GoogleTest builds a new object for each test, so neither titles nor files pass from one to the
// next, and QTemporaryDir deletes its directory at the end.
class Arquivos : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TgbCobranca cobranca;
    std::string Caminho(const char* nome) { return dir.filePath(nome).toStdString(); }
    void SetUp() override {
        // The remittances compared with fixtures depend on these values. The return tests profit
        // too: finding the file's own date and number afterwards proves that they were read and
        // not left over.
        cobranca.DataArquivo = core::EncodeDateTime(2026, 12, 1, 14, 30, 15);
        cobranca.NumeroArquivo = 42;
    }
};

}  // namespace

TEST_F(Arquivos, Remittance341MatchesTheLayoutPositionByPosition) {
    TgbTitulo t1, t2;
    teste::PreencherTitulo(t1, "341");
    teste::PreencherTitulo(t2, "341");
    SegundoTitulo(t2);
    cobranca.Titulos.Add(t1);
    cobranca.Titulos.Add(t2);
    cobranca.NomeArquivo = Caminho("remessa.txt");
    // A return kind on purpose: GerarRemessa must turn it into tmRemessa. The test for bank 104
    // shows the other side, where tmRemessaTeste is already a remittance kind and is kept.
    cobranca.TipoMovimento = tmRetornoTeste;
    ASSERT_TRUE(cobranca.GerarRemessa());
    EXPECT_EQ(cobranca.TipoMovimento, tmRemessa);
    EXPECT_TRUE(MesmoConteudo(Ler(cobranca.NomeArquivo), Fixture("remessa341.txt")));
}

TEST_F(Arquivos, Remittance653MatchesTheLayoutPositionByPosition) {
    TgbTitulo t;
    teste::PreencherTitulo(t, "653");
    cobranca.Titulos.Add(t);
    cobranca.NomeArquivo = Caminho("remessa.txt");
    ASSERT_TRUE(cobranca.GerarRemessa());
    EXPECT_TRUE(MesmoConteudo(Ler(cobranca.NomeArquivo), Fixture("remessa653.txt")));
}

TEST_F(Arquivos, Remittance104InBothLayoutsMatchesTheFixtures) {
    TgbTitulo c1, c2;
    TituloCaixa(c1, false);
    TituloCaixa(c2, true);
    cobranca.Titulos.Add(c1);
    cobranca.Titulos.Add(c2);
    cobranca.NomeArquivo = Caminho("remessa240.txt");
    cobranca.LayoutArquivo = laCNAB240;
    cobranca.TipoMovimento = tmRemessaTeste;
    ASSERT_TRUE(cobranca.GerarRemessa());
    EXPECT_EQ(cobranca.TipoMovimento, tmRemessaTeste);
    EXPECT_TRUE(MesmoConteudo(Ler(cobranca.NomeArquivo), Fixture("remessa104_240.txt")));

    // The same collection is written a second time with only name and layout changed, so the first
    // run must have left the titles as they were.
    cobranca.NomeArquivo = Caminho("remessa400.txt");
    cobranca.LayoutArquivo = laCNAB400;
    ASSERT_TRUE(cobranca.GerarRemessa());
    EXPECT_TRUE(MesmoConteudo(Ler(cobranca.NomeArquivo), Fixture("remessa104_400.txt")));
}

TEST_F(Arquivos, Cnab240SegmentPKeepsTheLastElevenCharactersOfALongSeuNumero) {
    TgbTitulo t;
    TituloCaixa(t, false);
    t.SeuNumero = "pedido-2026-000123";
    cobranca.Titulos.Add(t);
    cobranca.LayoutArquivo = laCNAB240;
    cobranca.NomeArquivo = Caminho("remessa240.txt");
    ASSERT_TRUE(cobranca.GerarRemessa());
    // A line takes 240 characters plus CR LF, so 2 * 242 skips the two headers and lands on the
    // first title's first segment. The check of its letter at position 14 guards that reckoning
    // before any field is compared.
    std::string p = Ler(cobranca.NomeArquivo).substr(2 * 242, 240);
    ASSERT_EQ(p.substr(13, 1), "P");
    // "pedido-2026-000123" has 18 characters and this field 11, so the first seven, "pedido-",
    // fall away. The wider field below holds all 18 in capitals and 7 blanks.
    EXPECT_EQ(p.substr(62, 11), "2026-000123") << "positions 63-73";
    EXPECT_EQ(p.substr(195, 25), "PEDIDO-2026-000123       ") << "positions 196-220: the whole number";
}

// Each case changes one thing in a title and gives the whole message expected. The limits are
// exceeded by a single digit where days are concerned: 120 needs three places where two exist, and
// 1000 needs four where three exist.
TEST_F(Arquivos, RemittancesRefuseWhatTheLayoutCannotCarry) {
    struct Caso {
        const char* banco;
        TLayoutArquivo layout;
        std::function<void(TgbTitulo&)> muda;
        std::string mensagem;
    };
    const Caso casos[] = {
        {"341", laCNAB400, [](TgbTitulo& t) { t.TipoOcorrencia = toRemessaConcederDesconto; },
         "Ocorrência inválida em remessa - Nosso número: 12345678 / Seu número: PED-0001"},
        {"341", laCNAB400, [](TgbTitulo& t) { t.Cedente->ContaBancaria->Banco.SetCodigo("237"); },
         "Titulo não pertence ao banco 341 - Banco Itaú S.A."},
        {"653", laCNAB400, [](TgbTitulo& t) { t.Cedente->ContaBancaria->Banco.SetCodigo("341"); },
         "Titulo não pertence ao banco 653 - Banco Indusval S. A. - Voiter"},
        {"104", laCNAB240, [](TgbTitulo& t) { t.Cedente->ContaBancaria->Banco.SetCodigo("341"); },
         "O título (Nosso Número: 1400000123) não pertence ao banco 104 (Caixa Econ. Federal)"},
        {"104", laCNAB240, [](TgbTitulo& t) { t.TipoOcorrencia = toRemessaOutrasOcorrencias; },
         "Ocorrência inválida em remessa - Nosso número: 1400000123 / Seu número: 1001"},
        {"104", laCNAB240, [](TgbTitulo& t) { t.EmissaoBoleto = static_cast<TEmissaoBoleto>(9); },
         "Identificação inválida de emissão de boleto em remessa - Nosso número: 1400000123 / Seu número: 1001"},
        {"104", laCNAB240, [](TgbTitulo& t) { t.DataProtesto = t.DataVencimento + 120; },
         "O valor '120' de dias para protesto (DataProtesto) não cabe no campo de 2 posições do arquivo - Nosso número: 1400000123 / Seu número: 1001"},
        {"104", laCNAB240, [](TgbTitulo& t) { t.DataBaixa = t.DataVencimento + 1000; },
         "O valor '1000' de dias para baixa (DataBaixa) não cabe no campo de 3 posições do arquivo - Nosso número: 1400000123 / Seu número: 1001"},
        {"104", laCNAB400, [](TgbTitulo& t) { t.NossoNumero = "14000000000000123"; },
         "O valor '14000000000000123' de NossoNumero não cabe no campo de 10 posições do arquivo - Nosso número: 14000000000000123 / Seu número: 1001"},
        {"341", laCNAB400, [](TgbTitulo& t) { t.ValorDocumento = core::Currency::fromString("-1,00"); },
         "O valor '-1,00' de ValorDocumento não cabe no campo de 13 posições do arquivo - Nosso número: 12345678 / Seu número: PED-0001"},
    };
    // An unchanged title goes in before the altered one, so a refusal must come even after a good
    // title. It also shows that the second title is held against the bank of the first.
    for (const auto& c : casos) {
        TgbCobranca col;
        TgbTitulo primeiro, t;
        if (std::string(c.banco) == "104") {
            TituloCaixa(primeiro, false);
            TituloCaixa(t, false);
        } else {
            teste::PreencherTitulo(primeiro, c.banco);
            teste::PreencherTitulo(t, c.banco);
        }
        c.muda(t);
        col.Titulos.Add(primeiro);
        col.Titulos.Add(t);
        col.LayoutArquivo = c.layout;
        col.NomeArquivo = Caminho("recusado.txt");
        EXPECT_EQ(ErrorText([&] { col.GerarRemessa(); }), c.mensagem);
        // A refused remittance must not leave a file that someone could send to the bank.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(col.NomeArquivo))) << "no partial file";
    }
}

TEST_F(Arquivos, AFailedRemittanceLeavesThePreviousFileAsItWas) {
    const std::string caminho = Caminho("remessa.txt");
    {
        // The inner block closes the stream before GerarRemessa runs, so yesterday's text is on
        // the disk by then.
        std::ofstream f(caminho, std::ios::binary);
        f << "remessa de ontem\r\n";
    }
    TgbCobranca col;
    TgbTitulo bom, ruim;
    teste::PreencherTitulo(bom, "341");
    teste::PreencherTitulo(ruim, "341");
    // A negative amount does not fit its field, so the failure comes with the second title, after
    // a good one.
    ruim.ValorDocumento = core::Currency::fromString("-1,00");
    col.Titulos.Add(bom);
    col.Titulos.Add(ruim);
    col.NomeArquivo = caminho;
    EXPECT_NE(ErrorText([&] { col.GerarRemessa(); }), "");
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream lido;
    lido << f.rdbuf();
    EXPECT_EQ(lido.str(), "remessa de ontem\r\n");
    // Listing the directory also catches a temporary file under another name, which comparing
    // remessa.txt alone would not show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"remessa.txt"}) << "nothing left half-written";
}

TEST_F(Arquivos, CollectionChecksBeforeDispatch) {
    cobranca.NomeArquivo = Caminho("x.txt");
    // With no titles the call must fail before it touches the movement kind, which is why the kind
    // is checked again after the error.
    cobranca.TipoMovimento = tmOutro;
    EXPECT_EQ(ErrorText([&] { cobranca.GerarRemessa(); }),
              "Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
    EXPECT_EQ(cobranca.TipoMovimento, tmOutro);
    TgbTitulo t;
    // The sample title carries a bank that writes no remittance. That is reported by false and not
    // by an exception, and a file already there keeps its content.
    teste::PreencherTitulo(t, "707");
    cobranca.Titulos.Add(t);
    Gravar(cobranca.NomeArquivo, "antigo");
    EXPECT_FALSE(cobranca.GerarRemessa());
    EXPECT_EQ(Ler(cobranca.NomeArquivo), "antigo") << "a bank without layout writes nothing";
    TgbTitulo caixa;
    TituloCaixa(caixa, false);
    cobranca.Titulos.Clear();
    cobranca.Titulos.Add(caixa);
    // Bank 104 writes two layouts and has to be told which; with neither of them chosen it returns
    // false as well.
    cobranca.LayoutArquivo = laOutro;
    EXPECT_FALSE(cobranca.GerarRemessa());
}

TEST_F(Arquivos, Return341ReadsBackIntoTitles) {
    cobranca.NomeArquivo = std::string(BANKSLIP_DATA) + "/retorno341.txt";
    ASSERT_TRUE(cobranca.LerRetorno());
    // Layout, movement, number and date come out of the file. SetUp gave number 42 and a date in
    // 2026, so 123 and 1970 can only have been read.
    EXPECT_EQ(cobranca.LayoutArquivo, laCNAB400);
    EXPECT_EQ(cobranca.TipoMovimento, tmRetorno);
    EXPECT_EQ(cobranca.NumeroArquivo, 123);
    EXPECT_EQ(cobranca.DataArquivo, core::EncodeDate(1970, 1, 15)) << "year 70 is 1970";
    ASSERT_EQ(cobranca.Titulos.Count(), 2);
    const TgbTitulo& a = cobranca.Titulos[0];
    EXPECT_EQ(a.Cedente->TipoInscricao, tiPessoaJuridica);
    EXPECT_EQ(a.Cedente->NumeroCPFCGC, "12345678000195");
    // Codes keep their leading zeros, and SeuNumero below keeps the blanks that fill its 25
    // characters; the reader trims neither, so code that compares them with its own data has to
    // allow for that.
    EXPECT_EQ(a.Cedente->ContaBancaria->CodigoAgencia, "0057");
    EXPECT_EQ(a.Cedente->CodigoCedente, "12345");
    EXPECT_EQ(a.Cedente->DigitoCodigoCedente, "7");
    EXPECT_EQ(a.Cedente->Nome, "FRIGORIFICO EXEMPLO LTDA");
    EXPECT_EQ(a.Cedente->ContaBancaria->Banco.Codigo(), "341");
    EXPECT_EQ(a.SeuNumero, "PED-0001                 ") << "texts as they stand";
    EXPECT_EQ(a.NossoNumero, "12345678");
    EXPECT_EQ(a.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(a.ValorDocumento, core::Currency::fromString("1234,50"));
    EXPECT_EQ(a.EspecieDocumento, edDuplicataMercantil);
    EXPECT_EQ(a.ValorDespesaCobranca, core::Currency::fromString("2,50"));
    EXPECT_EQ(a.ValorOutrosCreditos, core::Currency::fromString("5,00"));
    EXPECT_EQ(a.DataCredito, core::EncodeDate(2026, 12, 31));
    EXPECT_EQ(a.Sacado->TipoInscricao, tiOutro);
    const TgbTitulo& b = cobranca.Titulos[1];
    EXPECT_EQ(b.TipoOcorrencia, toRetornoOutrasOcorrencias);
    EXPECT_EQ(b.EspecieDocumento, edOutros) << "a blank species";
    EXPECT_EQ(b.DataCredito, core::DateTime()) << "zeros mean no credit date";
    EXPECT_EQ(b.Cedente->TipoInscricao, tiPessoaFisica);
}

TEST_F(Arquivos, ReturnOfAnotherBankIsRefused) {
    std::vector<std::string> linhas;
    std::stringstream ss(Fixture("retorno341.txt"));
    // getline removes the LF and substr the CR, since the list form of LerRetorno takes lines
    // without their ends.
    for (std::string l; std::getline(ss, l);) linhas.push_back(l.substr(0, l.size() - 1));
    // Offset 76 is position 77, where the header carries the three digits of the bank.
    linhas[0].replace(76, 3, "653");
    EXPECT_EQ(ErrorText([&] { CriarBanco("TgbBanco341")->LerRetorno(cobranca, linhas); }),
              "Este não é um retorno de cobrança do banco 341 - Banco Itaú S.A.");
    linhas[0].replace(76, 3, "341");
    // Day, month and two-digit year. 69 becomes 2069, while the 70 of the test above becomes 1970,
    // so the century changes between these two.
    linhas[0].replace(94, 6, "010169");
    // Header and trailer without a detail are a valid return with no titles; a list without any
    // line is an error.
    std::vector<std::string> soCabecalho{linhas.front(), linhas.back()};
    EXPECT_TRUE(CriarBanco("TgbBanco341")->LerRetorno(cobranca, soCabecalho));
    EXPECT_EQ(cobranca.Titulos.Count(), 0);
    EXPECT_EQ(cobranca.DataArquivo, core::EncodeDate(2069, 1, 1)) << "year 69 is 2069";
    EXPECT_EQ(ErrorText([&] { CriarBanco("TgbBanco341")->LerRetorno(cobranca, std::vector<std::string>{}); }),
              "O retorno está vazio. Não há dados para processar");
}

TEST_F(Arquivos, Return104InBothLayoutsReadsBackIntoTitles) {
    cobranca.NomeArquivo = std::string(BANKSLIP_DATA) + "/retorno104_240.txt";
    ASSERT_TRUE(cobranca.LerRetorno());
    EXPECT_EQ(cobranca.LayoutArquivo, laCNAB240);
    EXPECT_EQ(cobranca.NumeroArquivo, 77);
    EXPECT_EQ(cobranca.DataArquivo, core::EncodeDate(2027, 1, 2));
    ASSERT_EQ(cobranca.Titulos.Count(), 2);
    const TgbTitulo& a = cobranca.Titulos[0];
    EXPECT_EQ(a.Cedente->Nome, "FRIGORIFICO EXEMPLO LTDA");
    // The two layouts give fields different widths, and the zeros stay: the account has 12 digits
    // here and 11 in the CNAB 400 file read below.
    EXPECT_EQ(a.Cedente->CodigoCedente, "0000000000123456");
    EXPECT_EQ(a.Cedente->ContaBancaria->NumeroConta, "000000012345");
    EXPECT_EQ(a.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(a.NossoNumero, "1400000123");
    EXPECT_EQ(a.DataVencimento, core::EncodeDate(2026, 12, 31));
    EXPECT_EQ(a.ValorDocumento, core::Currency::fromString("1234,50"));
    EXPECT_EQ(a.Sacado->Nome, "JOSE DA CONCEICAO");
    EXPECT_EQ(a.ValorMoraJuros, core::Currency::fromString("1,00"));
    EXPECT_EQ(a.ValorOutrasDespesas, core::Currency::fromString("4,00"));
    EXPECT_EQ(a.DataCredito, core::EncodeDate(2027, 1, 2));
    const TgbTitulo& b = cobranca.Titulos[1];
    EXPECT_EQ(b.TipoOcorrencia, toRetornoRegistroRecusado);
    EXPECT_EQ(b.MotivoRejeicaoComando, "A1B2C3    ");
    EXPECT_EQ(b.Sacado->TipoInscricao, tiPessoaJuridica);

    // Read into the collection that still holds the first file's titles. The count must be 2 again
    // and not 4, so LerRetorno has to replace the titles, not add to them.
    cobranca.NomeArquivo = std::string(BANKSLIP_DATA) + "/retorno104_400.txt";
    ASSERT_TRUE(cobranca.LerRetorno());
    EXPECT_EQ(cobranca.LayoutArquivo, laCNAB400);
    EXPECT_EQ(cobranca.NumeroArquivo, 77);
    ASSERT_EQ(cobranca.Titulos.Count(), 2) << "each title once";
    EXPECT_EQ(cobranca.Titulos[0].TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(cobranca.Titulos[1].TipoOcorrencia, toRetornoRegistroRecusado);
    EXPECT_EQ(cobranca.Titulos[1].MotivoRejeicaoComando, "099");
    EXPECT_EQ(cobranca.Titulos[0].Cedente->ContaBancaria->NumeroConta, "00000012345");
}

// Only the first line changes between cases, since it alone decides layout and bank. The lengths
// are built to fit: 142 + 1 + 97 gives 240, 11 + 389 gives 400, and 19 + 57 puts the bank at
// positions 77 to 79 with 321 blanks after it. The lines of 399 and 401 lie just beside a known
// size.
TEST_F(Arquivos, ReturnRecognitionByFirstLine) {
    struct Caso { std::string primeira; int linhas; std::string mensagem; TLayoutArquivo layout; const char* porque; };
    const std::string r240 = std::string(142, '0') + "1" + std::string(97, ' ');
    const std::string r400 = "01REMESSA01" + std::string(389, ' ');
    const Caso casos[] = {
        {r240, 3, " não é um arquivo de retorno de cobrança com layout CNAB240", laCNAB240, "a CNAB 240 remittance"},
        {r400, 3, " não é um arquivo de retorno de cobrança com layout CNAB400", laCNAB400, "a CNAB 400 remittance"},
        {std::string(399, 'x'), 3, " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400", laOutro, "399"},
        {std::string(401, 'x'), 3, " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400", laOutro, "401"},
        {"02RETORNO01COBRANCA" + std::string(57, ' ') + "ABC" + std::string(321, ' '), 3,
         "Processamento de arquivos remessa / retorno para o banco ABC não está disponível", laCNAB400, "unknown bank"},
        {"02RETORNO01COBRANCA" + std::string(57, ' ') + "707" + std::string(321, ' '), 3, "", laCNAB400,
         "a bank that reads nothing"},
    };
    for (const auto& c : casos) {
        // Set again for each case, so that laOutro or laCNAB240 afterwards must come from this
        // reading. The layout is checked after refusals too: it is set although the file is turned
        // down.
        cobranca.LayoutArquivo = laCNAB400;
        cobranca.NomeArquivo = Caminho("retorno.txt");
        std::string bytes;
        // The other lines are blank and there to make three, because a file of two lines returns
        // false before its first line is judged.
        for (int i = 0; i < c.linhas; ++i) bytes += (i ? std::string(400, ' ') : c.primeira) + "\r\n";
        Gravar(cobranca.NomeArquivo, bytes);
        // A message that starts with a blank goes behind the file's name, which is known only at
        // run time. An empty one stands for no error at all, and then the result must be false.
        std::string esperado = c.mensagem.empty() || c.mensagem[0] != ' ' ? c.mensagem : cobranca.NomeArquivo + c.mensagem;
        if (esperado.empty()) {
            EXPECT_FALSE(cobranca.LerRetorno()) << c.porque << ": the bank's own result";
        } else {
            EXPECT_EQ(ErrorText([&] { cobranca.LerRetorno(); }), esperado) << c.porque;
        }
        EXPECT_EQ(cobranca.LayoutArquivo, c.layout) << c.porque;
    }
    // Too few lines to be a return: the result is false without an error, and the layout set
    // before the call stays.
    Gravar(cobranca.NomeArquivo, "a\r\nb\r\n");
    cobranca.LayoutArquivo = laCNAB240;
    EXPECT_FALSE(cobranca.LerRetorno()) << "two lines";
    EXPECT_EQ(cobranca.LayoutArquivo, laCNAB240);
    cobranca.NomeArquivo = Caminho("nao-existe.txt");
    EXPECT_EQ(ErrorText([&] { cobranca.LerRetorno(); }), "O arquivo " + cobranca.NomeArquivo + " não foi localizado");
    EXPECT_EQ(cobranca.Titulos.Count(), 0);
}

TEST_F(Arquivos, Bank104ReaderRefusesOtherRecordSizes) {
    // Handed straight to the bank's reader, past the collection, which would refuse a first line
    // of 401 by itself. The reader has to check the size on its own.
    std::vector<std::string> linhas{std::string(401, '1'), "", ""};
    try {
        CriarBanco("TgbBanco104")->LerRetorno(cobranca, linhas);
        // Reached only if nothing was thrown; without it the test would pass when the reader
        // accepts the line.
        ADD_FAILURE();
    } catch (const core::Exception& e) {
        EXPECT_STREQ(e.what(), "Tamanho de registro inválido: 401");
    }
    EXPECT_EQ(cobranca.LayoutArquivo, laOutro);
}

TEST_F(Arquivos, Cnab240ReturnSkipsAndCountsOtherSegments) {
    std::string bytes = Fixture("retorno104_240.txt");
    std::vector<std::string> linhas;
    std::stringstream ss(bytes);
    // The CR stays on each line here, unlike in LinhasDe. That is why the blank line inserted
    // below brings its own and the lines are joined with LF alone.
    for (std::string l; std::getline(ss, l);) linhas.push_back(l);
    std::string outro = linhas[2];
    // Offset 13 is position 14, the letter of the segment. The copy is otherwise a good line, so
    // only its letter can make the reader skip it.
    outro[13] = 'Y';
    linhas.insert(linhas.begin() + 2, outro);
    linhas.insert(linhas.begin() + 5, std::string(240, ' ') + "\r");  // a segment without a kind
    linhas.insert(linhas.begin() + 6, linhas[4]);  // a U line with no T before it
    std::string junto;
    for (const auto& l : linhas) junto += l + "\n";
    cobranca.NomeArquivo = Caminho("retorno.txt");
    Gravar(cobranca.NomeArquivo, junto);
    ASSERT_TRUE(cobranca.LerRetorno());
    EXPECT_EQ(cobranca.Titulos.Count(), 2);
    // The foreign segment, the blank one and the stray U line. They are counted, not refused, and
    // the check below shows that the title after them is still read correctly.
    EXPECT_EQ(cobranca.LinhasIgnoradas, 3);
    EXPECT_EQ(cobranca.Titulos[1].NossoNumero, "1400000456");
}

// Malformed returns: every mutation either reads or raises a platform error; nothing crashes,
// hangs or reads past a line.
TEST_F(Arquivos, MalformedReturnsNeverCrashOrLoop) {
    const char* fixtures[] = {"retorno341.txt", "retorno104_240.txt", "retorno104_400.txt"};
    // A fixed seed makes each run try the same mutations, so a failure can be repeated.
    std::mt19937 aleatorio(20261217);
    cobranca.NomeArquivo = Caminho("retorno.txt");
    int lidos = 0, recusados = 0;
    for (const char* nome : fixtures) {
        std::string original = Fixture(nome);
        std::vector<std::string> linhas;
        std::stringstream ss(original);
        for (std::string l; std::getline(ss, l);) linhas.push_back(l.substr(0, l.size() - 1));
        // Six kinds of damage taken in turn: 300 rounds give 50 of each kind for each fixture.
        for (int rodada = 0; rodada < 300; ++rodada) {
            std::vector<std::string> m = linhas;
            // Between 1 and the last index, so the header is never hit; damage there would mostly
            // end in recognition and leave the detail readers untried.
            std::size_t alvo = 1 + aleatorio() % (m.size() - 1);
            switch (rodada % 6) {
                // The remainder is smaller than the line's size, so the line always loses at least
                // one character and may become empty.
                case 0: m[alvo] = m[alvo].substr(0, aleatorio() % m[alvo].size()); break;         // short line
                case 1: m[alvo][aleatorio() % m[alvo].size()] = "X -/\xE7"[aleatorio() % 5]; break;  // non-digit
                case 2: if (m[alvo].size() > 13) m[alvo][13] = "TUPQ "[aleatorio() % 5]; break;      // wrong segment
                case 3: m.insert(m.begin() + alvo, m[alvo]); break;                                  // repeated line
                case 4: m.erase(m.begin() + alvo); break;                                            // lost line
                case 5: m[alvo] = ""; break;                                                         // empty line
            }
            std::string junto;
            for (const auto& l : m) junto += l + "\r\n";
            Gravar(cobranca.NomeArquivo, junto);
            // Only the platform's exceptions are caught. One of another type escapes and fails the
            // test.
            try {
                cobranca.LerRetorno();
                // Counts each call that returns, whether with true or false.
                ++lidos;
            } catch (const core::Exception&) {
                ++recusados;
            }
        }
    }
    // Both must occur: if all files were refused or all read, the mutations would be trying only
    // one side of the readers.
    EXPECT_GT(lidos, 0);
    EXPECT_GT(recusados, 0);
}

namespace {

// Expects lines that end in CR LF and drops the last character of each without looking at it, so
// text with LF alone would lose data. For an empty line size() - 1 wraps round to the largest
// value, and substr then gives an empty string.
std::vector<std::string> LinhasDe(const std::string& bytes) {
    std::vector<std::string> linhas;
    std::stringstream ss(bytes);
    for (std::string l; std::getline(ss, l);) linhas.push_back(l.substr(0, l.size() - 1));
    return linhas;
}

// The reverse of LinhasDe: each line gets CR LF, the last one included, so a test can split a
// fixture, change one line and write the rest back unchanged.
std::string Juntar(const std::vector<std::string>& linhas) {
    std::string junto;
    for (const auto& l : linhas) junto += l + "\r\n";
    return junto;
}

}  // namespace

TEST_F(Arquivos, ReturnLinesOfAnotherLengthAreRefusedWithTheirNumber) {
    struct Caso { const char* fixture; int linha; std::string muda; std::string mensagem; bool lida; const char* porque; };
    const Caso casos[] = {
        {"retorno104_400.txt", 3, "cut", "A linha 3 do arquivo retorno tem 399 caracteres e o cabeçalho tem 400", true, "a short detail"},
        {"retorno104_400.txt", 2, "grow", "A linha 2 do arquivo retorno tem 401 caracteres e o cabeçalho tem 400", true, "a long detail"},
        {"retorno104_240.txt", 4, "cut", "A linha 4 do arquivo retorno tem 239 caracteres e o cabeçalho tem 240", true, "a CNAB 240 segment"},
        {"retorno341.txt", 4, "empty", "A linha 4 do arquivo retorno tem 0 caracteres e o cabeçalho tem 400", false,
         "an empty trailer, which the bank's reader never reads"},
    };
    for (const auto& c : casos) {
        auto linhas = LinhasDe(Fixture(c.fixture));
        // The table counts lines from 1, as the messages do.
        std::string& l = linhas[c.linha - 1];
        if (c.muda == "cut") l.pop_back();
        else if (c.muda == "grow") l += " ";
        else l.clear();
        cobranca.NomeArquivo = Caminho("retorno.txt");
        Gravar(cobranca.NomeArquivo, Juntar(linhas));
        EXPECT_EQ(ErrorText([&] { cobranca.LerRetorno(); }), c.mensagem) << c.porque;
        EXPECT_EQ(cobranca.Titulos.Count(), 0) << c.porque;
        // The empty trailer is caught by the collection, which measures all lines; the bank's
        // reader given the list does not get that far, so this case ends here.
        if (!c.lida) continue;
        // The bank's reader refuses the same lines handed over as a list.
        auto banco = CriarBanco(std::string("TgbBanco") + (std::string(c.fixture).find("341") != std::string::npos ? "341" : "104"));
        EXPECT_EQ(ErrorText([&] { banco->LerRetorno(cobranca, linhas); }), c.mensagem) << c.porque;
    }
}

TEST_F(Arquivos, ReturnFilesWithoutAByteOrderMarkAreUtf8WhenTheyAreValidUtf8) {
    auto linhas = LinhasDe(Fixture("retorno104_400.txt"));
    // "PEDÇ-0001" in the 25 characters of SeuNumero (38-62), the nosso número right after it.
    linhas[1].replace(37, 8, "PEDC-001");
    struct Caso { std::string bytes; const char* porque; };
    // Three copies of one text, which then get the same letter in different bytes; the mark is put
    // before the header.
    std::string utf8 = Juntar(linhas), latin1 = utf8, bom = "\xEF\xBB\xBF" + utf8;
    // Four bytes become five, so the line has 401 bytes but still 400 characters, while the
    // Latin-1 form below stays at 400 bytes. The file is read only if length and positions are
    // counted after decoding.
    utf8.replace(utf8.find("PEDC-001"), 4, "PED\xC3\x87");
    bom.replace(bom.find("PEDC-001"), 4, "PED\xC3\x87");
    latin1.replace(latin1.find("PEDC-001"), 4, "PED\xC7");
    const Caso casos[] = {{utf8, "UTF-8 without a mark"}, {bom, "UTF-8 with its mark"}, {latin1, "Latin-1"}};
    for (const auto& c : casos) {
        cobranca.NomeArquivo = Caminho("retorno.txt");
        Gravar(cobranca.NomeArquivo, c.bytes);
        ASSERT_TRUE(cobranca.LerRetorno()) << c.porque;
        ASSERT_EQ(cobranca.Titulos.Count(), 2) << c.porque;
        EXPECT_EQ(cobranca.Titulos[0].SeuNumero, "PEDÇ-001                 ") << c.porque;
        EXPECT_EQ(cobranca.Titulos[0].NossoNumero, "1400000123") << c.porque << ": no field shifts";
        EXPECT_EQ(cobranca.Titulos[0].TipoOcorrencia, toRetornoLiquidado) << c.porque;
    }

    // One Latin-1 byte makes the whole file Latin-1: the UTF-8 line then no longer fits.
    std::string misto = utf8;
    misto.replace(misto.find("PED-0002"), 4, "PED\xC7");
    Gravar(cobranca.NomeArquivo, misto);
    EXPECT_EQ(ErrorText([&] { cobranca.LerRetorno(); }),
              "A linha 2 do arquivo retorno tem 401 caracteres e o cabeçalho tem 400");
    // A byte-order mark promises UTF-8: a byte that breaks it is refused at its line.
    misto = "\xEF\xBB\xBF" + misto;
    Gravar(cobranca.NomeArquivo, misto);
    EXPECT_EQ(ErrorText([&] { cobranca.LerRetorno(); }),
              "A linha 3 do arquivo " + cobranca.NomeArquivo + " não é texto UTF-8 válido");
}

TEST_F(Arquivos, AbsurdReturnFilesAreRefusedBeforeTheyAreRead) {
    cobranca.NomeArquivo = Caminho("retorno.txt");
    Gravar(cobranca.NomeArquivo, Fixture("retorno104_400.txt"));
    cobranca.TamanhoMaximoRetorno = 1000;
    EXPECT_EQ(ErrorText([&] { cobranca.LerRetorno(); }),
              "O arquivo " + cobranca.NomeArquivo + " passa do limite de 1000 bytes de um arquivo retorno");
    // The limit itself is still allowed; only a larger file is refused.
    cobranca.TamanhoMaximoRetorno = Fixture("retorno104_400.txt").size();
    EXPECT_TRUE(cobranca.LerRetorno()) << "a file of exactly the limit is read";

    // Twenty megabytes of line breaks: the empty first line refuses the file before any split.
    cobranca.TamanhoMaximoRetorno = TgbCobranca().TamanhoMaximoRetorno;
    // 20 << 20 is 20,971,520 bytes, which is below the default limit, so it is the recognition of
    // the first line that answers and not the check of the size.
    Gravar(cobranca.NomeArquivo, std::string(20u << 20, '\n'));
    EXPECT_EQ(ErrorText([&] { cobranca.LerRetorno(); }),
              cobranca.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
    EXPECT_EQ(cobranca.LayoutArquivo, laOutro);
    // A good header followed by millions of empty lines stops at the first of them.
    Gravar(cobranca.NomeArquivo, LinhasDe(Fixture("retorno104_400.txt"))[0] + "\r\n" + std::string(20u << 20, '\n'));
    EXPECT_EQ(ErrorText([&] { cobranca.LerRetorno(); }), "A linha 2 do arquivo retorno tem 0 caracteres e o cabeçalho tem 400");
}

TEST_F(Arquivos, ReturnErrorsNameTheLineAndFieldWithoutRawBytes) {
    // linha and pos count from 1, as in the messages, and texto is written over the field from
    // there. Control bytes must come back as visible text: the byte 0x1B is expected as the four
    // characters \x1B. The date 310226 has only digits but names 31 February, so it is the
    // calendar that refuses it.
    struct Caso { const char* fixture; int linha, pos; std::string texto, mensagem; };
    const Caso casos[] = {
        {"retorno104_400.txt", 3, 153, "00000001234\x01\x02",
         "Linha 3, posições 153 a 165 (ValorDocumento): '00000001234\\x01\\x02' não é um número válido"},
        {"retorno104_400.txt", 2, 80, "0X1", "Linha 2, posições 80 a 82 (TipoOcorrencia): '0X1' não é um número válido"},
        {"retorno104_400.txt", 1, 95, "310226", "Linha 1, posições 95 a 100 (DataArquivo): '310226' não é uma data válida"},
        {"retorno104_240.txt", 3, 74, "3112202X", "Linha 3, posições 74 a 81 (DataVencimento): '3112202X' não é uma data válida"},
        {"retorno104_240.txt", 2, 184, "0000007\x1B", "Linha 2, posições 184 a 191 (NumeroArquivo): '0000007\\x1B' não é um número válido"},
        {"retorno341.txt", 2, 109, "A6", "Linha 2, posições 109 a 110 (TipoOcorrencia): 'A6' não é um número válido"},
        {"retorno104_400.txt", 1, 77, "\x01\x02\x03",
         "Processamento de arquivos remessa / retorno para o banco \\x01\\x02\\x03 não está disponível"},
    };
    for (const auto& c : casos) {
        auto linhas = LinhasDe(Fixture(c.fixture));
        // Replaces as many characters as it writes. The line keeps its length, and the error comes
        // from the field and not from the check of line lengths.
        linhas[c.linha - 1].replace(c.pos - 1, c.texto.size(), c.texto);
        cobranca.NomeArquivo = Caminho("retorno.txt");
        Gravar(cobranca.NomeArquivo, Juntar(linhas));
        EXPECT_EQ(ErrorText([&] { cobranca.LerRetorno(); }), c.mensagem);
    }
}

TEST_F(Arquivos, EachRemittanceLineIsTheSameAsItsTitleWrittenAlone) {
    // A batch copies from the previous line what comes from the very same source; each change
    // of one source between neighbours must still show in its own line.
    TgbTitulo base;
    teste::PreencherTitulo(base, "341");
    struct Caso { const char* porque; std::function<void(TgbTitulo&)> muda; };
    const Caso casos[] = {
        {"the first title", [](TgbTitulo&) {}},
        {"the same sources again", [](TgbTitulo&) {}},
        {"another assignor", [](TgbTitulo& t) { t.Cedente->NumeroCPFCGC = "98765432000110"; }},
        {"another account of the same assignor", [](TgbTitulo& t) { t.Cedente->ContaBancaria->NumeroConta = "54321"; }},
        {"another wallet", [](TgbTitulo& t) { t.Carteira = "112"; }},
        {"another due date", [](TgbTitulo& t) { t.DataVencimento = core::EncodeDate(2027, 1, 15); }},
        {"another document date", [](TgbTitulo& t) { t.DataDocumento = core::EncodeDate(2026, 11, 30); }},
        {"a discount date", [](TgbTitulo& t) { t.DataDesconto = core::EncodeDate(2026, 12, 20); }},
        {"the same discount date", [](TgbTitulo&) {}},
        {"another town", [](TgbTitulo& t) { t.Sacado->Endereco.Cidade = "Campinas"; }},
        {"another postal code", [](TgbTitulo& t) { t.Sacado->Endereco.CEP = "13010000"; }},
        {"another state", [](TgbTitulo& t) { t.Sacado->Endereco.Estado = "RJ"; }},
        {"another district", [](TgbTitulo& t) { t.Sacado->Endereco.Bairro = "Cambuí"; }},
        {"an equal assignor built apart", [](TgbTitulo& t) { t.Cedente->Nome = t.Cedente->Nome.str(); }},
    };
    // One title goes through all the cases and keeps each change, so neighbouring lines differ in
    // just the source named by the case. The cases that change nothing test the copying itself.
    TgbTitulo t;
    t.Assign(base);
    std::vector<std::string> sozinhas;
    for (const auto& c : casos) {
        c.muda(t);
        // The batch has to hold the title as it is now, because t goes on changing in the next
        // cases.
        cobranca.Titulos.Add(t);
        TgbCobranca sozinha;
        sozinha.DataArquivo = cobranca.DataArquivo;
        sozinha.Titulos.Add(t);
        sozinha.NomeArquivo = Caminho("sozinha.txt");
        ASSERT_TRUE(sozinha.GerarRemessa()) << c.porque;
        sozinhas.push_back(LinhasDe(Ler(sozinha.NomeArquivo))[1]);
    }
    cobranca.NomeArquivo = Caminho("remessa.txt");
    ASSERT_TRUE(cobranca.GerarRemessa());
    const auto linhas = LinhasDe(Ler(cobranca.NomeArquivo));
    // One line for each title, with the header and the trailer.
    ASSERT_EQ(linhas.size(), std::size(casos) + 2);
    for (std::size_t k = 0; k < std::size(casos); ++k) {
        std::string esperada = sozinhas[k];
        esperada.replace(394, 6, Formatar(std::to_string(k + 2), 6, false, '0'));
        EXPECT_EQ(linhas[k + 1], esperada) << casos[k].porque;
    }
}

TEST_F(Arquivos, LargeReturnFilesAreReadWhateverEndsTheirLines) {
    // Thousands of lines: several blocks of the streamed reading, with line breaks and
    // multi-byte characters across the blocks' edges.
    const auto modelo = LinhasDe(Fixture("retorno341.txt"));
    const int detalhes = 6000;
    struct Caso { const char* fim; bool latin1; const char* porque; };
    const Caso casos[] = {{"\r\n", false, "CR LF"}, {"\n", false, "LF"}, {"\r", false, "CR"},
                          {"\r\n", true, "CR LF in Latin-1"}};
    for (const auto& c : casos) {
        std::string bytes = modelo.front() + c.fim;
        for (int i = 0; i < detalhes; ++i) {
            // Each detail is the fixture's first one with its own numbers, so a line lost or mixed
            // up at an edge shows in its title: for i = 7, SeuNumero starts with "PED-7" and
            // NossoNumero is "00000007". The name's four characters at offset 324 stay four with
            // "Ç", whichever encoding is used.
            std::string l = modelo[1];
            l.replace(37, 25, Formatar("PED-" + std::to_string(i), 25, true, ' '));
            l.replace(62, 8, Formatar(std::to_string(i), 8, false, '0'));
            // "Ç" in every seventh payer's name: two bytes in UTF-8, one in Latin-1.
            if (i % 7 == 0) l.replace(324, 4, c.latin1 ? "JO\xC7" "E" : "JO\xC3\x87" "E");
            bytes += l + c.fim;
        }
        bytes += modelo.back() + c.fim;
        cobranca.NomeArquivo = Caminho("retorno.txt");
        Gravar(cobranca.NomeArquivo, bytes);
        ASSERT_TRUE(cobranca.LerRetorno()) << c.porque;
        ASSERT_EQ(cobranca.Titulos.Count(), detalhes) << c.porque;
        // The first titles, the last, and some lying roughly 1 MiB and 2 MiB into the file: 2,621
        // lines of 400 characters make 1,048,400.
        for (int i : {0, 1, 2620, 2621, 5243, detalhes - 1}) {
            const TgbTitulo& t = cobranca.Titulos[i];
            EXPECT_EQ(Trim(t.SeuNumero.str()), "PED-" + std::to_string(i)) << c.porque << ", title " << i;
            EXPECT_EQ(t.NossoNumero, Formatar(std::to_string(i), 8, false, '0')) << c.porque << ", title " << i;
            // Five bytes are compared because "JOÇE" takes five in UTF-8. The Latin-1 file must
            // give the same text, so its names are converted on reading.
            EXPECT_EQ(t.Sacado->Nome.substr(0, 5), i % 7 == 0 ? "JOÇE" : modelo[1].substr(324, 5))
                << c.porque << ", title " << i;
            EXPECT_EQ(t.ValorDocumento, core::Currency::fromString("1234,50")) << c.porque << ", title " << i;
        }
        // The first and the last title must share one assignor object, not hold equal copies; a
        // change made through one title would therefore show in the others that share it.
        EXPECT_TRUE(cobranca.Titulos[0].Cedente.MesmoObjeto(cobranca.Titulos[detalhes - 1].Cedente))
            << c.porque << ": one assignor for the whole file";
    }
}
