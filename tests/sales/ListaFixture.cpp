#include "ListaFixture.h"

namespace orderstest {

void ListaTest::SetUp() {
    OrdersTest::SetUp();
    script = std::make_unique<testsupport::DialogScript>();
    servico = std::make_unique<ui::ScopedDialogService>(*script);
}

void ListaTest::TearDown() {
    if (lista) lista->Free();
    lista = nullptr;
    F_DigitacaoPedido = nullptr;
    servico.reset();
    script.reset();
    OrdersTest::TearDown();
}

void ListaTest::AbreLista() {
    lista = ui::CreateForm<TF_DigitacaoPedido>(&app);
    F_DigitacaoPedido = lista;
    lista->Show();
}

void ListaTest::Pesquisa(const std::string& campo, const std::string& operador, const std::string& texto, int periodo) {
    for (int i = 0; i < static_cast<int>(kCamposPesquisa.size()); ++i)
        if (kCamposPesquisa[i] == campo) lista->ComboCampo->SetItemIndex(i);
    for (int i = 0; i < static_cast<int>(kOperadoresPesquisa.size()); ++i)
        if (kOperadoresPesquisa[i] == operador) lista->ComboOperador->SetItemIndex(i);
    lista->Word_Search->SetText(texto);
    lista->ComboPeriodo->SetItemIndex(periodo);
    lista->B_Localiza->Click();
}

std::vector<std::string> ListaTest::Numeros() {
    std::vector<std::string> out;
    if (!lista->MainTable.Active()) return out;
    for (int r : lista->view_Pedido->ShownRecords()) out.push_back(lista->view_Pedido->Value(r, "NUMERO_PEDIDO").toString());
    return out;
}

}  // namespace orderstest
