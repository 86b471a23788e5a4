// Fills a database with many orders and their items, spread as a plant's year looks: orders on
// every day of the year before `ate` (fewer on weekends), both companies, the demo customers,
// agents, tables and products, every situation in realistic shares, one to nine items each.
// For benchmarks and load tests; the demo data must be there (products, customers, tables).
#pragma once
#include <cstdint>
#include "platform/core/DateTime.h"
#include "platform/db/oracle/Engine.h"

namespace server {

struct GeracaoPedidos {
    std::int64_t pedidos = 0;
    std::int64_t itens = 0;
};

// Inserts `pedidos` orders (keys from 10,000,000 on) and about `itensPorPedido` items per order
// inside the caller's transaction (open one first: a million single commits take minutes);
// the same seed gives the same rows.
GeracaoPedidos GeraPedidos(db::oracle::Engine& engine, std::int64_t pedidos, double itensPorPedido, core::DateTime ate,
                           std::uint32_t semente = 20260318);

}  // namespace server
