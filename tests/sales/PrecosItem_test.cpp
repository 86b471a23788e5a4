// The item editor's prices on the demo order 1001 (client 1, agent 1, table 100, condition 28
// days): the unit price and its caption, the weight passed to the price function, when the
// price is taken again, the item's price table and its checks, the commission proposal and
// right, the discount edit's state and the billing tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "EditorFixture.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "sales/items/U_DigitacaoPedidoDetalheProduto.h"

namespace {

using orderstest::EditorTest;
using Produto = TF_DigitacaoPedidoDetalheProduto;

const std::string kCondicao =
    "Esta Condição de Pagamento informada no Pedido não está cadastrada para a tabela de preço informada neste Item !";
const std::string kBloqueada = "Não é possível realizar esta operação com uma Tabela Bloqueada!";
const std::string kNaoPertence = "Essa Tabela de Preço não pertence ao Cliente ou ao Representante!";
const std::string kAumentar = "Usuário não possui permissão para aumentar o percentual de comissão!";
const std::string kTipoComissao = "Verifique a configuração do Tipo de Comissão do Agente: !";
const std::string kUnidade =
    "Unidade de Medida não permitida! É preciso cadastrar esta unidade de medida nas conversões de unidade do cadastro de produto.";

class PrecosItemTest : public EditorTest {
protected:
    // Opens order 1001 in the order editor and an item editor on one of its items (the item
    // with this key in edit, or a new one when 0), runs `passo`, and leaves nothing changed.
    void NoItem(int item, const std::function<void(TF_DigitacaoPedidoDetalhe&, Produto&)>& passo,
                const std::vector<std::pair<std::string, int>>& respostas = {}) {
        NoEditor(
            "1001",
            [&](TF_DigitacaoPedidoDetalhe& e) {
                rodou = true;
                db::Query& q = e.Q_Item_Pedido;
                Produto* f = nullptr;
                try {
                    if (item == 0) {
                        q.Append();
                    } else {
                        EXPECT_TRUE(q.Locate("SEQUENCIAL_ITEM_PEDIDO", core::Variant(item)));
                        q.Edit();
                    }
                    f = new Produto(&e);
                    f->sequencial_produto = q.FieldByName("SEQUENCIAL_PRODUTO").AsFloat();
                    f->ConfiguraTabelaPrecoItem();
                    f->DefineAlteraPreco();
                    passo(e, *f);
                } catch (const std::exception& erro) {
                    ADD_FAILURE() << "unexpected exception: " << erro.what();
                }
                delete f;
                q.Cancel();
                q.CancelUpdates();
                return ui::mrCancel;
            },
            respostas);
        EXPECT_TRUE(rodou) << "the order editor did not open";
        rodou = false;
    }
    bool rodou = false;
    // The product of a new item, as the product edit leaves it.
    static void Produz(Produto& f, int codigo, int sequencial) {
        f.Item().FieldByName("CODIGO_PRODUTO").SetValue(core::Variant(codigo));
        f.Item().FieldByName("SEQUENCIAL_PRODUTO").SetValue(core::Variant(sequencial));
        f.sequencial_produto = sequencial;
    }
    // Runs a step that must refuse with a warning; true when it aborted.
    static bool Aborta(const std::function<void()>& passo) {
        try {
            passo();
        } catch (const core::Abort&) {
            return true;
        }
        return false;
    }
};

TEST_F(PrecosItemTest, ThePriceOfEachDemoProductAndItsCaption) {
    exec("INSERT INTO ORVEK_VEN.LIBERACAO_PRECO (ID_LIBERACAO_PRECO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO,"
         " SEQUENCIAL_PRODUTO, PRECO_LIBERADO) VALUES (9201, 1, 1, 1, 4, 23.45675)");
    struct Caso {
        int codigo, sequencial;
        double preco, tabela;
        std::string legenda;
        const char* porque;
    };
    const Caso casos[] = {
        {1001, 1, 64.5, 64.5, "", "the minimum price of the table"},
        {1002, 2, 40.9, 39, "(*Preço Promocional*) - Valor Tabela: 39,0000", "a promotion in table 100"},
        {1003, 3, 37.5, 35, "(*Acordo Comercial sobre Preço Tabela*) - Valor Tabela: 35,0000", "client 1's agreement"},
        {1004, 4, 23.4568, 22, "(*Preço Liberado*) - Valor Tabela: 22,0000", "a release, at four decimals"},
        {9201, 9201, 0, 0, "", "a product outside the table: no row, price 0"},
    };
    NoItem(0, [&](TF_DigitacaoPedidoDetalhe&, Produto& f) {
        for (const Caso& c : casos) {
            Produz(f, c.codigo, c.sequencial);
            EXPECT_DOUBLE_EQ(f.RetornaPrecoItem(""), c.preco) << c.porque;
            EXPECT_DOUBLE_EQ(f.v_preco_tabela, c.tabela) << c.porque;
            EXPECT_EQ(f.lb_descricao_preco->Caption(), c.legenda) << c.porque;
        }
    });
}

TEST_F(PrecosItemTest, TheWeightPassedToThePriceFunction) {
    struct Caso {
        const char* tipo;
        double quantidade;
        const char* media;
        double peso;
        const char* porque;
    };
    const Caso casos[] = {
        {"P", 120.5, "18,500", 120.5, "a weight item passes its quantity"},
        {"U", 10, "18,500", 185, "a unit item passes quantity x the average shown"},
        {"U", 10, "1.018,500", 10185, "an average with thousands"},
        {"U", 10, "0,000", 10, "no average: x 1"},
    };
    NoItem(0, [&](TF_DigitacaoPedidoDetalhe& e, Produto& f) {
        Produz(f, 1001, 1);
        for (const Caso& c : casos) {
            f.Item().FieldByName("TIPO_UNIDADE_MEDIDA").SetValue(core::Variant(std::string(c.tipo)));
            f.Item().FieldByName("QUANTIDADE").SetValue(core::Variant(c.quantidade));
            f.lbMedia->SetCaption(c.media);
            f.RetornaPrecoItem("");
            EXPECT_DOUBLE_EQ(e.Q_PPL_TABELA_PRECO.ParamByName("PESO").Value().toDouble(), c.peso) << c.porque;
            EXPECT_DOUBLE_EQ(e.Q_PPL_TABELA_PRECO.ParamByName("QUANTIDADE_PREVISTA").Value().toDouble(), 0) << c.porque;
            EXPECT_DOUBLE_EQ(e.Q_PPL_TABELA_PRECO.ParamByName("SEQ_TABELA_PRECO").Value().toDouble(), 1) << c.porque;
        }
    });
}

TEST_F(PrecosItemTest, LeavingTheProductOfAnExistingItemKeepsItsPriceUnlessTheProductChanged) {
    NoItem(10001, [&](TF_DigitacaoPedidoDetalhe&, Produto& f) {
        db::Query& item = f.Item();
        f.PrecoComissaoSaidaProduto();
        EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_UNITARIO").AsFloat(), 69.9) << "same product, price filled";
        item.FieldByName("VALOR_UNITARIO").Clear();
        f.PrecoComissaoSaidaProduto();
        EXPECT_TRUE(item.FieldByName("VALOR_UNITARIO").IsNull()) << "no price yet, but the user may type it";
        f.AlteraPreco = false;
        f.PrecoComissaoSaidaProduto();
        EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_UNITARIO").AsFloat(), 64.5) << "no price yet in a fixed-price table";
        f.AlteraPreco = true;
        Produz(f, 1002, 2);
        item.FieldByName("VALOR_UNITARIO").SetValue(core::Variant(50.0));
        f.PrecoComissaoSaidaProduto();
        EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_UNITARIO").AsFloat(), 40.9) << "another product";
        EXPECT_EQ(f.lb_descricao_preco->Caption(), "(*Preço Promocional*) - Valor Tabela: 39,0000");
    });
}

TEST_F(PrecosItemTest, ANewItemIsPricedUnlessItsTableLetsTheUserTypeThePrice) {
    exec("INSERT INTO ORVEK_VEN.TIPO_TABELA (ID_TIPO_TABELA, DESCRICAO, PERMITIR_ALTERAR_PRECO) VALUES (9210, 'Livre', 1)");
    NoItem(0, [&](TF_DigitacaoPedidoDetalhe&, Produto& f) {
        EXPECT_TRUE(f.AlteraPreco) << "table 100 has no kind: the price may be changed";
        EXPECT_FALSE(f.PermiteAlterarPreco(9201));
        EXPECT_TRUE(f.PermiteAlterarPreco(9202));
        EXPECT_TRUE(f.PermiteAlterarPreco(9203)) << "a kind without the switch";
        EXPECT_TRUE(f.PermiteAlterarPreco(99999)) << "an unknown table";
        db::Query& item = f.Item();
        Produz(f, 1001, 1);
        f.PrecoComissaoSaidaProduto();
        EXPECT_TRUE(item.FieldByName("VALOR_UNITARIO").IsNull()) << "the user types the price";
        f.AlteraPreco = false;
        f.PrecoComissaoSaidaProduto();
        EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_UNITARIO").AsFloat(), 64.5) << "a fixed price";
        item.FieldByName("VALOR_UNITARIO").Clear();
        item.FieldByName("QUANTIDADE").SetValue(core::Variant(10.0));
        f.PrecoSaidaQuantidade();
        EXPECT_TRUE(item.FieldByName("VALOR_UNITARIO").IsNull()) << "a new item's quantity does not price it";
        f.Editor().vExigeInfQtdeAuxiliar = 1;
        f.PrecoSaidaQuantidade();
        EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_UNITARIO").AsFloat(), 64.5) << "unless the auxiliary quantity is asked";
    });
}

TEST_F(PrecosItemTest, TheChecksOfTheItemsPriceTable) {
    struct Caso {
        double tabela;
        std::string mensagem;
        const char* porque;
    };
    const Caso casos[] = {
        {1, "", "the order's own table"},
        {9201, "", "blocked once, released since"},
        {9202, kBloqueada, "its latest occurrence blocks it"},
        {9203, kNaoPertence, "agent 2's table"},
        {2, kCondicao, "table 200 does not take the order's condition"},
    };
    std::vector<std::pair<std::string, int>> respostas;
    for (const Caso& c : casos)
        if (!c.mensagem.empty()) respostas.emplace_back(c.mensagem, ui::mrOk);
    NoItem(
        0,
        [&](TF_DigitacaoPedidoDetalhe&, Produto& f) {
            for (const Caso& c : casos) {
                f.vSequencialTabelaPreco = c.tabela;
                bool resultado = false;
                const size_t mostradas = script->Shown().size();
                const bool abortou = Aborta([&] { resultado = f.validaTabelaPrecoItem(); });
                EXPECT_EQ(abortou, !c.mensagem.empty()) << c.porque;
                EXPECT_EQ(resultado, c.mensagem.empty()) << c.porque;
                if (!c.mensagem.empty() && script->Shown().size() > mostradas) {
                    EXPECT_EQ(script->Shown().back().text, c.mensagem) << c.porque;
                }
            }
        },
        respostas);
}

TEST_F(PrecosItemTest, AClientWithTablesOfItsOwnUsesOnlyThose) {
    exec("INSERT INTO ORVEK_FIN.CLIENTE_TABELA_PRECO (CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO) VALUES (1, 9203)");
    NoItem(
        0,
        [&](TF_DigitacaoPedidoDetalhe&, Produto& f) {
            f.vSequencialTabelaPreco = 9203;
            EXPECT_TRUE(f.validaTabelaPrecoItem()) << "the client's table, though of another agent";
            f.vSequencialTabelaPreco = 9201;
            EXPECT_TRUE(Aborta([&] { f.validaTabelaPrecoItem(); })) << "the agent's table no longer counts";
        },
        {{kNaoPertence, ui::mrOk}});
}

TEST_F(PrecosItemTest, SeveralTablesPerOrderChoosingTheItemsTable) {
    exec("UPDATE ORVEK.CONFIG_ORVEK SET MULTI_TABELA_APP_PEDIDO = 1");
    NoItem(
        0,
        [&](TF_DigitacaoPedidoDetalhe&, Produto& f) {
            EXPECT_TRUE(f.vMultiTabelaAppPedido);
            EXPECT_TRUE(f.pnlTabelaPreco->Visible());
            EXPECT_TRUE(f.cmbTabelaPreco->Enabled());
            EXPECT_DOUBLE_EQ(f.vSequencialTabelaPreco, 1);
            EXPECT_DOUBLE_EQ(f.Item().FieldByName("SEQUENCIAL_TABELA_PRECO").AsFloat(), 1);
            std::vector<double> tabelas;
            for (f.Q_TabelaPreco.First(); !f.Q_TabelaPreco.Eof(); f.Q_TabelaPreco.Next())
                tabelas.push_back(f.Q_TabelaPreco.FieldByName("SEQUENCIAL_TABELA_PRECO").AsFloat());
            auto tem = [&](double t) { return std::find(tabelas.begin(), tabelas.end(), t) != tabelas.end(); };
            EXPECT_TRUE(tem(1) && tem(9201) && tem(9202)) << "agent 1's tables";
            EXPECT_FALSE(tem(9203)) << "agent 2's table";

            // The user's choice in the combo goes into the item's table, which the combo shows.
            auto escolhe = [&](double tabela) { f.Item().FieldByName("SEQUENCIAL_TABELA_PRECO").SetValue(core::Variant(tabela)); };
            Produz(f, 1001, 1);
            escolhe(9201);
            EXPECT_EQ(f.cmbTabelaPreco->KeyValue().toDouble(), 9201);
            f.cmbTabelaPrecoExit();
            EXPECT_DOUBLE_EQ(f.vSequencialTabelaPreco, 9201);
            EXPECT_TRUE(f.Item().FieldByName("CODIGO_PRODUTO").IsNull()) << "the product goes with the old table";
            EXPECT_TRUE(f.AlteraPreco) << "kept until the editor is shown again";

            escolhe(9202);
            EXPECT_TRUE(Aborta([&] { f.cmbTabelaPrecoExit(); }));
            EXPECT_DOUBLE_EQ(f.vSequencialTabelaPreco, 9202);
            Produz(f, 1001, 1);
            f.cmbTabelaPrecoExit();
            EXPECT_FALSE(f.Item().FieldByName("CODIGO_PRODUTO").IsNull()) << "the same table again: nothing happens";

            // Closing the list on another table runs the product exit with the product cleared.
            escolhe(1);
            f.cmbTabelaPrecoCloseUp();
            EXPECT_DOUBLE_EQ(f.vSequencialTabelaPreco, 1);
            EXPECT_TRUE(f.Item().FieldByName("CODIGO_PRODUTO").IsNull());
            EXPECT_TRUE(f.Item().FieldByName("NOME").IsNull());
        },
        {{kBloqueada, ui::mrOk}});
}

TEST_F(PrecosItemTest, TheProposedCommissionAndWhoMayChangeIt) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET ALTERA_COMISSAO_ITEM_PEDIDO = 1");
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET PERMITE_VISUALIZAR_COMISSAO = 1, MODO_ALTERACAO_COMISSAO = 1 WHERE USERNAME = 'VENDAS01'");
    NoItem(
        0,
        [&](TF_DigitacaoPedidoDetalhe&, Produto& f) {
            f.ConfiguraComissaoAoMostrar();
            EXPECT_FALSE(f.DBEdit1->Visible()) << "a new item shows it only once proposed";
            Produz(f, 1001, 1);
            f.PrecoComissaoSaidaProduto();
            EXPECT_DOUBLE_EQ(f.Item().FieldByName("COMISSAO").AsFloat(), 2.5) << "agent 1's commission";
            EXPECT_DOUBLE_EQ(f.OldComissao, 2.5);
            EXPECT_TRUE(f.DBEdit1->Visible());
            EXPECT_TRUE(f.ValidaPermissaoUsuario(2));
            EXPECT_TRUE(f.ValidaPermissaoUsuario(2.5));
            EXPECT_FALSE(f.ValidaPermissaoUsuario(3));
        },
        {{kAumentar, ui::mrOk}});
}

TEST_F(PrecosItemTest, AnExistingItemKeepsTheCommissionTheUserGaveIt) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET ALTERA_COMISSAO_ITEM_PEDIDO = 1");
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET PERMITE_VISUALIZAR_COMISSAO = 1, MODO_ALTERACAO_COMISSAO = 0 WHERE USERNAME = 'VENDAS01'");
    exec("UPDATE ORVEK_FIN.REPRESENTANTE SET COMISSAO = 3 WHERE CODIGO_REPRESENTANTE = 1");
    NoItem(10001, [&](TF_DigitacaoPedidoDetalhe&, Produto& f) {
        f.ConfiguraComissaoAoMostrar();
        EXPECT_TRUE(f.DBEdit1->Visible()) << "shown for an existing item";
        f.PrecoComissaoSaidaProduto();
        EXPECT_DOUBLE_EQ(f.Item().FieldByName("COMISSAO").AsFloat(), 2.5) << "the stored figure stays";
        EXPECT_DOUBLE_EQ(f.OldComissao, 3) << "the proposal is the reference";
        EXPECT_TRUE(f.ValidaPermissaoUsuario(3.5)) << "mode 0 may raise";
    });
}

TEST_F(PrecosItemTest, NoCommissionForAnAgentOfHisOwnTypeIsRefused) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET ALTERA_COMISSAO_ITEM_PEDIDO = 1");
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET PERMITE_VISUALIZAR_COMISSAO = 1 WHERE USERNAME = 'VENDAS01'");
    exec("UPDATE ORVEK.CONFIG_ORVEK SET UTILIZA_COMISSAO_PEDIDO = 0");
    exec("INSERT INTO ORVEK_FIN.TIPO_COMISSAO (ID_TIPO_COMISSAO, DESCRICAO, COMPOSICAO) VALUES (9201, 'Própria', 'S')");
    exec("UPDATE ORVEK_FIN.REPRESENTANTE SET ID_TIPO_COMISSAO = 9201, COMISSAO = NULL WHERE CODIGO_REPRESENTANTE = 1");
    NoItem(
        0,
        [&](TF_DigitacaoPedidoDetalhe&, Produto& f) {
            Produz(f, 1001, 1);
            f.AlteraPreco = false;
            EXPECT_TRUE(Aborta([&] { f.PrecoComissaoSaidaProduto(); }));
            EXPECT_DOUBLE_EQ(f.Item().FieldByName("VALOR_UNITARIO").AsFloat(), 64.5) << "priced before the refusal";
            EXPECT_TRUE(f.Item().FieldByName("COMISSAO").IsNull());
        },
        {{kTipoComissao, ui::mrOk}});
}

TEST_F(PrecosItemTest, WithoutTheCompanysSwitchNoCommissionIsProposed) {
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET PERMITE_VISUALIZAR_COMISSAO = 1 WHERE USERNAME = 'VENDAS01'");
    NoItem(10001, [&](TF_DigitacaoPedidoDetalhe&, Produto& f) {
        f.ConfiguraComissaoAoMostrar();
        EXPECT_FALSE(f.DBEdit1->Visible());
        EXPECT_DOUBLE_EQ(f.OldComissao, 2.5) << "the stored commission is the reference of the right";
        f.PrecoComissaoSaidaProduto();
        EXPECT_FALSE(f.DBEdit1->Visible());
        EXPECT_DOUBLE_EQ(f.OldComissao, 2.5) << "no proposal replaces it";
        EXPECT_TRUE(f.ValidaPermissaoUsuario(2.5)) << "keeping the stored commission is never refused";
    });
}

TEST_F(PrecosItemTest, TheDiscountIsOpenOnlyOnALineWithTheAgentsDiscount) {
    NoItem(0, [&](TF_DigitacaoPedidoDetalhe&, Produto& f) {
        Produz(f, 9201, 9201);
        f.HabilitaDesconto();
        EXPECT_TRUE(f.DBEdit5->Enabled()) << "special cuts: agent 1 may give 5 %";
        Produz(f, 1001, 1);
        f.HabilitaDesconto();
        EXPECT_FALSE(f.DBEdit5->Enabled()) << "a product without such a line";
    });
}

TEST_F(PrecosItemTest, TheBillingTab) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET HABILITA_CRITERIO_FATURAMENTO = 1 WHERE CODIGO_EMPRESA = 1");
    NoItem(
        10001,
        [&](TF_DigitacaoPedidoDetalhe&, Produto& f) {
            f.ConfiguraFaturamentoAoMostrar();
            EXPECT_EQ(f.vVisualizaCriterioFat, 1);
            EXPECT_TRUE(f.TabSheet3->TabVisible());
            db::Query& item = f.Item();
            item.FieldByName("CODIGO_PRODUTO_FATURAMENTO").SetValue(core::Variant(1002));
            f.DBEdit4Exit();
            EXPECT_EQ(item.FieldByName("NOME_PRODUTO_FATURAMENTO").AsString(), "Alcatra bovina resfriada");
            item.FieldByName("CODIGO_PRODUTO_FATURAMENTO").SetValue(core::Variant(9999));
            f.DBEdit4Exit();
            EXPECT_EQ(item.FieldByName("NOME_PRODUTO_FATURAMENTO").AsString(), "") << "no product by that code";
            item.FieldByName("CODIGO_PRODUTO_FATURAMENTO").SetValue(core::Variant(1002));
            item.FieldByName("UNIDADE_MEDIDA_FATURAMENTO").SetValue(core::Variant(std::string("CX")));
            f.DBEdit6Exit();
            EXPECT_EQ(item.FieldByName("DESC_UNIDADE_MEDIDA_FAT").AsString(), "Caixa");
            item.FieldByName("UNIDADE_MEDIDA_FATURAMENTO").SetValue(core::Variant(std::string("UN")));
            EXPECT_TRUE(Aborta([&] { f.DBEdit6Exit(); }));
            EXPECT_TRUE(item.FieldByName("DESC_UNIDADE_MEDIDA_FAT").IsNull());
            item.FieldByName("UNIDADE_MEDIDA_FATURAMENTO").SetValue(core::Variant(std::string("  ")));
            f.DBEdit6Exit();
            EXPECT_TRUE(item.FieldByName("DESC_UNIDADE_MEDIDA_FAT").IsNull());
            item.FieldByName("QUANTIDADE_FATURAMENTO").SetValue(core::Variant(12.5));
            item.FieldByName("VALOR_UNITARIO_FATURAMENTO").SetValue(core::Variant(3.333));
            f.DBEdit8Exit();
            EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_TOTAL_FATURAMENTO").AsFloat(), 12.5 * 3.333) << "unrounded";
        },
        {{kUnidade, ui::mrOk}});
}

TEST_F(PrecosItemTest, WithoutTheSwitchTheBillingTabIsHidden) {
    NoItem(10001, [&](TF_DigitacaoPedidoDetalhe&, Produto& f) {
        f.ConfiguraFaturamentoAoMostrar();
        EXPECT_EQ(f.vVisualizaCriterioFat, 0);
        EXPECT_FALSE(f.TabSheet3->TabVisible());
    });
}

}  // namespace

namespace {

// The rows of the search dialog's query, one column.
std::vector<std::string> ValoresDaColuna(db::Query& q, const std::string& coluna) {
    std::vector<std::string> valores;
    for (q.First(); !q.Eof(); q.Next()) valores.push_back(q.FieldByName(coluna).AsString());
    return valores;
}

TEST_F(PrecosItemTest, TheBillingSearchesListTheProductsUnitsAndFillTheItem) {
    // The search dialog the host's application creates.
    ASSERT_EQ(F_PesquisaGlobal5, nullptr);
    F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(nullptr);
    NoItem(10001, [&](TF_DigitacaoPedidoDetalhe&, Produto& f) {
        db::Query& item = f.Item();
        script->Modal("F_PesquisaGlobal5", [&](ui::Form& form) {
            auto& d = dynamic_cast<TF_PesquisaGlobal5&>(form);
            EXPECT_EQ(ValoresDaColuna(d.Query, "Descrição"), (std::vector<std::string>{"Caixa", "Quilograma"}))
                << "the units of the item's material (picanha: material 10)";
            EXPECT_TRUE(d.Query.Locate("Código", core::Variant(std::string("CX"))));
            return ui::mrOk;
        });
        f.btnUnidadeClick();
        EXPECT_EQ(item.FieldByName("UNIDADE_MEDIDA_FATURAMENTO").AsString(), "CX");
        EXPECT_EQ(item.FieldByName("DESC_UNIDADE_MEDIDA_FAT").AsString(), "Caixa");

        script->Modal("F_PesquisaGlobal5", [&](ui::Form& form) {
            auto& d = dynamic_cast<TF_PesquisaGlobal5&>(form);
            EXPECT_TRUE(d.Query.Locate("Cod. Produto", core::Variant(9203)));
            return ui::mrOk;
        });
        f.b_DescFaturamentoClick();
        EXPECT_EQ(item.FieldByName("CODIGO_PRODUTO_FATURAMENTO").AsInteger(), 9203);
        EXPECT_EQ(item.FieldByName("NOME_PRODUTO_FATURAMENTO").AsString(), "Hambúrguer bovino congelado");

        script->Modal("F_PesquisaGlobal5", [&](ui::Form& form) {
            auto& d = dynamic_cast<TF_PesquisaGlobal5&>(form);
            EXPECT_TRUE(ValoresDaColuna(d.Query, "Descrição").empty()) << "material 20 has no conversions";
            return ui::mrCancel;
        });
        f.btnUnidadeClick();
        EXPECT_EQ(item.FieldByName("UNIDADE_MEDIDA_FATURAMENTO").AsString(), "CX") << "a cancelled search changes nothing";
    });
    F_PesquisaGlobal5->Free();
    F_PesquisaGlobal5 = nullptr;
}

}  // namespace
