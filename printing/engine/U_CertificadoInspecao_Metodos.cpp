// The methods of the host's certificate forms that DiziviRador carries and runs on the live
// form: the several-consignees decision and the line-break removal.
#include "frame/U_ORVEK.h"
#include "host/U_CertificadoInspecao.h"
#include "printing/engine/U_ImpressaoDocumentoSanitario.h"

namespace {

std::string SemQuebras(const std::string& texto) {
    std::string out = texto;
    const std::size_t n = Texto::Apara(texto).empty() ? 0 : Texto::Copia(texto, 1, Texto::Tamanho(Texto::Apara(texto))).size();
    // Line breaks are single bytes: positions 1 .. Length(Trim(Texto)) of the text itself.
    for (std::size_t i = 0; i < n && i < out.size(); ++i)
        if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';
    return out;
}

}  // namespace

void TF_CertificadoInspecao::VerificaDiversos() {
    if (Motor::MetodoC()) {
        ConsignatarioAnterior = ConsignatarioSalvo;
        DestinoAnterior = DestinoSalvo;
    }
    ConsignatarioAtual = Q_Relatorio->FieldByName("CONSIGNATARIO").AsString();
    DestinoAtual = Q_Relatorio->FieldByName("DESTINO").AsString();
    if (DiversosVerificado) return;
    // Decided on every item of the print, not only on the row after the first: a print whose
    // first order has several items would otherwise name its customer with the town of the
    // last one. The walk leaves the item query where the layout had it.
    Diversos = false;
    if (QuantidadePedidos > 1) {
        db::Query& q = *Q_Relatorio;
        const bool fim = q.Eof();
        const int registro = q.RecNo();
        for (q.First(); !q.Eof() && !Diversos; q.Next())
            Diversos = ConsignatarioAnterior != q.FieldByName("CONSIGNATARIO").AsString() &&
                       DestinoAnterior != q.FieldByName("DESTINO").AsString();
        if (fim) {
            q.Last();
            q.Next();
        } else {
            q.SetRecNo(registro);
        }
    }
    DiversosVerificado = true;
}

std::string TF_CertificadoInspecao::RetiraQuebraLinha(const std::string& Texto) { return SemQuebras(Texto); }

std::string TF_CertificadoInspecaoAvulsa::RetiraQuebraLinha(const std::string& Texto) { return SemQuebras(Texto); }
