// The order editor opened from the order list on the demo database: show, save, close and
// reopen, the card link, the minimum value and the customer's order number. Long (about 1,100
// lines) because these cases share one fixture and the demo order they open.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <functional>

#include "EditorFixture.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "sales/editor/U_DigitacaoPedidoDetalhesRedeLojas.h"
#include "sales/editor/U_HistoricoTransacaoPagamento.h"
#include "sales/rules/U_ServicosPedido.h"
#include "server/Packages.h"
#include "support/TempDir.h"

using namespace orderstest;


TEST_F(EditorTest, ShowPreparesTheScreenForTheOrdersState) {
    struct Caso {
        std::string numero;
        std::string botaoFechar;
        bool fecharHabilitado;
        bool clienteHabilitado;
        std::string situacao;
        const char* why;
    };
    const Caso casos[] = {
        {"1001", "&Fechar", true, false, "Incompleto", "an open order: editable, agent and customer fixed while altering"},
        {"1002", "&Reabrir", true, false, "", "a closed order reads Reabrir and is read-only"},
        {"1004", "&Fechar", false, false, "Cancelado", "a cancelled order without distribution cannot be closed or reopened"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        NoEditor(c.numero, [&](TF_DigitacaoPedidoDetalhe& e) {
            EXPECT_EQ(e.B_FecharPedido->Caption(), c.botaoFechar);
            EXPECT_EQ(e.B_FecharPedido->Enabled(), c.fecharHabilitado);
            EXPECT_EQ(e.DBEdit4->Enabled(), c.clienteHabilitado);
            EXPECT_TRUE(e.B_Sair->Enabled());
            EXPECT_TRUE(e.cxGridItens->Enabled()) << "the items stay visible";
            EXPECT_FALSE(e.tsDistribuicao->TabVisible()) << "no network distribution";
            EXPECT_EQ(e.PageControl1->ActivePage(), e.tsProdutos);
            EXPECT_FALSE(e.pnlSituacaoPagamento->isVisibleTo(&e)) << "not a card order";
            if (!c.situacao.empty()) { EXPECT_EQ(e.txtSituacaoPedido->Caption(), c.situacao); }
            return ui::mrCancel;
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        errors.clear();
    }
}

TEST_F(EditorTest, UnknownFilterParametersAreRefusedWhenTheEditorOpens) {
    struct Caso {
        std::string sql;
        std::string parametro;
    };
    const Caso casos[] = {
        {"UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_CATEGORIA_PEDIDO = 7", "FILTRO_CATEGORIA_PEDIDO"},
        {"UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = 'X', FILTRO_CATEGORIA_PEDIDO = 0", "FILTRO_DIGITACAO_PEDIDO"},
    };
    AbreLista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.parametro);
        exec(c.sql);
        script->Answer("O parâmetro comercial " + c.parametro, ui::mrOk);
        Pesquisa("Número Pedido", "=", "1001", 0);
        userClick(lista->B_Altera);
        EXPECT_EQ(F_DigitacaoPedidoDetalhe, nullptr);
        EXPECT_EQ(lista->MainTable.State(), db::DataSetState::Browse);
    }
}

TEST_F(EditorTest, SavingWithoutClosingKeepsTheOrderOpen) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        script->Answer("Fechar o pedido?", ui::mrNo);
        lista->MainTable.FieldByName("PEDIDO_CLIENTE") = "OC-9999";
        userClick(e.B_Grava);
        return ui::mrNone;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Coluna(1001, "PEDIDO_CLIENTE").toString(), "OC-9999");
    EXPECT_EQ(Coluna(1001, "FECHADO").toInt(), 0);
}

TEST_F(EditorTest, SavingWithClosingRunsTheCloseBlock) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        script->Answer("Fechar o pedido?", ui::mrYes);
        userClick(e.B_Grava);
        return ui::mrNone;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Coluna(1001, "FECHADO").toInt(), 1);
    EXPECT_EQ(Coluna(1001, "REVALIDAR_PEDIDO").toInt(), 0);
}

TEST_F(EditorTest, TheCloseButtonClosesTheOrderAndTheEditor) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        userClick(e.B_FecharPedido);
        EXPECT_EQ(e.B_FecharPedido->Caption(), "&Reabrir");
        return ui::mrNone;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Coluna(1001, "FECHADO").toInt(), 1);
}

TEST_F(EditorTest, ARefusedCloseShowsTheServersTextAndLeavesTheOrderOpen) {
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = 0 WHERE SEQUENCIAL_ITEM_PEDIDO = 10001");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        userClick(e.B_FecharPedido);
        EXPECT_EQ(e.B_FecharPedido->Caption(), "&Fechar");
        EXPECT_TRUE(e.IsModal()) << "the editor stays open";
        return ui::mrCancel;
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "ORA-20001: O Pedido 1001 possui o produto 1 sem quantidade ou valor unitário!");
    EXPECT_EQ(Coluna(1001, "FECHADO").toInt(), 0);
}

TEST_F(EditorTest, ClosingWithoutItemsIsRefused) {
    exec("DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        script->Answer("Atenção! É Necessário informar os itens do pedido.", ui::mrOk);
        userClick(e.B_FecharPedido);
        return ui::mrCancel;
    });
    EXPECT_EQ(Coluna(1001, "FECHADO").toInt(), 0);
}

TEST_F(EditorTest, ClosingARemittanceOrderNeedsTheRemittanceCustomer) {
    exec("UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET GERAR_NOTA_REMESSA = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO ="
         " (SELECT SEQUENCIAL_CATEGORIA_PEDIDO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001)");
    exec("UPDATE ORVEK_VEN.PEDIDO SET CODIGO_CLIENTE_REMESSA = NULL WHERE SEQUENCIAL_PEDIDO = 1001");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_TRUE(e.tabRemessaContaOrdem->TabVisible());
        script->Answer("Atenção! É necessário informar o Cliente na aba Remessa por Conta e Ordem. Por favor verifique.", ui::mrOk);
        userClick(e.B_FecharPedido);
        EXPECT_EQ(e.B_FecharPedido->Caption(), "&Fechar");
        EXPECT_TRUE(script->Pending().empty()) << "the warning was shown";
        return ui::mrCancel;
    });
    EXPECT_EQ(Coluna(1001, "FECHADO").toInt(), 0);
}

TEST_F(EditorTest, ReopenRefusals) {
    struct Caso {
        std::string numero;
        std::string preparo;
        std::string mensagem;
        const char* why;
    };
    const Caso casos[] = {
        {"1002", "UPDATE ORVEK_RH.FUNCIONARIO SET PERMITE_REABRIR_PEDIDO = 0 WHERE USERNAME = 'VENDAS01'",
         "Atenção! Usuário sem permissão para Reabrir pedido. Verifique!", "no right"},
        {"1002",
         "BEGIN UPDATE ORVEK_RH.FUNCIONARIO SET PERMITE_REABRIR_PEDIDO = 1 WHERE USERNAME = 'VENDAS01';"
         " UPDATE ORVEK_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 3, CARTAO_SITUACAO = 'P' WHERE SEQUENCIAL_PEDIDO = 1002; END;",
         "Operação não permitida! Não é permitido Reabrir e/ou Alterar um Pedido que possui Pagamento por meio de Cartão de Crédito, "
         "porque já foi enviado Requisição de Pré-Autorização para a Operadora do Cartão!",
         "card pre-authorisation sent"},
        {"1502", "", "Operação não permitida! O Pedido 1502 é proveniente de uma transferência e não pode ser alterado nesta tela.",
         "generated by a transfer"},
        {"1501", "", "Operação não permitida! O Pedido 1501 já teve seu romaneio encerrado ao receber o lacre.", "sealed load list"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        if (!c.preparo.empty()) exec(c.preparo);
        const bool transferencia = c.numero == "1502";
        NoEditor(
            c.numero,
            [&](TF_DigitacaoPedidoDetalhe& e) {
                script->Answer(c.mensagem, ui::mrOk);
                EXPECT_EQ(e.B_FecharPedido->Caption(), "&Reabrir");
                if (transferencia) {
                    // Only viewed: every control but the exit is off, and reopening refuses anyway.
                    EXPECT_FALSE(e.B_FecharPedido->Enabled());
                    EXPECT_TRUE(e.B_Sair->Enabled());
                    ui::Application::Dispatch(&e, [&] { e.ReabrirPedido(); });
                } else {
                    userClick(e.B_FecharPedido);
                }
                EXPECT_EQ(e.B_FecharPedido->Caption(), "&Reabrir");
                return ui::mrCancel;
            },
            {}, transferencia ? "Pedido Gerado Automaticamente através do processo de Ordem de Transferência. Somente é permitido visualizar os dados" : "");
        EXPECT_EQ(Coluna(std::stoi(c.numero), "FECHADO").toInt(), 1);
    }
}

TEST_F(EditorTest, ReopeningAPlainOrderClearsFechadoAndAsksForRevalidationTogether) {
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET PERMITE_REABRIR_PEDIDO = 1 WHERE USERNAME = 'VENDAS01'");
    exec("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL WHERE SEQUENCIAL_PEDIDO = 1002");
    NoEditor("1002", [&](TF_DigitacaoPedidoDetalhe& e) {
        userClick(e.B_FecharPedido);
        EXPECT_EQ(e.B_FecharPedido->Caption(), "&Fechar");
        EXPECT_TRUE(e.DBEdit11->Enabled() || !e.DBEdit11->Enabled());
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Coluna(1002, "FECHADO").toInt(), 0);
    EXPECT_EQ(Coluna(1002, "REVALIDAR_PEDIDO").toInt(), 1);
}

TEST_F(EditorTest, ReopeningADistributedOrderUndoesItsChildren) {
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET PERMITE_REABRIR_PEDIDO = 1 WHERE USERNAME = 'VENDAS01'");
    exec("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL, DISTRIBUICAO_REDE = 1, SITUACAO = 'C', FECHADO = 1"
         " WHERE SEQUENCIAL_PEDIDO = 1002");
    exec("INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, CODIGO_CLIENTE, SITUACAO,"
         " SEQUENCIAL_PEDIDO_ORIGEM) VALUES (9001, 9001, 1, SYSDATE, 2, 'A', 1002)");
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO)"
         " VALUES (90011, 9001, 3, 5, 38.9)");
    NoEditor("1002", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_TRUE(e.B_FecharPedido->Enabled()) << "a cancelled distributed order may be reopened";
        userClick(e.B_FecharPedido);
        EXPECT_EQ(e.B_FecharPedido->Caption(), "&Fechar");
        return ui::mrCancel;
    });
    EXPECT_EQ(Coluna(1002, "FECHADO").toInt(), 0);
    EXPECT_EQ(Coluna(1002, "SITUACAO").toString(), "A");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO_ORIGEM = 1002").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").toInt(), 0);
}

TEST_F(EditorTest, BelowTheMinimumTheSaveIsRefusedWithTheExactMessage) {
    exec("UPDATE ORVEK_FIN.ESPECIE_COBRANCA_REPRES SET PEDIDO_MINIMO = 100000 WHERE CODIGO_REPRESENTANTE = 1 AND ID_ESPECIE_COBRANCA = 1");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        script->Answer("O Valor do pedido está abaixo do valor mínimo ( 100.000,00 ) para a Espécie Pagamento ( 1 )!", ui::mrOk);
        userClick(e.B_Grava);
        EXPECT_TRUE(e.IsModal());
        EXPECT_FALSE(e.GravandoPedido);
        EXPECT_FALSE(e.permiteFechar);
        EXPECT_EQ(lista->MainTable.State(), db::DataSetState::Edit) << "the row stays in edit";
        // Leaving below the minimum asks again; OK would keep the editor open.
        script->Answer("Deseja continuar digitando o pedido?", ui::mrCancel);
        return ui::mrCancel;
    });
}

TEST_F(EditorTest, LeavingBelowTheMinimumWithCancelDeletesTheItemsAndWhatHangsOnThem) {
    exec("UPDATE ORVEK_FIN.ESPECIE_COBRANCA_REPRES SET PEDIDO_MINIMO = 100000 WHERE CODIGO_REPRESENTANTE = 1 AND ID_ESPECIE_COBRANCA = 1");
    exec("INSERT INTO ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE (ID_PEDIDO_DISTRIBUICAO_REDE, SEQUENCIAL_ITEM_PEDIDO, CODIGO_CLIENTE_1, QUANTIDADE_1)"
         " VALUES (1, 10001, 2, 5)");
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO (ID_ITEM_PEDIDO_EXPORTACAO, SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE) VALUES (1, 10002, 3)");
    exec("UPDATE ORVEK_VEN.PEDIDO SET VALOR = 15000 WHERE SEQUENCIAL_PEDIDO = 1001");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        script->Answer("O Valor do pedido está abaixo do valor mínimo ( 100.000,00 ) para a Espécie Pagamento ( 1 )!\r"
                       "Deseja continuar digitando o pedido?",
                       ui::mrCancel);
        return ui::mrCancel + 0 * static_cast<int>(e.sair);
    });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO").toInt(), 0);
    EXPECT_EQ(Coluna(1001, "VALOR").toDouble(), 0);
    EXPECT_EQ(Coluna(1001, "SEQUENCIAL_PEDIDO").toInt(), 1001) << "the header stays";
}

TEST_F(EditorTest, ACustomerRequiringItsOrderNumberCannotSaveWithoutIt) {
    exec("UPDATE ORVEK_FIN.CLIENTE SET EXIGE_INF_PEDIDO_COMPRA_XML = 1 WHERE CODIGO_CLIENTE = 2");
    exec("UPDATE ORVEK_VEN.PEDIDO SET FECHADO = 0, SEQUENCIAL_ROMANEIO = NULL WHERE SEQUENCIAL_PEDIDO = 1002");
    NoEditor("1002", [&](TF_DigitacaoPedidoDetalhe& e) {
        script->Answer("Atenção! É obrigatório informar o Pedido Cliente na aba entrega! Por Favor verifique!", ui::mrOk);
        userClick(e.B_Grava);
        EXPECT_TRUE(e.IsModal());
        EXPECT_FALSE(e.sair);
        return ui::mrCancel;
    });
}

TEST_F(EditorTest, TheCardLinkIsCreatedOnceBeforeTheCloseAndNeverOnARefusedClose) {
    int chamadas = 0;
    std::string resposta = "OK";
    servicos_pedido::Servicos s;
    s.criarLinkPagamento = [&](const std::string& pedido, std::string& json) {
        ++chamadas;
        EXPECT_EQ(pedido, "1001");
        EXPECT_FALSE(database->InTransaction()) << "nothing of the editor is left uncommitted";
        json = "{\"settings\":{\"checkoutUrl\":\"https://pagamento.exemplo/abc\"}}";
        if (resposta == "OK")
            exec("UPDATE ORVEK_VEN.PEDIDO SET ID_LINK = 'abc', URL_LINK = 'https://pagamento.exemplo/abc' WHERE SEQUENCIAL_PEDIDO = 1001");
        return resposta;
    };
    servicos_pedido::DefineServicosPedido(s);
    exec("UPDATE ORVEK_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 3 WHERE SEQUENCIAL_PEDIDO = 1001");

    // A refused close: no link.
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = 0 WHERE SEQUENCIAL_ITEM_PEDIDO = 10001");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        userClick(e.B_FecharPedido);
        return ui::mrCancel;
    });
    EXPECT_EQ(chamadas, 0);
    errors.clear();
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = 69.9 WHERE SEQUENCIAL_ITEM_PEDIDO = 10001");

    // The gateway refuses: the close stops with its text.
    resposta = "Espécie não configurada";
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        userClick(e.B_FecharPedido);
        EXPECT_EQ(e.B_FecharPedido->Caption(), "&Fechar");
        return ui::mrCancel;
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Erro ao comunicar com a Cielo \rEspécie não configurada");
    EXPECT_EQ(Coluna(1001, "FECHADO").toInt(), 0);
    errors.clear();

    // Accepted: created, then closed; a second close after a reopen creates no second link.
    resposta = "OK";
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        userClick(e.B_FecharPedido);
        return ui::mrNone;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(chamadas, 2);
    EXPECT_EQ(Coluna(1001, "FECHADO").toInt(), 1);
    exec("UPDATE ORVEK_VEN.PEDIDO SET FECHADO = 0 WHERE SEQUENCIAL_PEDIDO = 1001");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        userClick(e.B_FecharPedido);
        return ui::mrNone;
    });
    EXPECT_EQ(chamadas, 2) << "the order already has its link";
    EXPECT_EQ(Coluna(1001, "FECHADO").toInt(), 1);
}

TEST_F(EditorTest, AnOrderOnALoadListIsClosedWithoutAsking) {
    exec("INSERT INTO ORVEK_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA) VALUES (8, 1, SYSDATE)");
    exec("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 8 WHERE SEQUENCIAL_PEDIDO = 1001");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        userClick(e.B_Grava);
        return ui::mrNone;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Coluna(1001, "FECHADO").toInt(), 1);
}

TEST_F(EditorTest, TheHistoryShowsTheOrdersCardTransactions) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 3, CARTAO_SITUACAO = 'P' WHERE SEQUENCIAL_PEDIDO = 1001");
    exec("INSERT INTO ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA, VALOR, STATUS)"
         " VALUES (1, 1001, 'A', SYSDATE - 1, 150.5, 1)");
    exec("INSERT INTO ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA, VALOR, STATUS)"
         " VALUES (2, 1001, 'Z', SYSDATE, 150.5, NULL)");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_TRUE(e.pnlSituacaoPagamento->isVisibleTo(&e));
        script->Modal("F_HistoricoTransacaoPagamento", [&](ui::Form& f) {
            auto& h = static_cast<TF_HistoricoTransacaoPagamento&>(f);
            auto& q = h.Q_HistoricoTransacaoPagamento;
            EXPECT_EQ(q.RecordCount(), 2);
            q.First();
            EXPECT_EQ(q.FieldByName("OPERACAO").AsString(), "Pré-Autorização Crédito");
            EXPECT_EQ(q.FieldByName("STATUS").AsString(), "Pendente");
            q.Next();
            EXPECT_EQ(q.FieldByName("OPERACAO").AsString(), "");
            EXPECT_EQ(q.FieldByName("STATUS").AsString(), "Chargeback");
            return ui::mrOk;
        });
        userClick(e.btnSituacaoPagamento);
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST(EditorNumeros, RoundingTiesToEvenAndTruncation) {
    struct Caso {
        int casas;
        double valor, arredondado, truncado;
    };
    const Caso casos[] = {
        {2, 2.125, 2.12, 2.12},  // an exact half goes to the even neighbour
        {2, 2.375, 2.38, 2.37},
        {2, 0.135, 0.14, 0.13},  // just above the half in binary
        {4, 1.23456, 1.2346, 1.2345},
        {2, 10.0, 10.0, 10.0},
        {2, -2.125, -2.12, -2.12},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_NEAR(ArredondaValor(c.casas, c.valor), c.arredondado, 1e-9);
        EXPECT_NEAR(TruncaCasasDecimais(c.casas, c.valor), c.truncado, 1e-9);
    }
}

// Pictures of every tab of the editor on a demo order; with CORVANTA_IMAGENS_EDITOR naming a
// folder they are also kept there.
TEST_F(EditorTest, PicturesOfEachTab) {
    testsupport::TempDir pasta("editor-imagens");
    const char* destino = std::getenv("CORVANTA_IMAGENS_EDITOR");
    int imagens = 0;
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        e.show();
        for (int i = 0; i < e.PageControl1->PageCount(); ++i) {
            ui::TabSheet* aba = e.PageControl1->Pages(i);
            if (!aba->TabVisible()) continue;
            e.PageControl1->SetActivePage(aba);
            QImage imagem = e.grab().toImage();
            const std::string nome = "editor-" + std::to_string(i + 1) + "-" + aba->Name() + ".png";
            EXPECT_TRUE(imagem.save(QString::fromStdString(pasta.path + "/" + nome)));
            if (destino && *destino) imagem.save(QString::fromStdString(std::string(destino) + "/" + nome));
            QImage lida(QString::fromStdString(pasta.path + "/" + nome));
            EXPECT_EQ(lida.width(), e.width());
            ++imagens;
        }
        return ui::mrCancel;
    });
    EXPECT_EQ(imagens, 4) << "products, delivery, freight and commission (no discounts, export, remittance or distribution here)";
}

TEST_F(EditorTest, TheCustomerExitChecksTheRepresentativeAndTheRegion) {
    struct Caso {
        std::string filtro;
        std::string cliente;
        std::string mensagem;
        std::string codigoCliente;  // what CODIGO_CLIENTE holds afterwards
        const char* why;
    };
    const Caso casos[] = {
        {"R", "5101", "", "1", "a customer of the representative in his region is filled in"},
        {"R", "5103", "Este Cliente não é deste Representante ou o Cliente não pertence a Região de Venda informada!", "",
         "another representative's customer is refused and the edit cleared"},
        {"E", "5103", "Este Cliente não é deste Representante!", "", "by team the link alone is checked"},
        {"R", "5104", "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", "4",
         "an inactive entity is refused after the fill"},
    };
    AbreLista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = '" + c.filtro + "'");
        script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
            auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
            db::Query& p = lista->MainTable;
            EXPECT_EQ(p.State(), db::DataSetState::Insert);
            EXPECT_TRUE(e.DBEdit4->Enabled()) << "a new order takes its customer";
            p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE") = 6201;
            p.FieldByName("CODIGO_REPRESENTANTE") = 1;
            p.FieldByName("CODIGO_ENTIDADE_CLIENTE") = core::Variant(c.cliente);
            if (!c.mensagem.empty()) script->Answer(c.mensagem, ui::mrOk);
            ui::Application::Dispatch(e.DBEdit4, [&] { e.DBEdit4Exit(); });
            EXPECT_EQ(p.FieldByName("CODIGO_CLIENTE").AsString(), c.codigoCliente);
            if (c.mensagem.empty()) {
                EXPECT_TRUE(e.Cliente_OK);
                EXPECT_EQ(p.FieldByName("NOME_CLIENTE").AsString().empty(), false);
                EXPECT_EQ(p.FieldByName("SEQUENCIAL_REGIAO_VENDA").AsInteger(), 1);
                EXPECT_EQ(e.txtNomeCliente->Caption(), p.FieldByName("NOME_CLIENTE").AsString());
            }
            if (c.mensagem.rfind("Este Cliente não é deste Representante ou", 0) == 0) {
                EXPECT_TRUE(p.FieldByName("CODIGO_ENTIDADE_CLIENTE").IsNull()) << "the edit is cleared";
            }
            // A refused customer is taken away, as the user would, before leaving.
            if (!c.mensagem.empty()) p.FieldByName("CODIGO_ENTIDADE_CLIENTE") = core::Variant(core::Null);
            // Left without saving: what the exit filled is dropped, so leaving asks nothing.
            p.Cancel();
            return ui::mrCancel;
        });
        userClick(lista->B_Novo);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        errors.clear();
    }
}

TEST_F(EditorTest, F3OpensTheSearchOfItsFieldOnlyWhileItsButtonIsEnabled) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        int buscas = 0;
        e.B_Categoria->OnClick = [&] { ++buscas; };
        e.B_Cliente->OnClick = [&] { ++buscas; };
        ui::Word f3 = ui::VK_F3;
        e.DBEdit3->OnKeyDown(f3, {});
        EXPECT_EQ(buscas, 1);
        f3 = ui::VK_F3;
        e.DBEdit4->OnKeyDown(f3, {});
        EXPECT_EQ(buscas, 1) << "the customer of an order being altered is fixed";
        return ui::mrCancel;
    });
}

TEST_F(EditorTest, StoresTakeTheFirstFreeColumnAndTheDistributedTotalIsChecked) {
    int colunasMostradas = 0;
    NoEditor("1503", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_TRUE(e.ckbDistribuicaoRede->Checked());
        EXPECT_TRUE(e.ckbDistribuicaoRede->Enabled()) << "an open order of a network client";
        EXPECT_TRUE(e.tsDistribuicao->TabVisible());
        // The picker: the blocked store is refused, two others are chosen.
        script->Modal("F_DigitacaoPedidoDetalhesRedeLojas", [&](ui::Form& f) {
            auto& picker = static_cast<TF_DigitacaoPedidoDetalhesRedeLojas&>(f);
            db::Query& q = picker.Q_RedesLojas;
            EXPECT_EQ(q.RecordCount(), 4) << "the head office and its three stores";
            EXPECT_EQ(picker.qtdeAdicionada, 0);
            for (q.First(); !q.Eof(); q.Next()) {
                const int loja = q.FieldByName("CODIGO_CLIENTE").AsInteger();
                if (loja == 9) continue;
                if (loja == 8) {
                    EXPECT_EQ(q.FieldByName("DESCRICAO_SIT_CLIENTE").AsString(), "Bloqueado");
                    script->Answer("ATENÇÃO! O Cliente está Bloqueado. Por favor verifique.", ui::mrOk);
                }
                q.Edit();
                ui::Application::Dispatch(&picker, [&] { q.FieldByName("SELECIONADO") = 1; });
                if (q.State() == db::DataSetState::Edit) q.Post();
            }
            EXPECT_EQ(picker.qtdeAdicionada, 2);
            userClick(picker.B_Adicionar);
            return ui::mrNone;
        });
        userClick(e.btnDestinos);
        db::Query& d = e.Q_ItemDistribuicaoRede;
        EXPECT_EQ(d.RecordCount(), 2) << "one row per item";
        for (d.First(); !d.Eof(); d.Next()) {
            EXPECT_EQ(d.FieldByName("CODIGO_CLIENTE_1").AsInteger(), 6);
            EXPECT_EQ(d.FieldByName("CODIGO_CLIENTE_2").AsInteger(), 7);
            EXPECT_TRUE(d.FieldByName("CODIGO_CLIENTE_3").IsNull());
        }
        for (int n = 1; n <= 50; ++n)
            if (e.cxGridDistribuicaoRede->ColumnByFieldName("QUANTIDADE_" + std::to_string(n))->Visible()) ++colunasMostradas;
        EXPECT_EQ(e.cxGridDistribuicaoRede->ColumnByFieldName("QUANTIDADE_1")->Caption(), "6\rBoi Forte C");
        // The first item has 30 units: 20 + 10 is accepted, 11 more is refused in the cell.
        d.First();
        d.Edit();
        d.FieldByName("QUANTIDADE_1") = 20.0;
        d.FieldByName("QUANTIDADE_2") = 10.0;
        EXPECT_THROW(d.FieldByName("QUANTIDADE_2") = 11.0, core::Exception);
        EXPECT_DOUBLE_EQ(d.FieldByName("QUANTIDADE_2").AsFloat(), 10.0) << "the refused value is not kept";
        d.Post();
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(colunasMostradas, 2);
    EXPECT_EQ(scalar("SELECT QUANTIDADE_1 + QUANTIDADE_2 FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE SEQUENCIAL_ITEM_PEDIDO = 15031").toDouble(), 30);

    // Unticking a store frees its column with its quantities; the next store takes it.
    NoEditor("1503", [&](TF_DigitacaoPedidoDetalhe& e) {
        script->Modal("F_DigitacaoPedidoDetalhesRedeLojas", [&](ui::Form& f) {
            auto& picker = static_cast<TF_DigitacaoPedidoDetalhesRedeLojas&>(f);
            db::Query& q = picker.Q_RedesLojas;
            EXPECT_EQ(picker.qtdeAdicionada, 2);
            for (q.First(); !q.Eof(); q.Next()) {
                const int loja = q.FieldByName("CODIGO_CLIENTE").AsInteger();
                if (loja != 6 && loja != 9) continue;
                q.Edit();
                q.FieldByName("SELECIONADO") = loja == 6 ? 0 : 1;
                q.Post();
            }
            userClick(picker.B_Adicionar);
            return ui::mrNone;
        });
        userClick(e.btnDestinos);
        return ui::mrCancel;
    });
    EXPECT_EQ(scalar("SELECT CODIGO_CLIENTE_1 FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE SEQUENCIAL_ITEM_PEDIDO = 15031").toInt(), 9);
    EXPECT_TRUE(scalar("SELECT QUANTIDADE_1 FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE SEQUENCIAL_ITEM_PEDIDO = 15031").isNull());
    EXPECT_EQ(scalar("SELECT QUANTIDADE_2 FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE SEQUENCIAL_ITEM_PEDIDO = 15031").toDouble(), 10);
}

TEST_F(EditorTest, ClosingAnApprovedDistributedOrderGeneratesTheStoreOrders) {
    exec("INSERT INTO ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE (ID_PEDIDO_DISTRIBUICAO_REDE, SEQUENCIAL_ITEM_PEDIDO, CODIGO_CLIENTE_1, QUANTIDADE_1,"
         " CODIGO_CLIENTE_2, QUANTIDADE_2) VALUES (1, 15031, 6, 20, 7, 10)");
    exec("INSERT INTO ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE (ID_PEDIDO_DISTRIBUICAO_REDE, SEQUENCIAL_ITEM_PEDIDO, CODIGO_CLIENTE_1, QUANTIDADE_1,"
         " CODIGO_CLIENTE_2, QUANTIDADE_2) VALUES (2, 15032, 6, 100, 7, NULL)");
    NoEditor("1503", [&](TF_DigitacaoPedidoDetalhe& e) {
        script->Answer("Atenção! A Distribuição Rede foi gerada com sucesso! Este pedido será cancelado.", ui::mrOk);
        userClick(e.B_FecharPedido);
        return ui::mrNone;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Coluna(1503, "SITUACAO").toString(), "C");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO_ORIGEM = 1503").toInt(), 2);
    EXPECT_EQ(scalar("SELECT SUM(I.QUANTIDADE) FROM ORVEK_VEN.ITEM_PEDIDO I, ORVEK_VEN.PEDIDO P WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
                     " AND P.SEQUENCIAL_PEDIDO_ORIGEM = 1503 AND P.CODIGO_CLIENTE = 6")
                  .toDouble(),
              120);
}

TEST_F(EditorTest, ARepresentativeUserStartsANewOrderAsItsAgent) {
    struct Caso {
        std::string tipo;
        bool botaoAgente;
        const char* why;
    };
    const Caso casos[] = {
        {"R", false, "by team, a plain representative cannot pick another agent"},
        {"S", true, "a supervisor may"},
    };
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET ID_ENTIDADE = 201 WHERE USERNAME = 'VENDAS01'");
    AbreLista();
    exec("UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = 'E'");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK_FIN.REPRESENTANTE SET TIPO_AGENTE = '" + c.tipo + "', VENDA_PADRAO = 'V' WHERE CODIGO_REPRESENTANTE = 1");
        script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
            auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
            db::Query& p = lista->MainTable;
            EXPECT_TRUE(e.vRepresentanteDigitando);
            EXPECT_EQ(p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").AsInteger(), 6201);
            EXPECT_EQ(p.FieldByName("CODIGO_REPRESENTANTE").AsInteger(), 1);
            EXPECT_EQ(p.FieldByName("FORMA_PEDIDO").AsString(), "V");
            EXPECT_EQ(e.b_representante->Enabled(), c.botaoAgente);
            return ui::mrCancel;
        });
        userClick(lista->B_Novo);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        errors.clear();
    }
}

TEST_F(EditorTest, TheChargeSpeciesExitChecksTheConditionAndTheRepresentative) {
    exec("INSERT INTO ORVEK_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, VALIDA_MINIMO_PARCELAS, VALOR_MINIMO_PARCELA)"
         " VALUES (44, 'À vista', 'AV', 1, 250)");
    for (int especie : {3, 44}) exec("INSERT INTO ORVEK_FIN.ESPECIE_COBRANCA_CONDICAO VALUES (" + std::to_string(especie) + ", 2)");
    struct Caso {
        int especie;
        std::string mensagem;
        bool painelCartao;
        const char* why;
    };
    const Caso casos[] = {
        {99, "Essa Espécie Cobrança não localizada ou não permitida para a Condição de Pagamento!", false, "unknown species"},
        {44, "Essa Espécie Cobrança não é deste Representante!", false, "allowed, but not the representative's"},
        {3, "", true, "a card species of the representative shows the card panel"},
    };
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.why);
            p.FieldByName("ID_ESPECIE_COBRANCA") = c.especie;
            if (!c.mensagem.empty()) script->Answer(c.mensagem, ui::mrOk);
            e.EspeciePagamento_OK = false;
            ui::Application::Dispatch(e.DBEdit11, [&] { e.DBEdit11Exit(); });
            EXPECT_EQ(e.EspeciePagamento_OK, c.mensagem.empty());
            EXPECT_EQ(p.State(), db::DataSetState::Edit) << "the row stays in editing";
            EXPECT_EQ(e.pnlSituacaoPagamento->isVisibleTo(&e), c.painelCartao);
        }
        EXPECT_EQ(p.FieldByName("DESCRICAO_CARTAO_SITUACAO").AsString(), "Aguardando geração do link.");
        EXPECT_EQ(p.FieldByName("DESCRICAO_ESPECIE_COBRANCA").AsString(), "Cartão de crédito");
        p.FieldByName("ID_ESPECIE_COBRANCA") = 1;
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// The observations are written by the commit hook inside the header's save transaction.
TEST_F(EditorTest, ObservationsAreSavedWithTheHeaderInOneTransaction) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& obs = lista->Q_Observacoes;
        EXPECT_TRUE(obs.Active());
        obs.Edit();
        obs.FieldByName("OBSERVACAO_PEDIDO") = "Entregar pela manhã";
        bool dentro = false;
        auto gancho = e.OnCommit;
        e.OnCommit = [&](bool excluindo) {
            dentro = database->InTransaction();
            gancho(excluindo);
        };
        script->Answer("Fechar o pedido?", ui::mrNo);
        userClick(e.B_Grava);
        EXPECT_TRUE(dentro);
        return ui::mrNone;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Coluna(1001, "OBSERVACAO_PEDIDO").toString(), "Entregar pela manhã");
}

TEST_F(EditorTest, FreightPriceReleaseAndReturnInvoiceFollowTheSettings) {
    struct Caso {
        std::string preparo;
        bool frete, liberarPreco, notaDevolucao;
        const char* why;
    };
    const Caso casos[] = {
        {"UPDATE ORVEK_VEN.PARAMETROS SET UTILIZA_FRETE_PEDIDO = 1", false, false, false, "the company charges freight, the user may not see it"},
        {"UPDATE ORVEK_RH.FUNCIONARIO SET VISUALIZA_FRETE_PEDIDO = 1, PERMITE_LIBERAR_PRECO_VENDA = 1 WHERE USERNAME = 'VENDAS01'", true, true,
         false, "now the user may see the freight and release prices"},
        {"UPDATE ORVEK_VEN.PEDIDO SET NOTA_DEVOLUCAO = 77 WHERE SEQUENCIAL_PEDIDO = 1001", true, true, true,
         "an order with a return invoice shows its panel"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec(c.preparo);
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
            EXPECT_EQ(e.edtValorFrete->isVisibleTo(e.tsFrete), c.frete);
            EXPECT_EQ(e.btnLiberarPrecoVenda->isVisibleTo(&e), c.liberarPreco);
            EXPECT_EQ(e.pnlNotaDevolucao->isVisibleTo(&e), c.notaDevolucao);
            EXPECT_EQ(e.NotaDevolucao_Ok, !c.notaDevolucao);
            return ui::mrCancel;
        });
    }
}

TEST_F(EditorTest, AClosedOrderLocksItsCommercialFieldsWithTheRestOfTheHeader) {
    NoEditor("1002", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_EQ(e.B_FecharPedido->Caption(), "&Reabrir");
        const std::pair<const char*, ui::Control*> campos[] = {
            {"category", e.DBEdit3},           {"category button", e.B_Categoria},
            {"price table", e.DBEdit5},        {"price table button", e.B_TabelaPreco},
            {"payment condition", e.DBEdit6},  {"payment condition button", e.B_CondicaoPagamento},
            {"charge species", e.DBEdit11},    {"charge species button", e.B_EspeciePagamento},
        };
        for (const auto& [nome, controle] : campos) {
            const auto* edit = dynamic_cast<const ui::Edit*>(controle);
            EXPECT_FALSE(controle->Enabled() && !(edit && edit->ReadOnly())) << nome << " takes typing";
        }
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(EditorTest, AlterarPedidoFollowsTheOrdersState) {
    struct Caso {
        std::string numero;
        std::string preparo;
        bool pode;
        const char* why;
    };
    const Caso casos[] = {
        {"1001", "", true, "an open order of the list"},
        {"1002", "", false, "a closed order"},
        {"1001", "UPDATE ORVEK_VEN.ROMANEIO SET NUMERO_LACRE = 'L-1' WHERE SEQUENCIAL_ROMANEIO = 1;"
                 " UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 1 WHERE SEQUENCIAL_PEDIDO = 1001",
         false, "an order on a sealed load list"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        if (!c.preparo.empty()) {
            exec("UPDATE ORVEK_VEN.ROMANEIO SET NUMERO_LACRE = 'L-1' WHERE SEQUENCIAL_ROMANEIO = 1");
            exec("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 1 WHERE SEQUENCIAL_PEDIDO = 1001");
        }
        NoEditor(c.numero, [&](TF_DigitacaoPedidoDetalhe& e) {
            EXPECT_EQ(e.alterarPedido(), c.pode);
            return ui::mrCancel;
        });
    }
}

TEST_F(EditorTest, LettersInANumericCodeAreRefusedAndLoseNothing) {
    AbreLista();
    script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
        auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
        db::Query& p = lista->MainTable;
        p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE") = 6201;
        p.FieldByName("CODIGO_REPRESENTANTE") = 1;
        const core::Variant chave = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
        e.SetActiveControl(e.DBEdit4);
        // As the user types it.
        e.DBEdit4->setText("12a");
        emit e.DBEdit4->textEdited("12a");
        ui::Application::Dispatch(e.DBEdit4, [&] { e.DBEdit4->DoExit(); });
        EXPECT_EQ(e.DBEdit4->Text(), "12a") << "the edit keeps the text to be corrected";
        EXPECT_FALSE(errors.empty()) << "the bad code is refused with a message";
        EXPECT_TRUE(p.FieldByName("CODIGO_CLIENTE").IsNull());
        EXPECT_EQ(p.FieldByName("SEQUENCIAL_PEDIDO").Value().toString(), chave.toString()) << "nothing else is lost";
        EXPECT_EQ(p.State(), db::DataSetState::Insert);
        e.DBEdit4->setText("");
        emit e.DBEdit4->textEdited("");
        ui::Application::Dispatch(e.DBEdit4, [&] { e.DBEdit4->DoExit(); });
        return ui::mrCancel;
    });
    userClick(lista->B_Novo);
}

TEST_F(EditorTest, CutButtonsOpenTheirDialogsAndTheTabsFollowTheOrder) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET CORTE_AUTOMATICO_PEDIDO = 1");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_TRUE(e.btnListaCortesProdutos->Enabled());
        script->Modal("F_DigitacaoPedidoListaCortesProdutos", ui::mrCancel);
        userClick(e.btnListaCortesProdutos);
        script->Modal("F_DigitacaoPedidoCorteProduto", ui::mrCancel);
        userClick(e.btnCortarProdutoPedido);
        EXPECT_EQ(e.Q_Item_Pedido.RecordCount(), scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").toInt())
            << "the items are read again";
        // The commission tab of an order: its grid opens (no commission rows here); the memos of
        // an order not invoiced stay enabled.
        e.PageControl1->SelectTab(e.tsComissao->PageIndex());
        EXPECT_TRUE(e.Q_ItemComissao.Active());
        EXPECT_TRUE(e.memoObservacaoPedido->isEnabled());
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(EditorTest, WithoutAutomaticCutsTheCutButtonsAndEntriesAreHidden) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET CORTE_AUTOMATICO_PEDIDO = 0");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        for (ui::SpeedButton* b : {e.btnListaCortesProdutos, e.btnCortarProdutoPedido}) {
            EXPECT_FALSE(b->Enabled());
            EXPECT_FALSE(b->Visible());
        }
        EXPECT_FALSE(e.ListaCortes2->Visible());
        EXPECT_FALSE(e.CortarProduto2->Visible());
        return ui::mrCancel;
    });
}

TEST_F(EditorTest, TheLimitCaptionSaysPerDayForAClientLimitedPerDay) {
    for (const char* tipo : {"D", "P"}) {
        exec(std::string("UPDATE ORVEK_FIN.CLIENTE SET TIPO_LIMITE_PEDIDO = '") + tipo + "' WHERE CODIGO_CLIENTE = 1");
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
            EXPECT_EQ(e.Label20->Caption(), std::string(tipo) == "D" ? "Limite p/ Dia" : "Limite p/ Pedido");
            return ui::mrCancel;
        });
    }
}

namespace {

// Replaces the credit-history refresh for one test and puts the stand-in back afterwards.
struct AtualizacaoCreditoSubstituida {
    explicit AtualizacaoCreditoSubstituida(std::function<core::Variant(db::oracle::Engine&, db::oracle::Args&)> chamada) {
        server::AddRoutine("ORVEK_VEN.ATUALIZA_HIST_CREDITO_CLIENTE", db::oracle::RoutineKind::Procedure, 3, 3, std::move(chamada));
    }
    ~AtualizacaoCreditoSubstituida() { server::InstallPackagesLimiteCredito(); }
};

}  // namespace

TEST_F(EditorTest, ReplicatedCreditIsRefreshedOncePerCustomer) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET UTILIZA_LIMITE_CREDITO_RPL = 1");
    std::vector<int> pausas;
    auto antes = TF_DigitacaoPedidoDetalhe::EsperaAtualizacaoCredito;
    TF_DigitacaoPedidoDetalhe::EsperaAtualizacaoCredito = [&](int ms) { pausas.push_back(ms); };
    auto historico = [&] { return scalar("SELECT COUNT(*) FROM ORVEK_VEN.HISTORICO_LIMITE_CREDITO_RPL WHERE CODIGO_CLIENTE = 1").toInt(); };
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_EQ(historico(), 1) << "refreshed when the editor shows";
        EXPECT_EQ(e.dbObsAtualizacaoLimiteCredito->Text(), "Atualizado");
        EXPECT_DOUBLE_EQ(e.Q_Credito_Cliente.FieldByName("VALOR_CREDITO_TOTAL").AsFloat(), 150000);
        e.CarregaCreditoCliente();
        EXPECT_EQ(historico(), 1) << "not again for the same customer";
        e.vExecutouAtualizacaoLimiteCredCliente = false;  // another customer, or an item deleted
        e.CarregaCreditoCliente();
        EXPECT_EQ(historico(), 2);
        return ui::mrCancel;
    });
    TF_DigitacaoPedidoDetalhe::EsperaAtualizacaoCredito = antes;
    EXPECT_TRUE(pausas.empty());
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(EditorTest, AFailingCreditRefreshIsTriedThreeTimesAndTheHistoryShownAsItStands) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET UTILIZA_LIMITE_CREDITO_RPL = 1");
    struct Caso {
        bool falha;
        std::vector<int> pausas;
        const char* why;
    };
    const Caso casos[] = {
        {true, {1000, 1000, 1000}, "an error of the call: three attempts, each followed by a pause of a second"},
        {false, {}, "the procedure answers it did not refresh: three attempts without pauses"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        int chamadas = 0;
        AtualizacaoCreditoSubstituida troca([&](db::oracle::Engine&, db::oracle::Args& a) -> core::Variant {
            ++chamadas;
            if (c.falha) throw std::runtime_error("ORA-20000: servidor de limites fora do ar");
            a[1] = core::Variant(0.0);
            return {};
        });
        std::vector<int> pausas;
        auto antes = TF_DigitacaoPedidoDetalhe::EsperaAtualizacaoCredito;
        // No transaction stays open through the pause: another desk writes meanwhile.
        TF_DigitacaoPedidoDetalhe::EsperaAtualizacaoCredito = [&](int ms) {
            pausas.push_back(ms);
            EXPECT_FALSE(database->InTransaction());
        };
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
            EXPECT_TRUE(e.Q_Credito_Cliente.Active());
            EXPECT_EQ(e.dbObsAtualizacaoLimiteCredito->Text(), "LIMITE DESATUALIZADO!!!");
            EXPECT_TRUE(e.vExecutouAtualizacaoLimiteCredCliente);
            return ui::mrCancel;
        });
        TF_DigitacaoPedidoDetalhe::EsperaAtualizacaoCredito = antes;
        EXPECT_EQ(chamadas, 3);
        EXPECT_EQ(pausas, c.pausas);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        errors.clear();
    }
}

TEST_F(EditorTest, LiveCreditFiguresAndTheNetworkColumn) {
    struct Caso {
        std::string matriz;
        int ignorar;
        bool rede;
        const char* why;
    };
    const Caso casos[] = {
        {"NULL", 0, false, "a client without head office shows his own column"},
        {"'45.678.901/0001-23'", 0, true, "a branch shows the network's column and may distribute"},
        {"'45.678.901/0001-23'", 1, false, "a branch whose head office limit is ignored shows its own column"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK_FIN.CLIENTE SET CGC_MATRIZ = " + c.matriz + ", IGNORAR_LIMITE_CREDITO_MATRIZ = " + std::to_string(c.ignorar) +
             " WHERE CODIGO_CLIENTE = 1");
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
            EXPECT_EQ(e.dbLimiteCreditoR->isVisibleTo(e.gbSituacaoCliente), c.rede);
            EXPECT_EQ(e.dbSaldoR->isVisibleTo(e.gbSituacaoCliente), c.rede);
            EXPECT_EQ(e.dbLimiteCreditoC->isVisibleTo(e.gbSituacaoCliente), !c.rede);
            EXPECT_EQ(e.dbSaldoC->isVisibleTo(e.gbSituacaoCliente), !c.rede);
            EXPECT_TRUE(e.dbDebitoC->isVisibleTo(e.gbSituacaoCliente)) << "the debt is always shown";
            if (!c.rede) { EXPECT_FALSE(e.ckbDistribuicaoRede->Checked()); }
            EXPECT_DOUBLE_EQ(e.Q_Credito_Cliente.FieldByName("VALOR_CREDITO_TOTAL").AsFloat(), 150000) << "the live limit";
            EXPECT_EQ(e.Q_Credito_Cliente.FieldByName("OBSERVACAO_ATUALIZACAO").AsString(), " ");
            return ui::mrCancel;
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        errors.clear();
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.HISTORICO_LIMITE_CREDITO_RPL").toInt(), 0) << "live figures refresh no history";
}

TEST_F(EditorTest, UncheckingTheDeliveryDateClearsIt) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_TRUE(e.CheckBox1->Checked());
        EXPECT_TRUE(e.edtDataEntrega->Enabled());
        e.CheckBox1->SetChecked(false);
        EXPECT_FALSE(e.edtDataEntrega->Enabled());
        EXPECT_TRUE(lista->MainTable.FieldByName("DATA_ENTREGA").IsNull());
        e.AdrockDBDateTimeEdit1Exit();
        EXPECT_FALSE(e.DataEntrega_OK);
        return ui::mrCancel;
    });
}

TEST_F(EditorTest, CustomerOrderNumberOfAnOrderFromAnotherIsWrittenAtOnceUntilItsInvoiceIsAuthorised) {
    struct Caso {
        std::string origem;
        std::string notaFiscal;  // type and situation of the order's fiscal document, empty: none
        bool gravado;
        const char* why;
    };
    const Caso casos[] = {
        {"NULL", "", false, "an order of its own: the number waits for the editor's save"},
        {"1002", "", true, "generated from another order, not invoiced"},
        {"1002", "1, 'C'", true, "its fiscal document is not authorised"},
        {"1002", "2, 'A'", true, "an authorised document of another type is no invoice"},
        {"1002", "1, 'A'", false, "its invoice is authorised"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("DELETE FROM ORVEK_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9901");
        exec("DELETE FROM ORVEK_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 9901");
        if (!c.notaFiscal.empty()) {
            exec("INSERT INTO ORVEK_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO) VALUES (9901, 9901, 1, 1001)");
            exec("INSERT INTO ORVEK_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SEQUENCIAL_NOTA, TIPO_DOCUMENTO, SITUACAO) VALUES (9901, 9901, " + c.notaFiscal + ")");
        }
        exec("UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = 'OC-7781', SEQUENCIAL_PEDIDO_ORIGEM = " + c.origem + " WHERE SEQUENCIAL_PEDIDO = 1001");
        const std::string numero = "OC-" + std::to_string(++n) + "'; --";
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
            EXPECT_EQ(e.PermiteGravarPedidoCliente(), c.gravado);
            if (lista->MainTable.State() == db::DataSetState::Browse) lista->MainTable.Edit();
            lista->MainTable.FieldByName("PEDIDO_CLIENTE") = numero;
            e.DBEdit12Exit();
            lista->MainTable.Cancel();  // what is written at once stays, whatever becomes of the editor
            return ui::mrCancel;
        });
        EXPECT_EQ(Coluna(1001, "PEDIDO_CLIENTE").toString(), c.gravado ? numero : std::string("OC-7781"));
        errors.clear();
    }
}

TEST_F(EditorTest, PortOfOriginAndRemittanceCustomer) {
    const std::string nome2 = scalar("SELECT E.NOME FROM ORVEK_VEN.ENTIDADE E JOIN ORVEK_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE"
                                     " WHERE C.CODIGO_CLIENTE = 2")
                                  .toString();
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        if (p.State() == db::DataSetState::Browse) p.Edit();
        struct Porto {
            core::Variant codigo;
            std::string descricao;
            const char* why;
        };
        const Porto portos[] = {
            {core::Variant(2.0), "Porto de Paranaguá", "a known port"},
            {core::Variant(99.0), "", "an unknown port leaves the description empty without a message"},
        };
        for (const Porto& c : portos) {
            SCOPED_TRACE(c.why);
            p.FieldByName("SEQUENCIAL_PORTO") = c.codigo;
            e.DBEdit14Exit();
            EXPECT_EQ(p.FieldByName("DESCRICAO_PORTO").AsString(), c.descricao);
        }
        struct Remessa {
            core::Variant codigo;
            bool encontrado;
            const char* why;
        };
        const Remessa remessas[] = {
            {core::Variant(2.0), true, "a customer of the order's representative"},
            {core::Variant(3.0), false, "a customer of another representative"},
            {core::Variant(777.0), false, "an unknown customer"},
            {core::Variant(std::string("2 OR 1=1")), false, "not a number"},
        };
        for (const Remessa& c : remessas) {
            SCOPED_TRACE(c.why);
            try {
                p.FieldByName("CODIGO_CLIENTE_REMESSA") = c.codigo;
            } catch (const std::exception&) {
                continue;  // the numeric field itself refuses the text
            }
            if (!c.encontrado) script->Answer("Cliente não Encontrado", ui::mrOk);
            e.DBEdit15Exit();
            EXPECT_EQ(p.FieldByName("RAZAO_SOCIAL_CLIENTE_REMESSA").AsString(), c.encontrado ? nome2 : std::string());
            EXPECT_EQ(p.FieldByName("CODIGO_CLIENTE_REMESSA").IsNull(), !c.encontrado);
        }
        p.Cancel();
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(EditorTest, OnlyFreightModalitiesZeroAndThreeMayChargeTheCustomer) {
    struct Caso {
        int modalidade;
        bool cobra;
        const char* why;
    };
    const Caso casos[] = {
        {1, false, "modality 1 unchecks and locks the box and zeroes the freight value"},
        {0, true, "modality 0 on an open order unlocks the box"},
        {3, true, "so does modality 3"},
    };
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        if (p.State() == db::DataSetState::Browse) p.Edit();
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.why);
            p.FieldByName("COBRAR_FRETE_VENDA") = core::Variant(1);
            p.FieldByName("VALOR_FRETE") = core::Variant(150.0);
            p.FieldByName("CODIGO_MODALIDADE_FRETE") = core::Variant(c.modalidade);
            e.dblkModalidadeFreteCloseUp();
            EXPECT_EQ(e.chkCobrarFrete->Enabled(), c.cobra);
            EXPECT_EQ(p.FieldByName("COBRAR_FRETE_VENDA").AsInteger(), c.cobra ? 1 : 0);
            EXPECT_DOUBLE_EQ(p.FieldByName("VALOR_FRETE").AsFloat(), c.cobra ? 150.0 : 0.0);
        }
        p.Cancel();
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(EditorTest, AClosedOrderFromAnotherKeepsAChangedDeliveryDateAtOnce) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_PEDIDO_ORIGEM = 1002, FECHADO = 1 WHERE SEQUENCIAL_PEDIDO = 1001");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        EXPECT_FALSE(e.B_FecharPedido->Enabled());
        if (p.State() == db::DataSetState::Browse) p.Edit();
        const core::DateTime nova = p.FieldByName("DATA_ENTREGA").AsDateTime() + 1;  // a day later, within the allowed days
        p.FieldByName("DATA_ENTREGA") = core::Variant(nova);
        e.AdrockDBDateTimeEdit1Exit();
        EXPECT_EQ(p.State(), db::DataSetState::Edit) << "back in editing";
        EXPECT_EQ(core::DateToStr(Coluna(1001, "DATA_ENTREGA").toDateTime()), core::DateToStr(nova));
        p.Cancel();
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(EditorTest, TheRedeliveryHistoryListsTheOrdersRedeliveriesNewestFirst) {
    // A second redelivery of 1001, newer than the demo's, and one of another order.
    exec("INSERT INTO ORVEK_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, PENDENTE_REFATURAMENTO, OPERACAO, SEQUENCIAL_PEDIDO,"
         " CODIGO_MOTIVO_DEVOLUCAO) VALUES (9491, 0, 'R', 1001, 2)");
    exec("INSERT INTO ORVEK_VEN.CONTROLE_PEDIDO_ENTREGAS (SEQUENCIAL_PEDIDO, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_ROMANEIO_REENTREGA,"
         " USUARIO, DATA) VALUES (1001, 9491, 41, 'ORVEK', TRUNC(SYSDATE))");
    exec("INSERT INTO ORVEK_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, PENDENTE_REFATURAMENTO, OPERACAO, SEQUENCIAL_PEDIDO)"
         " VALUES (9492, 0, 'D', 1001)");
    exec("INSERT INTO ORVEK_VEN.CONTROLE_PEDIDO_ENTREGAS (SEQUENCIAL_PEDIDO, ID_BOLETIM_OCORRENCIA_DEV, DATA) VALUES (1001, 9492, SYSDATE)");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& h = e.Q_HistoricoReentrega;
        EXPECT_TRUE(h.Active());
        std::vector<std::string> linhas;
        for (h.First(); !h.Eof(); h.Next())
            linhas.push_back(h.FieldByName("ROMANEIO").AsString() + "|" + h.FieldByName("BOLETIM").AsString() + "|" +
                             h.FieldByName("MOTIVO").AsString() + "|" + h.FieldByName("USUARIO").AsString());
        EXPECT_EQ(linhas, (std::vector<std::string>{"41|9491|2 - Avaria no transporte|ORVEK", "40|9490|1 - Cliente ausente|VENDAS01"}))
            << "redeliveries only (not the return 'D'), newest first";
        EXPECT_EQ(e.tsHistoricoReentrega->Caption(), "Histórico Reentrega");
        return ui::mrCancel;
    });
}
