// The small flow: the batches stamped once over all orders, the item lines, the observation
// after the last item in chunks padded with "*", the rest of the last page filled with "*",
// and the layout's own page frame, which may advance the current row.
#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "printing/engine/U_ImpressaoDocumentoSanitario.h"

namespace {

bool PaginaCheia(const TImpressao& imp) {
    return imp.LinhaAtual - imp.Variante->PrimeiraLinhaItens >= imp.Variante->LinhasPorPagina;
}

void Quebra(TImpressao& imp, bool nosItens) {
    const TLayoutDocumentoSanitario& l = *imp.Layout;
    imp.Ocasiao = nosItens ? TOcasiaoMoldura::omQuebraItens : TOcasiaoMoldura::omQuebraFechamento;
    const int ultimaLinha = imp.LinhaAtual - 1;
    l.MolduraPequena(imp);
    const int linha = nosItens && l.ContinuacaoNaUltimaLinha ? ultimaLinha : imp.LinhaAtual;
    const TQuebraPagina& q = l.QuebraPagina;
    imp.Rd->ImpF(linha, Motor::ColunaLivre(*imp.Rd, linha, q.ColunaContinuacao, q.TextoContinuacao, q.FonteContinuacao),
                 q.TextoContinuacao, q.FonteContinuacao);
    imp.LinhaAtual = imp.Variante->PrimeiraLinhaItens;
    imp.Rd->Novapagina();
    // A page of observation lines only carries the totals of the last items, never zeros.
    if (nosItens) imp.ZeraTotaisPagina();
}

}  // namespace

void DriverPequeno(TImpressao& imp) {
    const TLayoutDocumentoSanitario& l = *imp.Layout;
    imp.Produto = Motor::VerificaComestivel(imp);
    imp.Variante = &l.Variantes[static_cast<int>(imp.Produto)];
    imp.LinhaAtual = imp.Variante->PrimeiraLinhaItens;
    imp.ZeraTotaisPagina();
    db::Query& q = imp.Relatorio();
    q.First();
    l.CabecalhoPequeno(imp);
    if (!q.IsEmpty()) Motor::CarimbaLotes(imp, TCarimboLotes::clClausulaIn);

    TF_CertificadoInspecao& f = *imp.Form;
    const int linhasItens = l.LinhasItensPequeno ? l.LinhasItensPequeno : imp.Variante->LinhasPorPagina;
    while (!q.Eof()) {
        // Reached or passed: a line printed after an item (a validity line) may pass the limit.
        if (imp.LinhaAtual - imp.Variante->PrimeiraLinhaItens >= linhasItens) Quebra(imp, true);
        Motor::ImprimePosicoes(imp, imp.Variante->ColunasItem, imp.Variante->ColunaBase, imp.LinhaAtual);
        if (l.AposLinhaItem) l.AposLinhaItem(imp);
        imp.SomaTotaisPagina();
        q.Next();
        ++imp.LinhaAtual;
        f.ConsignatarioSalvo = l.ConsignatarioSalvo(imp);
        f.DestinoSalvo = imp.DestinoCabecalho;
        f.QuantidadeAcumulada = imp.QuantidadePagina.toDouble();
        f.PesoAcumulado = imp.PesoPagina.toDouble();
        f.VerificaDiversos();
    }

    std::string texto = JuntaLinhas(l.ObservacaoPequena(imp));
    if (!Texto::Apara(texto).empty()) texto = "OBS: " + texto;
    const TRegraObservacao& r = l.RegraObservacao;
    while (!texto.empty()) {
        if (PaginaCheia(imp)) Quebra(imp, false);
        std::string trecho = Texto::Copia(texto, 1, r.LarguraTrecho);
        trecho += ReplicaCaractere('*', r.LarguraTrecho - Texto::Tamanho(trecho));
        imp.Rd->ImpF(imp.LinhaAtual, r.ColunaObservacao, trecho, r.Fonte);
        texto = Texto::Apaga(texto, r.LarguraTrecho);
        ++imp.LinhaAtual;
    }
    const TEnchimento& e = l.Enchimento;
    while (!PaginaCheia(imp)) {
        imp.Rd->ImpF(imp.LinhaAtual, e.ColunaEnchimento, ReplicaCaractere('*', e.LarguraEnchimento), e.Fonte);
        ++imp.LinhaAtual;
    }
    imp.Ocasiao = TOcasiaoMoldura::omUltima;
    l.MolduraPequena(imp);
}
