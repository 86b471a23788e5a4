// The large flow: items in the upper part of the form, the observation in lines reserved at
// the bottom of the item area, fill lines, and the page frame below the items.
#include <algorithm>

#include "frame/Rotinas.h"
#include "printing/engine/U_ImpressaoDocumentoSanitario.h"

namespace {

// k, the lines reserved for an observation of L characters: one per started chunk, at most
// the sheet's maximum. A longer text keeps the maximum and goes on through the closing lines.
int LinhasReservadas(const TImpressao& imp, const std::string& texto) {
    const TRegraObservacao& r = imp.Layout->RegraObservacao;
    if (!r.ReservaLinhas) return 0;
    const int l = Texto::Tamanho(texto);
    return std::min(r.MaximoLinhasReservadas, (l + r.LarguraTrecho - 1) / r.LarguraTrecho);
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
    if (q.ZeraTotaisPagina) imp.PesoPagina = imp.QuantidadePagina = 0;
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
    imp.PesoPagina = imp.QuantidadePagina = 0;
    q.First();
    Motor::LeCabecalho(imp);

    // Step 3.
    imp.TextoObservacao = Motor::ComporObservacao(imp);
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
        imp.QuantidadePagina += imp.CampoNumero("QUANTIDADE");
        imp.PesoPagina += imp.CampoNumero("PESO");
        q.Next();
        ++imp.LinhaAtual;
        if (l.ChamaVerificaDiversos) imp.Form->VerificaDiversos();
        if (imp.ContadorItens == n - imp.LinhasReservadas)
            while (!imp.TextoObservacao.empty() && imp.LinhaAtual > imp.UltimaLinhaItens && imp.LinhaAtual - first < n)
                LinhaObservacao(imp);
    }

    // Step 6.
    if (imp.ContadorItens != n - imp.LinhasReservadas) {
        imp.TextoObservacao = Motor::ComporObservacao(imp);
        // The last row may carry an observation the first did not: reserve its lines now, or
        // the closing pages would be filled forever without room for it.
        if (imp.LinhasReservadas == 0 && !imp.TextoObservacao.empty()) {
            imp.LinhasReservadas = std::max(1, LinhasReservadas(imp, imp.TextoObservacao));
            imp.UltimaLinhaItens = first + n - 1 - imp.LinhasReservadas;
        }
    }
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
