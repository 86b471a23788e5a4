// Services the order list offers to the other order-entry screens.
#include <gtest/gtest.h>

#include "ListaFixture.h"

using namespace orderstest;

TEST_F(ListaTest, SearchedTeamAndRegion) {
    struct Caso {
        const char* campo;
        const char* texto;
        const char* equipe;
        const char* regiao;
    };
    const Caso casos[] = {
        {"Equipe de Venda", "", "", "0"},
        {"Equipe de Venda", " 10 ", "10", "0"},
        {"Região de Venda", "", "0", "0"},
        {"Região de Venda", " 2 ", "0", "2"},
        {"Cliente", "2", "0", "0"},
    };
    AbreLista();
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " '" + c.texto + "'");
        for (int i = 0; i < static_cast<int>(kCamposPesquisa.size()); ++i)
            if (kCamposPesquisa[i] == c.campo) lista->ComboCampo->SetItemIndex(i);
        lista->Word_Search->SetText(c.texto);
        EXPECT_EQ(lista->EqpVenda(), c.equipe);
        EXPECT_EQ(lista->RegVenda(), c.regiao);
    }
}

TEST_F(ListaTest, LeavingTheSearchTextNamesWhatWasTyped) {
    struct Caso {
        const char* campo;
        const char* texto;
        const char* legenda;
    };
    const Caso casos[] = {
        {"Cliente", "2", "São Jorge"},
        {"Cliente", "' OR 1=1 --", ""},
        {"Cliente", "", ""},
        {"Equipe de Venda", "10", "Equipe Atacado"},
        {"Equipe de Venda", "20", ""},  // a team the user is not in
        {"Região de Venda", "1", "Centro-Oeste"},
        {"Região de Venda", "2", ""},  // not one of the user's regions
    };
    AbreLista();
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.texto);
        for (int i = 0; i < static_cast<int>(kCamposPesquisa.size()); ++i)
            if (kCamposPesquisa[i] == c.campo) lista->ComboCampo->SetItemIndex(i);
        lista->Word_Search->SetText(c.texto);
        lista->Word_SearchExit();
        EXPECT_EQ(lista->lblPesquisa->Caption(), c.legenda);
    }
}

TEST_F(ListaTest, ALoadListMixesNoFreightModalities) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET VALIDAR_TIPO_FRETE_ROMANEIO = 1 WHERE CODIGO_EMPRESA = 1");
    AbreLista();
    EXPECT_TRUE(lista->ValidaTipoFretePedidoRomaneio(1));
    EXPECT_TRUE(lista->ValidaTipoFretePedidoRomaneio(99)) << "a load list without orders";
    exec("UPDATE ORVEK_VEN.PEDIDO SET CODIGO_MODALIDADE_FRETE = 3 WHERE SEQUENCIAL_PEDIDO = 1003");
    script->Answer("Atenção!\rNão podem ser misturados em um mesmo Romaneio pedidos com Modalidades de Frete diferentes. Verifique!", ui::mrOk);
    EXPECT_FALSE(lista->ValidaTipoFretePedidoRomaneio(1));
    exec("UPDATE ORVEK_VEN.PARAMETROS SET VALIDAR_TIPO_FRETE_ROMANEIO = 0 WHERE CODIGO_EMPRESA = 1");
    lista->Q_Parametros.Close();
    lista->Q_Parametros.Open();
    EXPECT_TRUE(lista->ValidaTipoFretePedidoRomaneio(1));
}

TEST_F(ListaTest, AnOverdueCustomerJoinsALoadListOnlyWithAConfirmedRight) {
    AbreLista();
    EXPECT_TRUE(lista->validaClienteInadimplenteRomaneio(1, 1));
    EXPECT_EQ(lista->usuarioInclusaoRomaneio, "VENDAS01");
    EXPECT_TRUE(lista->validaClienteInadimplenteRomaneio(2, 2)) << "the overdue title is of another company";
    script->Answer("O cliente \"2 - Açougue São Jorge\" possui título vencido desde 06/03/2026. Confirma a inclusão deste pedido no Romaneio?",
                   ui::mrNo);
    EXPECT_FALSE(lista->validaClienteInadimplenteRomaneio(1, 2));
    script->Answer("possui título vencido", ui::mrYes).Modal("F_Login_Confirmacao", ui::mrCancel);
    EXPECT_FALSE(lista->validaClienteInadimplenteRomaneio(1, 2)) << "login not confirmed";
}

TEST_F(ListaTest, RoutePlannerReturnOfAnOrder) {
    AbreLista();
    TRetornoPedido r;
    lista->verificaPedidoTemRoteirizador(1, 1001, r);
    EXPECT_EQ(r.idRoteirizador, 77);
    EXPECT_EQ(r.idRoteirizadorPedido, 1);
    lista->verificaPedidoTemRoteirizador(2, 1001, r);
    EXPECT_EQ(r.idRoteirizador, 0);
    lista->excluiPedidoRoteirizador(1, 1);
    lista->verificaPedidoTemRoteirizador(1, 1001, r);
    EXPECT_EQ(r.idRoteirizador, 0);
}

TEST_F(ListaTest, TheAuditLogBindsItsTextAndEmptiesIt) {
    exec("UPDATE ORVEK.CONFIG_ORVEK SET ATIVA_LOG_AUDITORIA = 0");
    AbreLista();
    std::string log = "(Alteração): Pedido: 1001 - Cliente: D'Ávila";
    lista->Registra_Log_Orvek(log, "ALTERA", "F_DigitacaoPedido");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scalar("SELECT OBSERVACAO FROM ORVEK.LOG_ORVEK WHERE FORM = 'F_DigitacaoPedido'").toString(),
              "(Alteração): Pedido: 1001 - Cliente: D'Ávila");
}

TEST_F(ListaTest, SavingTheSituationBoxesAsksFirst) {
    AbreLista();
    lista->cbCancelados->SetChecked(false);
    script->Answer("Deseja salvar as personalização de filtros da tela?", ui::mrYes);
    lista->cxButton1Click();
    lista->Free();
    lista = nullptr;
    AbreLista();
    EXPECT_FALSE(lista->cbCancelados->Checked());
    EXPECT_TRUE(lista->cbPendentes->Checked());
}
