// The stand-alone sanitary certificate (TF_CertificadoInspecaoAvulsa): the items typed in the
// form, a closing line, the observation padded with "X" to the end of the page, and the frame.
#include "frame/Rotinas.h"
#include "platform/core/Number.h"
#include "printing/certificates/Posicoes.h"
#include "printing/certificates/Sheets.h"

using namespace Valores;
using Posicoes::C17;
using Posicoes::NORMAL;

namespace {

// Content rows run from 11 to 22: with LinhaAtual at 23, Cheia() gets 23 - 11 = 12 and turns true.
// Moldura starts printing at row 24, so raising either number by more than one row in all runs the
// items into the frame.
constexpr int kPrimeira = 11;
constexpr int kLinhas = 12;
constexpr int kLargura = 126;

// A NULL weight or volume counts as zero, so one incomplete item doesn't stop the page sum.
core::Currency Exato(const db::Field& f) { return f.IsNull() ? core::Currency() : f.AsCurrency(); }

// Holds references to the caller's objects, so it must not outlive the DriverAvulso call that
// builds it. It is filled by position there: a field added or moved here must be matched in that
// brace list.
struct Avulsa {
    TImpressao& imp;
    TF_CertificadoInspecaoAvulsa& f;
    db::Query& q;
    core::Currency volumePagina;  // with PesoPagina, the page's exact sums
    // 0 means that no item has been printed yet; it can't be mistaken for an item's row, since
    // those start at 11.
    int ultimoItem = 0;
    std::string consignatario, destino, remetente, embarcador;

    bool Cheia() const { return imp.LinhaAtual - kPrimeira >= kLinhas; }

    // Reads PesoPagina and volumePagina as they stand, so it must run after the page's last item
    // is added and before the sums are cleared.
    void Moldura() {
        print::RowColumnPrinter& rd = *imp.Rd;
        rd.ImpF(24, 22, f.Edit8->Text(), C17);
        rd.ImpF(24, 52, f.Edit9->Text(), C17);
        rd.ImpF(24, 76, Peso15(imp.PesoPagina), C17);
        rd.ImpF(24, 97, Quantidade10(volumePagina), C17);
        rd.ImpF(24, 116, f.Edit10->Text() + " " + f.Edit11->Text(), C17);
        rd.ImpF(26, 86, remetente, C17);
        rd.ImpF(27, 86, consignatario, C17);
        rd.ImpF(28, 86, embarcador, C17);
        rd.ImpF(28, 36, f.Edit14->Text(), C17);
        rd.ImpF(29, 29, f.Edit3->Text(), C17);
        rd.ImpF(29, 86, destino, C17);
        rd.ImpF(30, 30, f.Edit5->Text(), C17);
        rd.ImpF(30, 86, f.Edit6->Text() + " / " + f.Edit14->Text(), C17);
        rd.ImpF(31, 61, f.Edit7->Text(), C17);
        // Read once, so that day, month and year belong to the same date even if midnight passes
        // while the frame prints.
        const core::DateTime hoje = Motor::Hoje();
        rd.ImpF(34, 76, Dia(hoje), NORMAL);
        rd.ImpF(34, 86, Mes(hoje), NORMAL);
        rd.ImpF(34, 126, Ano2(hoje), NORMAL);
    }

    // The frame and the mark belong to the page being closed, so both are printed before
    // Novapagina() moves on.
    void NovaPagina(bool continua) {
        Moldura();
        // Before the first item there is no item row to carry the mark.
        if (continua && ultimoItem > 0) imp.Rd->ImpF(ultimoItem, 124, "CONTINUA...", C17);
        imp.LinhaAtual = kPrimeira;
        imp.Rd->Novapagina();
        // Cleared only after Moldura has printed them, which makes each frame show its own page's
        // totals and not a running sum.
        imp.PesoPagina = volumePagina = core::Currency();
    }
};

}  // namespace

// NovaPagina frames each page that overflows; the last page is framed by the closing call to
// Moldura, so an empty query still yields one framed page.
void DriverAvulso(TImpressao& imp) {
    TF_CertificadoInspecaoAvulsa& f = *imp.Avulsa;
    Avulsa a{imp, f, *f.Q_Certificado_Avulsa, {}, 0, {}, {}, {}, {}};
    std::string observacao = Texto::Apara(Motor::TextoMemo(*f.Memo1));
    imp.LinhaAtual = kPrimeira;
    imp.PesoPagina = core::Currency();
    a.q.First();
    a.consignatario = f.Edit2->Text();
    a.destino = f.Edit4->Text();
    a.remetente = f.Edit13->Text();
    a.embarcador = f.Edit15->Text();

    while (!a.q.Eof()) {
        // Tested before printing, not after: exactly 12 items leave LinhaAtual at 23 without
        // opening a second page. Breaks between items carry no "CONTINUA...".
        if (a.Cheia()) a.NovaPagina(false);
        const std::string peso = Peso15(a.q.FieldByName("PESO").AsFloat());
        // The weight is formatted first because the description is cut to fit before it at column
        // 76.
        imp.Rd->ImpF(imp.LinhaAtual, 9, Motor::CortaAntesDe(*imp.Rd, 9, a.q.FieldByName("DESCRICAO").AsString(), C17, 76, peso, C17), C17);
        imp.Rd->ImpF(imp.LinhaAtual, 76, peso, C17);
        imp.Rd->ImpF(imp.LinhaAtual, 97, Quantidade10(a.q.FieldByName("VOLUME").AsFloat()), C17);
        imp.Rd->ImpF(imp.LinhaAtual, 110, a.q.FieldByName("NATUREZA").AsString(), C17);
        a.volumePagina += Exato(a.q.FieldByName("VOLUME"));
        imp.PesoPagina += Exato(a.q.FieldByName("PESO"));
        a.q.Next();
        a.ultimoItem = imp.LinhaAtual;
        ++imp.LinhaAtual;
    }

    if (!f.Memo1->Lines().empty() || !a.Cheia()) {
        if (a.Cheia()) a.NovaPagina(true);
        // At the first row there is no item above to close, either because the query was empty or
        // because a new page has just begun.
        if (imp.LinhaAtual != kPrimeira) {
            imp.Rd->ImpF(imp.LinhaAtual, 9, ReplicaCaractere('*', 73), NORMAL);
            ++imp.LinhaAtual;
        }
    }
    if (!a.Cheia()) {
        // Runs on until the text is used up and the page is full, so an empty observation still
        // gives rows of "X". With 3 items and 200 characters, the items take rows 11 to 13, the
        // asterisks 14, the first 126 characters 15, the other 74 plus 52 "X" row 16, and plain
        // "X" rows 17 to 22.
        while (!observacao.empty() || !a.Cheia()) {
            if (a.Cheia()) a.NovaPagina(true);
            const int tamanho = Texto::Tamanho(observacao);
            if (tamanho < kLargura) observacao += ReplicaTexto("X", kLargura - tamanho);
            imp.Rd->ImpF(imp.LinhaAtual, 9, f.RetiraQuebraLinha(Texto::Apara(Texto::Copia(observacao, 1, kLargura))), C17);
            observacao = Texto::Apaga(observacao, kLargura);
            ++imp.LinhaAtual;
        }
    }
    a.Moldura();
}

// Built on the first call and shared afterwards. DriverAvulso takes its columns and texts from its
// own constants and literals, not from this record, so a change of position has to be made in
// both.
const TLayoutDocumentoSanitario& LayoutAvulsoRostani() {
    static const TLayoutDocumentoSanitario l = [] {
        TLayoutDocumentoSanitario l;
        l.NomeExportacao = "ex_impressao_certificado_sanitario_avulso_rostani";
        l.Rotina = "Impressao_Certificado_Sanitario_Avulso_Rostani";
        l.Formulario = TFormularioDocumento::fdAvulso;
        l.Variantes[0] = {kPrimeira, kLinhas, 0, {}, {}, {}};
        l.QuebraPagina = {true, "CONTINUA...", 0, 124, C17, true};
        l.RegraObservacao = {TComposicaoObservacao::coMemo, kLargura, 9, false, 0, 0, C17};
        l.Enchimento = {"X", kLargura, 9, C17};
        l.Fechamento = {"*", 73, 9, NORMAL};
        l.ChamaVerificaDiversos = false;
        l.Driver = DriverAvulso;
        return l;
    }();
    return l;
}
