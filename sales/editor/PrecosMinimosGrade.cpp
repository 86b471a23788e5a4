#include "sales/editor/PrecosMinimosGrade.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>

namespace {

// Block sizes: the rows left are sent in the smallest that holds them (the largest when none
// does), so only a few statement texts exist. The engine reads each branch of a compound select
// one level deeper and takes 64 levels.
constexpr std::size_t kTamanhos[] = {4, 16, 60};

const char* const kColunas[] = {"TABELA", "PRODUTO", "LINHA", "QUANTIDADE", "ITEM", "CAMPANHA"};
const char* const kPedido[] = {"CODIGO_EMPRESA",        "CODIGO_CLIENTE",       "SEQ_CONDICAO_PAGAMENTO",
                               "DATA",                  "SEQUENCIAL_REGIAO_VENDA", "CODIGO_REPRESENTANTE",
                               "SEQ_ESPECIE_COBRANCA",  "ID_SECAO_COMERCIAL",   "PESO",
                               "LINHAS"};

// The grid's rows numbered from 1, their values bound, each joined to its own call of the price
// function; rows past :LINHAS only fill the block and call nothing.
std::string Texto(std::size_t tamanho) {
    std::string linhas;
    for (std::size_t r = 1; r <= tamanho; ++r) {
        const std::string n = std::to_string(r);
        linhas += r == 1 ? "SELECT " : " UNION ALL SELECT ";
        linhas += n;
        if (r == 1) linhas += " NUMERO";
        for (const char* c : kColunas) {
            linhas += ", :";
            linhas += c;
            linhas += '_';
            linhas += n;
            if (r == 1) {
                linhas += ' ';
                linhas += c;
            }
        }
        linhas += " FROM DUAL";
    }
    return "SELECT G.NUMERO, PPL.PRECO_MINIMO FROM (" + linhas +
           ") G, TABLE(ORVEK_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(G.TABELA, G.PRODUTO, :CODIGO_EMPRESA, :CODIGO_CLIENTE,"
           " :SEQ_CONDICAO_PAGAMENTO, :DATA, G.LINHA, :SEQUENCIAL_REGIAO_VENDA, :CODIGO_REPRESENTANTE, :SEQ_ESPECIE_COBRANCA,"
           " :ID_SECAO_COMERCIAL, :PESO, G.QUANTIDADE, G.ITEM, G.CAMPANHA)) PPL WHERE G.NUMERO <= :LINHAS";
}

}  // namespace

PrecosMinimosGrade::Bloco& PrecosMinimosGrade::BlocoPara(std::size_t tamanho) {
    Bloco& b = blocos_[tamanho];
    if (b.query) return b;
    b.query = std::make_unique<db::Query>("Data_Base");
    b.query->Name = "Q_PrecosMinimosGrade";
    b.query->SQL().setText(Texto(tamanho));
    db::Params& params = b.query->Params();
    std::unordered_map<std::string, db::Param*> porNome;
    for (int i = 0; i < params.Count(); ++i) porNome.emplace(params.Items(i).Name(), &params.Items(i));
    for (std::size_t r = 1; r <= tamanho; ++r)
        for (const char* c : kColunas) b.linhas.push_back(porNome.at(std::string(c) + "_" + std::to_string(r)));
    for (const char* c : kPedido) b.pedido.push_back(porNome.at(c));
    return b;
}

std::vector<double> PrecosMinimosGrade::Consulta(const Pedido& pedido, const std::vector<Linha>& linhas) {
    std::vector<double> minimos(linhas.size(), 0.0);
    const core::Variant data = pedido.data.isNull() ? pedido.data : core::Variant(pedido.data.toDateTime());
    const core::Variant* doPedido[] = {&pedido.empresa,       &pedido.cliente,        &pedido.condicao,
                                       &data,                 &pedido.regiao,         &pedido.representante,
                                       &pedido.especieCobranca, &pedido.secaoComercial, &pedido.peso};
    for (std::size_t inicio = 0; inicio < linhas.size();) {
        const std::size_t resto = linhas.size() - inicio;
        std::size_t tamanho = kTamanhos[std::size(kTamanhos) - 1];
        for (std::size_t t : kTamanhos)
            if (t >= resto) {
                tamanho = t;
                break;
            }
        const std::size_t usadas = std::min(resto, tamanho);
        Bloco& b = BlocoPara(tamanho);
        db::Query& q = *b.query;
        q.Close();
        for (std::size_t r = 0; r < tamanho; ++r) {
            db::Param** p = &b.linhas[r * 6];
            if (r < usadas) {
                const Linha& l = linhas[inicio + r];
                *p[0] = l.tabela;
                *p[1] = l.produto;
                *p[2] = l.linhaProduto;
                *p[3] = l.quantidade;
                *p[4] = l.item;
                *p[5] = l.campanhaFifo;
            } else {
                for (int c = 0; c < 6; ++c) *p[c] = core::Variant(core::Null);
            }
        }
        for (std::size_t i = 0; i < std::size(doPedido); ++i) *b.pedido[i] = *doPedido[i];
        *b.pedido.back() = core::Variant(static_cast<std::int64_t>(usadas));
        q.Open();
        // The first row of each call, as a lookup of one item reads it.
        std::vector<bool> lida(usadas, false);
        const db::Field& n = q.FieldByName("NUMERO");
        const db::Field& minimo = q.FieldByName("PRECO_MINIMO");
        for (int i = 0; i < q.RecordCount(); ++i) {
            const auto r = static_cast<std::size_t>(q.ValueAt(i, n).toInt64() - 1);
            if (r >= usadas || lida[r]) continue;
            lida[r] = true;
            const core::Variant v = q.ValueAt(i, minimo);
            minimos[inicio + r] = v.isNull() ? 0.0 : v.toDouble();
        }
        q.Close();
        inicio += usadas;
    }
    return minimos;
}
