// Moving and cancelling orders from the list, end to end on the demo database.
#include <gtest/gtest.h>

#include "ListaFixture.h"
#include "platform/db/oracle/Engine.h"
#include "sales/list/U_DigitacaoPedidoCancelamento.h"
#include "sales/list/U_DigitacaoPedidoMover.h"
#include "sales/rules/U_ServicosPedido.h"

using namespace orderstest;

namespace {

class DialogosTest : public ListaTest {
protected:
    void TearDown() override {
        servicos_pedido::DefineServicosPedido({});
        ListaTest::TearDown();
    }
    void Seleciona(const std::string& numero) {
        Pesquisa("Número Pedido", "=", numero, 0);
        ASSERT_EQ(lista->MainTable.RecordCount(), 1);
    }
    std::string Situacao(int pedido) {
        return scalar("SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " + std::to_string(pedido)).toString();
    }
    // The cancel dialog as the user fills it: a reason, then "&Confirmar".
    void CancelaCom(int motivo) {
        script->Modal("F_DigitacaoPedidoCancelamento", [motivo](ui::Form& f) {
            auto& d = dynamic_cast<TF_DigitacaoPedidoCancelamento&>(f);
            d.cmbMotivo->SetKeyValue(core::Variant(motivo));
            d.btnConfirmar->Click();
            return ui::mrNone;
        });
    }
};

}  // namespace

TEST_F(DialogosTest, MoveRefusesOrdersOnALoadListCancelledOrOpen) {
    struct Caso {
        const char* pedido;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"1002", "Atenção! Não é possível mover este pedido pois o mesmo já foi adicionado no Romaneio 1! Por favor verifique."},
        {"1004", "Atenção! Não é possível mover este pedido pois o mesmo encontra-se cancelado! Por favor verifique."},
        {"1001", "Atenção! Não é possível mover este pedido pois o mesmo encontra-se aberto! Por favor verifique."},
    };
    AbreLista();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pedido);
        Seleciona(c.pedido);
        script->Answer(c.mensagem, ui::mrOk);
        lista->B_MoverPedido->Click();
    }
}

TEST_F(DialogosTest, MoveWithoutADestinationRefusesInsteadOfMovingToCompanyZero) {
    AbreLista();
    Seleciona("1010");
    script->Modal("F_DigitacaoPedidoMover", [](ui::Form& f) {
        auto& d = dynamic_cast<TF_DigitacaoPedidoMover&>(f);
        EXPECT_EQ(d.Q_Empresa.RecordCount(), 0) << "the order's own company is never offered";
        EXPECT_EQ(d.txtPedido->Caption(), "1010");
        d.B_Confirmar->Click();
        return ui::mrCancel;
    });
    script->Answer("Informe a empresa destino do pedido!", ui::mrOk);
    lista->B_MoverPedido->Click();
    EXPECT_EQ(Situacao(1010), "A");
}

TEST_F(DialogosTest, MoveCancelsTheOrderAndRecreatesItInTheDestination) {
    exec("INSERT INTO ORVEK.EMPRESAS_PERMITIDAS (USERNAME, CODIGO_EMPRESA) VALUES ('VENDAS01', 2)");
    AbreLista();
    Seleciona("1010");
    script->Modal("F_DigitacaoPedidoMover", [](ui::Form& f) {
        auto& d = dynamic_cast<TF_DigitacaoPedidoMover&>(f);
        EXPECT_EQ(d.ComboEmpresa->KeyValue().toInt64(), 2);
        EXPECT_EQ(d.txtEmpresa->Caption(), "1 - ( 01) Frigorífico Corvanta Ltda");
        EXPECT_EQ(d.txtCliente->Caption(), "5102 - São Jorge");
        d.B_Confirmar->Click();
        return ui::mrNone;
    });
    script->Answer("O Pedido 1010 será cancelado na Empresa 1 e será movido para a Empresa 2. Confirma a operação?", ui::mrYes);
    lista->B_MoverPedido->Click();
    EXPECT_EQ(Situacao(1010), "C");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE CODIGO_EMPRESA = 2 AND SEQUENCIAL_PEDIDO_ORIGEM = 1010").toInt64(), 1);
    EXPECT_EQ(lista->MainTable.FieldByName("SITUACAO").AsString(), "A") << "the list keeps the old row until the next search";
}

TEST_F(DialogosTest, CancelAsksTheRoutePlannerAndAReason) {
    AbreLista();
    Pesquisa("Número Pedido", "=", "1001", 0);
    script->Answer("Deseja cancelar o pedido selecionado ?", ui::mrYes);
    script->Answer("O pedido que está tentando cancelar está vinculado ao roteirizador 77, deseja realmente cancelar o pedido?", ui::mrYes);
    script->Modal("F_DigitacaoPedidoCancelamento", [this](ui::Form& f) {
        auto& d = dynamic_cast<TF_DigitacaoPedidoCancelamento&>(f);
        EXPECT_EQ(d.btnConfirmar->Hint(), "Confirmar o Cancelamento");
        EXPECT_FALSE(d.Q_Motivo.Locate("SEQUENCIAL_MOTIVO_CANCELAMENTO", core::Variant(1))) << "reason 1 is never offered";
        script->Answer("É Necessário Informar o Motivo de Cancelamento!", ui::mrOk);
        EXPECT_THROW(d.btnConfirmarClick(), core::Abort);
        d.cmbMotivo->SetKeyValue(core::Variant(2));
        d.btnConfirmar->Click();
        return ui::mrNone;
    });
    lista->B_CancelaClick();
    EXPECT_EQ(Situacao(1001), "C");
    EXPECT_EQ(scalar("SELECT SEQUENCIAL_MOTIVO_CANCELAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").toInt64(), 2);
    EXPECT_EQ(lista->MainTable.FieldByName("SEQUENCIAL_PEDIDO").AsInteger(), 1001) << "the list is read again on the same order";
    EXPECT_EQ(lista->MainTable.FieldByName("SITUACAO_PED").AsString(), "Cancelado");
}

TEST_F(DialogosTest, CancelRefusesBulletinsAndLiveInvoices) {
    exec("INSERT INTO ORVEK_VEN.BOLETIM_PEDIDO_REFATURADO (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO) VALUES (55, 1008)");
    AbreLista();
    Seleciona("1008");
    script->Answer("Deseja cancelar o pedido selecionado ?", ui::mrYes);
    script->Answer("Não é possivel Cancelar o Pedido 1008, ele esta vinculado ao Boletim de Ocorrencia 55", ui::mrOk);
    EXPECT_THROW(lista->B_CancelaClick(), core::Abort);
    Seleciona("1005");
    script->Answer("Deseja cancelar o pedido selecionado ?", ui::mrYes);
    script->Answer("É necessário cancelar a(s) nota(s) referente(s) a este pedido! ", ui::mrOk);
    lista->B_CancelaClick();
    EXPECT_EQ(Situacao(1005), "F");
    // All its invoices cancelled: a second confirmation, then the dialog.
    exec("UPDATE ORVEK_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE SEQUENCIAL_PEDIDO = 1005");
    script->Answer("Deseja cancelar o pedido selecionado ?", ui::mrYes);
    script->Answer("Confirma o cancelamento do pedido?", ui::mrYes);
    CancelaCom(3);
    lista->B_CancelaClick();
    EXPECT_EQ(Situacao(1005), "C");
}

// The gateway refusing the void or the link deletion does not keep the order (a link already
// gone could never be cancelled otherwise): the order is cancelled and the user is warned, with
// the gateway's answer, to void the card by hand. Another desk sees the cancelled order.
TEST_F(DialogosTest, AGatewayRefusalStillCancelsTheOrderAndWarnsToVoidTheCardByHand) {
    struct Caso {
        const char* anularTransacao;
        const char* excluirLink;
        std::vector<std::string> avisos;  // lines the warning must carry; none: no warning
        const char* why;
    };
    const Caso casos[] = {
        {"serviço não disponível", "OK", {"Cancelamento da transação: serviço não disponível"}, "the void refused"},
        {"OK", "ID Link Checkout Cielo não localizado, Verifique.",
         {"Exclusão do link de pagamento: ID Link Checkout Cielo não localizado, Verifique."}, "the link already gone"},
        {"OK", "OK", {}, "both confirmed: no warning"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'E' WHERE SEQUENCIAL_PEDIDO = 1011");
        std::vector<std::string> chamadas;
        servicos_pedido::Servicos s;
        s.cancelarTransacao = [&](const std::string& p, std::string&, std::string& r) {
            chamadas.push_back("void " + p);
            r = c.anularTransacao;
        };
        s.excluirLinkPagamento = [&](const std::string& p, std::string&, std::string& r) {
            chamadas.push_back("link " + p);
            r = c.excluirLink;
        };
        servicos_pedido::DefineServicosPedido(s);
        if (!lista) AbreLista();
        Seleciona("1011");
        script->Answer("Deseja cancelar o pedido selecionado ?", ui::mrYes);
        CancelaCom(2);
        if (!c.avisos.empty()) script->Answer("O pedido foi cancelado, mas a Cielo não confirmou o estorno do pagamento:", ui::mrOk);
        lista->B_CancelaClick();
        EXPECT_EQ(chamadas, (std::vector<std::string>{"void 1011", "link 1011"}));
        EXPECT_EQ(server->connect("ORVEK")->engine().run("SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1011").rows.at(0).at(0).toString(),
                  "C");
        if (!c.avisos.empty()) {
            EXPECT_EQ(script->Last().type, ui::MsgDlgType::Warning);
            for (const std::string& linha : c.avisos) EXPECT_NE(script->Last().text.find(linha), std::string::npos) << script->Last().text;
            EXPECT_NE(script->Last().text.find("Cancele a transação do cartão manualmente."), std::string::npos);
        }
    }
}

TEST_F(DialogosTest, AnUnpaidLinkIsOnlyDeletedAndAnUnsupportedCardSpeciesSaysSo) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET ORDER_NUMBER_LINK = NULL WHERE SEQUENCIAL_PEDIDO = 1011");
    std::vector<std::string> chamadas;
    servicos_pedido::Servicos s;
    s.consultarPagamentoIDLink = [&](const std::string&, std::string& resposta, std::string& r) {
        chamadas.push_back("consulta");
        resposta = "{\"links\":[]}";
        r = "OK";
    };
    s.getCamposJsonString = [&](const std::string&, const std::string& campo, std::string& r) {
        chamadas.push_back("campo " + campo);
        r.clear();
    };
    s.excluirLinkPagamento = [&](const std::string&, std::string&, std::string& r) {
        chamadas.push_back("link");
        r = "OK";
    };
    servicos_pedido::DefineServicosPedido(s);
    AbreLista();
    Seleciona("1011");
    script->Answer("Deseja cancelar o pedido selecionado ?", ui::mrYes);
    CancelaCom(2);
    lista->B_CancelaClick();
    EXPECT_EQ(chamadas, (std::vector<std::string>{"consulta", "campo orderNumber", "link"}));
    EXPECT_EQ(Situacao(1011), "C");

    exec("UPDATE ORVEK_FIN.ESPECIE_COBRANCA SET TIPO_INTEGRACAO_API = 0 WHERE ID_ESPECIE_COBRANCA = 3");
    exec("UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'E' WHERE SEQUENCIAL_PEDIDO = 1011");
    Seleciona("1011");
    script->Answer("Deseja cancelar o pedido selecionado ?", ui::mrYes);
    CancelaCom(2);
    script->Answer("Espécie de Cobrança não configurada para Checkout Cielo, Verifique.", ui::mrOk);
    lista->B_CancelaClick();
    EXPECT_EQ(Situacao(1011), "E");
}

TEST_F(DialogosTest, AGatewayErrorNamesTheStepAndCancelsNothing) {
    servicos_pedido::Servicos s;
    s.cancelarTransacao = [](const std::string&, std::string&, std::string&) { throw std::runtime_error("falha de rede"); };
    servicos_pedido::DefineServicosPedido(s);
    AbreLista();
    Seleciona("1011");
    TF_DigitacaoPedidoCancelamento dialogo(nullptr);
    try {
        dialogo.CancelaPagamentoCartao("1011");
        ADD_FAILURE() << "no error";
    } catch (const core::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Erro cancelamento Cielo (CancelarTransacao) \rfalha de rede");
    }
    EXPECT_EQ(Situacao(1011), "E");
}

// The two dialogs' toolbars read as the user works them: "Confirmar" first, then "Sair", each
// with its hint.
TEST_F(DialogosTest, ConfirmarComesBeforeSairInBothDialogs) {
    exec("INSERT INTO ORVEK.EMPRESAS_PERMITIDAS (USERNAME, CODIGO_EMPRESA) VALUES ('VENDAS01', 2)");
    AbreLista();
    Seleciona("1010");
    script->Modal("F_DigitacaoPedidoMover", [](ui::Form& f) {
        auto& d = dynamic_cast<TF_DigitacaoPedidoMover&>(f);
        EXPECT_EQ(d.ToolButton1->Left(), 0) << "the separator at the left edge";
        EXPECT_EQ(d.B_Confirmar->Left(), d.ToolButton1->Left() + d.ToolButton1->Width());
        EXPECT_EQ(d.B_Sair->Left(), d.B_Confirmar->Left() + d.B_Confirmar->Width());
        EXPECT_EQ(d.B_Confirmar->Hint(), "Confirmar");
        return ui::mrCancel;
    });
    lista->B_MoverPedido->Click();
    Seleciona("1001");
    const std::string antes = Situacao(1001);
    script->Answer("Deseja cancelar o pedido selecionado ?", ui::mrYes);
    script->Answer("O pedido que está tentando cancelar está vinculado ao roteirizador 77, deseja realmente cancelar o pedido?", ui::mrYes);
    script->Modal("F_DigitacaoPedidoCancelamento", [](ui::Form& f) {
        auto& d = dynamic_cast<TF_DigitacaoPedidoCancelamento&>(f);
        EXPECT_EQ(d.btnConfirmar->Left(), 1) << "at the left edge";
        EXPECT_EQ(d.B_Sair->Left(), d.btnConfirmar->Left() + d.btnConfirmar->Width());
        EXPECT_EQ(d.btnConfirmar->Hint(), "Confirmar o Cancelamento");
        EXPECT_EQ(d.B_Sair->Hint(), "Fechar tela");
        return ui::mrCancel;
    });
    lista->B_CancelaClick();
    EXPECT_EQ(Situacao(1001), antes) << "Sair cancels nothing";
    EXPECT_EQ(Situacao(1010), "A") << "nor moves anything";
}
