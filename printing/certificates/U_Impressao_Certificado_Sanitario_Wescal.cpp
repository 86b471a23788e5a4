// The large certificate sheets of Wescal and Vendril.
#include "printing/certificates/Posicoes.h"
#include "printing/certificates/Sheets.h"

using namespace Valores;
using Posicoes::C17;

namespace {

// reDataHojeSemDadosCertificado: today's date unless the company prints its certificate data.
bool ImprimeDados(const TImpressao& i) {
    return i.Form->Q_Verifica_Imprime_Dados->FieldByName("IMPRIME_DADOS_CERTIFICADO").AsFloat() == 1;
}
std::string DiaConforme(const TImpressao& i) { return ImprimeDados(i) ? DiaEmissao(i) : Dia(Motor::Hoje()); }
std::string MesConforme(const TImpressao& i) { return ImprimeDados(i) ? MesEmissao(i) : Mes(Motor::Hoje()); }
std::string AnoConforme(const TImpressao& i) { return ImprimeDados(i) ? AnoEmissao(i) : Ano4(Motor::Hoje()); }

constexpr TPosicaoValor kWescalDataComestivel[] = {
    {"CidadeData", 49, 53, C17, CidadeData},
    {"DiaEmissao", 49, 92, C17, DiaConforme},
    {"MesEmissao", 49, 108, C17, MesConforme},
    {"AnoEmissao", 49, 142, C17, AnoConforme},
};
constexpr TPosicaoValor kWescalDataNaoComestivel[] = {
    {"CidadeData", 49, 62, C17, CidadeData},
    {"DiaEmissao", 49, 101, C17, DiaConforme},
    {"MesEmissao", 49, 115, C17, MesConforme},
    {"AnoEmissao", 49, 150, C17, AnoConforme},
};

// ---- Vendril ----
bool QuebraDePagina(const TImpressao& i) { return i.Ocasiao != TOcasiaoMoldura::omUltima; }
std::string DiaVendril(const TImpressao& i) { return QuebraDePagina(i) ? DiaConforme(i) : DiaEmissao(i); }
std::string MesVendril(const TImpressao& i) { return QuebraDePagina(i) ? MesConforme(i) : MesEmissao(i); }
std::string AnoVendril(const TImpressao& i) { return QuebraDePagina(i) ? AnoConforme(i) : AnoEmissao(i); }

// reRemetenteFixo
std::string RemetenteVendril(const TImpressao& i) {
    return Transferencia(i) ? i.Form->edtRemetente->Text() : std::string("FRIGORIFICO VENDRIL LTDA");
}
// reOrigemSemEdtSIF
std::string OrigemVendril(const TImpressao& i) {
    if (Transferencia(i)) return i.Form->edtEstabelecimentoOrigem->Text();
    const std::string origem = i.Campo("ESTABELECIMENTO_ORIGEM");
    return origem.empty() ? "SIF - " + i.Campo("SIF") : origem;
}
std::string RodPlacaVeiculo(const TImpressao& i) { return "ROD: " + i.Campo("PLACA_VEICULO"); }

constexpr TPosicaoValor kVendrilMolduraComestivel[] = {
    {"NotasImpressas", 37, 30, C17, NotasImpressas},
    {"edSerie", 37, 60, C17, Serie},
    {"PesoPagina", 37, 80, C17, PesoPagina},
    {"QuantidadePagina", 37, 103, C17, QuantidadePagina},
    {"GrausImpressos", 37, 122, C17, GrausImpressos, GrausInformados},
    {"PontoEmbarqueImpresso", 40, 37, C17, PontoEmbarqueImpresso},
    {"RemetenteImpresso", 40, 106, C17, RemetenteVendril},
    {"MarcaImpressa", 41, 37, C17, MarcaImpressa},
    {"ConsignatarioImpresso", 41, 110, C17, ConsignatarioImpresso},
    {"OrigemImpressa", 43, 49, C17, OrigemVendril},
    {"EmbarcadorImpresso", 43, 110, C17, EmbarcadorImpresso},
    {"ROD: PLACA_VEICULO", 44, 36, C17, RodPlacaVeiculo},
    {"DestinoImpresso", 44, 106, C17, DestinoImpresso},
    {"HoraLacreImpressa", 44, 49, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 45, 106, C17, NUMERO_LACRE},
    {"ViasImpressas", 47, 88, C17, ViasImpressas, TemVias},
};
constexpr TPosicaoValor kVendrilDataComestivel[] = {
    {"CidadeData", 53, 64, C17, CidadeData},
    {"DiaEmissao", 53, 101, C17, DiaVendril},
    {"MesEmissao", 53, 115, C17, MesVendril},
    {"AnoEmissao", 53, 150, C17, AnoVendril},
};
constexpr TPosicaoValor kVendrilMolduraNaoComestivel[] = {
    {"NotasImpressas", 36, 30, C17, NotasImpressas},
    {"edSerie", 36, 60, C17, Serie},
    {"PesoPagina", 36, 78, C17, PesoPagina},
    {"QuantidadePagina", 36, 100, C17, QuantidadePagina},
    {"GrausImpressos", 39, 120, C17, GrausImpressos, GrausInformados},
    {"PontoEmbarqueImpresso", 39, 37, C17, PontoEmbarqueImpresso},
    {"RemetenteImpresso", 39, 106, C17, RemetenteVendril},
    {"MarcaImpressa", 41, 37, C17, MarcaImpressa},
    {"ConsignatarioImpresso", 41, 106, C17, ConsignatarioImpresso},
    {"OrigemImpressa", 43, 49, C17, OrigemVendril},
    {"EmbarcadorImpresso", 43, 106, C17, EmbarcadorImpresso},
    {"ROD: PLACA_VEICULO", 45, 36, C17, RodPlacaVeiculo},
    {"DestinoImpresso", 45, 106, C17, DestinoImpresso},
    {"HoraLacreImpressa", 45, 49, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 47, 110, C17, NUMERO_LACRE},
    {"ViasImpressas", 50, 88, C17, ViasImpressas, TemVias},
};
constexpr TPosicaoValor kVendrilDataNaoComestivel[] = {
    {"CidadeData", 53, 52, C17, CidadeData},
    {"DiaEmissao", 53, 86, C17, DiaEmissao},
    {"MesEmissao", 53, 105, C17, MesEmissao},
    {"AnoEmissao", 53, 140, C17, AnoEmissao},
};

}  // namespace

const TLayoutDocumentoSanitario& LayoutWescal() {
    static const TLayoutDocumentoSanitario l = [] {
        TLayoutDocumentoSanitario l;
        l.NomeExportacao = "ex_impressao_certificado_sanitario_wescal";
        l.Rotina = "Impressao_Certificado_Sanitario_Wescal";
        l.VerificacaoComestivel = TVerificacaoComestivel::vcPedidoAtual;
        l.Variantes[0] = {18, 16, 4, kMavestoItemComestivel, kMavestoMolduraComestivel, kWescalDataComestivel};
        l.Variantes[1] = {18, 14, 4, kMavestoItemNaoComestivel, kMavestoMolduraNaoComestivel, kWescalDataNaoComestivel};
        l.RegraObservacao.ComposicaoObservacao = TComposicaoObservacao::coMemoMaisCertificado;
        l.CarimboLotes = TCarimboLotes::clPorItem;
        l.EtiquetaPrograma = "/*PRG# 8159*/";
        l.RegrasEspeciais = TRegraEspecial::reEmbarcadorPorEmpresa;
        l.Driver = DriverGrande;
        return l;
    }();
    return l;
}

const TLayoutDocumentoSanitario& LayoutVendril() {
    static const TLayoutDocumentoSanitario l = [] {
        TLayoutDocumentoSanitario l;
        l.NomeExportacao = "ex_impressao_certificado_sanitario_vendril";
        l.Rotina = "Impressao_Certificado_Sanitario_Vendril";
        l.AjustePagina.QteLinhas = 57;
        l.AjustePagina.QteColunas = 155;
        l.AjustePagina.AjustaLPP = true;
        l.AjustePagina.LPP = print::LinesPerInch::Oito;
        l.AjustePagina.AjustaFonte = true;
        l.AjustePagina.TamanhoFonte = print::CharSize::S20cpp;
        l.VerificacaoComestivel = TVerificacaoComestivel::vcPedidoAtual;
        l.Variantes[0] = {20, 16, 0, kMavestoItemComestivel, kVendrilMolduraComestivel, kVendrilDataComestivel};
        l.Variantes[1] = {24, 11, 0, kMavestoItemNaoComestivel, kVendrilMolduraNaoComestivel, kVendrilDataNaoComestivel};
        l.RegraObservacao.ComposicaoObservacao = TComposicaoObservacao::coMemoMaisCertificado;
        l.CarimboLotes = TCarimboLotes::clPorItem;
        l.EtiquetaPrograma = "/*PRG# 8165*/";
        l.RegrasEspeciais = TRegraEspecial::reRemetenteFixo;
        l.Driver = DriverGrande;
        return l;
    }();
    return l;
}
