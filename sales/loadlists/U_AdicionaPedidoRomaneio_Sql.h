// The statements of the load-list builders, written once with the tag and the points where the
// two builders' statements differ as options.
#pragma once
#include <string>

namespace romaneio_sql {

struct OpcoesModelo {
    const char* tag;
    bool porRegiao;       // region templates, else team templates
    bool filtroData;      // with the delivery-date range
    bool comCarregamento; // the builder with loading order's rules
};

// A candidate template (Q_PedidosEquipe, Q_PedidosRegiao, Q_PedidoEquipeFiltroData,
// Q_PedidoRegiaoFiltroData).
std::string ModeloPedidos(const OpcoesModelo& o);
// Q_Pedido_Romaneio.
std::string PedidoRomaneio(const char* tag, bool comCarregamento);

}  // namespace romaneio_sql
