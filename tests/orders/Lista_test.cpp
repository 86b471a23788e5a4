#include <gtest/gtest.h>

#include "ListaFixture.h"

using namespace orderstest;
using Strings = std::vector<std::string>;

TEST_F(ListaTest, OpensEmptyAndFillsAtTheFirstSearch) {
    AbreLista();
    EXPECT_TRUE(Numeros().empty());
    Pesquisa("Número Pedido", "=", "", 4);  // this month
    EXPECT_FALSE(Numeros().empty());
}
