// The load-list builder: creating a load list, including, numbering, moving, removing and
// sending, with the database checked after each step.
#include "RomaneioFixture.h"

#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Busy.h"
#include "sales/loadlists/U_DigitacaoPedidoSelecionaRomaneio.h"

using namespace romaneiotest;

namespace {
using Strings = std::vector<std::string>;
const char* kNovo = "Deseja gerar um novo romaneio? ";

bool Contem(const Strings& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }
}  // namespace

TEST_F(RomaneioTest, BuildsOrdersAndSendsALoadList) {
    AbreMontagem();
    const Strings candidatos = Candidatos();
    for (const char* n : {"4001", "4002", "4003", "4004", "4005", "4006"}) EXPECT_TRUE(Contem(candidatos, n)) << n;
    EXPECT_FALSE(Contem(candidatos, "4007")) << "already on a load list";
    EXPECT_FALSE(tela->b_enviar->Enabled());
    EXPECT_TRUE(tela->chkMeusPedidos->Checked()) << "VENDAS01 sees only her own orders";
    EXPECT_FALSE(tela->chkMeusPedidos->Enabled());

    // Two orders on a new load list: numbered 1, 2 by order number.
    Seleciona(tela->grid_Pedidos, {4005, 4001});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    ASSERT_FALSE(romaneio.empty());
    EXPECT_EQ(linhas("SELECT CODIGO_EMPRESA, USUARIO_VISTO, CODIGO_OBJETO_CUSTO, CODIGO_MODALIDADE_FRETE, EXPEDIDO FROM ORVEK_VEN.ROMANEIO"
                     " WHERE SEQUENCIAL_ROMANEIO = " + romaneio),
              "1 VENDAS01 410 0 0");
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO, USUARIO_INCLUSAO_ROMANEIO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " +
                     romaneio + " ORDER BY 1"),
              "4001 1 VENDAS01,4005 2 VENDAS01");
    EXPECT_EQ(NoRomaneio(), (Strings{"4001:1", "4005:2"}));
    EXPECT_FALSE(Contem(Candidatos(), "4001"));
    EXPECT_TRUE(tela->b_enviar->Enabled());
    EXPECT_FALSE(tela->B_Sair->Enabled());
    EXPECT_EQ(tela->gbRomaneio->Caption(), " Romaneio Número - " + romaneio);
    EXPECT_EQ(tela->txtQuantidadePedidos->Caption(), "2");

    // A third order follows the ones already numbered.
    Seleciona(tela->grid_Pedidos, {4006});
    tela->b_Adiciona->Click();
    EXPECT_EQ(NoRomaneio(), (Strings{"4001:1", "4005:2", "4006:3"}));

    // Moving 4006 up swaps it with 4005.
    Seleciona(tela->grid_Romaneio, {4006});
    tela->Q_Pedido_Romaneio.Locate("SEQUENCIAL_PEDIDO", core::Variant(4006.0));
    tela->b_Sobe->Click();
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio +
                     " ORDER BY 2"),
              "4001 1,4006 2,4005 3");
    tela->b_Desce->Click();
    EXPECT_EQ(NoRomaneio(), (Strings{"4001:1", "4005:2", "4006:3"}));

    // Removing 4001: off the load list with order 0, the others renumbered.
    Seleciona(tela->grid_Romaneio, {4001});
    tela->b_Remove->Click();
    EXPECT_EQ(linhas("SELECT NVL(SEQUENCIAL_ROMANEIO, 0), ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4001"), "0 0");
    EXPECT_EQ(NoRomaneio(), (Strings{"4005:1", "4006:2"}));
    EXPECT_TRUE(Contem(Candidatos(), "4001"));

    // Sending with the delivery order inverts the sequence and marks the load list sent.
    exec("UPDATE ORVEK_VEN.PARAMETROS SET UTILIZA_ORDEM_ENTREGA = 1 WHERE CODIGO_EMPRESA = 1");
    tela->edtObservacoes->SetText("Carga seca");
    tela->b_enviar->Click();
    EXPECT_EQ(linhas("SELECT EXPEDIDO, OBSERVACOES FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "1 Carga seca");
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio +
                     " ORDER BY 1"),
              "4005 2,4006 1");
    EXPECT_FALSE(tela->Q_Pedido_Romaneio.Active());
    EXPECT_TRUE(tela->B_Sair->Enabled());
    EXPECT_FALSE(tela->b_enviar->Enabled());
    EXPECT_EQ(tela->edtObservacoes->Text(), "");
    EXPECT_TRUE(errors.empty());
}

// Another desk sent the load list meanwhile: this desk's send is refused, never reported as
// done, and the loading order is not inverted a second time.
TEST_F(RomaneioTest, ALoadListAnotherDeskSentIsNotSentAgain) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4005, 4001});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    ASSERT_FALSE(romaneio.empty());
    exec("UPDATE ORVEK_VEN.PARAMETROS SET UTILIZA_ORDEM_ENTREGA = 1 WHERE CODIGO_EMPRESA = 1");
    OutraSessao("UPDATE ORVEK_VEN.ROMANEIO SET EXPEDIDO = 1, OBSERVACOES = 'outra mesa' WHERE SEQUENCIAL_ROMANEIO = " + romaneio);
    script->Answer("O romaneio " + romaneio + " já foi enviado para a expedição por outro usuário.", ui::mrOk);
    tela->edtObservacoes->SetText("Carga seca");
    EXPECT_THROW(tela->b_enviar->Click(), core::Abort);
    EXPECT_EQ(linhas("SELECT EXPEDIDO, OBSERVACOES FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "1 outra mesa");
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio +
                     " ORDER BY 1"),
              "4001 1,4005 2")
        << "the loading order is inverted once, by the desk that sent it";
    EXPECT_EQ(tela->sequencial_romaneio, romaneio) << "the screen does not report it sent";
}

// Another desk deletes the load list (its orders taken off it first) before this desk sends it:
// the send is refused with that message and nothing is reported as sent.
TEST_F(RomaneioTest, ALoadListAnotherDeskDeletedIsNotSent) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4005, 4001});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    ASSERT_FALSE(romaneio.empty());
    OutraSessao("BEGIN\n"
                "  UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL, ORDEM_CARREGAMENTO = NULL WHERE SEQUENCIAL_ROMANEIO = " +
                romaneio + ";\n"
                "  DELETE FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio + ";\n"
                "END;");
    script->Answer("O romaneio " + romaneio + " foi excluído por outro usuário e não foi enviado para a expedição.", ui::mrOk);
    EXPECT_THROW(tela->b_enviar->Click(), core::Abort);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "0") << "nothing made again";
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "0");
    EXPECT_EQ(tela->sequencial_romaneio, romaneio) << "the screen does not report it sent";
}

TEST_F(RomaneioTest, AnOrderAnotherSessionTookIsSkippedAndReported) {
    AbreMontagem();
    // Another user puts 4005 on load list 40 after this screen read the candidates.
    OutraSessao("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 40, ORDEM_CARREGAMENTO = 5 WHERE SEQUENCIAL_PEDIDO = 4005");
    Seleciona(tela->grid_Pedidos, {4001, 4005});
    script->Answer(kNovo, ui::mrYes);
    script->Answer("Os pedidos 4005 já foram incluídos em outro romaneio e não foram incluídos neste.", ui::mrOk);
    tela->b_Adiciona->Click();
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4005"), "40 5");
    EXPECT_EQ(NoRomaneio(), (Strings{"4001:1"}));
}

TEST_F(RomaneioTest, AnOverdueCustomerDeclinedStaysACandidate) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001, 4002});
    script->Answer(kNovo, ui::mrYes);
    script->Answer("Confirma a inclusão deste pedido no Romaneio?", ui::mrNo);
    tela->b_Adiciona->Click();
    EXPECT_EQ(NoRomaneio(), (Strings{"4001:1"}));
    EXPECT_TRUE(Contem(Candidatos(), "4002"));
    EXPECT_TRUE(scalar("SELECT SEQUENCIAL_ROMANEIO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4002").isNull());
}

TEST_F(RomaneioTest, RemovingAnInvoicedOrderWithOthersRemovesNone) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001, 4004});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    Seleciona(tela->grid_Romaneio, {4001, 4004});
    script->Answer("Operação não Permitida! O Pedido (4004), está Faturado!", ui::mrOk);
    EXPECT_THROW(tela->b_RemoveClick(), core::Abort);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio).toInt64(), 2);
}

TEST_F(RomaneioTest, RemovingTheLastOrderDeletesTheUsersLoadList) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    Seleciona(tela->grid_Romaneio, {4001});
    tela->b_Remove->Click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio).toInt64(), 0);
    EXPECT_FALSE(tela->Q_Pedido_Romaneio.Active());
    EXPECT_EQ(tela->gbRomaneio->Caption(), "Romaneio");
    EXPECT_TRUE(tela->B_Sair->Enabled());
}

TEST_F(RomaneioTest, AFailingSendLeavesNothingHalfSent) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET UTILIZA_ORDEM_ENTREGA = 1 WHERE CODIGO_EMPRESA = 1");
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001, 4005});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    // The load list's update fails after the sequence was inverted: both are rolled back.
    tela->edtObservacoes->SetText(std::string(2100, 'x'));
    EXPECT_THROW(tela->b_EnviarClick(), core::DatabaseError);
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(linhas("SELECT EXPEDIDO FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "0");
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio + " ORDER BY 1"),
              "4001 1,4005 2");
    EXPECT_TRUE(tela->Q_Pedido_Romaneio.Active()) << "the load list stays on the screen";
}

TEST_F(RomaneioTest, TheSendLeavesTheHostsPendingWorkUncommitted) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    database->StartTransaction();
    exec("UPDATE ORVEK_VEN.PEDIDO SET OBSERVACAO = 'pendente' WHERE SEQUENCIAL_PEDIDO = 1001");
    tela->b_enviar->Click();
    EXPECT_TRUE(database->InTransaction()) << "the host's transaction is still open";
    database->Rollback();
    EXPECT_TRUE(scalar("SELECT OBSERVACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").isNull());
}

TEST_F(RomaneioTest, ABlockedCustomerStopsTheSend) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    exec("UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET CONSULTA_SIT_CLIENTE_SEFAZ = 1");
    exec("INSERT INTO ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, DATA, TIPO, CODIGO_CLIENTE) VALUES (90, SYSDATE - 1, 'B', 1)");
    script->Modal("F_ExpedicaoNovoConsultaClienteSefaz", ui::mrCancel);
    script->Answer("OPERAÇÃO NÃO PERMITIDA! O Romaneio (" + romaneio + ") possui Cliente(s) Bloqueado(s). ", ui::mrOk);
    EXPECT_THROW(tela->b_EnviarClick(), core::Abort);
    EXPECT_EQ(linhas("SELECT EXPEDIDO FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "0");
}

TEST_F(RomaneioTest, ClosingWithOrdersAsksAndNoEmptiesTheLoadList) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001, 4005});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    script->Answer("Deseja enviar o romaneio gerado para expedição ?", ui::mrNo);
    ui::CloseAction acao = ui::CloseAction::Hide;
    tela->FormClose(acao);
    EXPECT_NE(acao, ui::CloseAction::None);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio).toInt64(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio).toInt64(), 0);
}

TEST_F(RomaneioTest, AddingToAPickedLoadListNumbersAfterItsLargestOrder) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001, 4005});
    script->Answer(kNovo, ui::mrNo);
    EscolheRomaneioExistente(40);
    tela->b_Adiciona->Click();
    EXPECT_TRUE(tela->existe_romaneio);
    // Each include of a picked load list writes the loading order before it; 4007 keeps 4.
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = 40 ORDER BY 1"),
              "4001 5,4005 6,4007 4");
}

TEST_F(RomaneioTest, ACancelledPickerAddsNothing) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001});
    const auto antes = scalar("SELECT COUNT(*) FROM ORVEK_VEN.ROMANEIO").toInt64();
    for (bool pelaMoldura : {false, true}) {
        SCOPED_TRACE(pelaMoldura ? "closed by the frame" : "Cancel");
        script->Answer(kNovo, ui::mrNo);
        script->Modal("F_DigitacaoPedidoSelecionaRomaneio", [pelaMoldura](ui::Form& f) {
            auto& seletor = dynamic_cast<TF_DigitacaoPedidoSelecionaRomaneio&>(f);
            seletor.NumEdit1->SetValue(40);
            if (pelaMoldura) seletor.Close();
            else seletor.SpeedButton3->Click();
            return ui::mrCancel;
        });
        EXPECT_THROW(tela->b_AdicionaClick(), core::Abort);
        EXPECT_FALSE(tela->Q_Pedido_Romaneio.Active());
        EXPECT_TRUE(scalar("SELECT SEQUENCIAL_ROMANEIO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4001").isNull());
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ROMANEIO").toInt64(), antes);
}

TEST_F(RomaneioTest, TheRomaneioButtonReopensTheUsersUnsentLoadList) {
    AbreMontagem();
    EXPECT_TRUE(tela->b_Romaneio->Enabled()) << "VENDAS01 has load list 40 unsent";
    EscolheNoPicker(40);
    tela->b_Romaneio->Click();
    EXPECT_EQ(tela->sequencial_romaneio, "40");
    EXPECT_EQ(NoRomaneio(), (Strings{"4007:4"}));
    EXPECT_TRUE(tela->b_enviar->Enabled());
}

TEST_F(RomaneioTest, OnAPickedLoadListADeclinedOrderKeepsTheLoadingOrderWrittenBeforeIt) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4002});
    script->Answer(kNovo, ui::mrNo);
    EscolheRomaneioExistente(40);
    script->Answer("Confirma a inclusão deste pedido no Romaneio?", ui::mrNo);
    tela->b_Adiciona->Click();
    EXPECT_EQ(linhas("SELECT NVL(SEQUENCIAL_ROMANEIO, 0), ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4002"), "0 5");
}

TEST_F(RomaneioTest, AnOrderTheRegistryCouldNotAnswerCountsAsNotConsulted) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    exec("UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET CONSULTA_SIT_CLIENTE_SEFAZ = 1");
    // Nothing answers at the e-document manager's address: no definite answer.
    exec("UPDATE ORVEK_NFE.PARAMETROS SET EDOC_PORTA = 9");
    const char* pergunta = "Existem pedidos que não puderam ser consultados na Sefaz. Deseja Liberar o Romaneio para Expedição?";
    struct Caso {
        int resposta;
        const char* porque;
    } casos[] = {{ui::mrNo, "the user does not release it"}, {ui::mrYes, "the user may not release it"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.porque);
        script->Modal("F_ExpedicaoNovoConsultaClienteSefaz", ui::mrCancel);
        script->Answer(pergunta, c.resposta);
        if (c.resposta == ui::mrYes) script->Answer("Usuário sem permissão para Liberar Romaneio", ui::mrOk);
        EXPECT_THROW(tela->b_EnviarClick(), core::Abort);
        EXPECT_EQ(linhas("SELECT EXPEDIDO FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "0");
        EXPECT_EQ(linhas("SELECT SITUACAO_SEFAZ_EXPEDICAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4001"), "N");
    }
}

TEST_F(RomaneioTest, AddingAllPutsEveryOtherCandidateOnANewLoadList) {
    AbreMontagem();
    // The Marchant order 4003 is left out and told.
    script->Answer("Os pedidos: 4003, não serão incluidos no romaneio!", ui::mrOk);
    script->Answer(kNovo, ui::mrYes);
    script->Answer("Confirma a inclusão deste pedido no Romaneio?", ui::mrNo);  // 4002, customer 2
    tela->b_Adiciona_Todos->Click();
    EXPECT_EQ(NoRomaneio(), (Strings{"4001:1", "4004:2", "4005:3", "4006:4"}));
    EXPECT_EQ(Candidatos(), (Strings{"4002", "4003"}));
}

TEST_F(RomaneioTest, TheDeliveryDateFilterAndTitleClicksReorderTheCandidates) {
    AbreMontagem();
    tela->CHK_FiltroData->SetChecked(true);
    EXPECT_TRUE(tela->B_Filtrar->Enabled());
    tela->DataInicialFiltro->SetDate(core::EncodeDate(2026, 2, 17));
    tela->DataFinalFiltro->SetDate(core::EncodeDate(2026, 2, 18));
    tela->B_Filtrar->Click();
    EXPECT_EQ(Candidatos(), (Strings{"4002", "4004", "4005"}));
    tela->grid_Pedidos->ClickTitle(tela->grid_Pedidos->ColumnByFieldName("VALOR_TOTAL"));
    EXPECT_EQ(Candidatos(), (Strings{"4004", "4005", "4002"}));
    const auto sql = tela->Q_Pedidos.SQL().lines();
    EXPECT_EQ(sql.back(), "ORDER BY \"VALOR_TOTAL\"");
    EXPECT_EQ(std::count(sql.begin(), sql.end(), std::string("/* Clausula ORDER BY */")), 1);
}

TEST_F(RomaneioTest, OneIncludeTakesMoreThanAThousandOrders) {
    // 1,050 more closed orders of customer 1 on the same day, each with an item.
    database->StartTransaction();
    db::Query pedido("Data_Base"), item("Data_Base");
    pedido.SQL().setText(
        "INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, SEQUENCIAL_CATEGORIA_PEDIDO,"
        " CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_REPRESENTANTE, USUARIO_DIGITACAO,"
        " ID_ESPECIE_COBRANCA, SITUACAO, SEQUENCIAL_REGIAO_VENDA, ID_EQUIPE_VENDA, DATA_ENTREGA, SITUACAO_SINTEGRA, FECHADO)"
        " VALUES (:P, :P, 1, DATE '2026-02-10', 1, 1, 1, 2, 1, 'VENDAS01', 1, 'A', 1, 1, DATE '2026-02-15', 'H', 1)");
    item.SQL().setText("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
                       " VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA) VALUES (:P + 100000, :P, 2, 100, 42.5, 'P')");
    for (int i = 1; i <= 1050; ++i) {
        pedido.ParamByName("P") = core::Variant(60000 + i);
        pedido.ExecSQL();
        item.ParamByName("P") = core::Variant(60000 + i);
        item.ExecSQL();
    }
    database->Commit();
    const auto novos = scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO > 60000").toInt64();
    ASSERT_GT(novos, 1000);
    AbreMontagem();
    tela->grid_Pedidos->ClearSelection();
    for (int r = 0; r < tela->grid_Pedidos->RowCount(); ++r)
        if (tela->grid_Pedidos->Value(r, "SEQUENCIAL_PEDIDO").toDouble() > 60000) tela->grid_Pedidos->SelectRow(r);
    tela->grid_Pedidos->SetFocusedRow(tela->grid_Pedidos->SelectedRows().front());
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + tela->sequencial_romaneio).toInt64(), novos);
}

TEST_F(RomaneioTest, ALoadListHandedToTheRoutePlannerNeedsTheRightToChangeIt) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET LAYOUT_EXPORTACAO_DADOS = 3 WHERE CODIGO_EMPRESA = 1");
    exec("INSERT INTO ORVEK_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_INTEGRACAO) VALUES (1, 4007, 'E')");
    AbreMontagem();
    EscolheNoPicker(40);
    script->Answer("Atenção! Usuário sem permissão para alterar a carga de um romaneio que já foi integrado no Pathfind! Verifique!", ui::mrOk);
    EXPECT_THROW(tela->b_RomaneioClick(), core::Abort);
    EXPECT_FALSE(tela->Q_Pedido_Romaneio.Active());
    EXPECT_TRUE(tela->sequencial_romaneio.empty());
}

TEST_F(RomaneioTest, TheMoveAndAddButtonsFollowTheRightToChangeARoutedLoadList) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET LAYOUT_EXPORTACAO_DADOS = 3 WHERE CODIGO_EMPRESA = 1");
    AbreMontagem();
    auto* t = tela;
    const std::vector<ui::SpeedButton*> botoes = {t->b_Adiciona, t->b_Adiciona_Todos, t->b_Remove, t->b_Remove_Todos, t->b_Sobe, t->b_Desce};
    struct Caso {
        const char* integracao;  // SITUACAO_INTEGRACAO of order 4007, or none
        int permite;             // PERMITE_ALTERAR_ROM_INTEGRADO of VENDAS01
        bool habilitados;
        const char* porque;
    } casos[] = {
        {nullptr, 0, true, "not handed to the route planner"},
        {"P", 0, true, "waiting, not handed over yet"},
        {"E", 1, true, "handed over, the user has the right"},
        {"R", 1, true, "handed back, the user has the right"},
        {"E", 0, false, "handed over, the user lacks the right"},
        {"R", 0, false, "handed back, the user lacks the right"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.porque);
        exec("DELETE FROM ORVEK_VEN.PEDIDO_INTEGRACAO");
        if (c.integracao)
            exec(std::string("INSERT INTO ORVEK_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_INTEGRACAO) VALUES (1, 4007, '") +
                 c.integracao + "')");
        exec("UPDATE ORVEK_RH.FUNCIONARIO SET PERMITE_ALTERAR_ROM_INTEGRADO = " + std::to_string(c.permite) + " WHERE USERNAME = 'VENDAS01'");
        for (auto* b : botoes) b->SetEnabled(!c.habilitados);
        tela->HabilitaBotoesRoteirizacao("40");
        for (auto* b : botoes) EXPECT_EQ(b->Enabled(), c.habilitados) << b->Name();
    }

    // Through the "Romaneio" button, a user with the right gets all six.
    exec("INSERT INTO ORVEK_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_INTEGRACAO) VALUES (2, 4007, 'E')");
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET PERMITE_ALTERAR_ROM_INTEGRADO = 1 WHERE USERNAME = 'VENDAS01'");
    for (auto* b : botoes) b->SetEnabled(false);
    EscolheNoPicker(40);
    tela->b_Romaneio->Click();
    EXPECT_EQ(tela->sequencial_romaneio, "40");
    for (auto* b : botoes) EXPECT_TRUE(b->Enabled()) << b->Name();
}

// The first candidate's value and weight are whole, a later one's are not: the computed columns
// stay decimal fields and the later order keeps its cents and grams.
TEST_F(RomaneioTest, ComputedValuesKeepTheirDecimalsWhenTheFirstCandidateIsWhole) {
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET TIPO_UNIDADE_MEDIDA = 'P', EXPEDIDO = 0, QUANTIDADE = 2, VALOR_UNITARIO = 246"
         " WHERE SEQUENCIAL_PEDIDO = 4001");
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET TIPO_UNIDADE_MEDIDA = 'P', EXPEDIDO = 0, QUANTIDADE = 7.125, VALOR_UNITARIO = 456.2"
         " WHERE SEQUENCIAL_PEDIDO = 4006");
    AbreMontagem();
    db::Query& q = tela->Q_Pedidos;
    ASSERT_TRUE(q.Active());
    ASSERT_TRUE(q.Locate("NUMERO_PEDIDO", core::Variant(std::int64_t{4006})));
    for (const char* campo : {"VALOR_TOTAL", "PESO_TOTAL_PEDIDO"}) EXPECT_EQ(q.FieldByName(campo).DataType(), db::FieldType::Float) << campo;
    const core::Currency esperado = core::Currency::fromString(
        scalar("SELECT SUM(ROUND(QUANTIDADE * VALOR_UNITARIO, 2)) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 4006").toString());
    EXPECT_EQ(q.FieldByName("VALOR_TOTAL").AsCurrency(), esperado);
    EXPECT_NE(esperado.raw() % core::Currency::kScale, 0) << "the case must hold cents";
}

namespace {

// The picker offers the user's unsent load lists of the company only.
TEST_F(RomaneioTest, ThePickerOffersOnlyTheCompanysUnsentLoadLists) {
    exec("UPDATE ORVEK_VEN.ROMANEIO SET CODIGO_EMPRESA = 2 WHERE SEQUENCIAL_ROMANEIO = 40");
    AbreMontagem();
    bool oferecido = true;
    script->Modal("F_PesquisaGlobal5", [&](ui::Form& f) {
        auto& p = dynamic_cast<TF_PesquisaGlobal5&>(f);
        oferecido = p.Query.Locate("Romaneio", core::Variant(40));
        return ui::mrCancel;
    });
    tela->b_RomaneioClick();
    EXPECT_FALSE(oferecido) << "load list 40 belongs to company 2 now";
    EXPECT_TRUE(tela->sequencial_romaneio.empty());
}

// The builder as a plug-in runs it: its "Data_Base" belongs to the plug-in's own session, and
// the process's default session (the host's) has none.
class RomaneioNoModulo : public RomaneioTest {
protected:
    void SetUp() override {
        db::SetModuleSession(&modulo);
        RomaneioTest::SetUp();
    }
    void TearDown() override {
        RomaneioTest::TearDown();
        db::SetModuleSession(nullptr);
    }
    db::Session modulo{"Modulo"};
};

TEST_F(RomaneioNoModulo, TheSendUsesThePluginsOwnDatabase) {
    ASSERT_EQ(db::Session::Default().FindDatabase("Data_Base"), nullptr);
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    tela->b_enviar->Click();
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(linhas("SELECT EXPEDIDO FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "1");
}

}  // namespace

// The registry check's busy notice lasts while the lookups run: the results that follow, and
// the questions after them, are not covered by it, whether the lookup answered or failed.
TEST_F(RomaneioTest, TheBusyNoticeClosesWhenTheRegistryCheckEnds) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    exec("UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET CONSULTA_SIT_CLIENTE_SEFAZ = 1");
    exec("UPDATE ORVEK_NFE.PARAMETROS SET EDOC_PORTA = 9");  // nothing answers there
    std::vector<std::string> vistos;
    script->Modal("F_ExpedicaoNovoConsultaClienteSefaz", [&](ui::Form&) {
        vistos.push_back("resultado: " + ui::BusyOperation::Current());
        return ui::mrCancel;
    });
    script->Answer("Existem pedidos que não puderam ser consultados na Sefaz. Deseja Liberar o Romaneio para Expedição?",
                   ui::mrNo);
    EXPECT_THROW(tela->b_EnviarClick(), core::Abort);
    EXPECT_EQ(vistos, Strings{"resultado: "});
    EXPECT_EQ(ui::BusyOperation::Current(), "");
    EXPECT_EQ(linhas("SELECT EXPEDIDO FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "0");
}
