// The Jastel_Para (narrow, RDprint2), Jastel and Xarnel certificate sheets.
#include "frame/Rotinas.h"
#include "platform/core/Number.h"
#include "platform/db/Query.h"
#include "printing/certificates/Posicoes.h"
#include "printing/certificates/Sheets.h"

using namespace Valores;
using Posicoes::C17;
using Posicoes::NORMAL;
using Posicoes::PADRAO;

namespace {

std::string Diversos(const TImpressao&) { return "DIVERSOS"; }
// This and the next two read texts that a Cabecalho hook stores, so they are valid only after it
// has run. CabecalhoXarnel leaves EmbarcadorCabecalho alone, and the Xarnel frame doesn't use it.
std::string Consignatario(const TImpressao& i) { return i.ConsignatarioCabecalho; }
std::string Remetente(const TImpressao& i) { return i.RemetenteCabecalho; }
std::string Embarcador(const TImpressao& i) { return i.EmbarcadorCabecalho; }
std::string EdtRemetente(const TImpressao& i) { return i.Form->edtRemetente->Text(); }
std::string EdtEmbarcador(const TImpressao& i) { return i.Form->edtEmbarcador->Text(); }
std::string EdtOrigem(const TImpressao& i) { return i.Form->edtEstabelecimentoOrigem->Text(); }
std::string ORIGEM(const TImpressao& i) { return i.Campo("ESTABELECIMENTO_ORIGEM"); }
std::string NomeEmpresa(const TImpressao& i) { return i.Form->Q_Empresa->FieldByName("NOME_EMPRESA").AsString(); }
std::string SifNomeEmpresa(const TImpressao& i) { return i.Campo("SIF_EMPRESA") + " - " + NomeEmpresa(i); }
bool Terceira(const TImpressao& i) { return i.MolduraTerceiraObservacao; }
// With EmbarcadorTerceira it splits the case without a transfer in two; both can't hold at once,
// so the shared position on row 34 of kJastelParaMoldura gets one text.
bool EmbarcadorComum(const TImpressao& i) { return SemTransferencia(i) && !Terceira(i); }
bool EmbarcadorTerceira(const TImpressao& i) { return SemTransferencia(i) && Terceira(i); }
// Tells the closing frame from those printed at page breaks; kJastelMoldura uses it to hold back
// the totals.
bool Ultima(const TImpressao& i) { return i.Ocasiao == TOcasiaoMoldura::omUltima; }

// Blanks alone count as empty and give the field, but a typed text is returned as it stands, with
// its outer blanks.
std::string EditOu(const ui::Edit* e, const std::string& campo) {
    const std::string t = e->Text();
    return Texto::Apara(t).empty() ? campo : t;
}

// The outer trim also removes the joining blank when either part is empty. The order's part comes
// from the row Q_Pedidos is on at the time of the call.
std::string ObservacaoPedidos(const TImpressao& i) {
    return Texto::Apara(Motor::TextoMemo(*i.Form->Memo1) + " " + i.Form->Q_Pedidos->FieldByName("OBSERVACAO_CERTIFICADO").AsString());
}

// reRemetenteComSifEmpresa, and the emission date of the edit or of the first row.
void CabecalhoSifEmpresa(TImpressao& imp) {
    TF_CertificadoInspecao& f = *imp.Form;
    const std::string sif = imp.Campo("SIF_EMPRESA");
    // The company's SIF goes before a typed sender as well as before the field. SIF 123 with an
    // empty edit and REMETENTE "Norte" gives "123 - Norte".
    imp.RemetenteCabecalho = sif + " - " + EditOu(f.edit_remetente, imp.Campo("REMETENTE"));
    // Trimmed before it is kept, unlike the texts that come through EditOu, so outer blanks don't
    // reach the frame.
    const std::string cons = Texto::Apara(f.edit_consignatario->Text());
    imp.ConsignatarioCabecalho = cons.empty() ? imp.Campo("CONSIGNATARIO") : cons;
    // An empty shipper edit falls back to the sender's field, not to a shipper's field.
    imp.EmbarcadorCabecalho = sif + " - " + EditOu(f.edit_embarcador, imp.Campo("REMETENTE"));
    const core::DateTime d = f.edit_data_emissao->Date();
    // A date typed on the form wins; 0 or less counts as not typed.
    imp.DataEmissao = d.value > 0 ? d : imp.Relatorio().FieldByName("DATA_EMISSAO").AsDateTime();
    // Taken once here. Jastel_Para prints this stored text, while Jastel shares the hook but calls
    // ObservacaoPedidos again when it needs the text.
    imp.TextoObservacao = ObservacaoPedidos(imp);
}

// ---- Jastel_Para ----
constexpr TPosicaoValor kJastelParaItem[] = {
    {"DESCRICAO", 0, 4, C17, DESCRICAO},
    {"PESO", 0, 66, C17, PESO},
    {"QUANTIDADE", 0, 85, C17, QUANTIDADE},
    {"NATUREZA_VOLUME", 0, 108, C17, NATUREZA_VOLUME},
};
// Alternatives for one place are separate entries with the same row and column and opposing
// conditions. An alternative added here needs a condition that excludes the others, or two texts
// print over each other. PesoPagina and QuantidadePagina stand in the same columns as the item's
// weight and quantity, 66 and 85.
constexpr TPosicaoValor kJastelParaMoldura[] = {
    {"NOTAS", 30, 23, C17, NOTAS},
    {"edSerie", 30, 53, C17, Serie},
    {"PesoPagina", 30, 66, C17, PesoPagina},
    {"QuantidadePagina", 30, 85, C17, QuantidadePagina},
    {"edtRemetente", 32, 88, C17, EdtRemetente, Transferencia},
    {"RemetenteCabecalho", 32, 88, C17, Remetente, SemTransferencia},
    {"DIVERSOS", 33, 88, C17, Diversos, ComDiversos},
    {"ConsignatarioCabecalho", 33, 88, C17, Consignatario, SemDiversos},
    {"edtEstabelecimentoOrigem", 34, 36, C17, EdtOrigem, Transferencia},
    {"ESTABELECIMENTO_ORIGEM", 34, 36, C17, ORIGEM, SemTransferencia},
    {"edtEmbarcador", 34, 88, C17, EdtEmbarcador, Transferencia},
    {"EmbarcadorCabecalho", 34, 88, C17, Embarcador, EmbarcadorComum},
    {"SIF_EMPRESA - NOME_EMPRESA", 34, 88, C17, SifNomeEmpresa, EmbarcadorTerceira},
    {"PLACA_VEICULO", 35, 50, C17, PLACA_VEICULO},
    {"DIVERSOS", 35, 88, C17, Diversos, ComDiversos},
    {"DESTINO", 35, 88, C17, DESTINO, SemDiversos},
    {"AdrockDateTimeEdit3", 36, 35, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 36, 88, C17, NUMERO_LACRE},
};
constexpr TPosicaoValor kJastelParaData[] = {
    {"DiaEmissao", 40, 75, NORMAL, DiaEmissao},
    {"MesEmissao", 40, 98, NORMAL, MesEmissao},
    {"AnoEmissao", 40, 125, NORMAL, AnoEmissao},
};
// Gives back what the Cabecalho hook stored; used by Jastel_Para and Xarnel, whose hooks both fill
// it.
std::string TextoObservacao(const TImpressao& i) { return i.TextoObservacao; }
// Designated initialisers must follow the order in which TLinhasMemo declares its members; a
// member left out keeps its default. The temperature gets a line of its own because the frame
// table has no entry for it.
const TLinhasMemo kJastelPara{.Cabecalho = CabecalhoSifEmpresa,
                              .CondicaoFechamento = TCondicaoFechamento::cfTextoObservacao,
                              .Observacao = TextoObservacao,
                              .TemperaturaAposTerceiraLinha = true,
                              .LinhaTemperatura = true};

// ---- Jastel ----
std::string MarcaJastel(const TImpressao& i) {
    // Without a transfer the brand is built from the trade name and the company's SIF: "Norte" and
    // 123 give "Norte - S.I.F.: 123".
    return Transferencia(i) ? i.Form->edtMarca->Text() : i.Campo("NOME_FANTASIA") + " - S.I.F.: " + i.Campo("SIF_EMPRESA");
}
// Here the choice between transfer and header is made inside the value function, so kJastelMoldura
// needs a single entry without a condition where kJastelParaMoldura has two.
std::string RemetenteJastel(const TImpressao& i) { return Transferencia(i) ? EdtRemetente(i) : Remetente(i); }
std::string OrigemJastel(const TImpressao& i) { return Transferencia(i) ? EdtOrigem(i) : ORIGEM(i); }
std::string EmbarcadorJastel(const TImpressao& i) { return Transferencia(i) ? EdtEmbarcador(i) : Embarcador(i); }
// "DIVERSOS" wins over a typed consignee, which is already part of ConsignatarioCabecalho.
// Xarnel's frame uses this function and DestinoJastel too, so a change for Jastel reaches that
// sheet.
std::string ConsignatarioJastel(const TImpressao& i) { return i.Form->Diversos ? "DIVERSOS" : Consignatario(i); }
std::string DestinoJastel(const TImpressao& i) { return i.Form->Diversos ? "DIVERSOS" : DESTINO(i); }
// The cut to 21 characters applies to the transfer edit and to the field alike.
std::string PontoEmbarque21(const TImpressao& i) {
    return Texto::Copia(Transferencia(i) ? i.Form->edtPontoEmbarque->Text() : i.Campo("PONTO_EMBARQUE"), 1, 21);
}
constexpr TPosicaoValor kJastelItem[] = {
    {"DESCRICAO", 0, 6, C17, DESCRICAO},
    {"PESO", 0, 68, C17, PESO},
    {"QUANTIDADE", 0, 92, C17, QUANTIDADE},
    {"NATUREZA_VOLUME", 0, 110, C17, NATUREZA_VOLUME},
};
// Weight and quantity carry the condition Ultima, so frames at page breaks leave these two places
// blank. Their columns, 68 and 92, repeat those of the items.
constexpr TPosicaoValor kJastelMoldura[] = {
    {"NOTAS", 25, 22, C17, NOTAS},
    {"edSerie", 25, 52, C17, Serie},
    {"PesoPagina", 25, 68, C17, PesoPagina, Ultima},
    {"QuantidadePagina", 25, 92, C17, QuantidadePagina, Ultima},
    {"remetente", 27, 90, C17, RemetenteJastel},
    {"consignatario", 28, 90, C17, ConsignatarioJastel},
    {"marca", 28, 28, C17, MarcaJastel},
    {"origem", 29, 35, C17, OrigemJastel},
    {"embarcador", 29, 90, C17, EmbarcadorJastel},
    {"PLACA_VEICULO", 30, 52, C17, PLACA_VEICULO},
    {"destino", 30, 90, C17, DestinoJastel},
    {"HoraLacreImpressa", 31, 35, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 31, 90, C17, NUMERO_LACRE},
    {"edVias", 33, 71, PADRAO, ViasImpressas, TemVias},
};
constexpr TPosicaoValor kJastelData[] = {
    {"ponto de embarque", 35, 54, NORMAL, PontoEmbarque21},
    {"DiaEmissao", 35, 92, NORMAL, DiaEmissao},
    {"MesEmissao", 35, 102, NORMAL, MesEmissao},
    {"AnoEmissao", 35, 132, NORMAL, AnoEmissao2},
};
// The measure: the trimmed memo and the trimmed order observation, joined without a blank.
int MedidaJastel(const TImpressao& i, const std::string&) {
    // For the memo "ABC" and the order text "DE" the measure is 5, while ObservacaoPedidos gives
    // "ABC DE", 6 characters. The string argument is not used.
    return Texto::Tamanho(Texto::Apara(Motor::TextoMemo(*i.Form->Memo1)) +
                          Texto::Apara(i.Form->Q_Pedidos->FieldByName("OBSERVACAO_CERTIFICADO").AsString()));
}
// CondicaoFechamento is not set here, so it keeps its default, unlike in the two sheets that name
// cfTextoObservacao.
const TLinhasMemo kJastel{.Cabecalho = CabecalhoSifEmpresa, .Observacao = ObservacaoPedidos, .Medida = MedidaJastel,
                          .LinhaTemperatura = true};

// ---- Xarnel ----
constexpr const char* Q_DataFaturamento =
    "SELECT Orvek_ven.pkg_nota_saida.data_faturamento(:CODIGO_EMPRESA) Data_Faturamento \n  FROM dual ";

// reDataFaturamento: the company's invoicing date. The company code is bound; only "no date"
// falls back to today, and a database error reaches the host: a legal document never prints
// today's date because a query failed.
core::DateTime DataFaturamento(const TImpressao& imp) {
    db::Query q("Data_Base");
    q.SQL().add(Q_DataFaturamento);
    // The code is taken from the report's current row, so the report must be open and placed on a
    // row before the date is asked for.
    q.ParamByName("CODIGO_EMPRESA").SetValue(imp.Relatorio().FieldByName("CODIGO_EMPRESA").Value());
    q.Open();
    // The empty result is tested first, so that the column is read only when there is a row.
    if (q.IsEmpty() || q.Fields(0).IsNull()) return Motor::Hoje();
    return q.Fields(0).AsDateTime();
}

// The sender goes in without the company's SIF, unlike in CabecalhoSifEmpresa, and both parties
// pass through EditOu.
void CabecalhoXarnel(TImpressao& imp) {
    TF_CertificadoInspecao& f = *imp.Form;
    const core::DateTime d = f.edit_data_emissao->Date();
    // The query runs only when the form has no date, because the conditional evaluates just the
    // chosen side.
    imp.DataEmissao = d.value > 0 ? d : DataFaturamento(imp);
    imp.RemetenteCabecalho = EditOu(f.edit_remetente, imp.Campo("REMETENTE"));
    imp.ConsignatarioCabecalho = EditOu(f.edit_consignatario, imp.Campo("CONSIGNATARIO"));
    imp.TextoObservacao = ObservacaoPedidos(imp);
}
// Cut by a count of characters, not measured against the weight that follows.
std::string Descricao50(const TImpressao& i) { return Texto::Copia(i.Campo("DESCRICAO"), 1, 50); }
// Padded on the left so that the figures line up at their right end. At one character a column, 10
// from column 55 end at 64, before the quantity at 66; its 7 end at 72, before the kind of package
// at 78.
std::string Peso10(const TImpressao& i) { return AlinhaDireita(FormataPeso(i.CampoNumero("PESO")), 10); }
std::string Quantidade7(const TImpressao& i) { return AlinhaDireita(FormataQuantidade(i.CampoNumero("QUANTIDADE")), 7); }
std::string XarnelSif(const TImpressao& i) { return "XARNEL - SIF " + i.Campo("SIF"); }
std::string Xarnel(const TImpressao&) { return "XARNEL"; }
// Prints the edit's text as typed, where the Jastel frame goes through ViasImpressas.
std::string ViasTexto(const TImpressao& i) { return i.Form->edVias->Text(); }
// Reads the field even on a transfer; PontoEmbarque21 would take the transfer edit then.
std::string PontoEmbarque21Campo(const TImpressao& i) { return Texto::Copia(i.Campo("PONTO_EMBARQUE"), 1, 21); }
constexpr TPosicaoValor kXarnelItem[] = {
    {"DESCRICAO", 0, 4, C17, Descricao50},
    {"PESO", 0, 55, PADRAO, Peso10},
    {"QUANTIDADE", 0, 66, PADRAO, Quantidade7},
    {"NATUREZA_VOLUME", 0, 78, PADRAO, NATUREZA_VOLUME},
};
// Has no entry for the page's weight or quantity. The sender is RemetenteCabecalho in every case,
// so the transfer edits used by the other two sheets have no effect here.
constexpr TPosicaoValor kXarnelMoldura[] = {
    {"NOTAS", 24, 12, PADRAO, NOTAS},
    {"edSerie", 24, 45, PADRAO, Serie},
    {"edGrau1 edGrau2", 24, 75, PADRAO, Graus},
    {"remetente", 26, 18, PADRAO, Remetente},
    {"consignatario", 26, 56, PADRAO, ConsignatarioJastel},
    {"XARNEL - SIF", 27, 17, PADRAO, XarnelSif},
    {"XARNEL", 28, 23, PADRAO, Xarnel},
    {"NOME_EMPRESA", 28, 56, PADRAO, NomeEmpresa},
    {"PLACA_VEICULO", 29, 18, PADRAO, PLACA_VEICULO},
    {"destino", 29, 53, PADRAO, DestinoJastel},
    {"HoraLacreImpressa", 30, 24, PADRAO, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 31, 13, PADRAO, NUMERO_LACRE},
    {"edVias", 32, 55, PADRAO, ViasTexto, TemVias},
};
constexpr TPosicaoValor kXarnelData[] = {
    {"PONTO_EMBARQUE", 34, 47, C17, PontoEmbarque21Campo},
    {"DiaEmissao", 34, 66, PADRAO, DiaEmissao},
    {"MesEmissao", 34, 71, PADRAO, MesEmissao},
    {"AnoEmissao", 34, 89, PADRAO, AnoEmissao2},
};
// LinhaTemperatura is left at its default because the temperature already has its place in the
// frame, on row 24.
const TLinhasMemo kXarnel{.Cabecalho = CabecalhoXarnel,
                          .CondicaoFechamento = TCondicaoFechamento::cfTextoObservacao,
                          .Observacao = TextoObservacao};

}  // namespace

// Prints through RDprint2. The 14 item rows from 15 end at row 28, and the frame starts at 30. The
// rule for the sender with the company's SIF is carried out by CabecalhoSifEmpresa, which doesn't
// test the flag, so hook and flag must be changed together.
const TLayoutDocumentoSanitario& LayoutJastelPara() {
    static const TLayoutDocumentoSanitario l = [] {
        TLayoutDocumentoSanitario l;
        l.NomeExportacao = "ex_impressao_certificado_sanitario_jastel_para";
        l.Rotina = "Impressao_Certificado_Sanitario_Jastel_Para";
        l.ComponenteImpressao = TComponenteImpressao::ciRDprint2;
        l.AjustePagina.AjustaFonte = true;
        l.AjustePagina.TamanhoFonte = print::CharSize::S17cpp;
        l.Variantes[0] = {15, 14, 0, kJastelParaItem, kJastelParaMoldura, kJastelParaData};
        l.QuebraPagina = {true, "CONTINUA...", 0, 122, C17, true};
        l.RegraObservacao = {TComposicaoObservacao::coMemoMaisCertificado, 126, 4, false, 0, 3, C17};
        l.Fechamento = {"*", 73, 4, NORMAL};
        l.RegrasEspeciais = TRegraEspecial::reRemetenteComSifEmpresa | TRegraEspecial::reLinhaTemperatura;
        l.LinhasMemo = &kJastelPara;
        l.Driver = DriverLinhasMemo;
        return l;
    }();
    return l;
}

// The 10 item rows from 15 end at row 24 and the frame starts at 25, so one more item row would
// print over the invoice numbers.
const TLayoutDocumentoSanitario& LayoutJastel() {
    static const TLayoutDocumentoSanitario l = [] {
        TLayoutDocumentoSanitario l;
        l.NomeExportacao = "ex_impressao_certificado_sanitario_jastel";
        l.Rotina = "Impressao_Certificado_Sanitario_Jastel";
        l.AjustePagina.AjustaFonte = true;
        l.AjustePagina.TamanhoFonte = print::CharSize::S17cpp;
        l.Variantes[0] = {15, 10, 0, kJastelItem, kJastelMoldura, kJastelData};
        l.QuebraPagina = {true, "CONTINUA...", 24, 124, C17, true};
        l.RegraObservacao = {TComposicaoObservacao::coMemoMaisCertificado, 126, 6, false, 0, 0, C17};
        l.Fechamento = {"*", 73, 6, NORMAL};
        l.RegrasEspeciais = TRegraEspecial::reRemetenteComSifEmpresa | TRegraEspecial::reLinhaTemperatura;
        l.LinhasMemo = &kJastel;
        l.Driver = DriverLinhasMemo;
        return l;
    }();
    return l;
}

// The 10 item rows from 12 end at row 21, and the frame starts at 24. odFaturamento names the date
// source that CabecalhoXarnel applies by calling DataFaturamento, so the two belong together.
const TLayoutDocumentoSanitario& LayoutXarnel() {
    static const TLayoutDocumentoSanitario l = [] {
        TLayoutDocumentoSanitario l;
        l.NomeExportacao = "ex_impressao_certificado_sanitario_xarnel";
        l.Rotina = "Impressao_Certificado_Sanitario_Xarnel";
        l.AjustePagina.QteLinhas = 44;
        // Widths must stay inside these 94 columns: the observation, 86 characters from column 4,
        // ends at 89, and the closing line, 90 from column 3, ends at 92.
        l.AjustePagina.QteColunas = 94;
        l.AjustePagina.AjustaFonte = true;
        l.AjustePagina.TamanhoFonte = print::CharSize::S10cpp;
        l.OrigemDataEmissao = TOrigemData::odFaturamento;
        l.Variantes[0] = {12, 10, 0, kXarnelItem, kXarnelMoldura, kXarnelData};
        l.QuebraPagina = {true, "CONTINUA...", 22, 4, PADRAO, true};
        l.RegraObservacao = {TComposicaoObservacao::coMemoMaisCertificado, 86, 4, false, 0, 3, PADRAO};
        l.Fechamento = {"*", 90, 3, PADRAO};
        l.LinhasMemo = &kXarnel;
        l.Driver = DriverLinhasMemo;
        return l;
    }();
    return l;
}
