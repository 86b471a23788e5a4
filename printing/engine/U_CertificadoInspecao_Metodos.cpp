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
    Diversos = ConsignatarioAnterior != ConsignatarioAtual && DestinoAnterior != DestinoAtual && QuantidadePedidos > 1;
    DiversosVerificado = true;
}

std::string TF_CertificadoInspecao::RetiraQuebraLinha(const std::string& Texto) { return SemQuebras(Texto); }

std::string TF_CertificadoInspecaoAvulsa::RetiraQuebraLinha(const std::string& Texto) { return SemQuebras(Texto); }
