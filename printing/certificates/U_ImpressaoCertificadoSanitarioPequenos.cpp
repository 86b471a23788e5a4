// The small certificate sheets: Quelba, Fenwa, TelvoriBeef and AmbrelAlimentos. Their columns
// are final (the sheets' column base and Quelba's edible shift already applied).
#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Number.h"
#include "printing/certificates/Posicoes.h"
#include "printing/certificates/Sheets.h"

using namespace Valores;
using Posicoes::C17;
using Posicoes::NORMAL;

namespace {

std::string EditOu(const ui::Edit* e, const std::string& campo) {
    const std::string t = e->Text();
    return Texto::Apara(t).empty() ? campo : t;
}
core::DateTime DataEditOuHoje(const TImpressao& imp) {
    const core::DateTime d = imp.Form->edit_data_emissao->Date();
    return d.value > 0 ? d : Motor::Hoje();
}

std::string Consignatario(const TImpressao& i) { return i.ConsignatarioCabecalho; }
std::string Peso9(const TImpressao& i) { return AlinhaDireita(FormataPeso(i.PesoPagina), 15); }
std::string QuantidadePagina9(const TImpressao& i) { return AlinhaDireita(FormataPeso(i.QuantidadePagina), 9); }
std::string QuantidadeItem9(const TImpressao& i) { return AlinhaDireita(FormataQuantidade(i.CampoNumero("QUANTIDADE")), 9); }
std::string QuantidadeItem12(const TImpressao& i) { return AlinhaDireita(FormataQuantidade(i.CampoNumero("QUANTIDADE")), 12); }
std::string RemetenteLinha(const TImpressao& i) { return Transferencia(i) ? i.Form->edtRemetente->Text() : i.Campo("REMETENTE"); }
std::string EmbarcadorLinha(const TImpressao& i) { return Transferencia(i) ? i.Form->edtEmbarcador->Text() : i.Campo("EMBARCADOR"); }
std::string RemetenteCab(const TImpressao& i) { return Transferencia(i) ? i.Form->edtRemetente->Text() : i.RemetenteCabecalho; }
std::string EmbarcadorCab(const TImpressao& i) { return Transferencia(i) ? i.Form->edtEmbarcador->Text() : i.EmbarcadorCabecalho; }
std::string MarcaSif(const TImpressao& i) {
    const std::string origem = i.Campo("ESTABELECIMENTO_ORIGEM");
    return !origem.empty() ? origem : i.Campo("MARCA") + " - S.I.F " + i.Campo("SIF");
}
std::string OrigemImpressaMarcaSif(const TImpressao& i) {
    return Transferencia(i) ? i.Form->edtEstabelecimentoOrigem->Text() : MarcaSif(i);
}
std::string Rodoviario(const TImpressao& i) { return "RODOVIARIO - " + i.Campo("placa_veiculo"); }
std::string ViasSempre(const TImpressao& i) { return core::FormatFloat("00", Vias(i)); }
std::string DiaHojeQ(const TImpressao&) { return Dia(Motor::Hoje()); }
std::string MesHojeQ(const TImpressao&) { return Mes(Motor::Hoje()); }
std::string AnoHojeQ(const TImpressao&) { return Ano2(Motor::Hoje()); }
std::string CidadeQuelba(const TImpressao& i) {
    return AlinhaDireita(i.Form->Q_Empresa->FieldByName("CIDADE").AsString() + ",", 30);
}
std::string CidadeFenwa(const TImpressao& i) { return AlinhaDireita(i.Campo("CIDADE"), 24); }

void Frame(TImpressao& imp, TPosicoes posicoes, int avanco) {
    Motor::ImprimePosicoes(imp, posicoes, 0);
    imp.LinhaAtual += avanco;
}

void DevolveDestino(TImpressao& imp) { imp.DestinoCabecalho = imp.Campo("DESTINO"); }

// ---- Quelba ----
constexpr TPosicaoValor kQuelbaItemE[] = {
    {"DESCRICAO", 0, 4, C17, DESCRICAO},
    {"PESO", 0, 72, C17, PESO},
    {"QUANTIDADE", 0, 92, C17, QuantidadeItem9},
    {"NATUREZA_VOLUME", 0, 109, C17, NATUREZA_VOLUME},
};
constexpr TPosicaoValor kQuelbaItemI[] = {
    {"DESCRICAO", 0, 4, C17, DESCRICAO},
    {"PESO", 0, 76, C17, PESO},
    {"QUANTIDADE", 0, 96, C17, QuantidadeItem9},
    {"NATUREZA_VOLUME", 0, 113, C17, NATUREZA_VOLUME},
};
constexpr TPosicaoValor kQuelbaRodapeE[] = {
    {"NotasImpressas", 25, 22, C17, NotasImpressas},
    {"edSerie", 25, 55, C17, Serie},
    {"PesoPagina", 25, 72, C17, Peso9},
    {"QuantidadePagina", 25, 92, C17, QuantidadePagina9},
    {"graus", 25, 109, C17, Graus},
    {"PontoEmbarqueImpresso", 27, 33, C17, PontoEmbarqueImpresso},
    {"remetente", 27, 89, C17, RemetenteLinha},
    {"MarcaImpressa", 28, 33, C17, MarcaImpressa},
    {"ConsignatarioImpresso", 28, 89, C17, ConsignatarioImpresso},
    {"origem", 29, 33, C17, OrigemImpressaMarcaSif},
    {"embarcador", 29, 89, C17, EmbarcadorLinha},
    {"RODOVIARIO", 30, 33, C17, Rodoviario},
    {"DestinoImpresso", 30, 89, C17, DestinoImpresso},
    {"HoraLacreImpressa", 31, 33, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 31, 89, C17, NUMERO_LACRE},
    {"edVias", 33, 71, C17, ViasSempre},
    {"cidade", 35, 62, C17, CidadeQuelba},
    {"dia", 35, 94, NORMAL, DiaHojeQ},
    {"mes", 35, 107, NORMAL, MesHojeQ},
    {"ano", 35, 130, NORMAL, AnoHojeQ},
};
constexpr TPosicaoValor kQuelbaRodapeI[] = {
    {"NotasImpressas", 25, 22, C17, NotasImpressas},
    {"edSerie", 25, 55, C17, Serie},
    {"PesoPagina", 25, 76, C17, Peso9},
    {"QuantidadePagina", 25, 96, C17, QuantidadePagina9},
    {"graus", 25, 113, C17, Graus},
    {"remetente", 27, 89, C17, RemetenteLinha},
    {"ConsignatarioImpresso", 28, 89, C17, ConsignatarioImpresso},
    {"embarcador", 29, 89, C17, EmbarcadorLinha},
    {"DestinoImpresso", 30, 89, C17, DestinoImpresso},
    {"HoraLacreImpressa", 31, 33, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 31, 89, C17, NUMERO_LACRE},
    {"dia", 35, 75, NORMAL, DiaHojeQ},
    {"mes", 35, 103, NORMAL, MesHojeQ},
    {"ano", 35, 121, NORMAL, AnoHojeQ},
};
void RodapeQuelba(TImpressao& imp) {
    if (imp.Produto == TVarianteProduto::vpComestivel) Frame(imp, kQuelbaRodapeE, 0);
    else Frame(imp, kQuelbaRodapeI, 1);
}
void CabecalhoQuelba(TImpressao& imp) {
    imp.ConsignatarioCabecalho = imp.Campo("CONSIGNATARIO");
    DevolveDestino(imp);
}
std::string ObservacaoQuelba(const TImpressao& i) {
    return Texto::Apara(i.Form->edObsGeral->Text()) + Texto::Apara(Motor::TextoMemo(*i.Form->Memo1)) + Texto::Apara(Motor::TextoMemo(*i.Form->DBMemo1));
}

// ---- the three others ----
void CabecalhoComEdits(TImpressao& imp) {
    TF_CertificadoInspecao& f = *imp.Form;
    imp.ConsignatarioCabecalho = EditOu(f.edit_consignatario, imp.Campo("CONSIGNATARIO"));
    imp.RemetenteCabecalho = EditOu(f.edit_remetente, imp.Campo("REMETENTE"));
    imp.EmbarcadorCabecalho = EditOu(f.edit_embarcador, imp.Campo("EMBARCADOR"));
    imp.DataEmissao = DataEditOuHoje(imp);
    DevolveDestino(imp);
}
std::string ObservacaoTres(const TImpressao& i) {
    return Texto::Apara(i.Form->edObsGeral->Text()) + " " + Texto::Apara(Motor::TextoMemo(*i.Form->Memo1)) + " " +
           Texto::Apara(Motor::TextoMemo(*i.Form->DBMemo1));
}
std::string ObservacaoMemo(const TImpressao& i) { return Texto::Apara(Motor::TextoMemo(*i.Form->Memo1)); }

// ---- Fenwa ----
std::string MEIO_TRANSPORTE_(const TImpressao& i) { return i.Campo("MEIO_TRANSPORTE"); }
bool OrigemFenwa(const TImpressao& i) { return Transferencia(i) || Motor::MetodoC(); }
constexpr TPosicaoValor kFenwaItem[] = {
    {"DESCRICAO", 0, 7, C17, DESCRICAO},
    {"PESO", 0, 93, C17, PESO},
    {"QUANTIDADE", 0, 113, C17, QuantidadeItem12},
    {"NATUREZA_VOLUME", 0, 130, C17, NATUREZA_VOLUME},
};
constexpr TPosicaoValor kFenwaRodape[] = {
    {"NotasImpressas", 38, 20, C17, NotasImpressas},
    {"edSerie", 38, 78, C17, Serie},
    {"PesoPagina", 38, 93, C17, Peso9},
    {"graus", 38, 130, C17, Graus},
    {"PontoEmbarqueImpresso", 41, 29, C17, PontoEmbarqueImpresso},
    {"remetente", 41, 96, C17, RemetenteCab},
    {"MarcaImpressa", 42, 28, C17, MarcaImpressa},
    {"ConsignatarioImpresso", 42, 98, C17, ConsignatarioImpresso},
    {"origem", 43, 35, C17, OrigemImpressaMarcaSif, OrigemFenwa},
    {"embarcador", 43, 95, C17, EmbarcadorCab},
    {"MEIO_TRANSPORTE", 44, 28, C17, MEIO_TRANSPORTE_},
    {"DestinoImpresso", 44, 93, C17, DestinoImpresso},
    {"HoraLacreImpressa", 45, 43, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 46, 25, C17, NUMERO_LACRE},
    {"ViasImpressas", 47, 94, C17, ViasImpressas, TemVias},
    {"cidade", 51, 67, NORMAL, CidadeFenwa},
    {"dia", 51, 115, NORMAL, DiaEmissao},
    {"mes", 51, 124, NORMAL, MesEmissao},
    {"ano", 51, 152, NORMAL, AnoEmissao},
};
void RodapeFenwa(TImpressao& imp) { Frame(imp, kFenwaRodape, 0); }
// The validity line under an item, when asked for and known.
void ValidadeFenwa(TImpressao& imp) {
    const std::string validade = Texto::Apara(imp.Campo("producao_validade_produto"));
    if (validade.empty() || !imp.Form->CheckBox1->Checked()) return;
    ++imp.LinhaAtual;
    imp.Rd->ImpF(imp.LinhaAtual, 7, validade + ReplicaCaractere('*', 150 - Texto::Tamanho(validade)), C17);
}

// ---- TelvoriBeef ----
constexpr TPosicaoValor kTelvoriItem[] = {
    {"DESCRICAO", 0, 5, C17, DESCRICAO},
    {"PESO", 0, 78, C17, PESO},
    {"QUANTIDADE", 0, 95, C17, QuantidadeItem9},
    {"NATUREZA_VOLUME", 0, 111, C17, NATUREZA_VOLUME},
};
constexpr TPosicaoValor kTelvoriRodape[] = {
    {"NotasImpressas", 24, 20, C17, NotasImpressas},
    {"edSerie", 24, 54, C17, Serie},
    {"PesoPagina", 24, 78, C17, Peso9},
    {"QuantidadePagina", 24, 95, C17, QuantidadePagina9},
    {"graus", 24, 111, C17, Graus},
    {"PontoEmbarqueImpresso", 26, 25, C17, PontoEmbarqueImpresso},
    {"remetente", 26, 93, C17, RemetenteCab},
    {"MarcaImpressa", 27, 24, C17, MarcaImpressa},
    {"ConsignatarioImpresso", 27, 94, C17, ConsignatarioImpresso},
    {"origem", 28, 28, C17, OrigemImpressaMarcaSif},
    {"embarcador", 28, 93, C17, EmbarcadorCab},
    {"RODOVIARIO", 29, 25, C17, Rodoviario},
    {"DestinoImpresso", 29, 92, C17, DestinoImpresso},
    {"HoraLacreImpressa", 30, 29, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 30, 93, C17, NUMERO_LACRE},
    {"ViasImpressas", 31, 61, C17, ViasImpressas, TemVias},
    {"dia", 33, 95, NORMAL, DiaEmissao},
    {"mes", 33, 105, NORMAL, MesEmissao},
    {"ano", 33, 134, NORMAL, AnoEmissao2},
};
void RodapeTelvori(TImpressao& imp) { Frame(imp, kTelvoriRodape, 1); }

// ---- AmbrelAlimentos ----
std::string ConsignatarioAmbrel(const TImpressao& i) {
    const std::string e = i.Form->edit_consignatario->Text();
    if (!e.empty()) return Texto::Copia(e, 1, 34);
    if (i.Form->Diversos) return "DIVERSOS";
    return i.ConsignatarioCabecalho;
}
void CabecalhoAmbrel(TImpressao& imp) {
    CabecalhoComEdits(imp);
    imp.ConsignatarioCabecalho = Texto::Copia(imp.ConsignatarioCabecalho, 1, 34);
}
constexpr TPosicaoValor kAmbrelItem[] = {
    {"DESCRICAO", 0, 7, C17, DESCRICAO},
    {"PESO", 0, 75, C17, PESO},
    {"QUANTIDADE", 0, 95, C17, QuantidadeItem9},
    {"NATUREZA_VOLUME", 0, 120, C17, NATUREZA_VOLUME},
};
constexpr TPosicaoValor kAmbrelRodape[] = {
    {"NotasImpressas", 24, 25, C17, NotasImpressas},
    {"edSerie", 24, 55, C17, Serie},
    {"PesoPagina", 24, 75, C17, Peso9},
    {"QuantidadePagina", 24, 95, C17, QuantidadePagina9},
    {"graus", 24, 120, C17, Graus},
    {"PontoEmbarqueImpresso", 26, 25, C17, PontoEmbarqueImpresso},
    {"remetente", 26, 87, C17, RemetenteCab},
    {"MarcaImpressa", 27, 23, C17, MarcaImpressa},
    {"consignatario", 27, 89, C17, ConsignatarioAmbrel},
    {"origem", 28, 32, C17, OrigemImpressaMarcaSif},
    {"embarcador", 28, 88, C17, EmbarcadorCab},
    {"RODOVIARIO", 29, 25, C17, Rodoviario},
    {"DestinoImpresso", 29, 84, C17, DestinoImpresso},
    {"HoraLacreImpressa", 30, 32, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 30, 87, C17, NUMERO_LACRE},
    {"ViasImpressas", 31, 64, C17, ViasImpressas, TemVias},
    {"dia", 34, 87, NORMAL, DiaEmissao},
    {"mes", 34, 95, NORMAL, MesEmissao},
    {"ano", 34, 132, NORMAL, AnoEmissao2},
};
void RodapeAmbrel(TImpressao& imp) { Frame(imp, kAmbrelRodape, 2); }

TLayoutDocumentoSanitario Pequeno(const char* nome, const char* rotina, int largura, int coluna, int colunaContinuacao) {
    TLayoutDocumentoSanitario l;
    l.NomeExportacao = nome;
    l.Rotina = rotina;
    l.VerificacaoComestivel = TVerificacaoComestivel::vcClausulaIn;
    l.QuebraPagina = {true, "CONTINUA...", 0, colunaContinuacao, C17, true};
    l.RegraObservacao = {TComposicaoObservacao::coMemo, largura, coluna, false, 0, 0, C17};
    l.Enchimento = {"*", largura, coluna, C17};
    l.CarimboLotes = TCarimboLotes::clClausulaIn;
    l.DevolucaoFormulario = TDevolucao::dvSalvos | TDevolucao::dvAcumulados;
    l.ConsignatarioSalvo = Consignatario;
    l.CabecalhoPequeno = CabecalhoComEdits;
    l.ObservacaoPequena = ObservacaoTres;
    l.Driver = DriverPequeno;
    return l;
}

}  // namespace

const TLayoutDocumentoSanitario& LayoutQuelba() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = Pequeno("ex_impressao_certificado_sanitario_quelba", "ImpressaoCertificadoSanitarioQuelba", 132, 4, 124);
        l.EtiquetaComestivel = "/*PRG#8641*/";
        l.Variantes[0] = {15, 10, 0, kQuelbaItemE, {}, {}};
        l.Variantes[1] = {12, 12, 0, kQuelbaItemI, {}, {}};
        l.CabecalhoPequeno = CabecalhoQuelba;
        l.ObservacaoPequena = ObservacaoQuelba;
        l.MolduraPequena = RodapeQuelba;
        return l;
    }();
    return l;
}

const TLayoutDocumentoSanitario& LayoutFenwa() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = Pequeno("ex_impressao_certificado_sanitario_fenwa", "ImpressaoCertificadoSanitarioFenwa", 150, 7, 135);
        l.VerificacaoComestivel = TVerificacaoComestivel::vcNenhuma;
        l.EtiquetaPrograma = "/*PRG# 6111*/";
        l.Variantes[0] = {15, 22, 0, kFenwaItem, {}, {}};
        l.ObservacaoPequena = ObservacaoMemo;
        l.MolduraPequena = RodapeFenwa;
        l.AposLinhaItem = ValidadeFenwa;
        l.ContinuacaoNaUltimaLinha = true;
        return l;
    }();
    return l;
}

const TLayoutDocumentoSanitario& LayoutTelvoriBeef() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = Pequeno("ex_impressao_certificado_sanitario_telvoribeef", "ImpressaoCertificadoSanitarioTelvoriBeef", 132, 5, 125);
        l.EtiquetaComestivel = "/*PRG#8936*/";
        l.Variantes[0] = {14, 10, 0, kTelvoriItem, {}, {}};
        l.Variantes[1] = l.Variantes[0];
        l.MolduraPequena = RodapeTelvori;
        return l;
    }();
    return l;
}

const TLayoutDocumentoSanitario& LayoutAmbrelAlimentos() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = Pequeno("ex_impressao_certificado_sanitario_ambrel_alimentos", "ImpressaoCertificadoSanitarioAmbrelAlimentos", 130, 7,
                         125);
        l.EtiquetaComestivel = "/*PRG#8992*/";
        l.Variantes[0] = {12, 11, 0, kAmbrelItem, {}, {}};
        l.Variantes[1] = l.Variantes[0];
        l.CabecalhoPequeno = CabecalhoAmbrel;
        l.MolduraPequena = RodapeAmbrel;
        return l;
    }();
    return l;
}
