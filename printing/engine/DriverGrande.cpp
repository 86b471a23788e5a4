// The large flow: items in the upper part of the form, the observation in lines reserved at
// the bottom of the item area, fill lines, and the page frame below the items.
#include <algorithm>
#include <vector>

#include "frame/Rotinas.h"
#include "printing/engine/U_ImpressaoDocumentoSanitario.h"

namespace {

// k, the lines reserved for an observation of L characters: one per started chunk, as many as
// the text needs while one item row is left on the page; a longer text goes on through the
// closing lines.
int LinhasReservadas(const TImpressao& imp, const std::string& texto) {
    const TRegraObservacao& r = imp.Layout->RegraObservacao;
    if (!r.ReservaLinhas) return 0;
    const int l = Texto::Tamanho(texto);
    const int maximo = std::max(r.MaximoLinhasReservadas, imp.Variante->LinhasPorPagina - 1);
    return std::min(maximo, (l + r.LarguraTrecho - 1) / r.LarguraTrecho);
}

// The observation of the whole print: the memo and the certificate observation of every order
// of the items, each order's once, in the items' order. Taken from one row only, the other
// orders' observations would never print. Leaves the item query on its first row.
std::string ObservacaoDosPedidos(TImpressao& imp) {
    db::Query& q = imp.Relatorio();
    std::vector<int> vistos;
    std::string pedidos;
    for (q.First(); !q.Eof(); q.Next()) {
        const int pedido = q.FieldByName("SEQUENCIAL_PEDIDO").AsInteger();
        if (std::find(vistos.begin(), vistos.end(), pedido) != vistos.end()) continue;
        vistos.push_back(pedido);
        const std::string obs = Texto::Apara(q.FieldByName("OBSERVACAO_CERTIFICADO").AsString());
        if (obs.empty()) continue;
        if (!pedidos.empty()) pedidos += ' ';
        pedidos += obs;
    }
    q.First();
    const std::string memo = Motor::TextoMemo(*imp.Form->Memo1);
    switch (imp.Layout->RegraObservacao.ComposicaoObservacao) {
    case TComposicaoObservacao::coMemoAparadoMaisCertificado: return Texto::Apara(Texto::Apara(memo) + " " + pedidos);
    case TComposicaoObservacao::coMemoMaisCertificado: return Texto::Apara(memo + " " + pedidos);
    case TComposicaoObservacao::coMemo: return Texto::Apara(memo);
    }
    return {};
}

void Moldura(TImpressao& imp, TOcasiaoMoldura ocasiao) {
    imp.Ocasiao = ocasiao;
    Motor::ImprimePosicoes(imp, imp.Variante->Moldura, imp.Variante->ColunaBase);
    Motor::ImprimePosicoes(imp, imp.Variante->LinhaData, imp.Variante->ColunaBase);
}

// Steps 4.3 and 6.2.1: the frame of the page, the continuation text, the new page.
void FechaPagina(TImpressao& imp, TOcasiaoMoldura ocasiao) {
    const TQuebraPagina& q = imp.Layout->QuebraPagina;
    if (q.ImprimeMoldura) Moldura(imp, ocasiao);
    if (*q.TextoContinuacao)
        imp.Rd->ImpF(q.LinhaContinuacao, q.ColunaContinuacao + imp.Variante->ColunaBase, q.TextoContinuacao, q.FonteContinuacao);
    imp.Rd->Novapagina();
    imp.LinhaAtual = imp.Variante->PrimeiraLinhaItens;
    if (q.ZeraTotaisPagina) imp.ZeraTotaisPagina();
}

void LinhaObservacao(TImpressao& imp) {
    const TRegraObservacao& r = imp.Layout->RegraObservacao;
    const std::string linha = Motor::ProximoTrechoObservacao(imp, imp.TextoObservacao, r.LarguraTrecho);
    imp.Rd->ImpF(imp.LinhaAtual, r.ColunaObservacao + imp.Variante->ColunaBase, linha, r.Fonte);
    ++imp.LinhaAtual;
}

}  // namespace

void DriverGrande(TImpressao& imp) {
    const TLayoutDocumentoSanitario& l = *imp.Layout;
    // Step 1, and the page setup right after it (nothing printed before either).
    const bool ajustaAntes = (l.RegrasEspeciais & TRegraEspecial::reAjustePaginaAntesVerificacao) != 0;
    if (ajustaAntes) Motor::AjustaPagina(imp);
    imp.Produto = Motor::VerificaComestivel(imp);
    if (!ajustaAntes) Motor::AjustaPagina(imp);
    imp.Variante = &l.Variantes[static_cast<int>(imp.Produto)];
    const int first = imp.Variante->PrimeiraLinhaItens;
    const int n = imp.Variante->LinhasPorPagina;
    const int base = imp.Variante->ColunaBase;
    db::Query& q = imp.Relatorio();

    // Step 2.
    imp.LinhaAtual = first;
    imp.ContadorItens = 0;
    imp.ZeraTotaisPagina();
    q.First();
    Motor::LeCabecalho(imp);

    // Step 3.
    const std::string observacao = ObservacaoDosPedidos(imp);
    imp.TextoObservacao = observacao;
    imp.LinhasReservadas = LinhasReservadas(imp, imp.TextoObservacao);
    imp.UltimaLinhaItens = first + n - 1 - imp.LinhasReservadas;

    if (l.CarimboLotes == TCarimboLotes::clPrimeiroItem || l.CarimboLotes == TCarimboLotes::clClausulaIn)
        Motor::CarimbaLotes(imp, l.CarimboLotes);

    // Step 4.
    while (!q.Eof()) {
        ++imp.ContadorItens;
        if (l.CarimboLotes == TCarimboLotes::clPorItem) Motor::CarimbaLotes(imp, TCarimboLotes::clPorItem);
        if (imp.ContadorItens + imp.LinhasReservadas > n && imp.LinhaAtual - first == n)
            FechaPagina(imp, TOcasiaoMoldura::omQuebraItens);
        Motor::ImprimePosicoes(imp, imp.Variante->ColunasItem, base, imp.LinhaAtual);
        imp.SomaTotaisPagina();
        q.Next();
        ++imp.LinhaAtual;
        if (l.ChamaVerificaDiversos) imp.Form->VerificaDiversos();
        if (imp.ContadorItens == n - imp.LinhasReservadas)
            while (!imp.TextoObservacao.empty() && imp.LinhaAtual > imp.UltimaLinhaItens && imp.LinhaAtual - first < n)
                LinhaObservacao(imp);
    }

    // Step 6.
    if (imp.ContadorItens != n - imp.LinhasReservadas) imp.TextoObservacao = observacao;
    while (!imp.TextoObservacao.empty() || imp.LinhaAtual - first < n) {
        if (imp.LinhaAtual - first >= n) {
            FechaPagina(imp, TOcasiaoMoldura::omQuebraFechamento);
            if (imp.LinhasReservadas > 0) imp.UltimaLinhaItens = first + n - 1 - imp.LinhasReservadas;
        }
        if (imp.LinhaAtual - first < n && imp.LinhaAtual <= imp.UltimaLinhaItens) {
            const TEnchimento& e = l.Enchimento;
            imp.Rd->ImpF(imp.LinhaAtual, e.ColunaEnchimento + base,
                         ReplicaCaractere(static_cast<unsigned char>(e.CaractereEnchimento[0]), e.LarguraEnchimento), e.Fonte);
            ++imp.LinhaAtual;
        }
        if (imp.LinhaAtual > imp.UltimaLinhaItens && imp.LinhaAtual - first < n) LinhaObservacao(imp);
    }
    Moldura(imp, TOcasiaoMoldura::omUltima);
}
