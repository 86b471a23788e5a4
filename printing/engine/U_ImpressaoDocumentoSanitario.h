// The certificate print engine: the layout sheet `TLayoutDocumentoSanitario` that every print
// export's layout fills, its position tables (`TPosicaoValor`), the working values of one print
// (`TImpressao`), and `ImprimirDocumentoSanitario`, which runs a sheet on the host's form
// through the driver of the sheet's flow: large (items, reserved observation lines, fill
// lines, page frame), memo lines (items, a closing line, the memo cut into lines, a frame per
// page), observation block (Rostani), small (stamped once, "*"-padded observation) and
// stand-alone.
//
// Values printed by a sheet are functions of the working values, named after what they print
// (`ConsignatarioImpresso`, `PesoPagina`...); a position table lists them with their row,
// column, font and condition in the order the sheet prints them.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "host/U_CertificadoInspecao.h"
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/print/RowColumnPrinter.h"

enum class TDocumentoSanitario { dsCertificado, dsGuia };
enum class TFormularioDocumento { fdPedidos, fdAvulso };
enum class TComponenteImpressao { ciRDprint1, ciRDprint2 };
enum class TVerificacaoComestivel { vcNenhuma, vcPedidoAtual, vcClausulaIn };
enum class TVarianteProduto { vpComestivel, vpNaoComestivel };
enum class TCarimboLotes { clNenhum, clPorItem, clClausulaIn, clPrimeiroItem };
// On which occasion a page frame prints.
enum class TOcasiaoMoldura { omQuebraItens, omQuebraFechamento, omUltima };

// Where DataEmissao comes from when `edit_data_emissao` holds no date.
enum class TOrigemData { odPrimeiraLinha, odHoje, odServidor, odFaturamento };
// How the observation text is composed.
enum class TComposicaoObservacao {
    coMemoAparadoMaisCertificado,  // Trim(Trim(Memo1) + " " + OBSERVACAO_CERTIFICADO)
    coMemoMaisCertificado,         // Trim(Memo1 + " " + OBSERVACAO_CERTIFICADO)
    coMemo,                        // the memo alone
};

namespace TDevolucao {
enum : unsigned { dvSalvos = 1, dvAcumulados = 2, dvRodape = 4, dvLimpaDiversos = 8 };
}

namespace TRegraEspecial {
enum : unsigned {
    reEmbarcadorPorEmpresa = 1u << 0,      // inedible variant: shipper by company code
    reRemetenteFixo = 1u << 1,             // no header sender (the frame prints a firm name)
    reEtiquetaNoUpdate = 1u << 2,          // the program tag also after UPDATE
    reRemetenteBelcora = 1u << 3,
    reClausulaInDaSelecao = 1u << 4,
    reSqlItensPropria = 1u << 5,
    reQuebraPorNota = 1u << 6,
    reObservacaoPorNota = 1u << 7,
    reRemetenteComSifEmpresa = 1u << 8,
    reLinhaTemperatura = 1u << 9,
    reDeslocamentoItensFaturamentoC = 1u << 10,
    reMarcaFinalizado = 1u << 11,
    reAjustePaginaAntesVerificacao = 1u << 12,  // the page setup stays even when the check aborts
};
}

struct TImpressao;
using TValor = std::string (*)(const TImpressao&);
using TCondicao = bool (*)(const TImpressao&);

// One row of a position table. `Linha` 0 stands for LinhaAtual; an empty font set prints with
// the component's default font (Imp).
struct TPosicaoValor {
    const char* Valor;
    int Linha;
    int Coluna;
    print::FontSet Fonte;
    TValor Conteudo;
    TCondicao Condicao = nullptr;
};
using TPosicoes = std::span<const TPosicaoValor>;

struct TVarianteLayout {
    int PrimeiraLinhaItens = 0;
    int LinhasPorPagina = 0;
    int ColunaBase = 0;
    TPosicoes ColunasItem;
    TPosicoes Moldura;    // the page frame
    TPosicoes LinhaData;  // the date line, printed right after the frame
};

struct TAjustePagina {
    int QteLinhas = 0;   // 0: as the host set it
    int QteColunas = 0;  // 0: as the host set it
    bool AjustaLPP = false;
    print::LinesPerInch LPP = print::LinesPerInch::Seis;
    bool AjustaFonte = false;
    print::CharSize TamanhoFonte = print::CharSize::S17cpp;
    bool Ajustar() const { return QteLinhas || QteColunas || AjustaLPP || AjustaFonte; }
};

struct TQuebraPagina {
    bool ImprimeMoldura = true;
    const char* TextoContinuacao = "";
    int LinhaContinuacao = 0;  // 0: the driver's row of the last item
    int ColunaContinuacao = 0;
    print::FontSet FonteContinuacao;
    bool ZeraTotaisPagina = true;
};

struct TRegraObservacao {
    TComposicaoObservacao ComposicaoObservacao = TComposicaoObservacao::coMemoAparadoMaisCertificado;
    int LarguraTrecho = 120;
    int ColunaObservacao = 8;
    bool ReservaLinhas = true;
    int MaximoLinhasReservadas = 8;
    int MaximoLinhas = 0;  // 0: no limit
    print::FontSet Fonte = print::FontSet{print::FontMember::Comp17};
};

struct TEnchimento {
    const char* CaractereEnchimento = "x";
    int LarguraEnchimento = 120;
    int ColunaEnchimento = 8;
    print::FontSet Fonte = print::FontSet{print::FontMember::Comp17};
};

struct TLayoutDocumentoSanitario;
using TDriver = void (*)(TImpressao&);
using TPasso = void (*)(TImpressao&);

// When the memo-lines flow prints its closing line.
enum class TCondicaoFechamento {
    cfMemoComLinhas,      // Memo1 has a line, or the page is not full
    cfTextoObservacao,    // the observation text is not empty, or the page is not full
};

// The memo-lines flow (narrow certificates and the Jastel, Xarnel and Eskaro shapes): items, a
// closing line, the observation cut into lines, the page frame at every page end and once at
// the end. The hooks carry what a sheet does its own way.
struct TLinhasMemo {
    TPasso Preparacao = nullptr;  // before First: key lists, own item SQL
    TPasso Cabecalho = nullptr;   // header values, after First
    TPasso AntesDosItens = nullptr;  // once, before the first item (Eskaro's stamping)
    TPasso AposItem = nullptr;       // after Next (write-backs)
    TPasso Moldura = nullptr;        // a frame routine; else the variant's Moldura table
    TPasso AntesDoFechamento = nullptr;  // Eskaro's "FINALIZADO"
    TCondicaoFechamento CondicaoFechamento = TCondicaoFechamento::cfMemoComLinhas;
    // The observation: its text and the measure L that decides how many lines print.
    std::string (*Observacao)(const TImpressao&) = nullptr;
    int (*Medida)(const TImpressao&, const std::string& texto) = nullptr;
    bool TemperaturaAposTerceiraLinha = false;  // Jastel_Para
    bool LinhaTemperatura = false;              // "Temp.: " after the observation
    bool QuebraPorNota = false;
};

struct TLayoutDocumentoSanitario {
    const char* NomeExportacao;
    const char* Rotina;
    TDocumentoSanitario ClasseDocumento = TDocumentoSanitario::dsCertificado;
    TFormularioDocumento Formulario = TFormularioDocumento::fdPedidos;
    TComponenteImpressao ComponenteImpressao = TComponenteImpressao::ciRDprint1;
    TAjustePagina AjustePagina;
    TVerificacaoComestivel VerificacaoComestivel = TVerificacaoComestivel::vcNenhuma;
    const char* EtiquetaComestivel = "";
    TVarianteLayout Variantes[2];
    TOrigemData OrigemDataEmissao = TOrigemData::odPrimeiraLinha;
    TQuebraPagina QuebraPagina;
    TRegraObservacao RegraObservacao;
    TEnchimento Enchimento;
    TCarimboLotes CarimboLotes = TCarimboLotes::clNenhum;
    const char* EtiquetaPrograma = "";
    bool ChamaVerificaDiversos = true;
    unsigned DevolucaoFormulario = 0;
    unsigned RegrasEspeciais = 0;
    TDriver Driver = nullptr;
    // The separator (closing) line of the memo-lines and stand-alone flows.
    TEnchimento Fechamento;
    const TLinhasMemo* LinhasMemo = nullptr;
    // Small family: the frame routine, the observation text, the write-back's consignee.
    TPasso MolduraPequena = nullptr;
    TValor ObservacaoPequena = nullptr;
    TValor ConsignatarioSalvo = nullptr;
    // Small family: the header values, a line after the item line (Fenwa's validity), and
    // "CONTINUA..." on the page's last line during the items instead of the frame's row.
    TPasso CabecalhoPequeno = nullptr;
    TPasso AposLinhaItem = nullptr;
    bool ContinuacaoNaUltimaLinha = false;
    // Small family: item lines a page takes before its frame, when fewer than the page's
    // observation and fill lines (0: the same).
    int LinhasItensPequeno = 0;
    // A guide driver's own settings (printing/guides).
    const void* Guia = nullptr;
};

// The working values of one print; nothing of it outlives the call.
struct TImpressao {
    TF_CertificadoInspecao* Form = nullptr;        // fdPedidos
    TF_CertificadoInspecaoAvulsa* Avulsa = nullptr;  // fdAvulso
    print::RowColumnPrinter* Rd = nullptr;
    const TLayoutDocumentoSanitario* Layout = nullptr;
    TVarianteProduto Produto = TVarianteProduto::vpComestivel;
    const TVarianteLayout* Variante = nullptr;

    int LinhaAtual = 0;
    int ContadorItens = 0;
    int LinhasReservadas = 0;
    int UltimaLinhaItens = 0;
    int LinhaUltimoItem = 0;
    // A page's sums, exact: many weights and quantities must not drift in the last digit.
    core::Currency PesoPagina;
    core::Currency QuantidadePagina;
    std::string TextoObservacao;
    std::string ConsignatarioCabecalho;
    std::string EmbarcadorCabecalho;
    std::string RemetenteCabecalho;
    std::string DestinoCabecalho;
    core::DateTime DataEmissao{};
    TOcasiaoMoldura Ocasiao = TOcasiaoMoldura::omUltima;
    // Memo-lines and block flows.
    double NotaAnterior = 0;
    bool MolduraQuebraNota = false;        // the frame closes an invoice
    bool MolduraQuebraFechamento = false;  // the frame of the page break before the closing line
    bool MolduraTerceiraObservacao = false;
    int Deslocamento = 0;                  // item-area shift (Eskaro)
    // Guides: the observation as the print sees it (a copy: the host's memo is not changed).
    std::string MemoImpressao;
    // Guides that decide their consignee and destination on all their items: some item goes to
    // another consignee in another town than the first one (Motor::DiversosNosItens).
    bool DiversosItens = false;

    db::Query& Relatorio() const { return *Form->Q_Relatorio; }
    // A field of the item query's current row, as text (null: empty).
    std::string Campo(const char* nome) const;
    double CampoNumero(const char* nome) const;
    // The same as an exact decimal, for what is summed (null: 0).
    core::Currency CampoExato(const char* nome) const;
    // Adds the current row's quantity (`campoQuantidade`) and PESO to the page's sums.
    void SomaTotaisPagina(const char* campoQuantidade = "QUANTIDADE");
    void ZeraTotaisPagina() { PesoPagina = QuantidadePagina = core::Currency(); }
};

// ---- the engine ----

// Prints the whole document of the sheet on the host form whose variable's address the export
// received. Raises core::Abort after "Não há produtos para imprimir!"; database errors pass.
void ImprimirDocumentoSanitario(void* Contexto, const TLayoutDocumentoSanitario& Layout);

// The sheet of an export by its exact name; nullptr for a name that has none.
const TLayoutDocumentoSanitario* LayoutDocumentoSanitario(const std::string& nomeExportacao);
std::span<const TLayoutDocumentoSanitario* const> TabelaLayoutsDocumentoSanitario();

// The stamping block of a mode with its tag, as it runs.
std::string BlocoCarimboLotes(TCarimboLotes modo, const std::string& etiqueta, bool etiquetaNoUpdate);

// ---- steps shared by the drivers ----
namespace Motor {

// Step 1: the edible check; the variant, or core::Abort after the message. With both kinds of
// products the edible variant prints: the check reads the edible row first.
TVarianteProduto VerificaComestivel(TImpressao& imp);
void AjustaPagina(TImpressao& imp);
void CarimbaLotes(TImpressao& imp, TCarimboLotes modo);
// Prints the rows whose condition holds, each column plus `colunaBase`.
void ImprimePosicoes(TImpressao& imp, TPosicoes posicoes, int colunaBase, int linhaAtual = 0);
void LeCabecalho(TImpressao& imp);
std::string ComporObservacao(const TImpressao& imp);
// Copy(texto, 1, largura), trimmed, line breaks as blanks; removes it from the text.
std::string ProximoTrechoObservacao(TImpressao& imp, std::string& texto, int largura);
bool MetodoC();
// Whether the print's items go to several consignees, decided on all of them as
// VerificaDiversos decides: with more than one order, an item whose consignee and destination
// both differ from the first item's. The item query is left where it was.
bool DiversosNosItens(TImpressao& imp);
// The column, from `coluna` rightwards, where `texto` prints clear of what the current page
// already holds on the row, a blank apart: a mark such as "CONTINUA..." beside the last item
// line never covers its packing word. `coluna` itself when the text is clear there or when
// moving it would put it off the page.
int ColunaLivre(const print::RowColumnPrinter& rd, int linha, int coluna, const std::string& texto, print::FontSet fonte);
// `texto` at `coluna`, cut at its last word that ends a blank before the ink of `seguinte` at
// `colunaSeguinte` on the same line (an item's description before its weight).
std::string CortaAntesDe(const print::RowColumnPrinter& rd, int coluna, const std::string& texto, print::FontSet fonte,
                         int colunaSeguinte, const std::string& seguinte, print::FontSet fonteSeguinte);
core::DateTime Hoje();
// A memo's text as the layouts cut it: lines joined by CR LF, no break after the last.
std::string TextoMemo(const ui::Memo& memo);

}  // namespace Motor

// ---- text helpers on characters (UTF-8 code points) ----
namespace Texto {
std::string Copia(const std::string& s, int inicio, int quantidade);  // 1-based, like Copy
std::string Apaga(const std::string& s, int quantidade);              // drops the first characters
int Tamanho(const std::string& s);
std::string Apara(const std::string& s);
bool Vazio(const std::string& s);  // no character at all (blanks count)
}  // namespace Texto

// ---- values shared by the sheets ----
namespace Valores {
std::string Peso15(double v);        // ",0.000" right-aligned in 15
std::string Quantidade10(double v);  // ",0.00" right-aligned in 10
std::string FormataPeso(double v);
std::string FormataQuantidade(double v);
// The same for exact sums: the last digit rounds on the exact value.
std::string Peso15(core::Currency v);
std::string Quantidade10(core::Currency v);
std::string FormataPeso(core::Currency v);
std::string FormataQuantidade(core::Currency v);
std::string Dia(core::DateTime d);
std::string Mes(core::DateTime d);
std::string Ano4(core::DateTime d);
std::string Ano2(core::DateTime d);
std::string HoraLacre(const TImpressao& imp);  // long time format; empty for 00:00
double Vias(const TImpressao& imp);

std::string DESCRICAO(const TImpressao&);
std::string PESO(const TImpressao&);
std::string QUANTIDADE(const TImpressao&);
std::string NATUREZA_VOLUME(const TImpressao&);
std::string NUMERO_LACRE(const TImpressao&);
std::string NOTAS(const TImpressao&);
std::string DESTINO(const TImpressao&);
std::string MEIO_TRANSPORTE(const TImpressao&);
std::string PLACA_VEICULO(const TImpressao&);
std::string Serie(const TImpressao&);
std::string Graus(const TImpressao&);  // edGrau1 " " edGrau2
std::string PesoPagina(const TImpressao&);
std::string QuantidadePagina(const TImpressao&);
std::string NotasImpressas(const TImpressao&);
std::string GrausImpressos(const TImpressao&);
std::string PontoEmbarqueImpresso(const TImpressao&);
std::string RemetenteImpresso(const TImpressao&);
std::string MarcaImpressa(const TImpressao&);
std::string ConsignatarioImpresso(const TImpressao&);
std::string DestinoImpresso(const TImpressao&);
std::string OrigemImpressa(const TImpressao&);
std::string EmbarcadorImpresso(const TImpressao&);
std::string HoraLacreImpressa(const TImpressao&);
std::string ViasImpressas(const TImpressao&);
std::string CidadeData(const TImpressao&);
std::string DiaEmissao(const TImpressao&);
std::string MesEmissao(const TImpressao&);
std::string AnoEmissao(const TImpressao&);
std::string AnoEmissao2(const TImpressao&);
std::string DiaHoje(const TImpressao&);
std::string MesHoje(const TImpressao&);
std::string AnoHoje2(const TImpressao&);

bool GrausInformados(const TImpressao&);  // edGrau1 is not "0"
bool TemHoraLacre(const TImpressao&);
bool SemHoraLacre(const TImpressao&);
bool TemVias(const TImpressao&);
bool Transferencia(const TImpressao&);    // CheckBox2 checked
bool SemTransferencia(const TImpressao&);
bool ComDiversos(const TImpressao&);
bool SemDiversos(const TImpressao&);
}  // namespace Valores

// The drivers, one per flow.
void DriverGrande(TImpressao& imp);
void DriverLinhasMemo(TImpressao& imp);
void DriverBlocoObservacao(TImpressao& imp);
void DriverPequeno(TImpressao& imp);
void DriverAvulso(TImpressao& imp);
