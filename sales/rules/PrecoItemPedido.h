// The price rules of an order item that need no screen: which of the prices the price function
// gives for a product becomes the item's unit price and how the editor tells where it came
// from, the weight and quantity the function is asked for, when the editor prices an item
// again, and the user's right to change the proposed commission.
#pragma once
#include <string>

#include "platform/core/Variant.h"

namespace preco_item {

// The columns of the price function's first row that price an item (0 for a missing value).
struct PrecosProduto {
    double minimo = 0;
    double tabela = 0;
    double liberado = 0;
    double promocao = 0;
    double acordo = 0;
};

enum class OrigemPreco { Tabela, Minimo, Promocao, Acordo, Liberado };

struct PrecoItem {
    double preco = 0;
    // The table's price for the item: the minimum price when there is one, else the table price.
    double precoTabela = 0;
    // The caption beside the price; empty for a table or minimum price.
    std::string legenda;
    OrigemPreco origem = OrigemPreco::Tabela;
};

// Every column rounded to four decimals (ties to even) first; then a released price, else a
// commercial agreement, else a promotion, else the minimum price, else the table price.
PrecoItem DecidePrecoItem(const PrecosProduto& precos);

// The number shown in the caption of the editor's average (thousand separators and all); 0
// when it is no number.
double LeMedia(const std::string& legendaMedia);
// The average weight per unit the price function is asked with, from the caption of the
// editor's average: 1 when it cannot be read as a number or is not above 0.
double MediaParaPreco(const std::string& legendaMedia);

struct PesoQuantidade {
    double peso = 0;
    double quantidadePrevista = 0;
};

// The weight and planned quantity passed to the price function. With the quantity negotiated
// per product mix: no weight and the larger of the item's total quantity and the order's
// planned quantity. Otherwise: the quantity itself for a weight item ('P'), quantity x average
// weight for a unit item, and no planned quantity.
PesoQuantidade PesoParaPreco(bool qtdeNegociadaMix, const std::string& tipoUnidadeMedida, double quantidade,
                             double media, double totalQuantidadeItem, double quantidadePrevistaPedido);

// What decides whether leaving the product or the quantity prices the item again.
struct SituacaoItem {
    bool qtdeNegociadaPorItem = false;  // the order list's vQtdeNegociadaPorItem
    bool inserindo = false;             // a new item (else an item being edited)
    bool alteraPreco = false;           // the item's price table lets the user change the price
    bool condicaoDescontoAcrescer = false;  // the order's CONDICAO_DESCONTO_ACRESCER is 1
    bool exigeQtdeAuxiliar = false;     // the order editor's vExigeInfQtdeAuxiliar is 1
    bool valorUnitarioNulo = false;     // the item has no unit price yet
    bool produtoAlterado = false;       // the product code differs from the stored one
};

// A price the user may type stays his unless the table forbids changing it or the order's
// discount condition is in force.
bool PrecoDoUsuarioPrevalece(const SituacaoItem& s);
bool RecalculaNaSaidaProduto(const SituacaoItem& s);
// Before the campaign's own recomputation, which follows whenever the item has a campaign.
bool RecalculaNaSaidaQuantidade(const SituacaoItem& s);

// A proposal the commission function left empty is refused only for an agent paid by his own
// commission type (order commission not in use, a type whose composition is not 'R').
bool ComissaoNulaRecusada(const core::Variant& utilizaComissaoPedido, const core::Variant& idTipoComissao,
                          const core::Variant& composicao);

// The message refusing `valor` as the item's commission for a user with these rights (empty
// when the user may store it): a user who sees commissions may, by MODO_ALTERACAO_COMISSAO,
// only lower (1) or only raise (0) the proposed one.
std::string RecusaComissao(const core::Variant& permiteVisualizar, const core::Variant& modoAlteracao, double valor,
                           double comissaoProposta);

// The item's total: unit price x quantity (x the average weight for a unit item priced per
// kilo), less the discount percentage, worked out in exact decimals. Rounded to the cent with
// ties to the even cent, unless the country keeps the whole value (no foreign currency).
double ValorTotalItem(double unitario, double quantidade, bool porQuilo, double peso, double desconto,
                      bool arredondaCentavo);

}  // namespace preco_item
