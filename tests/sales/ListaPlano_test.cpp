// The order list's whole statement as SQLite plans it, on the server's schema: a search by
// order number, written by the screen into both branches, searches the order-number index
// beside the branches' own "PEDIDO.SEQUENCIAL_PEDIDO > 0" (the key scan it made before took
// about a second at a million orders).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/Engine.h"
#include "sales/list/U_DigitacaoPedido_Sql.h"
#include "server/Database.h"
#include "server/GeradorPedidos.h"
#include "support/QueryPlan.h"

namespace {

std::string Plano(db::oracle::Engine& e, const std::string& oracle) { return support::QueryPlan(e, oracle); }

std::size_t Ocorrencias(const std::string& texto, const std::string& parte) {
    std::size_t n = 0;
    for (auto at = texto.find(parte); at != std::string::npos; at = texto.find(parte, at + 1)) ++n;
    return n;
}

TEST(ListaPlano, TheWholeListSearchedByOrderNumberUsesItsIndex) {
    auto servidor = server::Database::Create();
    auto conexao = servidor->connect("ORVEK");
    // A plant's database with its statistics: SQLite then weighs the two ranges on PEDIDO.
    conexao->begin();
    server::GeraPedidos(conexao->engine(), 3000, 2, conexao->engine().session().sysdate());
    conexao->commit();
    ASSERT_EQ(sqlite3_exec(conexao->engine().handle(), "ANALYZE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const char* operador : {"<", "<=", ">", ">=", "="}) {
        std::string sql = digitacao_pedido_sql::MainTable;
        const std::string marca = "/*FILTRO_PEDIDO*/";
        for (auto at = sql.find(marca); at != std::string::npos; at = sql.find(marca, at))
            sql.replace(at, marca.size(), std::string(" AND PEDIDO.NUMERO_PEDIDO ") + operador + " :VALOR_PESQUISA");
        const std::string p = Plano(conexao->engine(), sql);
        EXPECT_EQ(Ocorrencias(p, "SEARCH PEDIDO USING INDEX ORVEK_VEN__IX_PEDIDO_NUMERO"), 2u) << operador << "\n  " << p;
        EXPECT_EQ(p.find("SEARCH PEDIDO USING INTEGER PRIMARY KEY (rowid>?)"), std::string::npos) << operador << "\n  " << p;
        EXPECT_EQ(p.find("SCAN PEDIDO"), std::string::npos) << operador << "\n  " << p;
    }
}

}  // namespace
