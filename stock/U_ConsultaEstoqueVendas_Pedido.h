// The jump from the stock inquiry into its library's order editor.
#pragma once
#include <functional>
#include <string>

#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"

namespace db {
class Query;
}
class TF_ConsultaEstoqueVendas;

// The markers of the order list's statement and what narrows it to one order.
inline constexpr const char* kFiltroData = "/*FILTRO_DATA*/";
inline constexpr const char* kFiltroDataPedido = " AND PEDIDO.DATA_EMISSAO = :DATA ";
inline constexpr const char* kFiltroPedido = "/*FILTRO_PEDIDO*/";
inline constexpr const char* kFiltroPedidoSequencial = " AND PEDIDO.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO ";

// The eight parameters of the narrowed order list, from the focused order row, and the row's
// sales team for the refusal message.
struct ParametrosPedidoEstoque {
    std::int64_t SOMENTE_AGUARDANDO_LIBERACAO = 0;
    std::int64_t REGIAO_VENDA = 0;
    std::int64_t CODIGO_EQUIPE_VENDA = 0;
    std::int64_t CONSULTA = 0;
    core::Variant CODIGO_EMPRESA;
    core::Variant SEQUENCIAL_PEDIDO;
    core::DateTime DATA;
    core::DateTime DATA_FINAL;
    core::Variant ID_EQUIPE_VENDA;
};

ParametrosPedidoEstoque ParametrosDoPedido(const db::Query& Q_ConsultaDetalhe);

// The order list's part of the jump: create TF_DigitacaoPedido hidden into F_DigitacaoPedido
// with origem "CA", narrow MainTable with the markers above, bind the parameters and open it,
// refuse through RecusaPedidoNaoVisivel when it comes back empty, reopen Q_Parametros, press
// B_Altera (which runs the editor modally) and release F_DigitacaoPedidoDetalhe and
// F_DigitacaoPedido, on every path. Tests may stand in for it.
extern std::function<void(TF_ConsultaEstoqueVendas& form, const ParametrosPedidoEstoque& p)> AbreEditorPedido;

// The refusals when the narrowed list shows nothing: the sales team's message when the order
// has one, else the viewing right's message when the user lacks it. True when it refused.
bool RecusaPedidoNaoVisivel(const ParametrosPedidoEstoque& p);

// RAMO_ATIVIDADE of the company; empty when it has no row.
std::string RetornaRamoAtividade(const core::Variant& codigoEmpresa);

// True when the edited order's items, read again, differ from what the order view shows.
// Moves the order view's current row.
bool PedidoAlterado(TF_ConsultaEstoqueVendas& form, db::Query& Q_ConsultaDetalhe);
