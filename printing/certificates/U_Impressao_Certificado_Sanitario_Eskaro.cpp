// The Eskaro certificate: its sheet on the memo-lines flow, and its page frame, an operation
// of the host's certificate form (TF_CertificadoInspecao.ImprimirRodapeCertificadoEskaro).
#include "frame/Rotinas.h"
#include "platform/core/Number.h"
#include "printing/certificates/Posicoes.h"
#include "printing/certificates/Sheets.h"

using namespace Valores;
using Posicoes::C17;
using Posicoes::EXPANDIDO;
using Posicoes::NORMAL;

namespace {

// ---- the frame ----

bool Dados(const TImpressao& i) {
    // Decides between paired entries of the frame tables, and whether the SIF stands on row 28.
    return i.Form->Q_Verifica_Imprime_Dados->FieldByName("IMPRIME_DADOS_CERTIFICADO").AsFloat() == 1;
}
// Kept as the exact negation of Dados, so that paired entries, such as the dates on rows 33 and 34
// of kRodapeC, never print together.
bool SemDados(const TImpressao& i) { return !Dados(i); }
// A date set on the form wins; a value of 0 or less counts as not set and falls back to
// DATA_EMISSAO of the report's current row.
core::DateTime DataEskaro(const TImpressao& i) {
    const core::DateTime d = i.Form->edit_data_emissao->Date();
    return d.value > 0 ? d : i.Relatorio().FieldByName("DATA_EMISSAO").AsDateTime();
}
std::string DiaE(const TImpressao& i) { return Dia(DataEskaro(i)); }
std::string MesE(const TImpressao& i) { return Mes(DataEskaro(i)); }
std::string AnoE(const TImpressao& i) { return Ano4(DataEskaro(i)); }
std::string Totais(const TImpressao&) { return "Totais"; }
// Comes from the form, not from the TImpressao passed in. ImprimirRodapeCertificadoEskaro
// refreshes PesoRodape under billing method C only; otherwise this prints what the form already
// holds.
std::string PesoRodape(const TImpressao& i) { return Peso15(i.Form->PesoRodape); }
std::string QuantidadeRodape12(const TImpressao& i) { return AlinhaDireita(FormataQuantidade(i.Form->QuantidadeRodape), 12); }
std::string QuantidadeRodape10(const TImpressao& i) { return Quantidade10(i.Form->QuantidadeRodape); }
std::string ObsGeral(const TImpressao& i) { return i.Form->edObsGeral->Text(); }
std::string PontoEmbarque(const TImpressao& i) { return Transferencia(i) ? i.Form->edtPontoEmbarque->Text() : i.Campo("PONTO_EMBARQUE"); }
// Order of choice: on a transfer the transfer edit, even if empty; otherwise the typed sender;
// otherwise the report's field.
std::string RemetenteEskaro(const TImpressao& i) {
    if (Transferencia(i)) return i.Form->edtRemetente->Text();
    const std::string e = i.Form->edit_remetente->Text();
    return e.empty() ? i.Campo("REMETENTE") : e;
}
std::string CidadeEmpresa(const TImpressao& i) { return i.Form->Q_Empresa->FieldByName("CIDADE").AsString(); }
std::string NomeEmpresa(const TImpressao& i) { return i.Form->Q_Empresa->FieldByName("NOME_EMPRESA").AsString(); }
std::string MarcaEskaro(const TImpressao& i) { return Transferencia(i) ? i.Form->edtMarca->Text() : std::string("ESKARO"); }
std::string MarcaOutro(const TImpressao& i) { return Transferencia(i) ? i.Form->edtMarca->Text() : i.Campo("MARCA"); }
// The typed consignee wins even over "DIVERSOS". Transfers play no part here, unlike in the sender
// and the shipper.
std::string ConsignatarioEskaro(const TImpressao& i) {
    const std::string e = i.Form->edit_consignatario->Text();
    if (!e.empty()) return e;
    return i.Form->Diversos ? std::string("DIVERSOS") : i.Form->ConsignatarioAnterior;
}
std::string Origem(const TImpressao& i) {
    return Transferencia(i) ? i.Form->edtEstabelecimentoOrigem->Text() : i.Campo("ESTABELECIMENTO_ORIGEM");
}
// Under billing method C the SIF label follows on the origin's row, at 52: a long origin is cut
// at a word before it rather than printed under it.
std::string OrigemAntesDoSif(const TImpressao& i) {
    // The columns 36 and 52 repeat the origin's entry in kRodapeC and the label printed by
    // ImprimirRodapeCertificadoEskaro. Both are shifted by DeslocamentoColuna there, so the limit
    // has to be shifted here too; that leaves 16 columns for the origin.
    const int desloca = i.Form->DeslocamentoColuna;
    return Motor::CortaAntesDe(*i.Rd, 36 + desloca, Origem(i), C17, 52 + desloca, "S.I.F.", C17);
}
std::string EmbarcadorEskaro(const TImpressao& i) { return Transferencia(i) ? i.Form->edtEmbarcador->Text() : i.Campo("EMBARCADOR"); }
std::string SifLinha(const TImpressao& i) { return "S.I.F. " + i.Campo("SIF"); }
// The vehicle, cut at a word before "S.I.F. " and the SIF where the frame prints them on its row.
std::string TransporteAntesDoSif(const TImpressao& i) {
    const int desloca = i.Form->DeslocamentoColuna;
    // Without the company data no SIF follows on the row, so the vehicle can print whole.
    // Otherwise 27 and 47 must match the entries of kRodapeC.
    if (!Dados(i)) return MEIO_TRANSPORTE(i);
    return Motor::CortaAntesDe(*i.Rd, 27 + desloca, MEIO_TRANSPORTE(i), C17, 47 + desloca, SifLinha(i), C17);
}
std::string Rodoviario(const TImpressao& i) { return "Rodoviário - " + i.Campo("MEIO_TRANSPORTE"); }

// Frame under billing method C. Columns are given before DeslocamentoColuna is added. The company
// data flag moves the date from row 33 to row 34 and the city from row 33 to row 26.
constexpr TPosicaoValor kRodapeC[] = {
    {"Totais", 22, 80, C17, Totais},
    {"PesoRodape", 22, 88, C17, PesoRodape},
    {"QuantidadeRodape", 22, 107, C17, QuantidadeRodape12},
    {"notas", 23, 25, C17, NotasImpressas},
    {"edSerie", 23, 75, C17, Serie},
    {"temperatura", 23, 129, C17, Graus},
    {"edObsGeral", 24, 5, EXPANDIDO, ObsGeral},
    {"ponto de embarque", 25, 28, C17, PontoEmbarque},
    {"remetente", 25, 92, C17, RemetenteEskaro},
    {"CIDADE", 26, 37, C17, CidadeEmpresa, Dados},
    {"marca", 26, 27, C17, MarcaEskaro},
    {"consignatario", 26, 96, C17, ConsignatarioEskaro},
    {"origem", 27, 36, C17, OrigemAntesDoSif},
    {"embarcador", 27, 93, C17, EmbarcadorEskaro},
    {"S.I.F. SIF", 28, 47, C17, SifLinha, Dados},
    {"MEIO_TRANSPORTE", 28, 27, C17, TransporteAntesDoSif},
    {"destino", 28, 88, C17, DestinoImpresso},
    {"hora do lacre", 29, 39, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 30, 20, C17, NUMERO_LACRE},
    {"vias", 31, 93, C17, ViasImpressas, TemVias},
    {"CIDADE", 33, 71, NORMAL, CidadeEmpresa, SemDados},
    {"dia", 33, 109, NORMAL, DiaE, SemDados},
    {"mes", 33, 121, NORMAL, MesE, SemDados},
    {"ano", 33, 150, NORMAL, AnoE, SemDados},
    {"dia", 34, 84, NORMAL, DiaE, Dados},
    {"mes", 34, 96, NORMAL, MesE, Dados},
    {"ano", 34, 125, NORMAL, AnoE, Dados},
};
// Frame for the other billing methods. Here the date stays on row 34 either way, and the flag
// changes the vehicle instead: the plain text at column 35, or "Rodoviário - " and the field at
// 39.
constexpr TPosicaoValor kRodapeOutro[] = {
    {"PesoRodape", 23, 77, C17, PesoRodape},
    {"QuantidadeRodape", 23, 97, C17, QuantidadeRodape10},
    {"notas", 23, 30, C17, NotasImpressas},
    {"edSerie", 23, 60, C17, Serie},
    {"temperatura", 23, 113, C17, Graus},
    {"edObsGeral", 25, 15, EXPANDIDO, ObsGeral},
    {"CIDADE", 26, 37, C17, CidadeEmpresa, Dados},
    {"NOME_EMPRESA", 26, 103, C17, NomeEmpresa, Dados},
    {"consignatario", 27, 103, C17, ConsignatarioEskaro},
    {"marca", 27, 33, C17, MarcaOutro},
    {"S.I.F. SIF", 28, 47, C17, SifLinha, Dados},
    {"NOME_EMPRESA", 28, 103, C17, NomeEmpresa, Dados},
    {"MEIO_TRANSPORTE", 29, 35, C17, MEIO_TRANSPORTE, SemDados},
    {"Rodoviário - MEIO_TRANSPORTE", 29, 39, C17, Rodoviario, Dados},
    {"destino", 29, 96, C17, DestinoImpresso},
    {"hora do lacre", 30, 47, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 30, 100, C17, NUMERO_LACRE},
    {"vias", 31, 87, C17, ViasImpressas, TemVias},
    {"CIDADE", 34, 55, NORMAL, CidadeEmpresa, SemDados},
    {"dia", 34, 94, NORMAL, DiaE},
    {"mes", 34, 106, NORMAL, MesE},
    {"ano", 34, 135, NORMAL, AnoE},
};

// Puts DeslocamentoColuna back however the SIF list ends, an exception included.
class DeslocamentoGuardado {
public:
    // Keeps a reference to the field and a copy of its value, so the field must outlive the guard.
    explicit DeslocamentoGuardado(int& campo) : campo_(campo), guardado_(campo) {}
    ~DeslocamentoGuardado() { campo_ = guardado_; }
    // Copying is barred because a second guard's destructor would write the old value again at
    // another moment.
    DeslocamentoGuardado(const DeslocamentoGuardado&) = delete;
    DeslocamentoGuardado& operator=(const DeslocamentoGuardado&) = delete;

private:
    int& campo_;
    int guardado_;
};

// ---- the driver's sheet ----

void CabecalhoEskaro(TImpressao& imp) {
    // Under method C the item columns move 10 to the left; Finalizado adds the same Deslocamento,
    // so its 140 becomes 130.
    imp.ConsignatarioCabecalho = imp.Campo("CONSIGNATARIO");
    imp.DestinoCabecalho = imp.Campo("DESTINO");
    // reDeslocamentoItensFaturamentoC
    imp.Deslocamento = Motor::MetodoC() ? -10 : 0;
}
void CarimboEskaro(TImpressao& imp) {
    // With no rows in the report there are no lots to stamp, so the stamping is skipped.
    if (!imp.Relatorio().IsEmpty()) Motor::CarimbaLotes(imp, TCarimboLotes::clClausulaIn);
}
// Hands the header texts and the running page sums back to the form after an item. The frame
// depends on this: it builds a TImpressao of its own, whose sums are not these, and under method C
// takes its totals from QuantidadeAcumulada and PesoAcumulado.
void DevolucaoEskaro(TImpressao& imp) {
    TF_CertificadoInspecao& f = *imp.Form;
    f.ConsignatarioSalvo = imp.ConsignatarioCabecalho;
    f.DestinoSalvo = imp.DestinoCabecalho;
    f.QuantidadeAcumulada = imp.QuantidadePagina.toDouble();
    f.PesoAcumulado = imp.PesoPagina.toDouble();
}
void MolduraEskaro(TImpressao& imp) { imp.Form->ImprimirRodapeCertificadoEskaro(); }
// reMarcaFinalizado
void Finalizado(TImpressao& imp) {
    // Marks the last item's row only once the counter has reached 10, the row count of the
    // layout's variant. The free column is sought for the bare word, while the printed text
    // carries three blanks more.
    if (imp.ContadorItens >= 10)
        imp.Rd->ImpF(imp.LinhaUltimoItem, Motor::ColunaLivre(*imp.Rd, imp.LinhaUltimoItem, 140 + imp.Deslocamento, "FINALIZADO", C17),
                     "FINALIZADO   ", C17);
}
std::string ObservacaoMemo(const TImpressao& i) { return Motor::TextoMemo(*i.Form->Memo1); }

std::string Quantidade12(const TImpressao& i) { return AlinhaDireita(FormataQuantidade(i.CampoNumero("QUANTIDADE")), 12); }
// The row is 0 because it changes from item to item; the table fixes only the columns.
constexpr TPosicaoValor kItem[] = {
    {"DESCRICAO", 0, 20, C17, DESCRICAO},
    {"PESO", 0, 98, C17, PESO},
    {"QUANTIDADE", 0, 117, C17, Quantidade12},
    {"NATUREZA_VOLUME", 0, 137, C17, NATUREZA_VOLUME},
};
// AposItem and Moldura share no argument for the totals: these travel through the form, so the
// first must have run for the last item before the second prints.
const TLinhasMemo kEskaro{.Cabecalho = CabecalhoEskaro,
                          .AntesDosItens = CarimboEskaro,
                          .AposItem = DevolucaoEskaro,
                          .Moldura = MolduraEskaro,
                          .AntesDoFechamento = Finalizado,
                          .Observacao = ObservacaoMemo};

}  // namespace

// Prints the frame, then the SIF list, then the observation. The local TImpressao is given only
// Form and Rd; a value function added to the tables that needs any other member would find it as
// constructed, not as the driver left it.
void TF_CertificadoInspecao::ImprimirRodapeCertificadoEskaro() {
    TImpressao i;
    i.Form = this;
    i.Rd = RDprint1;
    const bool c = Motor::MetodoC();
    if (c) {
        // Must come before ImprimePosicoes, since PesoRodape and the two quantity functions read
        // these fields while the table prints.
        QuantidadeRodape = QuantidadeAcumulada;
        PesoRodape = PesoAcumulado;
    }
    Motor::ImprimePosicoes(i, c ? TPosicoes(kRodapeC) : TPosicoes(kRodapeOutro), DeslocamentoColuna);

    // The SIF list.
    Q_SIF->Close();
    // Closed and opened again so that the list is read anew for this frame.
    Q_SIF->Open();
    // Row 27 is the origin's row in kRodapeC; row 28 is where kRodapeOutro prints the SIF.
    const int linha = c ? 27 : 28;
    if (c) RDprint1->ImpF(linha, 52 + DeslocamentoColuna, "S.I.F.", C17);
    // The list follows "S.I.F. " and the current SIF where the frame printed them on its row.
    int inicio = c ? 58 : 52;
    // The current SIF starts at 47, so the list must begin after its text. If that text measures
    // 11 columns, the list starts at 47 + 11 = 58 instead of 52. The blank put before each SIF
    // keeps the two apart.
    if (!c && Dados(i)) inicio = std::max(inicio, 47 + print::TextWidth(SifLinha(i)));
    if (!Q_SIF->IsEmpty()) {
        // The loop uses DeslocamentoColuna itself as its cursor. With method C and an offset of 0,
        // three SIFs print at 58, 63 and 68, and the field would end at 15. The guard's scope
        // closes before the observation, which needs the original offset.
        DeslocamentoGuardado guarda(DeslocamentoColuna);
        Q_SIF->First();
        while (!Q_SIF->Eof()) {
            RDprint1->ImpF(linha, inicio + DeslocamentoColuna, " " + Q_SIF->FieldByName("SIF").AsString(), C17);
            DeslocamentoColuna += 5;
            Q_SIF->Next();
        }
    }

    // The order's observation, under billing method C only.
    if (c) {
        // Printed in at most two pieces of 82 characters, on rows 29 and 30, so printing ends at
        // character 164. A text of 100 characters gives 82 and 18; a rest made only of blanks
        // prints no second row.
        std::string obs = Texto::Apara(Q_Relatorio->FieldByName("OBSERVACAO_CERTIFICADO").AsString());
        if (!obs.empty()) {
            RDprint1->ImpF(29, 74 + DeslocamentoColuna, RetiraQuebraLinha(Texto::Apara(Texto::Copia(obs, 1, 82))), C17);
            obs = Texto::Apaga(obs, 82);
            if (!Texto::Apara(obs).empty())
                RDprint1->ImpF(30, 74 + DeslocamentoColuna, RetiraQuebraLinha(Texto::Apara(Texto::Copia(obs, 1, 82))), C17);
        }
    }
}

// The variant has item columns but empty frame and date tables, because MolduraEskaro prints both
// through the form. The hooks in kEskaro don't test CarimboLotes, DevolucaoFormulario or
// RegrasEspeciais, so changing one of these values doesn't change what the hooks do.
const TLayoutDocumentoSanitario& LayoutEskaro() {
    static const TLayoutDocumentoSanitario l = [] {
        TLayoutDocumentoSanitario l;
        l.NomeExportacao = "ex_impressao_certificado_sanitario_eskaro";
        l.Rotina = "Impressao_Certificado_Sanitario_Eskaro";
        l.Variantes[0] = {12, 10, 0, kItem, {}, {}};
        l.QuebraPagina = {true, "CONTINUA...", 21, 140, C17, true};
        l.RegraObservacao = {TComposicaoObservacao::coMemo, 126, 15, false, 0, 3, C17};
        l.Fechamento = {"*", 89, 15, NORMAL};
        l.CarimboLotes = TCarimboLotes::clClausulaIn;
        l.EtiquetaPrograma = "/*PRG# 6111*/";
        l.DevolucaoFormulario = TDevolucao::dvSalvos | TDevolucao::dvAcumulados;
        l.RegrasEspeciais = TRegraEspecial::reDeslocamentoItensFaturamentoC | TRegraEspecial::reMarcaFinalizado;
        l.LinhasMemo = &kEskaro;
        l.Driver = DriverLinhasMemo;
        return l;
    }();
    return l;
}
