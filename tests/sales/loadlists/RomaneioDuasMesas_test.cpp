// The load-list builders with two desks on one database: a change of a load list that another
// desk sent or deleted is refused inside its own transaction; an add that another desk's claim
// emptied leaves no load list; an empty load list is never sent; and a builder whose load list
// can neither be sent nor emptied still lets the user leave, keeping it as built.
#include "RomaneioFixture.h"

#include <functional>

#include "framework/C_PesquisaGlobal5.h"
#include "sales/loadlists/U_DigitacaoPedidoSelecionaRomaneio.h"
#include "platform/core/Exceptions.h"

using namespace romaneiotest;

namespace {
using Strings = std::vector<std::string>;
const char* kNovo = "Deseja gerar um novo romaneio? ";
}  // namespace

// Desk B builds a load list of 4001 and 4005; desk A sends it (or empties and deletes it); then
// B changes it. Every change is refused with the send's message, nothing of it is written, and
// B's screen leaves the load list.
TEST_F(RomaneioTest, AChangeOfALoadListAnotherDeskSentOrDeletedIsRefused) {
    struct Caso {
        const char* nome;
        bool comOrdem;
        bool excluido;  // desk A deleted it rather than sent it
        std::function<void(TF_AdicionaPedidoRomaneio&)> altera;
    };
    const auto adiciona = [this](TF_AdicionaPedidoRomaneio& tela) {
        Seleciona(tela.grid_Pedidos, {4006});
        EXPECT_THROW(tela.b_AdicionaClick(), core::Abort);
    };
    const auto remove = [this](TF_AdicionaPedidoRomaneio& tela) {
        Seleciona(tela.grid_Romaneio, {4001});
        EXPECT_THROW(tela.b_RemoveClick(), core::Abort);
    };
    const auto adicionaTodos = [](TF_AdicionaPedidoRomaneio& tela) {
        EXPECT_THROW(tela.b_Adiciona_TodosClick(), core::Abort);
    };
    const auto sobe = [](TF_AdicionaPedidoRomaneio& tela) {
        tela.Q_Pedido_Romaneio.Locate("SEQUENCIAL_PEDIDO", core::Variant(4005.0));
        EXPECT_THROW(tela.b_SobeClick(), core::Abort);
    };
    const auto fechaComNao = [](TF_AdicionaPedidoRomaneio& tela) {
        ui::CloseAction acao = ui::CloseAction::Hide;
        tela.FormClose(acao);
        EXPECT_NE(acao, ui::CloseAction::None) << "nothing is left here to send or empty";
    };
    const Caso casos[] = {
        {"add", false, false, adiciona},
        {"add all", false, false, adicionaTodos},
        {"remove", false, false, remove},
        {"move up", false, false, sobe},
        {"close answering No", false, false, fechaComNao},
        {"add to a deleted load list", false, true, adiciona},
        {"add, with loading order", true, false, adiciona},
        {"remove, with loading order", true, false, remove},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AbreMontagem(c.comOrdem);
        Seleciona(tela->grid_Pedidos, {4001, 4005});
        script->Answer(kNovo, ui::mrYes);
        tela->b_Adiciona->Click();
        const std::string romaneio = tela->sequencial_romaneio;
        ASSERT_FALSE(romaneio.empty());
        const std::string antes = linhas("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " +
                                         romaneio + " ORDER BY 1");
        EXPECT_EQ(antes, "4001 1,4005 2");
        // Closing asks first whether to send; No empties the load list.
        if (std::string(c.nome) == "close answering No") script->Answer("Deseja enviar o romaneio gerado para expedição ?", ui::mrNo);
        if (c.excluido) {
            OutraSessao("BEGIN\n"
                        "  UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL, ORDEM_CARREGAMENTO = 0 WHERE SEQUENCIAL_ROMANEIO = " +
                        romaneio + ";\n  DELETE FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio + ";\nEND;");
            script->Answer("O romaneio " + romaneio + " foi excluído por outro usuário.", ui::mrOk);
        } else {
            OutraSessao("UPDATE ORVEK_VEN.ROMANEIO SET EXPEDIDO = 1, OBSERVACOES = 'Mesa A' WHERE SEQUENCIAL_ROMANEIO = " + romaneio);
            script->Answer("O romaneio " + romaneio + " já foi enviado para a expedição por outro usuário.", ui::mrOk);
        }
        c.altera(*tela);
        if (c.excluido) {
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio).toInt64(), 0);
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio).toInt64(), 0);
            EXPECT_TRUE(scalar("SELECT SEQUENCIAL_ROMANEIO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4006").isNull());
        } else {
            EXPECT_EQ(linhas("SELECT EXPEDIDO, OBSERVACOES FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "1 Mesa A");
            EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio +
                             " ORDER BY 1"),
                      antes)
                << "the sent load list keeps its orders and their sequence";
        }
        EXPECT_FALSE(database->InTransaction());
        EXPECT_FALSE(tela->Q_Pedido_Romaneio.Active()) << "the screen leaves the load list";
        EXPECT_TRUE(tela->sequencial_romaneio.empty());
        EXPECT_TRUE(tela->B_Sair->Enabled());
        EXPECT_FALSE(tela->b_enviar->Enabled());
        // The next case starts from the demo's candidates again.
        exec("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL, ORDEM_CARREGAMENTO = 0 WHERE SEQUENCIAL_PEDIDO IN (4001, 4005, 4006)");
        exec("DELETE FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio);
        tela->Free();
        tela = nullptr;
    }
    EXPECT_TRUE(errors.empty());
}

// Desk A puts 4005 on load list 40 after desk B read the candidates; B adds 4005 alone to a new
// load list: no load list is made, and nothing is left for B to send.
TEST_F(RomaneioTest, AnAddAnotherDesksClaimRefusedLeavesNoLoadList) {
    for (bool comOrdem : {false, true}) {
        SCOPED_TRACE(comOrdem ? "with loading order" : "plain");
        AbreMontagem(comOrdem);
        const auto romaneios = scalar("SELECT COUNT(*) FROM ORVEK_VEN.ROMANEIO").toInt64();
        OutraSessao("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 40, ORDEM_CARREGAMENTO = 5 WHERE SEQUENCIAL_PEDIDO = 4005");
        Seleciona(tela->grid_Pedidos, {4005});
        script->Answer(kNovo, ui::mrYes);
        script->Answer("Os pedidos 4005 já foram incluídos em outro romaneio e não foram incluídos neste. Nenhum romaneio foi gerado.", ui::mrOk);
        EXPECT_THROW(tela->b_AdicionaClick(), core::Abort);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ROMANEIO").toInt64(), romaneios) << "no empty load list behind";
        EXPECT_EQ(linhas("SELECT SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4005"), "40 5");
        EXPECT_FALSE(tela->Q_Pedido_Romaneio.Active());
        EXPECT_TRUE(tela->sequencial_romaneio.empty());
        EXPECT_EQ(tela->gbRomaneio->Caption(), "Romaneio");
        EXPECT_FALSE(tela->b_enviar->Enabled()) << "nothing to send";
        EXPECT_TRUE(tela->B_Sair->Enabled());
        exec("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL, ORDEM_CARREGAMENTO = 0 WHERE SEQUENCIAL_PEDIDO = 4005");
        tela->Free();
        tela = nullptr;
    }
}

// An empty load list of the user's (another desk took its orders off it), opened through the
// "Romaneio" button, is not sent.
TEST_F(RomaneioTest, AnEmptyLoadListIsNeverSent) {
    for (bool comOrdem : {false, true}) {
        SCOPED_TRACE(comOrdem ? "with loading order" : "plain");
        AbreMontagem(comOrdem);
        OutraSessao("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL, ORDEM_CARREGAMENTO = 0 WHERE SEQUENCIAL_ROMANEIO = 40");
        EscolheNoPicker(40);
        tela->b_Romaneio->Click();
        ASSERT_EQ(tela->sequencial_romaneio, "40");
        EXPECT_TRUE(NoRomaneio().empty());
        script->Answer("O romaneio 40 não possui pedidos e não foi enviado para a expedição.", ui::mrOk);
        EXPECT_THROW(tela->b_EnviarClick(), core::Abort);
        EXPECT_EQ(linhas("SELECT EXPEDIDO FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 40"), "0");
        EXPECT_FALSE(database->InTransaction());
        tela->Q_Pedido_Romaneio.Close();
        tela->Free();
        tela = nullptr;
        exec("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 40, ORDEM_CARREGAMENTO = 4 WHERE SEQUENCIAL_PEDIDO = 4007");
    }
}

// The invoiced order 4004 is on the load list and the registry does not answer: the send needs
// a release the user may not give, and an invoiced order cannot be taken off. Closing asks
// whether to leave with the load list kept as built; Yes leaves it unsent, No stays.
TEST_F(RomaneioTest, ABuilderThatCanNeitherSendNorEmptyLetsTheUserLeaveKeepingTheLoadList) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001, 4004});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    ASSERT_FALSE(romaneio.empty());
    EXPECT_FALSE(tela->B_Sair->Enabled());
    exec("UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET CONSULTA_SIT_CLIENTE_SEFAZ = 1");
    exec("UPDATE ORVEK_NFE.PARAMETROS SET EDOC_PORTA = 9");
    const std::string mantem = "O romaneio " + romaneio +
                               " não pôde ser enviado para a expedição nem esvaziado. Deseja sair mantendo o romaneio como está, sem enviá-lo?"
                               " Ele poderá ser enviado depois pelo botão \"Romaneio\" por um usuário com permissão.";
    struct Caso {
        const char* nome;
        bool envia;
        int sai;
    } casos[] = {{"Yes: the send needs a release", true, ui::mrNo}, {"No: an invoiced order stays", false, ui::mrNo},
                 {"leaving with the load list kept", true, ui::mrYes}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        script->Answer("Deseja enviar o romaneio gerado para expedição ?", c.envia ? ui::mrYes : ui::mrNo);
        if (c.envia) {
            script->Modal("F_ExpedicaoNovoConsultaClienteSefaz", ui::mrCancel);
            script->Answer("Existem pedidos que não puderam ser consultados na Sefaz. Deseja Liberar o Romaneio para Expedição?", ui::mrYes);
            script->Answer("Usuário sem permissão para Liberar Romaneio", ui::mrOk);
        } else {
            script->Answer("Operação não Permitida! O Pedido (4004), está Faturado!", ui::mrOk);
        }
        script->Answer(mantem, c.sai);
        ui::CloseAction acao = ui::CloseAction::Hide;
        tela->FormClose(acao);
        EXPECT_EQ(acao == ui::CloseAction::None, c.sai != ui::mrYes);
        EXPECT_EQ(linhas("SELECT EXPEDIDO FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "0");
        EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio +
                         " ORDER BY 1"),
                  "4001 1,4004 2")
            << "kept as built";
        EXPECT_FALSE(database->InTransaction());
    }
    // Later, from the "Romaneio" button, the load list is there to be sent.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ROMANEIO WHERE USUARIO_VISTO = 'VENDAS01' AND EXPEDIDO = 0 AND SEQUENCIAL_ROMANEIO = " +
                     romaneio)
                  .toInt64(),
              1);
}

// With loading order the screen stays while its load list holds orders the user can remove; when
// none can be (every order has shipped lots), closing asks whether to leave keeping it.
TEST_F(RomaneioTest, WithLoadingOrderALoadListOfShippedOrdersStillLetsTheUserLeave) {
    AbreMontagem(true);
    Seleciona(tela->grid_Pedidos, {4001});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    ASSERT_FALSE(romaneio.empty());
    ui::CloseAction acao = ui::CloseAction::Hide;
    tela->FormClose(acao);
    EXPECT_EQ(acao, ui::CloseAction::None) << "an order that can be removed: the user sends or empties first";
    // A lot of 4001 is shipped.
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO)"
         " SELECT 99001, MIN(SEQUENCIAL_ITEM_PEDIDO) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 4001");
    tela->ReabreRomaneio();
    EXPECT_FALSE(tela->b_Remove_Todos->Enabled());
    script->Answer("O romaneio " + romaneio +
                       " não pôde ser enviado para a expedição nem esvaziado. Deseja sair mantendo o romaneio como está, sem enviá-lo?"
                       " Ele poderá ser enviado depois pelo botão \"Romaneio\" por um usuário com permissão.",
                   ui::mrYes);
    acao = ui::CloseAction::Hide;
    tela->FormClose(acao);
    EXPECT_NE(acao, ui::CloseAction::None);
    EXPECT_EQ(linhas("SELECT EXPEDIDO FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "0");
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "4001");
}

// The picker offers a load list already sent but not sealed, and orders go onto it; once shipping
// seals it (another desk), a further add is refused.
TEST_F(RomaneioTest, APickedLoadListSentButNotSealedTakesOrdersUntilShippingSealsIt) {
    exec("UPDATE ORVEK_VEN.ROMANEIO SET EXPEDIDO = 1 WHERE SEQUENCIAL_ROMANEIO = 40");
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001});
    script->Answer(kNovo, ui::mrNo);
    EscolheRomaneioExistente(40);
    tela->b_Adiciona->Click();
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = 40 ORDER BY 1"), "4001,4007");
    OutraSessao("UPDATE ORVEK_VEN.ROMANEIO SET NUMERO_LACRE = 'L-0042' WHERE SEQUENCIAL_ROMANEIO = 40");
    Seleciona(tela->grid_Pedidos, {4005});
    script->Answer("O romaneio 40 já foi lacrado pela expedição.", ui::mrOk);
    EXPECT_THROW(tela->b_AdicionaClick(), core::Abort);
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = 40 ORDER BY 1"), "4001,4007");
    EXPECT_FALSE(tela->Q_Pedido_Romaneio.Active());
}
