// The memo-lines flow: item lines from the first item row, a page frame (and a continuation
// mark) whenever the item area is full, then a closing line, the observation cut into lines,
// and the frame once more at the end.
#include "frame/Rotinas.h"
#include "printing/engine/U_ImpressaoDocumentoSanitario.h"

namespace {

bool PaginaCheia(const TImpressao& imp) {
    return imp.LinhaAtual - imp.Variante->PrimeiraLinhaItens >= imp.Variante->LinhasPorPagina;
}

void Moldura(TImpressao& imp, TOcasiaoMoldura ocasiao) {
    imp.Ocasiao = ocasiao;
    if (imp.Layout->LinhasMemo->Moldura) {
        imp.Layout->LinhasMemo->Moldura(imp);
        return;
    }
    Motor::ImprimePosicoes(imp, imp.Variante->Moldura, imp.Variante->ColunaBase);
    Motor::ImprimePosicoes(imp, imp.Variante->LinhaData, imp.Variante->ColunaBase);
}

void Quebra(TImpressao& imp, TOcasiaoMoldura ocasiao) {
    const TQuebraPagina& q = imp.Layout->QuebraPagina;
    Moldura(imp, ocasiao);
    imp.LinhaAtual = imp.Variante->PrimeiraLinhaItens;
    if (*q.TextoContinuacao) {
        const int linha = q.LinhaContinuacao ? q.LinhaContinuacao : imp.LinhaUltimoItem;
        const int coluna = Motor::ColunaLivre(*imp.Rd, linha, q.ColunaContinuacao + imp.Deslocamento, q.TextoContinuacao, q.FonteContinuacao);
        if (q.FonteContinuacao.Empty()) imp.Rd->Imp(linha, coluna, q.TextoContinuacao);
        else imp.Rd->ImpF(linha, coluna, q.TextoContinuacao, q.FonteContinuacao);
    }
    imp.Rd->Novapagina();
    // After the last item the page goes on with the closing and observation lines only: it
    // keeps the totals of the items, or its frame (a certificate's only totals, for some
    // sheets) would read zero while the certificate lists goods.
    if (ocasiao != TOcasiaoMoldura::omQuebraFechamento) imp.ZeraTotaisPagina();
}

void Imprime(TImpressao& imp, int coluna, const std::string& texto, print::FontSet fonte) {
    if (fonte.Empty()) imp.Rd->Imp(imp.LinhaAtual, coluna + imp.Deslocamento, texto);
    else imp.Rd->ImpF(imp.LinhaAtual, coluna + imp.Deslocamento, texto, fonte);
}

}  // namespace

void DriverLinhasMemo(TImpressao& imp) {
    const TLayoutDocumentoSanitario& l = *imp.Layout;
    const TLinhasMemo& m = *l.LinhasMemo;
    Motor::AjustaPagina(imp);
    imp.Variante = &l.Variantes[0];
    const int first = imp.Variante->PrimeiraLinhaItens;
    if (m.Preparacao) m.Preparacao(imp);
    db::Query& q = imp.Relatorio();
    q.First();
    if (m.Cabecalho) m.Cabecalho(imp);
    if (m.QuebraPorNota) imp.NotaAnterior = q.FieldByName("NOTAS").AsFloat();
    imp.LinhaAtual = first;
    imp.ZeraTotaisPagina();
    if (m.AntesDosItens) m.AntesDosItens(imp);

    while (!q.Eof()) {
        if (m.QuebraPorNota && q.FieldByName("NOTAS").AsFloat() != imp.NotaAnterior) {
            imp.MolduraQuebraNota = true;
            Moldura(imp, TOcasiaoMoldura::omQuebraItens);
            imp.MolduraQuebraNota = false;
            imp.Rd->Novapagina();
            imp.LinhaAtual = first;
            imp.ZeraTotaisPagina();
            imp.NotaAnterior = q.FieldByName("NOTAS").AsFloat();
        }
        if (PaginaCheia(imp)) Quebra(imp, TOcasiaoMoldura::omQuebraItens);
        Motor::ImprimePosicoes(imp, imp.Variante->ColunasItem, imp.Variante->ColunaBase + imp.Deslocamento, imp.LinhaAtual);
        imp.SomaTotaisPagina();
        q.Next();
        imp.LinhaUltimoItem = imp.LinhaAtual;
        ++imp.LinhaAtual;
        ++imp.ContadorItens;
        if (m.AposItem) m.AposItem(imp);
        if (l.ChamaVerificaDiversos) imp.Form->VerificaDiversos();
    }

    // The closing line.
    if (m.AntesDoFechamento) m.AntesDoFechamento(imp);
    const bool fecha = m.CondicaoFechamento == TCondicaoFechamento::cfMemoComLinhas
                           ? !imp.Form->Memo1->Lines().empty() || !PaginaCheia(imp)
                           : !imp.TextoObservacao.empty() || !PaginaCheia(imp);
    if (fecha) {
        if (PaginaCheia(imp)) {
            imp.MolduraQuebraFechamento = true;
            Quebra(imp, TOcasiaoMoldura::omQuebraFechamento);
            imp.MolduraQuebraFechamento = false;
        }
        if (imp.LinhaAtual != first) {
            const TEnchimento& f = l.Fechamento;
            Imprime(imp, f.ColunaEnchimento, ReplicaCaractere(static_cast<unsigned char>(f.CaractereEnchimento[0]), f.LarguraEnchimento),
                    f.Fonte);
            ++imp.LinhaAtual;
        }
    }

    // The observation lines: cut from the text as composed; how many follows the sheet's
    // measure of it (at most MaximoLinhas, or until the measure is used up).
    const TRegraObservacao& r = l.RegraObservacao;
    std::string texto = m.Observacao(imp);
    int medida = m.Medida ? m.Medida(imp, texto) : Texto::Tamanho(Texto::Apara(texto));
    for (int n = 0; r.MaximoLinhas ? n < r.MaximoLinhas && medida > n * r.LarguraTrecho : medida > 0; ++n) {
        if (PaginaCheia(imp)) {
            imp.MolduraTerceiraObservacao = n == 2;
            Quebra(imp, TOcasiaoMoldura::omQuebraFechamento);
            imp.MolduraTerceiraObservacao = false;
        }
        std::string trecho;
        if (r.MaximoLinhas) {
            trecho = Texto::Copia(texto, n * r.LarguraTrecho + 1, r.LarguraTrecho);
        } else {
            trecho = Texto::Copia(texto, 1, r.LarguraTrecho);
            texto = Texto::Apaga(texto, r.LarguraTrecho);
            medida = Texto::Tamanho(Texto::Apara(texto));
        }
        Imprime(imp, r.ColunaObservacao, imp.Form->RetiraQuebraLinha(Texto::Apara(trecho)), r.Fonte);
        ++imp.LinhaAtual;
        if (m.TemperaturaAposTerceiraLinha && n == 2) {
            Imprime(imp, r.ColunaObservacao, Valores::Graus(imp), r.Fonte);
            ++imp.LinhaAtual;
        }
    }
    if (m.LinhaTemperatura) Imprime(imp, r.ColunaObservacao, "Temp.: " + Valores::Graus(imp), r.Fonte);
    Moldura(imp, TOcasiaoMoldura::omUltima);
}
