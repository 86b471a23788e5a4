#include <gtest/gtest.h>

#include "OrdersFixture.h"
#include "sales/list/U_DigitacaoPedido_Sql.h"

using namespace orderstest;

TEST_F(OrdersTest, ListStatementOpensOnTheDemoData) {
    db::Query q("Data_Base");
    q.SQL().setText(digitacao_pedido_sql::MainTable);
    q.ParamByName("CODIGO_EMPRESA") = core::Variant(1);
    q.ParamByName("SOMENTE_AGUARDANDO_LIBERACAO") = core::Variant(0);
    q.ParamByName("CONSULTA") = core::Variant(0);
    q.ParamByName("REGIAO_VENDA") = core::Variant(0);
    q.ParamByName("CODIGO_EQUIPE_VENDA") = core::Variant(0);
    q.ParamByName("DATA") = core::Variant(Hoje());
    q.ParamByName("DATA_FINAL") = core::Variant(Hoje());
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        std::cout << q.FieldByName("NUMERO_PEDIDO").AsString() << " " << q.FieldByName("SITUACAO_PED").AsString() << " "
                  << q.FieldByName("VALOR_TOTAL").AsString() << " " << q.FieldByName("CONDICAO_PEDIDO").AsString() << " "
                  << q.FieldByName("DESCR_VALOR_MIN_PARCELA").AsString() << " " << q.FieldByName("TOTAL_PEDIDO").AsString() << "\n";
    EXPECT_GT(q.RecordCount(), 5);
}
