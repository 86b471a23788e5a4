// The price lookups behind the item grid's minimum-price column. Every item still gets its own
// call of the price function with its own values, but the calls of one grid load travel
// together: one statement per block of up to 60 items instead of one per item.
// Nothing is kept between loads: each load asks the database again.
#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/Query.h"

class PrecosMinimosGrade {
public:
    // The values of one grid row the lookup takes.
    struct Linha {
        core::Variant tabela, produto, linhaProduto, quantidade, item, campanhaFifo;
    };
    // The order's values, the same for every row.
    struct Pedido {
        core::Variant empresa, cliente, condicao, data, regiao, representante, especieCobranca, secaoComercial, peso;
    };

    // PRECO_MINIMO of each row's lookup, in the rows' order: that of the first row the function
    // gives, 0 when it gives none.
    std::vector<double> Consulta(const Pedido& pedido, const std::vector<Linha>& linhas);

private:
    // One prepared statement per block size, with its parameters in the order they are set.
    struct Bloco {
        std::unique_ptr<db::Query> query;
        std::vector<db::Param*> linhas;  // six per row
        std::vector<db::Param*> pedido;  // the order's, then the count of rows in use
    };
    Bloco& BlocoPara(std::size_t tamanho);
    std::map<std::size_t, Bloco> blocos_;
};
