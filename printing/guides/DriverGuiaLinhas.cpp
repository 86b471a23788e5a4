// The memo-lines flow of the transit guides: the narrow, small line-style and Pirvel guides.
#include <algorithm>
#include <cmath>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "printing/guides/Guias.h"

namespace {

// Prints a transit guide as one pass over the item query followed by the memo text, steered by the
// TGuiaLinhas record that the layout points to. Cabecalho fills header values and may extend the
// memo copy, the loop prints items and sums page totals, then come the closing line, the
// observation rows and a last frame. LinhaAtual in TImpressao is the shared row counter, and
// Quebra and the invoice break put it back to the first row after each new page. A frame has to
// print before the totals are cleared, since it reads them.
const TGuiaLinhas& Guia(const TImpressao& imp) { return *static_cast<const TGuiaLinhas*>(imp.Layout->Guia); }

int Usadas(const TImpressao& imp) { return imp.LinhaAtual - Guia(imp).PrimeiraLinha; }

// Ocasiao is set before the frame runs because a frame may move columns by it, as RodapeJastelPara
// does.
void Quebra(TImpressao& imp, TOcasiaoMoldura ocasiao) {
    const TGuiaLinhas& g = Guia(imp);
    imp.Ocasiao = ocasiao;
    g.Moldura(imp);
    imp.Rd->Novapagina();
    imp.LinhaAtual = g.PrimeiraLinha;
    // A page of closing and observation lines only carries the totals of the last items.
    if (ocasiao != TOcasiaoMoldura::omQuebraFechamento) imp.ZeraTotaisPagina();
}

// The memo goes back as the sheet says when the print ends, whichever way it ends.
class DevolveMemo {
public:
    DevolveMemo(TF_CertificadoInspecao& f, std::string (*devolvido)(const std::string&))
        : f_(f), devolvido_(devolvido), salvo_(f.Memo1->Text()) {}
    ~DevolveMemo() {
        // Works from the text saved at construction, so whatever the print joined to its own copy
        // does not reach the host's memo.
        if (devolvido_) f_.Memo1->SetText(devolvido_(salvo_));
    }
    DevolveMemo(const DevolveMemo&) = delete;
    DevolveMemo& operator=(const DevolveMemo&) = delete;

private:
    TF_CertificadoInspecao& f_;
    std::string (*devolvido_)(const std::string&);
    std::string salvo_;
};

// Lines j and after hold nothing but the " X" padding of the observation.
bool SoEnchimento(const std::vector<std::string>& linhas, std::size_t j) {
    // A line without any X, even an empty one, counts as real text and still earns a page.
    for (; j < linhas.size(); ++j)
        if (linhas[j].find_first_not_of(" X") != std::string::npos || linhas[j].find('X') == std::string::npos) return false;
    return true;
}

}  // namespace

std::vector<std::string> LinhasDoTexto(const std::string& texto, int largura) {
    std::vector<std::string> out;
    if (texto.empty()) return out;
    std::size_t inicio = 0;
    while (true) {
        const std::size_t fim = texto.find('\n', inicio);
        std::string linha = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        // Both "\r\n" and a bare "\n" end a line; a text ending in a break yields one more, empty
        // line.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (largura > 0) {
            // Word wrap as a memo of `largura` characters shows it.
            while (Texto::Tamanho(linha) > largura) {
                std::string parte = Texto::Copia(linha, 1, largura);
                int corte = largura;
                const std::size_t blank = parte.rfind(' ');
                // Cuts after the last blank that fits: at width 10, "ABCD EFGH IJKL" gives "ABCD
                // EFGH " and "IJKL". A blank in first place is ignored, and a word longer than the
                // width is cut at the width.
                if (blank != std::string::npos && blank > 0) corte = Texto::Tamanho(parte.substr(0, blank + 1));
                out.push_back(Texto::Copia(linha, 1, corte));
                linha = Texto::Apaga(linha, corte);
            }
        }
        out.push_back(linha);
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
    return out;
}

void DriverGuiaLinhas(TImpressao& imp) {
    const TLayoutDocumentoSanitario& l = *imp.Layout;
    const TGuiaLinhas& g = Guia(imp);
    TF_CertificadoInspecao& f = *imp.Form;
    DevolveMemo devolve(f, g.MemoDevolvido);
    Motor::AjustaPagina(imp);
    imp.Variante = &l.Variantes[0];
    if (g.Preparacao) g.Preparacao(imp);
    db::Query& q = imp.Relatorio();
    q.First();
    imp.MemoImpressao = f.Memo1->Text();
    // A page breaks before its frame: no item or observation line shares a row with it.
    const int antesDaMoldura = g.LinhasAntesDaMoldura ? g.LinhasAntesDaMoldura(imp) : g.LinhasItens;
    const int linhasItens = std::min(g.LinhasItens, antesDaMoldura);
    const int linhasObservacao = std::min(g.LinhasObservacao, antesDaMoldura);
    if (g.Cabecalho) g.Cabecalho(imp);
    // Starting from the first row's invoice keeps the first item from causing a break.
    if (g.QuebraPorNota) imp.NotaAnterior = q.FieldByName("NOTAS").AsFloat();
    imp.LinhaAtual = g.PrimeiraLinha;
    imp.ZeraTotaisPagina();
    if (g.Carimba && !q.IsEmpty()) Motor::CarimbaLotes(imp, TCarimboLotes::clClausulaIn);

    while (!q.Eof()) {
        if (g.QuebraPorNota && q.FieldByName("NOTAS").AsFloat() != imp.NotaAnterior) {
            imp.MolduraQuebraNota = true;
            imp.Ocasiao = TOcasiaoMoldura::omQuebraItens;
            // The query already stands on the next invoice's first item, so NotaAnterior keeps the
            // old number until this frame has printed.
            g.MolduraNota(imp);
            imp.MolduraQuebraNota = false;
            imp.Rd->Novapagina();
            imp.LinhaAtual = g.PrimeiraLinha;
            imp.ZeraTotaisPagina();
            imp.NotaAnterior = q.FieldByName("NOTAS").AsFloat();
        }
        // Tested before printing, so an exactly full page stays open until another item comes:
        // with first row 14 and 10 lines, the eleventh item breaks.
        if (Usadas(imp) >= linhasItens) Quebra(imp, TOcasiaoMoldura::omQuebraItens);
        Motor::ImprimePosicoes(imp, imp.Variante->ColunasItem, imp.Variante->ColunaBase, imp.LinhaAtual);
        imp.SomaTotaisPagina(g.CampoQuantidade);
        q.Next();
        ++imp.LinhaAtual;
        ++imp.ContadorItens;
        if (g.Devolve) {
            f.ConsignatarioSalvo = imp.ConsignatarioCabecalho;
            f.DestinoSalvo = imp.DestinoCabecalho;
            f.QuantidadeAcumulada = imp.QuantidadePagina.toDouble();
            f.PesoAcumulado = imp.PesoPagina.toDouble();
        }
        if (l.ChamaVerificaDiversos) f.VerificaDiversos();
    }

    // The closing line.
    const int fechamento = g.LinhasFechamento ? std::min(g.LinhasFechamento, linhasItens) : linhasItens;
    // A full page with an empty memo gets neither closing line nor new page.
    if (!LinhasDoTexto(imp.MemoImpressao).empty() || Usadas(imp) < fechamento) {
        if (Usadas(imp) >= linhasItens) {
            imp.MolduraQuebraFechamento = true;
            Quebra(imp, TOcasiaoMoldura::omQuebraFechamento);
            imp.MolduraQuebraFechamento = false;
        }
        // At the top of a page there are no items above to close off, so the line is left out.
        if (imp.LinhaAtual != g.PrimeiraLinha) {
            const TEnchimento& e = g.Fechamento;
            imp.Rd->ImpF(imp.LinhaAtual, e.ColunaEnchimento, ReplicaCaractere(static_cast<unsigned char>(e.CaractereEnchimento[0]), e.LarguraEnchimento),
                         e.Fonte);
            ++imp.LinhaAtual;
        }
    }

    // The observation, line by line.
    int colunaTexto = g.ColunaTexto;
    if (g.TextoAposRotulo) {
        const double proporcao = print::CharsPerInch(imp.Rd->FonteTamanhoPadrao) / print::CharsPerInch(g.FonteRotulo, imp.Rd->FonteTamanhoPadrao);
        // With a ratio of 1.7, "OBS:" takes 6.8 columns, rounded up to 7; the tiny subtraction
        // keeps an exact product from rounding up by one.
        colunaTexto = std::max(colunaTexto, g.ColunaRotulo + static_cast<int>(std::ceil(Texto::Tamanho(g.Rotulo) * proporcao - 1e-9)));
    }
    const std::vector<std::string> linhas = g.Linhas(imp);
    for (std::size_t j = 0; j < linhas.size(); ++j) {
        if (Usadas(imp) >= linhasObservacao) {
            // The " X" padding only blanks the form's unused lines: it takes no page of its own.
            if (SoEnchimento(linhas, j)) break;
            Quebra(imp, TOcasiaoMoldura::omQuebraFechamento);
        }
        if (j == 0 || imp.LinhaAtual == g.PrimeiraLinha) imp.Rd->ImpF(imp.LinhaAtual, g.ColunaRotulo, g.Rotulo, g.FonteRotulo);
        std::string texto;
        if (g.TextoLinha(imp, linhas[j], static_cast<int>(j), texto)) imp.Rd->ImpF(imp.LinhaAtual, colunaTexto, texto, g.FonteTexto);
        ++imp.LinhaAtual;
    }
    imp.Ocasiao = TOcasiaoMoldura::omUltima;
    g.Moldura(imp);
    // Runs after the last frame because FinalPirvel clears flags that RodapePirvel reads.
    if (g.Final) g.Final(imp);
}
