// The narrow transit guides on RDprint2: Lumbra, Jastel, Jastel Para, Pirvel, UlvoraNorte and
// Rostani. They print the observation line by line from a copy of the memo.
#include <cstdlib>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/core/DateTime.h"
#include "platform/core/Number.h"
#include "printing/certificates/U_Impressao_Certificado_Sanitario_Ulvora.h"
#include "printing/guides/Guias.h"

using namespace Valores;

namespace {

// Describes six narrow guide sheets as data for DriverGuiaLinhas. Each LayoutGuia accessor joins a
// table of item columns with a TGuiaLinhas record, whose function pointers supply the header step,
// the frames and the observation text. The driver calls the header step first, which stores names,
// and on some sheets the date and a longer memo copy, in TImpressao; the line functions then turn
// that copy into rows and the frames print from the same object and the form. The records are
// constants of the namespace because a layout keeps only a pointer to its record. Row counts, wrap
// widths and frame rows depend on each other and must be changed together.
constexpr print::FontSet C17{print::FontMember::Comp17};
constexpr print::FontSet C20{print::FontMember::Comp20};
constexpr print::FontSet NORMAL{print::FontMember::Normal};

void P(TImpressao& i, int linha, int coluna, const std::string& texto, print::FontSet fonte = C17) {
    i.Rd->ImpF(linha, coluna, texto, fonte);
}

// One width for item values and page totals, so both end in the same column when printed from the
// same start, as at column 90 on Lumbra. The overloads serve query fields and the Currency totals.
std::string Quantidade9(double v) { return AlinhaDireita(FormataQuantidade(v), 9); }
std::string Quantidade9(core::Currency v) { return AlinhaDireita(FormataQuantidade(v), 9); }
std::string QUANTIDADE9(const TImpressao& i) { return Quantidade9(i.CampoNumero("QUANTIDADE")); }
std::string NUMERO_VOLUMES9(const TImpressao& i) { return Quantidade9(i.CampoNumero("NUMERO_VOLUMES")); }
std::string EMBALAGEM(const TImpressao& i) { return i.Campo("EMBALAGEM"); }
std::string Temp(const TImpressao& i) { return "Temp.: " + Graus(i); }

// An edit holding only blanks counts as empty, but a filled one is returned as typed, with its
// outer blanks.
std::string EditOu(const ui::Edit* e, const std::string& campo) {
    const std::string t = e->Text();
    return Texto::Apara(t).empty() ? campo : t;
}
// A transfer-tab edit "filled": CheckBox2 checked and the edit not empty.
std::string Preenchido(const TImpressao& i, const ui::Edit* e, const std::string& outro) {
    // Unlike EditOu, blanks count as filled here, and the edit is ignored unless the transfer box
    // is checked.
    return Transferencia(i) && !e->Text().empty() ? e->Text() : outro;
}

// The company's invoicing date: the code is bound, "no date" falls back to today, and a
// database error reaches the host rather than printing today's date in its place.
core::DateTime DataFaturamento(const TImpressao& imp) {
    db::Query q("Data_Base");
    q.SQL().add("SELECT Orvek_ven.pkg_nota_saida.data_faturamento(:CODIGO_EMPRESA) Data_Faturamento ");
    q.SQL().add("  FROM dual ");
    q.ParamByName("CODIGO_EMPRESA").SetValue(imp.Relatorio().FieldByName("CODIGO_EMPRESA").Value());
    q.Open();
    // Today's date stands in both when no row comes back and when the row holds null.
    if (q.IsEmpty() || q.Fields(0).IsNull()) return Motor::Hoje();
    return q.Fields(0).AsDateTime();
}

// The first row's certificate observation joined to the memo's text, for the print only.
void MemoComObservacao(TImpressao& imp, bool aparaMemo) {
    const std::string obs = imp.Campo("OBSERVACAO_CERTIFICADO");
    // A blank observation leaves the copy exactly as it was, not even trimmed.
    if (Texto::Apara(obs).empty()) return;
    const std::string memo = aparaMemo ? Texto::Apara(imp.MemoImpressao) : imp.MemoImpressao;
    // The outer trim removes the joining blank when the memo is empty. With aparaMemo, "ABC  " and
    // "DEF" give "ABC DEF"; without it the memo's two end blanks stay inside the text.
    imp.MemoImpressao = Texto::Apara(memo + " " + obs);
}

std::vector<std::string> LinhasMemo(TImpressao& imp) { return LinhasDoTexto(imp.MemoImpressao); }
// The memo's lines with its word wrap: the width the layout justifies or cuts a line to, so a
// long observation goes on over several lines instead of losing its end.
std::vector<std::string> LinhasMemo72(TImpressao& imp) { return LinhasDoTexto(imp.MemoImpressao, 72); }
std::vector<std::string> LinhasMemo74(TImpressao& imp) { return LinhasDoTexto(imp.MemoImpressao, 74); }
// Serves as MemoDevolvido, which receives the text saved before the print: the host gets its own
// memo back trimmed, without the joined observation.
std::string Aparado(const std::string& s) { return Texto::Apara(s); }

bool Primeiros72(TImpressao&, const std::string& linha, int, std::string& t) {
    // LinhasMemo72 has already wrapped to 72, so the cut loses nothing while the two widths agree.
    // The leading blank makes a text printed at column 12 begin at 13.
    t = " " + Texto::Copia(linha, 1, 72);
    return true;
}
bool Justificado72(TImpressao&, const std::string& linha, int, std::string& t) {
    // The width must stay equal to the wrap width of the sheet's Linhas function, here that of
    // LinhasMemo72.
    t = " " + JustificaTexto(linha, 72);
    return true;
}
bool Justificado74(TImpressao&, const std::string& linha, int, std::string& t) {
    // Shared by Pirvel and UlvoraNorte, whose lines are both wrapped at 74.
    t = " " + JustificaTexto(linha, 74);
    return true;
}

void Data(TImpressao& i, int linha, int dia, int mes, int ano, bool ano4, print::FontSet fonte = NORMAL) {
    P(i, linha, dia, DiaEmissao(i), fonte);
    P(i, linha, mes, MesEmissao(i), fonte);
    P(i, linha, ano, ano4 ? AnoEmissao(i) : AnoEmissao2(i), fonte);
}

// ---- Lumbra, Jastel, Jastel Para ----
constexpr TPosicaoValor kItemLumbra[] = {
    {"DESCRICAO", 0, 6, C17, DESCRICAO},
    {"PESO", 0, 70, C17, PESO},
    {"QUANTIDADE", 0, 90, C17, QUANTIDADE9},
    {"NATUREZA_VOLUME", 0, 110, C17, NATUREZA_VOLUME},
};
// Weight and quantity start at columns 66 and 85, where RodapeJastelPara prints the page totals;
// moving one means moving the other.
constexpr TPosicaoValor kItemJastelPara[] = {
    {"DESCRICAO", 0, 4, C17, DESCRICAO},
    {"PESO", 0, 66, C17, PESO},
    {"QUANTIDADE", 0, 85, C17, QUANTIDADE9},
    {"NATUREZA_VOLUME", 0, 108, C17, NATUREZA_VOLUME},
};

// The consignee and the destination both of the first item, or "DIVERSOS" for both when the
// items go to several consignees in several towns; a typed consignee still wins.
void DestinatarioGuia(TImpressao& imp, const std::string& consignatarioDigitado) {
    imp.DiversosItens = Motor::DiversosNosItens(imp);
    const std::string consignatario = imp.DiversosItens ? std::string("DIVERSOS") : imp.Campo("CONSIGNATARIO");
    // The typed name replaces only the consignee: with mixed items the header then shows that name
    // while the destination still says "DIVERSOS".
    imp.ConsignatarioCabecalho = Texto::Apara(consignatarioDigitado).empty() ? consignatario : consignatarioDigitado;
    imp.DestinoCabecalho = imp.DiversosItens ? std::string("DIVERSOS") : imp.Campo("DESTINO");
}

// Passes no typed consignee, so the form's edit has no effect on this sheet, and the date comes
// from DataFaturamento with no typed one considered.
void CabecalhoLumbra(TImpressao& imp) {
    DestinatarioGuia(imp, {});
    MemoComObservacao(imp, true);
    imp.DataEmissao = DataFaturamento(imp);
}

// Serves both Jastel sheets. The names must be settled here because the frames print these header
// values on every page, whatever row the query has reached by then.
void CabecalhoJastel(TImpressao& imp) {
    TF_CertificadoInspecao& f = *imp.Form;
    DestinatarioGuia(imp, f.edit_consignatario->Text());
    imp.RemetenteCabecalho = EditOu(f.edit_remetente, imp.Campo("REMETENTE"));
    imp.EmbarcadorCabecalho = EditOu(f.edit_embarcador, imp.Campo("EMBARCADOR"));
    MemoComObservacao(imp, true);
    const core::DateTime d = f.edit_data_emissao->Date();
    // A date typed on the form wins; a value of zero or less means none, and the first row's date
    // is taken.
    imp.DataEmissao = d.value > 0 ? d : imp.Relatorio().FieldByName("data_emissao").AsDateTime();
}

// Starts on row 24, right below the item area of rows 14 to 23. Totals stand under the item
// columns of kItemLumbra at 70 and 90.
void RodapeLumbra(TImpressao& i) {
    TF_CertificadoInspecao& f = *i.Form;
    P(i, 24, 25, NOTAS(i));
    P(i, 24, 52, Serie(i));
    P(i, 24, 70, PesoPagina(i));
    P(i, 24, 90, Quantidade9(i.QuantidadePagina));
    P(i, 24, 110, Temp(i));
    // Cut to 21 characters, so the text ends at column 51 at the latest, well before the sender at
    // column 90.
    P(i, 27, 31, Texto::Copia(Preenchido(i, f.edtPontoEmbarque, i.Campo("PONTO_EMBARQUE")), 1, 21));
    P(i, 27, 90, Preenchido(i, f.edtRemetente, i.Campo("REMETENTE")));
    P(i, 28, 25, Preenchido(i, f.edtMarca, "LUMBRA - S.I.F.: " + SifLumbra()));
    P(i, 28, 90, i.ConsignatarioCabecalho);
    P(i, 29, 35, Preenchido(i, f.edtEstabelecimentoOrigem, i.Campo("ESTABELECIMENTO_ORIGEM")));
    P(i, 29, 90, Preenchido(i, f.edtEmbarcador, i.Campo("EMBARCADOR")));
    P(i, 30, 50, i.Campo("PLACA_VEICULO"));
    P(i, 30, 90, i.DestinoCabecalho);
    if (TemHoraLacre(i)) P(i, 31, 39, HoraLacre(i));
    P(i, 31, 90, NUMERO_LACRE(i) + " / S.I.F " + i.Campo("SIF"));
    P(i, 32, 80, f.edVias->Text());
    // The city goes with the rest of the guide: each component here keeps a job of its own.
    P(i, 35, 33, CidadeData(i), NORMAL);
    Data(i, 35, 88, 99, 126, false);
}

// In a transfer each edit prints as it is, even when empty, whereas Lumbra falls back to the row's
// field through Preenchido. The company's SIF goes before the sender and shipper only outside a
// transfer.
void RodapeJastel(TImpressao& i) {
    TF_CertificadoInspecao& f = *i.Form;
    const bool t = Transferencia(i);
    const std::string sif = i.Campo("SIF_EMPRESA");
    P(i, 25, 22, NOTAS(i));
    P(i, 25, 52, Serie(i));
    P(i, 25, 70, PesoPagina(i));
    P(i, 25, 90, Quantidade9(i.QuantidadePagina));
    P(i, 25, 110, Temp(i));
    P(i, 27, 90, t ? f.edtRemetente->Text() : sif + " - " + i.RemetenteCabecalho);
    P(i, 28, 25, t ? f.edtMarca->Text() : i.Campo("NOME_FANTASIA") + " - S.I.F.: " + sif);
    P(i, 28, 90, i.ConsignatarioCabecalho);
    P(i, 29, 35, t ? f.edtEstabelecimentoOrigem->Text() : i.Campo("ESTABELECIMENTO_ORIGEM"));
    P(i, 29, 90, t ? f.edtEmbarcador->Text() : sif + " - " + i.EmbarcadorCabecalho);
    P(i, 30, 50, i.Campo("PLACA_VEICULO"));
    P(i, 30, 90, i.DestinoCabecalho);
    if (TemHoraLacre(i)) P(i, 31, 35, HoraLacre(i));
    P(i, 31, 90, NUMERO_LACRE(i) + " / S.I.F " + i.Campo("SIF"));
    // The loading point takes the place before the date on this row, in the normal font, and is
    // cut to 21 characters.
    P(i, 35, 54, Texto::Copia(t ? f.edtPontoEmbarque->Text() : i.Campo("PONTO_EMBARQUE"), 1, 21), NORMAL);
    Data(i, 35, 91, 103, 132, false);
}

void RodapeJastelPara(TImpressao& i) {
    TF_CertificadoInspecao& f = *i.Form;
    const bool t = Transferencia(i);
    // Two breaks carry omQuebraFechamento, and the driver raises MolduraQuebraFechamento only
    // around the one before the closing line. So this is true just when the observation itself
    // overflowed the page, and the invoices then move from column 23 to 27 and the series from 53
    // to 50.
    const bool naObservacao = i.Ocasiao == TOcasiaoMoldura::omQuebraFechamento && !i.MolduraQuebraFechamento;
    const std::string sif = i.Campo("SIF_EMPRESA");
    P(i, 30, naObservacao ? 27 : 23, NOTAS(i));
    P(i, 30, naObservacao ? 50 : 53, Serie(i));
    P(i, 30, 66, PesoPagina(i));
    P(i, 30, 85, Quantidade10(i.QuantidadePagina));
    P(i, 30, 108, Temp(i));
    P(i, 32, 88, t ? f.edtRemetente->Text() : sif + " - " + i.RemetenteCabecalho);
    P(i, 33, 88, i.ConsignatarioCabecalho);
    P(i, 34, 90, t ? f.edtEmbarcador->Text() : sif + " - " + i.EmbarcadorCabecalho);
    P(i, 35, 50, i.Campo("PLACA_VEICULO"));
    P(i, 35, 88, i.DestinoCabecalho);
    if (TemHoraLacre(i)) P(i, 36, 35, HoraLacre(i));
    P(i, 36, 88, NUMERO_LACRE(i) + " / S.I.F " + i.Campo("SIF"));
    Data(i, 40, 75, 98, 125, true);
}

// Common base: items and observation share one row limit, and LinhasFechamento stays 0, so the
// closing line uses that limit too. The caller still has to set Moldura and TextoLinha, which the
// driver calls without testing for null.
TGuiaLinhas Estreita(int primeira, int linhas, int colunaFechamento) {
    TGuiaLinhas g;
    g.PrimeiraLinha = primeira;
    g.LinhasItens = g.LinhasObservacao = linhas;
    // Filled by position: character, width, column and font of the closing line, here 74
    // asterisks.
    g.Fechamento = {"*", 74, colunaFechamento, NORMAL};
    g.Linhas = LinhasMemo;
    return g;
}

const TGuiaLinhas kLumbra = [] {
    // Ten rows from 14 end at 23; RodapeLumbra begins on 24, so a larger count would print items
    // into the frame.
    TGuiaLinhas g = Estreita(14, 10, 6);
    g.Cabecalho = CabecalhoLumbra;
    g.Moldura = RodapeLumbra;
    g.ColunaRotulo = 6;
    g.FonteRotulo = C17;
    g.TextoLinha = Primeiros72;
    g.ColunaTexto = 12;
    g.FonteTexto = C17;
    g.Linhas = LinhasMemo72;
    return g;
}();
const TGuiaLinhas kJastel = [] {
    // Rows 15 to 24, with RodapeJastel starting on 25.
    TGuiaLinhas g = Estreita(15, 10, 6);
    g.Cabecalho = CabecalhoJastel;
    g.Moldura = RodapeJastel;
    g.ColunaRotulo = 6;
    g.FonteRotulo = C17;
    g.TextoLinha = Justificado72;
    g.ColunaTexto = 12;
    g.FonteTexto = C17;
    g.Linhas = LinhasMemo72;
    return g;
}();
const TGuiaLinhas kJastelPara = [] {
    // Rows 15 to 28, four more than Jastel, since this frame starts on row 30.
    TGuiaLinhas g = Estreita(15, 14, 4);
    g.Cabecalho = CabecalhoJastel;
    g.Moldura = RodapeJastelPara;
    g.ColunaRotulo = 4;
    g.FonteRotulo = NORMAL;
    g.TextoLinha = Justificado72;
    g.ColunaTexto = 10;
    g.FonteTexto = NORMAL;
    g.MemoDevolvido = Aparado;
    g.Linhas = LinhasMemo72;
    return g;
}();

// ---- Pirvel ----
constexpr TPosicaoValor kItemPirvel[] = {
    {"DESCRICAO", 0, 4, C17, DESCRICAO},
    {"PESO", 0, 73, C17, PESO},
    {"NUMERO_VOLUMES", 0, 95, C17, NUMERO_VOLUMES9},
    {"EMBALAGEM", 0, 115, C17, EMBALAGEM},
};

// Leaves the several-consignees case to the frame, which tests the form's Diversos flag, instead
// of calling DestinatarioGuia.
void CabecalhoPirvel(TImpressao& imp) {
    TF_CertificadoInspecao& f = *imp.Form;
    imp.ConsignatarioCabecalho = EditOu(f.edit_consignatario, imp.Campo("CONSIGNATARIO"));
    imp.RemetenteCabecalho = EditOu(f.edit_remetente, imp.Campo("REMETENTE"));
    imp.EmbarcadorCabecalho = EditOu(f.edit_embarcador, imp.Campo("EMBARCADOR"));
    // The memo is joined untrimmed here, unlike on Lumbra and Jastel.
    MemoComObservacao(imp, false);
    const core::DateTime d = f.edit_data_emissao->Date();
    // The invoicing date is queried only when no date was typed.
    imp.DataEmissao = d.value > 0 ? d : DataFaturamento(imp);
}

void RodapePirvel(TImpressao& i) {
    P(i, 39, 19, NOTAS(i));
    P(i, 39, 56, Serie(i));
    P(i, 39, 73, PesoPagina(i));
    // QuantidadePagina sums NUMERO_VOLUMES on this sheet, so the total stands at column 95 below
    // that item column.
    P(i, 39, 95, Quantidade10(i.QuantidadePagina));
    P(i, 42, 23, i.Campo("PONTO_EMBARQUE"), C20);
    P(i, 42, 84, i.RemetenteCabecalho, C20);
    P(i, 44, 23, "PIRVEL", C20);
    // The Diversos flag beats even a typed consignee here, the reverse of DestinatarioGuia.
    P(i, 44, 88, i.Form->Diversos ? "DIVERSOS" : i.ConsignatarioCabecalho, C20);
    P(i, 46, 33, RegistroInspecaoPirvel(), C20);
    P(i, 46, 88, i.EmbarcadorCabecalho, C20);
    P(i, 48, 26, MEIO_TRANSPORTE(i), C20);
    P(i, 48, 84, i.Form->Diversos ? "DIVERSOS" : DESTINO(i), C20);
    if (TemHoraLacre(i)) P(i, 50, 23, HoraLacre(i), C20);
    // Without a seal number the SIF is left out too, so the row does not show a lone suffix.
    if (!NUMERO_LACRE(i).empty()) P(i, 50, 84, NUMERO_LACRE(i) + " / S.I.F " + i.Campo("SIF"), C20);
    P(i, 51, 71, core::FormatFloat("00", Vias(i)));
    P(i, 54, 66, Texto::Copia(i.Campo("CIDADE"), 1, 20));
    Data(i, 54, 97, 107, 127, true, C17);
}

// The only guide that clears the several-consignees latch: the next print decides anew.
void FinalPirvel(TImpressao& imp) {
    // Called through Final, once the last RodapePirvel has read Diversos; clearing it sooner would
    // change the names on that frame.
    imp.Form->DiversosVerificado = false;
    imp.Form->Diversos = false;
}

const TGuiaLinhas kPirvel = [] {
    TGuiaLinhas g;
    g.PrimeiraLinha = 19;
    // Nineteen rows from 19 end at 37, leaving row 38 free above the frame on 39.
    g.LinhasItens = g.LinhasObservacao = 19;
    g.Cabecalho = CabecalhoPirvel;
    g.Moldura = RodapePirvel;
    // Makes the page total add the same field that kItemPirvel shows at column 95.
    g.CampoQuantidade = "NUMERO_VOLUMES";
    g.Fechamento = {"*", 78, 2, NORMAL};
    g.Linhas = LinhasMemo74;
    g.ColunaRotulo = 4;
    g.FonteRotulo = C17;
    g.TextoLinha = Justificado74;
    g.ColunaTexto = 8;
    g.FonteTexto = C17;
    g.MemoDevolvido = Aparado;
    g.Final = FinalPirvel;
    return g;
}();

// ---- UlvoraNorte and Rostani ----
constexpr TPosicaoValor kItemUlvoraNorte[] = {
    {"DESCRICAO", 0, 9, C17, DESCRICAO},
    {"PESO", 0, 76, C17, PESO},
    {"QUANTIDADE", 0, 97, C17, QUANTIDADE9},
    {"NATUREZA_VOLUME", 0, 110, C17, NATUREZA_VOLUME},
};
constexpr TPosicaoValor kItemRostani[] = {
    {"DESCRICAO", 0, 5, C17, DESCRICAO},
    {"PESO", 0, 76, C17, PESO},
    {"QUANTIDADE", 0, 96, C17, QUANTIDADE9},
    {"NATUREZA_VOLUME", 0, 115, C17, NATUREZA_VOLUME},
};

// No test for an empty time, unlike the frames that ask TemHoraLacre first: a time of zero prints
// as well.
std::string HoraSempre(const TImpressao& i) { return core::TimeToStr(i.Form->AdrockDateTimeEdit3->Time()); }
std::string ViasSempre(const TImpressao& i) { return core::FormatFloat("00", Vias(i)); }
// Dates the frame with the current day, read once for all three parts. The UlvoraNorte and Rostani
// headers set no DataEmissao themselves.
void DataHoje(TImpressao& i, int linha, int dia, int mes, int ano, bool ano4) {
    const core::DateTime hoje = Motor::Hoje();
    P(i, linha, dia, Dia(hoje), NORMAL);
    P(i, linha, mes, Mes(hoje), NORMAL);
    P(i, linha, ano, ano4 ? Ano4(hoje) : Ano2(hoje), NORMAL);
}

// The row's certificate observation is not joined to the memo on this sheet.
void CabecalhoUlvoraNorte(TImpressao& imp) { imp.ConsignatarioCabecalho = imp.Campo("CONSIGNATARIO"); }

void RodapeUlvoraNorte(TImpressao& i) {
    const bool diversos = i.Form->Diversos;
    P(i, 24, 22, NOTAS(i));
    P(i, 24, 52, Serie(i));
    P(i, 24, 116, Graus(i));
    P(i, 24, 76, PesoPagina(i));
    P(i, 24, 96, Quantidade10(i.QuantidadePagina));
    P(i, 26, 86, i.Campo("REMETENTE"));
    P(i, 27, 86, diversos ? "DIVERSOS" : i.ConsignatarioCabecalho);
    const std::string origem = i.Campo("ESTABELECIMENTO_ORIGEM");
    // The origin starts at column 24 on a page closed by an item break and at 30 on the others; an
    // empty one prints nothing.
    if (!origem.empty()) P(i, 28, i.Ocasiao == TOcasiaoMoldura::omQuebraItens ? 24 : 30, origem);
    P(i, 28, 86, i.Campo("EMBARCADOR"));
    P(i, 29, 28, MEIO_TRANSPORTE(i));
    P(i, 29, 86, diversos ? "DIVERSOS" : DESTINO(i));
    P(i, 30, 30, HoraSempre(i));
    P(i, 30, 86, NUMERO_LACRE(i) + " / S.I.F " + i.Campo("SIF"));
    P(i, 31, 61, ViasSempre(i));
    DataHoje(i, 34, 78, 88, 128, false);
}

// The memo padded with " X" pairs and cut to its first lines, as the memo control would hold it.
std::vector<std::string> LinhasPreenchidas(const TImpressao& imp, int pares, bool semprePreenche, bool memoAparado,
                                           std::size_t mantidas, int largura) {
    std::string texto = Texto::Apara(imp.MemoImpressao);
    // Without semprePreenche an empty memo gives no rows at all. A memo of blanks is not empty and
    // still receives the padding.
    if (!semprePreenche && imp.MemoImpressao.empty()) return {};
    (void)memoAparado;
    texto += ReplicaTexto(" X", pares);
    std::vector<std::string> linhas = LinhasDoTexto(texto, largura);
    // Real text beyond the kept lines is dropped along with the surplus padding.
    if (linhas.size() > mantidas) linhas.resize(mantidas);
    return linhas;
}

// The 584 pairs make 1168 characters, which wrap into 16 rows at width 74 when the memo is empty,
// so the eight kept are always filled. On a full page the driver stops at rows of padding instead
// of opening a new one.
std::vector<std::string> LinhasUlvoraNorte(TImpressao& imp) { return LinhasPreenchidas(imp, 584, true, true, 8, 74); }

// Rostani reads the cut memo by position, 126 characters a line, up to character 630.
std::vector<std::string> LinhasRostani(TImpressao& imp) {
    std::vector<std::string> linhas = LinhasPreenchidas(imp, 2016, false, true, 10, 126);
    std::string texto;
    for (std::size_t k = 0; k < linhas.size(); ++k) texto += (k ? "\r\n" : "") + linhas[k];
    // TextoRostani reads this joined text and not the line it is given, so this function has to
    // run first, as it does in the driver.
    imp.TextoObservacao = texto;
    return linhas;
}
bool TextoRostani(TImpressao& imp, const std::string&, int j, std::string& t) {
    // Slices start at 1, 127, 253, 379 and 505; j = 5 gives 631 and prints nothing, though the row
    // is still used. The two characters of each line break count as positions, so a slice need not
    // match a line: after a full first line the second begins at 129.
    const int posicao = 1 + 126 * j;
    if (posicao >= 631) return false;
    t = imp.Form->RetiraQuebraLinha(Texto::Apara(Texto::Copia(imp.TextoObservacao, posicao, 126)));
    return true;
}

void PreparacaoRostani(TImpressao& imp) {
    // Key 0 is emptied first, otherwise orders put there earlier would stay beside the ones
    // selected now.
    LimpaClausulaIn(0);
    db::Query& pedidos = *imp.Form->Q_Pedidos;
    const db::Field& sequencial = pedidos.FieldByName("SEQUENCIAL_PEDIDO");
    for (int row : imp.Form->DBGrid2->SelectedRows()) InsereClausulaIn(0, core::Variant(pedidos.ValueAt(row, sequencial).toDouble()));
    // Comes after the selection is stored under key 0, and the driver calls First only when this
    // step has returned.
    SqlItensPropria(imp, ConsultaItensPorNota(false));
}

void CabecalhoRostani(TImpressao& imp) {
    imp.ConsignatarioCabecalho = imp.Campo("CONSIGNATARIO");
    RemetenteBelcora(imp);
}

// Starts on row 27, just below the item area of rows 12 to 26. It closes full pages and the last
// one, and also an invoice whose items reach too far down for RodapeNotaRostani.
void RodapePaginaRostani(TImpressao& i) {
    const bool diversos = i.Form->Diversos;
    // Closing an invoice, the frame names the invoice it closes.
    P(i, 27, 18, i.MolduraQuebraNota ? core::FloatToStr(i.NotaAnterior) : NOTAS(i));
    P(i, 27, 58, Serie(i));
    P(i, 27, 122, Graus(i));
    P(i, 27, 76, PesoPagina(i));
    P(i, 27, 96, Quantidade9(i.QuantidadePagina));
    P(i, 29, 28, i.Campo("PONTO_EMBARQUE"));
    P(i, 29, 84, i.RemetenteCabecalho);
    P(i, 31, 28, "CARIMBO OFICIAL");
    P(i, 31, 84, diversos ? "DIVERSOS" : i.ConsignatarioCabecalho);
    const std::string origem = i.Campo("ESTABELECIMENTO_ORIGEM");
    // Without an origin the row's SIF number takes its place, so the field is not left blank.
    P(i, 32, 35, !origem.empty() ? origem : "S.I.F " + i.Campo("SIF"));
    P(i, 32, 86, i.EmbarcadorCabecalho);
    P(i, 34, 33, MEIO_TRANSPORTE(i));
    if (diversos) P(i, 34, 86, "DIVERSOS");
    else P(i, 34, 84, DESTINO(i));
    P(i, 35, 35, HoraSempre(i));
    P(i, 35, 84, NUMERO_LACRE(i) + " / S.I.F " + i.Campo("SIF"));
    P(i, 37, 74, ViasSempre(i));
    DataHoje(i, 39, 98, 110, 128, true);
}

// The frame of an invoice sits on rows 24 to 34, over the item area's last rows: a page whose
// items reach row 24 is closed by the page frame below the item area instead.
void RodapeNotaRostani(TImpressao& i) {
    // LinhaAtual is the next free row. Twelve items fill rows 12 to 23 and leave it at 24, so the
    // small frame fits; a thirteenth makes it 25 and the page frame is used.
    if (i.LinhaAtual > 24) {
        RodapePaginaRostani(i);
        return;
    }
    const bool diversos = i.Form->Diversos;
    // The query is already on the next invoice here, hence the saved number instead of NOTAS.
    P(i, 24, 22, core::FloatToStr(i.NotaAnterior));
    P(i, 24, 52, Serie(i));
    P(i, 24, 76, PesoPagina(i));
    P(i, 24, 97, Quantidade10(i.QuantidadePagina));
    P(i, 24, 116, Graus(i));
    P(i, 26, 86, i.RemetenteCabecalho);
    P(i, 27, 86, diversos ? "DIVERSOS" : i.ConsignatarioCabecalho);
    P(i, 28, 86, i.EmbarcadorCabecalho);
    P(i, 29, 29, MEIO_TRANSPORTE(i));
    P(i, 29, 86, diversos ? "DIVERSOS" : DESTINO(i));
    P(i, 30, 30, HoraSempre(i));
    P(i, 30, 86, NUMERO_LACRE(i));
    P(i, 31, 61, ViasSempre(i));
    DataHoje(i, 34, 76, 86, 126, false);
}

const TGuiaLinhas kUlvoraNorte = [] {
    // Rows 11 to 22, with the frame starting on 24.
    TGuiaLinhas g = Estreita(11, 12, 9);
    g.Cabecalho = CabecalhoUlvoraNorte;
    g.Moldura = RodapeUlvoraNorte;
    g.Linhas = LinhasUlvoraNorte;
    g.ColunaRotulo = 9;
    g.FonteRotulo = NORMAL;
    g.TextoLinha = Justificado74;
    g.ColunaTexto = 9;
    // The label and the line share column 9: the line starts where the label ends.
    g.TextoAposRotulo = true;
    g.FonteTexto = NORMAL;
    return g;
}();
const TGuiaLinhas kRostani = [] {
    // Rows 12 to 26, directly above the page frame on 27.
    TGuiaLinhas g = Estreita(12, 15, 5);
    g.Preparacao = PreparacaoRostani;
    g.Cabecalho = CabecalhoRostani;
    // The driver compares neighbouring rows only, so the query must deliver the items grouped by
    // invoice; a number that came back later would open a page of its own again.
    g.QuebraPorNota = true;
    g.MolduraNota = RodapeNotaRostani;
    g.Moldura = RodapePaginaRostani;
    g.Linhas = LinhasRostani;
    g.ColunaRotulo = 5;
    g.FonteRotulo = C17;
    g.TextoLinha = TextoRostani;
    g.ColunaTexto = 9;
    g.FonteTexto = NORMAL;
    return g;
}();

// Wraps a record and its item columns in the layout the engine runs.
TLayoutDocumentoSanitario Guia(const char* nome, const char* rotina, const TGuiaLinhas& g, TPosicoes item) {
    TLayoutDocumentoSanitario l;
    l.NomeExportacao = nome;
    l.Rotina = rotina;
    l.ClasseDocumento = TDocumentoSanitario::dsGuia;
    l.ComponenteImpressao = TComponenteImpressao::ciRDprint2;
    l.Variantes[0] = {g.PrimeiraLinha, g.LinhasItens, 0, item, {}, {}};
    l.Driver = DriverGuiaLinhas;
    // Stores the address, not a copy: the record must live as long as the layout, which is why the
    // k constants are passed and not temporaries. The driver casts this pointer back to
    // TGuiaLinhas, so no other type may go here.
    l.Guia = &g;
    return l;
}

std::string Ajuste(const char* variavel, const char* padrao) {
    const char* v = std::getenv(variavel);
    // A variable that is set but empty counts as unset. The environment is read at every call, not
    // kept.
    return v && *v ? std::string(v) : std::string(padrao);
}

}  // namespace

std::string RegistroInspecaoPirvel() { return Ajuste("CORVANTA_GUIA_PIRVEL_REGISTRO", "S.I.F. Nº 2418"); }
std::string SifLumbra() { return Ajuste("CORVANTA_GUIA_LUMBRA_SIF", "3087"); }

const TLayoutDocumentoSanitario& LayoutGuiaLumbra() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const TLayoutDocumentoSanitario l = [] {
        auto l = Guia("ex_impressao_guia_transito_lumbra", "Impressao_Guia_Transito_Lumbra", kLumbra, kItemLumbra);
        l.AjustePagina.AjustaFonte = true;
        return l;
    }();
    return l;
}

const TLayoutDocumentoSanitario& LayoutGuiaJastel() {
    static const TLayoutDocumentoSanitario l = [] {
        // Uses Lumbra's item columns: RodapeJastel prints its weight and quantity totals at the
        // same 70 and 90.
        auto l = Guia("ex_impressao_guia_transito_jastel", "Impressao_Guia_Transito_Jastel", kJastel, kItemLumbra);
        l.AjustePagina.AjustaFonte = true;
        return l;
    }();
    return l;
}

const TLayoutDocumentoSanitario& LayoutGuiaJastelPara() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = Guia("ex_impressao_guia_transito_jastel_para", "Impressao_Guia_Transito_Jastel_Para", kJastelPara, kItemJastelPara);
        l.AjustePagina.AjustaFonte = true;
        return l;
    }();
    return l;
}

const TLayoutDocumentoSanitario& LayoutGuiaPirvel() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = Guia("ex_impressao_guia_transito_pirvel", "Impressao_Guia_Transito_Pirvel", kPirvel, kItemPirvel);
        // At eight lines per inch, 68 lines make a page of 8.5 inches. The frame goes down to row
        // 54, so both settings belong with kPirvel's rows.
        l.AjustePagina.QteLinhas = 68;
        l.AjustePagina.AjustaLPP = true;
        l.AjustePagina.LPP = print::LinesPerInch::Oito;
        l.AjustePagina.AjustaFonte = true;
        return l;
    }();
    return l;
}

const TLayoutDocumentoSanitario& LayoutGuiaUlvoraNorte() {
    // Leaves AjustePagina at its defaults, as Rostani does, while the other four sheets set
    // AjustaFonte.
    static const TLayoutDocumentoSanitario l =
        Guia("ex_impressao_guia_transito_ulvoranorte", "Impressao_Guia_Transito_UlvoraNorte", kUlvoraNorte, kItemUlvoraNorte);
    return l;
}

const TLayoutDocumentoSanitario& LayoutGuiaRostani() {
    static const TLayoutDocumentoSanitario l =
        Guia("ex_impressao_guia_transito_rostanibeef", "Impressao_Guia_Transito_Rostani", kRostani, kItemRostani);
    return l;
}
