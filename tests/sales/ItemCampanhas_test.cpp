// The item editor's FIFO campaigns, shipping form and client references on order 1001 (issued
// 16/03/2026, agent 1, price table 1, client 1): the campaign offered on leaving the product,
// the campaign's validity, the campaign search, who may change the shipping form, the
// product's default shipping form and the client's product code of an earlier order.
#include <gtest/gtest.h>

#include "ItemAbasFixture.h"
#include "platform/core/Exceptions.h"

namespace orderstest {
namespace {


core::Variant Int(std::int64_t v) { return core::Variant(v); }

TEST_F(ItemAbasTest, AProductWithACampaignForTheOrdersAgentTableAndDateShowsTheCampaignPanel) {
    struct Caso {
        std::int64_t produto;  // SEQUENCIAL_PRODUTO / CODIGO_PRODUTO
        std::int64_t codigo;
        bool painel;
        const char* porque;
    } casos[] = {
        {1, 1001, true, "picanha is in campaign 9301 of agent 1 and table 1"},
        {2, 1002, true, "alcatra too"},
        {3, 1003, false, "contrafilé is in no campaign"},
    };
    NaAba("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe&) {
        db::Query& item = f.Item();
        // The campaign edit takes the focus when its panel shows; its exit is tested on its own.
        f.edtI_CamanhaFIFO->OnExit = nullptr;
        for (const Caso& c : casos) {
            item.FieldByName("SEQUENCIAL_PRODUTO") = Int(c.produto);
            item.FieldByName("CODIGO_PRODUTO") = Int(c.codigo);
            item.FieldByName("ID_CAMPANHA_FIFO") = Int(9301);
            f.ReferenciaClienteECampanhaSaidaProduto();
            EXPECT_EQ(f.PnlItemPedidoCampanhaFIFO->isVisibleTo(&f), c.painel) << c.porque;
            EXPECT_EQ(item.FieldByName("ID_CAMPANHA_FIFO").IsNull(), !c.painel) << "a campaign typed earlier is cleared: " << c.porque;
        }
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItemAbasTest, ACampaignEndingTheDayBeforeTheOrderIsRefusedAndOneEndingThatDayAccepted) {
    struct Caso {
        const char* fim;
        std::int64_t campanha;
        const char* mensagem;
        const char* descricao;
    } casos[] = {
        {"2026-03-15", 9301, "Data de vigência da campanha 9301 está fora da data de emissão deste pedido!", ""},
        {"2026-03-16", 9301, "", "Queima picanha e alcatra"},
        {"2026-03-16", 9399, "Não foi localizado Campanha. Por favor verifique.", ""},
        {"2026-03-16", 0, "", ""},
    };
    NaAba("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe&) {
        db::Query& item = f.Item();
        f.PnlItemPedidoCampanhaFIFO->SetVisible(true);
        for (const Caso& c : casos) {
            exec(std::string("UPDATE ORVEK_VEN.CAMPANHA_FIFO SET DATA_VIGENCIA_FINAL = TO_DATE('") + c.fim +
                 "', 'YYYY-MM-DD') WHERE ID_CAMPANHA_FIFO = 9301");
            item.FieldByName("ID_CAMPANHA_FIFO") = Int(c.campanha);
            item.FieldByName("DESCRICAO_CAMPANHA") = core::Variant(std::string("?"));
            const bool recusa = *c.mensagem != '\0';
            if (recusa) script->Answer(c.mensagem, ui::mrOk);
            bool abortou = false;
            try {
                f.edtI_CamanhaFIFOExit();
            } catch (const core::Abort&) {
                abortou = true;
            }
            EXPECT_EQ(abortou, recusa) << c.fim << " " << c.campanha;
            if (!recusa) {
                EXPECT_EQ(item.FieldByName("DESCRICAO_CAMPANHA").AsString(), c.descricao) << c.campanha;
            }
            EXPECT_EQ(f.FValorDescontoFIFO, 0);
        }
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItemAbasTest, TheCampaignSearchListsCampaignsOfOtherAgentsAndTablesValidOnTheDate) {
    std::vector<std::string> campanhas;
    std::string titulo;
    NaAba("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe&) {
        f.PnlItemPedidoCampanhaFIFO->SetVisible(true);
        script->Modal("F_PesquisaGlobal5", [&](ui::Form& p) {
            auto& pesquisa = dynamic_cast<TF_PesquisaGlobal5&>(p);
            titulo = pesquisa.Caption();
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next())
                campanhas.push_back(pesquisa.Query.Fields(0).AsString());
            pesquisa.Query.Locate("Código", Int(9303));
            return ui::mrOk;
        });
        f.B_CampanhaClick();
        EXPECT_EQ(f.Item().FieldByName("ID_CAMPANHA_FIFO").AsString(), "9303");
        EXPECT_EQ(f.Item().FieldByName("DESCRICAO_CAMPANHA").AsString(), "Picanha para atacado");
        EXPECT_EQ(F_PesquisaGlobal5->Caption(), "Pesquisa");
    });
    EXPECT_EQ(titulo, "Pesquisa Campanha FIFO");
    // Latest start first; 9302 ended on the 17th, after the order's date; 9303 is agent 2's.
    EXPECT_EQ(campanhas, (std::vector<std::string>{"9301", "9303", "9302"}));
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItemAbasTest, ACampaignItemLocksItsCampaignAndPriceAndRefusesManualCriteria) {
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET ID_CAMPANHA_FIFO = 9301 WHERE SEQUENCIAL_ITEM_PEDIDO = 10001");
    NaAba("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe&) {
        f.CampanhaAoMostrar();
        EXPECT_TRUE(f.PnlItemPedidoCampanhaFIFO->isVisibleTo(&f));
        EXPECT_FALSE(f.edtI_CamanhaFIFO->Enabled());
        EXPECT_FALSE(f.B_Campanha->Enabled());
        EXPECT_FALSE(f.DBEdit3->Enabled());
        EXPECT_TRUE(f.DBEdit2->Enabled()) << "the order is open";
        script->Answer("Para a campanha FIFO o critério de Expedição será incluido automaticamente!", ui::mrYes);
        EXPECT_THROW(f.b_adicionaClick(), core::Abort);
    });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.CRITERIO_EXPEDICAO").toInt(), 0);
}

// A new picanha item of campaign 9301 (floor R$ 75,00) priced below the campaign: refused as any
// minimum price is, once. What the user typed stays, the item stays being added, and the focus is
// on the unit price, where the corrected price is typed (not on the product, whose exit would send
// the next typing into the campaign edit). Whether the user tabs out of the price or clicks Grava.
TEST_F(ItemAbasTest, BelowTheCampaignsPriceKeepsWhatWasTypedAndFocusesTheUnitPrice) {
    exec("UPDATE ORVEK_VEN.CAMPANHA_FIFO_ITEM SET PRECO_FIFO = 75 WHERE ID_CAMPANHA_FIFO = 9301 AND SEQUENCIAL_PRODUTO = 1");
    const int itens = scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").toInt();
    struct Caso {
        bool grava;
        const char* why;
    };
    for (const Caso& c : {Caso{false, "Tab out of the unit price"}, Caso{true, "Grava clicked"}}) {
        SCOPED_TRACE(c.why);
        NaAba("1001", 0, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe&) {
            db::Query& item = f.Item();
            ASSERT_TRUE(Foca(f, f.Codigo_Produto));
            Digita(f.Codigo_Produto, "1001");
            ASSERT_TRUE(Foca(f, f.DBEdit2));
            EXPECT_EQ(f.ActiveControl(), f.edtI_CamanhaFIFO) << "picanha has a campaign on offer";
            Digita(f.edtI_CamanhaFIFO, "9301");
            ASSERT_TRUE(Foca(f, f.DBEdit2));
            Digita(f.DBEdit2, "12");
            ASSERT_TRUE(Foca(f, f.DBEdit3));
            Digita(f.DBEdit3, "70,5");
            script->Answer("Valor unitário não pode ser menor que o valor cadastrado na Campanha Fifo (R$ 75,0000 ) !", ui::mrOk);
            try {
                if (c.grava)
                    userClick(f.B_Grava);
                else
                    f.SelectNext(true);
            } catch (const core::Abort&) {
            }
            EXPECT_EQ(script->Last().type, ui::MsgDlgType::Warning);
            EXPECT_EQ(f.ModalResult(), ui::mrNone) << "the editor stays open";
            EXPECT_EQ(item.State(), db::DataSetState::Insert) << "the item is still being added";
            EXPECT_EQ(item.FieldByName("QUANTIDADE").AsFloat(), 12) << "the quantity typed stays";
            EXPECT_EQ(item.FieldByName("VALOR_UNITARIO").AsFloat(), 70.5) << "the price typed stays";
            EXPECT_EQ(item.FieldByName("ID_CAMPANHA_FIFO").AsInteger(), 9301);
            EXPECT_EQ(f.ActiveControl(), f.DBEdit3) << "the focus is on the unit price, not on "
                                                    << (f.ActiveControl() ? f.ActiveControl()->Name() : "-");
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").toInt(), itens) << "nothing stored";
    }
}

TEST_F(ItemAbasTest, WhoMayChangeTheShippingForm) {
    struct Caso {
        int parametro, usuarioListado, pedido;
        bool permite;
        const char* porque;
    } casos[] = {
        {1, 1, 0, true, "a listed user"},
        {1, 0, 0, false, "an unlisted user, even while inserting"},
        {0, 0, 0, true, "the order's own flag off"},
        {0, 1, 1, false, "the order's own flag on"},
    };
    for (const Caso& c : casos) {
        exec("UPDATE ORVEK_VEN.PARAMETROS SET BLOQUEIA_FORMA_EXPEDICAO = " + std::to_string(c.parametro) + " WHERE CODIGO_EMPRESA = 1");
        exec("DELETE FROM ORVEK_VEN.USUARIO_FORMA_EXPEDICAO");
        if (c.usuarioListado) exec("INSERT INTO ORVEK_VEN.USUARIO_FORMA_EXPEDICAO (USUARIO, CODIGO_EMPRESA) VALUES ('vendas01', 1)");
        exec("UPDATE ORVEK_VEN.PEDIDO SET BLOQUEIA_FORMA_EXPEDICAO = " + std::to_string(c.pedido) + " WHERE SEQUENCIAL_PEDIDO = 1001");
        NaAba("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe&) {
            EXPECT_EQ(f.RetornaBloqueiaFormaExpedicao(1), c.parametro) << c.porque;
            EXPECT_EQ(f.PermiteAlterarFormaExpedicao(), c.permite) << c.porque;
            // As for a new item, whose choice the show leaves open.
            f.AdrockDBRadioGroup2->SetEnabled(true);
            f.HabilitaFormaExpedicao();
            EXPECT_EQ(f.AdrockDBRadioGroup2->Enabled(), c.permite) << c.porque;
        });
    }
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItemAbasTest, TheProductsDefaultShippingForm) {
    struct Caso {
        const char* material;
        const char* padrao;
        bool simplificado;
        const char* modo;
        bool habilitado;
        const char* porque;
    } casos[] = {
        {"S", "L", false, "B", false, "a service always ships by hand"},
        {"PA", "L", false, "L", true, "the product's reader default, also after a service locked the choice"},
        {"PA", "B", false, "B", true, "the product's manual default"},
        {"PA", "", false, "B", true, "no default is manual"},
        {"PA", "L", true, "B", false, "the simplified manual shipping"},
    };
    NaAba("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe&) {
        for (const Caso& c : casos) {
            // One product after the other on the same new item: nothing resets the choice between them.
            lista->ProcessoSimplificadoExpedicaoManual = c.simplificado ? 1 : 0;
            f.FormaExpedicaoPadraoProduto(c.material, c.padrao);
            EXPECT_EQ(f.Item().FieldByName("MODO_EMBARQUE").AsString(), c.modo) << c.porque;
            EXPECT_EQ(f.AdrockDBRadioGroup2->Enabled(), c.habilitado) << c.porque;
        }
        lista->ProcessoSimplificadoExpedicaoManual = 0;
    });
}

TEST_F(ItemAbasTest, TheClientsProductCodeComesFromItsLatestOtherOrderWithTheProduct) {
    // Order 1004 (client 1) and order 1006 (client 4) hold picanha with the clients' own codes.
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET SEQUENCIAL_PRODUTO = 1, CODIGO_PRODUTO_CLIENTE = 'PIC-C1' WHERE SEQUENCIAL_ITEM_PEDIDO = 10006");
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET CODIGO_PRODUTO_CLIENTE = 'PIC-C4' WHERE SEQUENCIAL_ITEM_PEDIDO = 10008");
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET CODIGO_PRODUTO_CLIENTE = 'PIC-ESTE' WHERE SEQUENCIAL_ITEM_PEDIDO = 10002");
    NaAba("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe& e) {
        e.vExigeInfPedidoCompraXML = 1;
        f.PaineisClienteQtdeAuxiliarAoMostrar();
        EXPECT_TRUE(f.pnlProdutoCliente->isVisibleTo(&f));
        f.Item().FieldByName("CODIGO_PRODUTO_CLIENTE").Clear();
        f.ReferenciaClienteECampanhaSaidaProduto();
        EXPECT_EQ(f.Item().FieldByName("CODIGO_PRODUTO_CLIENTE").AsString(), "PIC-C1");
        // A code the user typed is kept.
        f.Item().FieldByName("CODIGO_PRODUTO_CLIENTE") = core::Variant(std::string("MEU"));
        f.ReferenciaClienteECampanhaSaidaProduto();
        EXPECT_EQ(f.Item().FieldByName("CODIGO_PRODUTO_CLIENTE").AsString(), "MEU");
        e.vExigeInfPedidoCompraXML = 0;
        f.PaineisClienteQtdeAuxiliarAoMostrar();
        EXPECT_FALSE(f.pnlProdutoCliente->isVisibleTo(&f));
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItemAbasTest, TheAuxiliaryQuantityPanelFollowsTheManualShippingForm) {
    NaAba("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe& e) {
        e.vExigeInfQtdeAuxiliar = 1;
        f.Item().FieldByName("MODO_EMBARQUE") = core::Variant(std::string("B"));
        f.PaineisClienteQtdeAuxiliarAoMostrar();
        EXPECT_TRUE(f.pnlItemPedidoQtdeAuxiliar->isVisibleTo(&f));
        f.AdrockDBRadioGroup2->SetItemIndex(0);
        EXPECT_FALSE(f.pnlItemPedidoQtdeAuxiliar->isVisibleTo(&f)) << "reader hides it";
        f.AdrockDBRadioGroup2->SetItemIndex(1);
        EXPECT_TRUE(f.pnlItemPedidoQtdeAuxiliar->isVisibleTo(&f)) << "manual shows it again";
        e.vExigeInfQtdeAuxiliar = 0;
        f.PaineisClienteQtdeAuxiliarAoMostrar();
        EXPECT_FALSE(f.pnlItemPedidoQtdeAuxiliar->isVisibleTo(&f));
    });
}

}  // namespace
}  // namespace orderstest
