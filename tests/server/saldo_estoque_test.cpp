// The stock package's balances of every material at once (what a search of many products takes)
// are the rows each material gives alone, on a small plant with reservations of every kind.
#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/Routines.h"
#include "server/Database.h"

namespace {

constexpr const char* kFuncao = "ORVEK_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL_VENDAS";

// Values as the session shows them (decimal comma).
std::string Texto(const db::oracle::Rows& rows) {
    std::string out;
    for (const auto& r : rows) {
        for (const auto& v : r) out += (v.isNull() ? std::string("NULL") : v.toString()) + "|";
        out += "\n";
    }
    return out;
}

class SaldoEstoque : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_unique<core::ScopedClock>(std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 14, 10, 0, 0)));
        server::DatabaseOptions o;
        o.demoData = false;
        o.userPasswords["ORVEK"] = "teste";
        banco_ = server::Database::Create(o);
        mesa1_ = banco_->connect("ORVEK");
        mesa2_ = banco_->connect("ORVEK");
        auto& e = mesa1_->engine();
        e.run("INSERT INTO ORVEK_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Matriz')");
        e.run("INSERT INTO ORVEK_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Filial')");
        e.run("INSERT INTO ORVEK_FIN.CLIENTE (CODIGO_CLIENTE, ID_ENTIDADE, RAZAO_SOCIAL) VALUES (1, 1, 'Cliente')");
        // Materials 10 (products 1 and 2), 20 (product 3), 30 (product 4); product 5 has none.
        for (int m : {10, 20, 30, 40})
            e.run("INSERT INTO ORVEK_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO, TIPO_MATERIAL, SITUACAO) VALUES (" +
                  std::to_string(m) + ", 'Material', 'P', 'D')");
        const char* produtos[][2] = {{"1", "10"}, {"2", "10"}, {"3", "20"}, {"4", "30"}, {"5", "NULL"}};
        for (const auto& p : produtos)
            e.run(std::string("INSERT INTO ORVEK_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO) VALUES (") +
                  p[0] + ", " + p[0] + ", " + p[1] + ", 'Produto')");
        // Stock: product 1 in both companies, product 3 in company 1, product 5 (no material).
        e.run("INSERT INTO ORVEK_MAT.SALDO_ESTOQUE (CODIGO_EMPRESA, SEQUENCIAL_PRODUTO, QUANTIDADE_ESTOQUE, PESO_ESTOQUE, "
              "QUANTIDADE_DIA, PESO_DIA, QUANTIDADE_BLOQUEADA, PESO_BLOQUEADO) VALUES (1, 1, 100, 2000.125, 3, 60.5, 2, 40.1)");
        e.run("INSERT INTO ORVEK_MAT.SALDO_ESTOQUE (CODIGO_EMPRESA, SEQUENCIAL_PRODUTO, QUANTIDADE_ESTOQUE, PESO_ESTOQUE) "
              "VALUES (2, 1, 7, 0.3)");
        e.run("INSERT INTO ORVEK_MAT.SALDO_ESTOQUE (CODIGO_EMPRESA, SEQUENCIAL_PRODUTO, QUANTIDADE_ESTOQUE, PESO_ESTOQUE, "
              "PESO_BLOQUEADO) VALUES (1, 3, 10, 200, NULL)");
        e.run("INSERT INTO ORVEK_MAT.SALDO_ESTOQUE (CODIGO_EMPRESA, SEQUENCIAL_PRODUTO, QUANTIDADE_ESTOQUE, PESO_ESTOQUE) "
              "VALUES (1, 5, 1, 1)");
        // Orders: open and due, cancelled, open but due later, awaiting approval, invoiced, and
        // one without a delivery date (its issue date counts).
        Pedido(1, 1, "A", "TRUNC(SYSDATE) + 1");
        Pedido(2, 1, "C", "TRUNC(SYSDATE)");
        Pedido(3, 2, "A", "TRUNC(SYSDATE) + 30");
        Pedido(4, 2, "E", "TRUNC(SYSDATE) + 2");
        Pedido(5, 1, "F", "TRUNC(SYSDATE)");
        Pedido(6, 1, "A", "NULL");
        // Reservations: decimals, a NULL weight, one with no main product, one of an order that
        // does not exist, product 2 only on a cancelled order, product 4 only in company 2.
        Reserva(1, 1, "1", "2", "40.333");
        Reserva(1, 2, "3", "1.5", "NULL");
        Reserva(2, 3, "2", "5", "100");
        Reserva(3, 4, "1", "4", "80");
        Reserva(4, 5, "4", "3", "60.25");
        Reserva(5, 6, "1", "9", "180");
        Reserva(6, 7, "1", "0.25", "5.005");
        Reserva(6, 8, "NULL", "1", "1");
        Reserva(99, 9, "3", "1", "1");
        e.run("COMMIT");
    }
    void TearDown() override {
        mesa2_.reset();
        mesa1_.reset();
        banco_.reset();
    }

    void Pedido(int seq, int empresa, const char* situacao, const char* entrega) {
        mesa1_->engine().run("INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, "
                             "CODIGO_CLIENTE, SITUACAO, DATA_ENTREGA) VALUES (" +
                             std::to_string(seq) + ", " + std::to_string(seq) + ", " + std::to_string(empresa) +
                             ", TRUNC(SYSDATE), 1, '" + situacao + "', " + entrega + ")");
    }
    void Reserva(int pedido, int item, const char* produto, const char* quantidade, const char* peso,
                 db::oracle::Engine* e = nullptr) {
        (e ? *e : mesa1_->engine())
            .run("INSERT INTO ORVEK_VEN.ESTOQUE_RESERVADO (SEQUENCIAL_PEDIDO, SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PRODUTO_PRINCIPAL, "
                 "QUANTIDADE_RESERVADA, QUANTIDADE_RESERVADA_PESO) VALUES (" +
                 std::to_string(pedido) + ", " + std::to_string(item) + ", " + produto + ", " + quantidade + ", " + peso + ")");
    }

    // Each material's rows alone against the same material's rows out of the all-at-once call.
    void ComparaMateriais(db::oracle::Engine& e, const core::Variant& fim) {
        auto rotina = db::oracle::Routines::Instance().find(kFuncao);
        ASSERT_TRUE(rotina && rotina->rowsByFirst);
        const core::Variant hoje = e.value("SELECT TRUNC(SYSDATE) FROM DUAL");
        auto todos = rotina->rowsByFirst(e, {core::Variant(core::Null), hoje, fim});
        std::size_t linhas = 0;
        for (int m : {10, 20, 30, 40}) {
            const core::Variant material(std::int64_t{m});
            const auto so = rotina->rows(e, {material, hoje, fim});
            auto it = todos.find(db::oracle::RowsKey(material));
            EXPECT_EQ(Texto(it == todos.end() ? db::oracle::Rows{} : it->second), Texto(so)) << "material " << m;
            linhas += so.size();
        }
        EXPECT_EQ(todos.size(), 3u) << "materials 10, 20 and 30 have balances; 40 has no product";
        EXPECT_GT(linhas, 0u);
    }

    std::unique_ptr<core::ScopedClock> clock_;
    std::shared_ptr<server::Database> banco_;
    std::shared_ptr<db::oracle::EmbeddedConnection> mesa1_, mesa2_;
};

TEST_F(SaldoEstoque, EveryMaterialAtOnceGivesEachMaterialsOwnRows) {
    auto& e = mesa1_->engine();
    for (const char* fim : {"SELECT TRUNC(SYSDATE) FROM DUAL", "SELECT TRUNC(SYSDATE) + 1 FROM DUAL",
                            "SELECT TRUNC(SYSDATE) + 60 FROM DUAL", "SELECT NULL FROM DUAL"}) {
        SCOPED_TRACE(fim);
        ComparaMateriais(e, e.value(fim));
    }
}

TEST_F(SaldoEstoque, TheFiguresOfOneProduct) {
    auto& e = mesa1_->engine();
    const core::Variant hoje = e.value("SELECT TRUNC(SYSDATE) FROM DUAL");
    auto todos = db::oracle::Routines::Instance().find(kFuncao)->rowsByFirst(e, {core::Variant(core::Null), hoje, hoje});
    // Product 1 in company 1: orders 1 (due tomorrow) and 5 (invoiced) do not count by today;
    // order 6 (no delivery date, issued today) does.
    const auto& material10 = todos.at(db::oracle::RowsKey(core::Variant(std::int64_t{10})));
    ASSERT_GE(material10.size(), 1u);
    EXPECT_EQ(Texto({material10[0]}), "1|1|2000,125|100|5,005|0,25|60,5|3|1955,02|97,75|2|40,1|2015,52|100,75|\n");
}

// A reservation another desk commits is in the next search's balances, all at once as alone.
TEST_F(SaldoEstoque, AReservationFromAnotherDeskCountsInTheNextSearch) {
    auto& outra = mesa2_->engine();
    Reserva(1, 20, "2", "6", "120.5", &outra);
    outra.run("COMMIT");
    auto& e = mesa1_->engine();
    const core::Variant fim = e.value("SELECT TRUNC(SYSDATE) + 1 FROM DUAL");
    ComparaMateriais(e, fim);
    auto todos = db::oracle::Routines::Instance().find(kFuncao)->rowsByFirst(
        e, {core::Variant(core::Null), e.value("SELECT TRUNC(SYSDATE) FROM DUAL"), fim});
    const auto& material10 = todos.at(db::oracle::RowsKey(core::Variant(std::int64_t{10})));
    // Product 2 in company 1: only the other desk's reservation counts (order 2 is cancelled).
    bool achou = false;
    for (const auto& r : material10)
        if (r[0].toString() == "2" && r[1].toString() == "1") {
            achou = true;
            EXPECT_EQ(r[4].toString(), "120,5");
            EXPECT_EQ(r[5].toString(), "6");
            EXPECT_EQ(r[8].toString(), "-120,5");
        }
    EXPECT_TRUE(achou);
}

}  // namespace
