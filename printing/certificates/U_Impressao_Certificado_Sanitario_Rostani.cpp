// The Rostani certificate (narrow, RDprint2): invoice pages and the observation block after
// each invoice's last item (the observation-block flow).
#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Number.h"
#include "printing/certificates/Posicoes.h"
#include "printing/certificates/Sheets.h"
#include "printing/certificates/U_Impressao_Certificado_Sanitario_Ulvora.h"

using namespace Valores;
using Posicoes::C17;
using Posicoes::NORMAL;

namespace {

constexpr int kLargura = 126;

std::string Diversos(const TImpressao&) { return "DIVERSOS"; }
std::string Consignatario(const TImpressao& i) { return i.ConsignatarioCabecalho; }
std::string Remetente(const TImpressao& i) { return i.RemetenteCabecalho; }
std::string Embarcador(const TImpressao& i) { return i.EmbarcadorCabecalho; }
std::string HoraSempre(const TImpressao& i) { return core::TimeToStr(i.Form->AdrockDateTimeEdit3->Time()); }
std::string ViasSempre(const TImpressao& i) { return core::FormatFloat("00", Vias(i)); }
std::string NotaAnterior(const TImpressao& i) { return core::FloatToStr(i.NotaAnterior); }
bool QuebraNota(const TImpressao& i) { return i.MolduraQuebraNota; }
bool NaoQuebraNota(const TImpressao& i) { return !i.MolduraQuebraNota; }

constexpr TPosicaoValor kItem[] = {
    {"DESCRICAO", 0, 9, C17, DESCRICAO},
    {"PESO", 0, 76, C17, PESO},
    {"QUANTIDADE", 0, 97, C17, QUANTIDADE},
    {"NATUREZA_VOLUME", 0, 110, C17, NATUREZA_VOLUME},
};
constexpr TPosicaoValor kMoldura[] = {
    {"NOTAS", 24, 22, C17, NOTAS, NaoQuebraNota},
    {"NotaAnterior", 24, 22, C17, NotaAnterior, QuebraNota},
    {"edSerie", 24, 52, C17, Serie},
    {"PesoPagina", 24, 76, C17, PesoPagina},
    {"QuantidadePagina", 24, 97, C17, QuantidadePagina},
    {"edGrau1 edGrau2", 24, 116, C17, Graus},
    {"RemetenteCabecalho", 26, 86, C17, Remetente},
    {"DIVERSOS", 27, 86, C17, Diversos, ComDiversos},
    {"ConsignatarioCabecalho", 27, 86, C17, Consignatario, SemDiversos},
    {"EmbarcadorCabecalho", 28, 86, C17, Embarcador},
    {"MEIO_TRANSPORTE", 29, 29, C17, MEIO_TRANSPORTE},
    {"DIVERSOS", 29, 86, C17, Diversos, ComDiversos},
    {"DESTINO", 29, 86, C17, DESTINO, SemDiversos},
    {"AdrockDateTimeEdit3", 30, 30, C17, HoraSempre},
    {"NUMERO_LACRE", 30, 86, C17, NUMERO_LACRE},
    {"edVias", 31, 61, C17, ViasSempre},
};
constexpr TPosicaoValor kData[] = {
    {"DiaEmissao", 34, 76, NORMAL, DiaEmissao},
    {"MesEmissao", 34, 86, NORMAL, MesEmissao},
    {"AnoEmissao", 34, 126, NORMAL, AnoEmissao2},
};

std::string EditOu(const ui::Edit* e, const std::string& campo) {
    const std::string t = e->Text();
    return Texto::Apara(t).empty() ? campo : t;
}

void Cabecalho(TImpressao& imp) {
    TF_CertificadoInspecao& f = *imp.Form;
    imp.ConsignatarioCabecalho = EditOu(f.edit_consignatario, imp.Campo("CONSIGNATARIO"));
    if (imp.Campo("REMETENTE") == "BELCORA") {
        RemetenteBelcora(imp);
    } else {
        imp.RemetenteCabecalho = EditOu(f.edit_remetente, imp.Campo("REMETENTE"));
        imp.EmbarcadorCabecalho = EditOu(f.edit_embarcador, imp.Campo("EMBARCADOR"));
    }
    const core::DateTime d = f.edit_data_emissao->Date();
    imp.DataEmissao = d.value > 0 ? d : RetornaDataServidor();
}

std::string ObservacaoDaLinha(const TImpressao& imp) {
    return Texto::Apara(Motor::TextoMemo(*imp.Form->Memo1) + " " + imp.Campo("OBSERVACAO_CERTIFICADO"));
}

void Moldura(TImpressao& imp) {
    Motor::ImprimePosicoes(imp, kMoldura, 0);
    Motor::ImprimePosicoes(imp, kData, 0);
}

bool PaginaCheia(const TImpressao& imp) { return imp.LinhaAtual - 11 >= 12; }

// Step 4.2: the frame, "CONTINUA..." under the page's last line, the new page.
void QuebraPagina(TImpressao& imp) {
    imp.Ocasiao = TOcasiaoMoldura::omQuebraItens;
    Moldura(imp);
    imp.LinhaAtual = 11;
    imp.Rd->ImpF(imp.LinhaUltimoItem, 124, "CONTINUA...", C17);
    imp.Rd->Novapagina();
    imp.ZeraTotaisPagina();
}

}  // namespace

void DriverBlocoObservacao(TImpressao& imp) {
    imp.Variante = &imp.Layout->Variantes[0];
    db::Query& q = imp.Relatorio();
    SqlItensPropria(imp, ConsultaItensPorNota(true));
    const std::string cabecaBloco = ReplicaTexto("*", kLargura) + "Obs:";
    imp.TextoObservacao = cabecaBloco + ObservacaoDaLinha(imp);
    const int linhasObservacao =
        ObservacaoDaLinha(imp).empty() ? 0 : (Texto::Tamanho(imp.TextoObservacao) + kLargura - 1) / kLargura;

    imp.LinhaAtual = 11;
    int itensNota = 0;
    imp.ZeraTotaisPagina();
    q.First();
    Cabecalho(imp);
    imp.NotaAnterior = q.FieldByName("NOTAS").AsFloat();

    while (!q.Eof()) {
        if (q.FieldByName("NOTAS").AsFloat() != imp.NotaAnterior) {
            imp.MolduraQuebraNota = true;
            imp.Ocasiao = TOcasiaoMoldura::omQuebraItens;
            Moldura(imp);
            imp.MolduraQuebraNota = false;
            imp.LinhaAtual = 11;
            itensNota = 0;
            imp.Rd->Novapagina();
            imp.ZeraTotaisPagina();
            imp.NotaAnterior = q.FieldByName("NOTAS").AsFloat();
        }
        if (PaginaCheia(imp)) QuebraPagina(imp);
        Motor::ImprimePosicoes(imp, kItem, 0, imp.LinhaAtual);
        ++itensNota;
        imp.SomaTotaisPagina();
        ++imp.LinhaAtual;

        // reObservacaoPorNota
        if (linhasObservacao > 0 &&
            (12 - linhasObservacao == imp.LinhaAtual - 11 || imp.CampoNumero("QTDE_ITEM_NOTA") == itensNota)) {
            while (!imp.TextoObservacao.empty() || imp.LinhaAtual - 11 < 12) {
                // A block longer than the room left goes on on a new page: it never runs
                // into the frame rows below the item area.
                if (PaginaCheia(imp)) {
                    imp.LinhaUltimoItem = imp.LinhaAtual;
                    QuebraPagina(imp);
                }
                const int tamanho = Texto::Tamanho(imp.TextoObservacao);
                if (tamanho < kLargura) imp.TextoObservacao += ReplicaTexto("X", kLargura - tamanho);
                imp.Rd->ImpF(imp.LinhaAtual, 9,
                             imp.Form->RetiraQuebraLinha(Texto::Apara(Texto::Copia(imp.TextoObservacao, 1, kLargura))), C17);
                imp.TextoObservacao = Texto::Apaga(imp.TextoObservacao, kLargura);
                ++imp.LinhaAtual;
            }
            imp.TextoObservacao = cabecaBloco + ObservacaoDaLinha(imp);
        }
        q.Next();
        imp.LinhaUltimoItem = imp.LinhaAtual;
        imp.Form->VerificaDiversos();
    }

    if (ObservacaoDaLinha(imp).empty() && imp.LinhaAtual - 11 < 12 && imp.LinhaAtual != 11) {
        imp.Rd->ImpF(imp.LinhaAtual, 9, ReplicaCaractere('*', kLargura), C17);
        ++imp.LinhaAtual;
    }
    imp.Ocasiao = TOcasiaoMoldura::omUltima;
    Moldura(imp);
}

const TLayoutDocumentoSanitario& LayoutRostani() {
    static const TLayoutDocumentoSanitario l = [] {
        TLayoutDocumentoSanitario l;
        l.NomeExportacao = "ex_impressao_certificado_sanitario_rostani";
        l.Rotina = "Impressao_Certificado_Sanitario_Rostani";
        l.ComponenteImpressao = TComponenteImpressao::ciRDprint2;
        l.Variantes[0] = {11, 12, 0, kItem, kMoldura, kData};
        l.QuebraPagina = {true, "CONTINUA...", 0, 124, C17, true};
        l.RegraObservacao = {TComposicaoObservacao::coMemoMaisCertificado, kLargura, 9, false, 0, 0, C17};
        l.RegrasEspeciais = TRegraEspecial::reSqlItensPropria | TRegraEspecial::reQuebraPorNota |
                            TRegraEspecial::reRemetenteBelcora | TRegraEspecial::reObservacaoPorNota;
        l.Driver = DriverBlocoObservacao;
        return l;
    }();
    return l;
}
