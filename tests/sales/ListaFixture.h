// The order list opened on the demo database as VENDAS01, company 1, with the scripted dialog
// service installed.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "OrdersFixture.h"
#include "sales/list/U_DigitacaoPedido.h"
#include "support/DialogScript.h"

namespace orderstest {

class ListaTest : public OrdersTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens the list (creation and show handlers run).
    void AbreLista();
    // A search as the user types it.
    void Pesquisa(const std::string& campo, const std::string& operador, const std::string& texto, int periodo = 0);
    std::vector<std::string> Numeros();
    std::vector<std::string> Sql() { return lista->MainTable.SQL().lines(); }
    std::string SqlTexto() { return lista->MainTable.SQL().text(); }

    std::unique_ptr<testsupport::DialogScript> script;
    std::unique_ptr<ui::ScopedDialogService> servico;
    TF_DigitacaoPedido* lista = nullptr;
};

}  // namespace orderstest
