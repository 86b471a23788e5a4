// The item editor on the demo order 9101 (an open order of agent 1 on price table 1 with a unit
// item of cupim, 9111, and a shipped weight item of linguiça, 9112).
#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "ItemEditorRunFixture.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Number.h"
#include "support/TempDir.h"

namespace orderstest {
namespace {

constexpr double kNovo = 0;
constexpr double kCupim = 9111;      // unit item, product unit KG, net weight 4
constexpr double kLinguica = 9112;  // weight item, 9 units and 45.5 kg shipped

const char* const kForaDaTabela = "Este produto não pertence à tabela de preço selecionada ! ";
const char* const kLinhaNaoLiberada =
    "Este produto pertence a uma linha que não está liberada para o agente.\rVerifique as preferências do cadastro do agente.";
const char* const kBloqueado = "Não é possível realizar esta operação com um material bloqueado";

class ItemEditor : public ItemEditorRunTest {
protected:
    void SetUp() override {
        ItemEditorRunTest::SetUp();
        F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(&app);
    }
    void TearDown() override {
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
        ItemEditorRunTest::TearDown();
    }
    // Types a product code into a new item's product edit and leaves it for the quantity.
    bool InformaProduto(TF_DigitacaoPedidoDetalheProduto& ed, const std::string& codigo) {
        Foca(ed, ed.Codigo_Produto);
        Digita(ed.Codigo_Produto, codigo);
        return Foca(ed, ed.DBEdit2);
    }
    static std::string Texto(const db::Query& q, const char* campo) {
        db::Field* f = q.FindField(campo);
        return f && !f->IsNull() ? f->AsString() : std::string();
    }
};

TEST_F(ItemEditor, TheGlobalHoldsTheEditorOnlyWhileItRuns) {
    EXPECT_EQ(F_DigitacaoPedidoDetalheProduto, nullptr);
    bool rodou = false;
    NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        rodou = true;
        EXPECT_EQ(F_DigitacaoPedidoDetalheProduto, &ed);
        EXPECT_EQ(ed.Caption(), "Detalhe Itens");
        EXPECT_EQ(ed.PageControl1->PageCount(), 5);
        EXPECT_EQ(ed.PageControl1->ActivePage(), ed.TabSheet1);
    });
    EXPECT_TRUE(rodou);
    EXPECT_EQ(F_DigitacaoPedidoDetalheProduto, nullptr);
}

TEST_F(ItemEditor, TheProductExitStepsInOrder) {
    struct Caso {
        std::string codigo;
        std::string mensagem;  // the one message shown, empty for none
        bool passa;            // the focus moved on (no abort)
        std::string codigoDepois, nome, tipo, unidade;
        bool focoNoProduto;
        bool destinoVisivel;
        const char* why;
    };
    const Caso casos[] = {
        {"9101", "", true, "9101", "Cupim bovino resfriado", "U", "KG", false, false,
         "a product of the table on a line of the agent fills name, unit of sale and unit"},
        {"9102", "", true, "9102", "Linguiça toscana congelada", "P", "KG", false, false, "a weight product is sold in kilos"},
        {"9106", "", true, "9106", "Meia carcaça bovina", "U", "UN", false, true,
         "a slaughter product (CCO) shows the destination controls"},
        {"9105", kForaDaTabela, false, "", "", "U", "", true, false, "outside the item's price table: code and name cleared, abort"},
        {"9103", kLinhaNaoLiberada, true, "", "", "U", "KG", true, false,
         "a line the agent does not sell clears the edit without an abort, after the product defaults"},
        {"9104", kBloqueado, false, "9104", "Rabada bovina congelada", "U", "KG", true, false,
         "the latest block of the material is 'B': refused after the name was filled"},
        {"", "", true, "", "", "U", "", true, false,
         "an empty edit skips every product check; the quantity sends the focus back to the product"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
            if (!c.mensagem.empty()) script->Answer(c.mensagem, ui::mrOk);
            const bool passou = InformaProduto(ed, c.codigo);
            db::Query& it = ed.Item();
            EXPECT_EQ(passou, c.passa);
            EXPECT_EQ(Texto(it, "CODIGO_PRODUTO"), c.codigoDepois);
            EXPECT_EQ(Texto(it, "NOME"), c.nome);
            EXPECT_EQ(Texto(it, "TIPO_UNIDADE_MEDIDA"), c.tipo);
            EXPECT_EQ(Texto(it, "CODIGO_UNIDADE_MEDIDA"), c.unidade);
            EXPECT_EQ(ed.ActiveControl() == ed.Codigo_Produto, c.focoNoProduto);
            EXPECT_EQ(ed.dbedtDestinoAbate->Visible(), c.destinoVisivel);
            if (!c.mensagem.empty()) {
                ASSERT_FALSE(script->Shown().empty());
                EXPECT_EQ(script->Shown().back().text, c.mensagem);
            }
            if (c.codigo == "9104") {
                EXPECT_EQ(script->Shown().back().title, "Material bloqueado");
            }
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    }
}

TEST_F(ItemEditor, AGoodProductFillsItsDefaultsStockAndLine) {
    NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        ASSERT_TRUE(InformaProduto(ed, "9101"));
        db::Query& it = ed.Item();
        EXPECT_EQ(Texto(it, "DESC_UNIDADE_PRODUTO"), "Quilograma");
        EXPECT_EQ(it.FieldByName("PERMITE_CARREGAR_PRODUCAO_DIA").AsInteger(), 1);
        EXPECT_EQ(ed.sequencial_produto, 9101);
        EXPECT_EQ(ed.Editor().sequencial_linha, 1);
        ASSERT_TRUE(ed.Q_Estoque_venda.Active());
        ASSERT_FALSE(ed.Q_Estoque_venda.IsEmpty());
        // Commercial stock version 2: stored less blocked, without the day's production.
        EXPECT_EQ(ed.DBTextEstoqueCaixa->Caption(), "115,000");
        EXPECT_EQ(ed.DBTextEstoquePeso->Caption(), "460,000");
        EXPECT_EQ(ed.DBTextEstoqueUnidade->Caption(), "KG");
    });
}

TEST_F(ItemEditor, TheCommercialStockVersionDecidesWhetherTheDaysProductionCounts) {
    struct Caso {
        int versao;
        std::string caixas, peso;
        const char* why;
    };
    const Caso casos[] = {
        {1, "125,000", "500,000", "version 1 adds the day's production"},
        {2, "115,000", "460,000", "version 2 does not"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK.CONFIG_ORVEK SET VERSAO_ESTOQUE_COMERCIAL = " + std::to_string(c.versao));
        NoItem("9101", kCupim, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
            EXPECT_TRUE(ed.gbEstoqueVirtual->Visible());
            EXPECT_FALSE(ed.gbEstoqueDisponibilidade->Visible());
            EXPECT_EQ(ed.DBTextEstoqueCaixa->Caption(), c.caixas);
            EXPECT_EQ(ed.DBTextEstoquePeso->Caption(), c.peso);
        });
    }
}

TEST_F(ItemEditor, LettersInTheProductCodeAreRefusedAndLoseNothing) {
    NoItem("9101", kCupim, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        // An existing item locks its product: open the edit as a new item would have it.
        ed.Codigo_Produto->SetEnabled(true);
        EXPECT_FALSE(InformaProduto(ed, "abc"));
        EXPECT_EQ(ed.Item().FieldByName("CODIGO_PRODUTO").AsString(), "9101");
        EXPECT_EQ(ed.Item().FieldByName("NOME").AsString(), "Cupim bovino resfriado");
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("abc"), std::string::npos) << errors[0];
    EXPECT_EQ(Item(kCupim, "SEQUENCIAL_PRODUTO").toInt(), 9101);
}

TEST_F(ItemEditor, AProductDeletedMeanwhileIsNoLongerInTheTable) {
    NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        exec("DELETE FROM ORVEK_VEN.ITEM_PRECO WHERE SEQUENCIAL_PRODUTO = 9106");
        exec("DELETE FROM ORVEK_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = 9106");
        script->Answer(kForaDaTabela, ui::mrOk);
        EXPECT_FALSE(InformaProduto(ed, "9106"));
        EXPECT_TRUE(ed.Item().FieldByName("CODIGO_PRODUTO").IsNull());
        EXPECT_EQ(ed.ActiveControl(), ed.Codigo_Produto);
    });
    EXPECT_TRUE(errors.empty());
}

TEST_F(ItemEditor, TheProductSearchBindsItsValuesAndListsOnlyTheAgentsProductsOfTheTable) {
    std::vector<std::string> codigos;
    std::string sql;
    NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        script->Modal("F_PesquisaGlobal5", [&](ui::Form& f) {
            auto& p = static_cast<TF_PesquisaGlobal5&>(f);
            sql = p.Query.SQL().text();
            for (p.Query.First(); !p.Query.Eof(); p.Query.Next()) codigos.push_back(p.Query.FieldByName("Código").AsString());
            EXPECT_TRUE(p.Query.Locate("Código", core::Variant(9101.0)));
            return static_cast<int>(ui::mrOk);
        });
        userClick(ed.B_Produto);
        EXPECT_EQ(ed.Item().FieldByName("CODIGO_PRODUTO").AsString(), "9101");
        EXPECT_EQ(ed.Item().FieldByName("NOME").AsString(), "Cupim bovino resfriado");
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_NE(sql.find(":CODIGO_REPRESENTANTE"), std::string::npos);
    EXPECT_NE(sql.find(":SEQUENCIAL_TABELA_PRECO"), std::string::npos);
    auto tem = [&](const std::string& c) { return std::find(codigos.begin(), codigos.end(), c) != codigos.end(); };
    EXPECT_TRUE(tem("9101"));
    EXPECT_TRUE(tem("1001")) << "the older demo products sell on line 1";
    EXPECT_FALSE(tem("9103")) << "line 4 is not the agent's";
    EXPECT_FALSE(tem("9105")) << "not priced in table 1";
}

TEST_F(ItemEditor, AQuantityBelowTheShippedOneIsRefused) {
    struct Caso {
        std::string quantidade;
        bool aceita;
        const char* why;
    };
    const Caso casos[] = {
        {"45,5", true, "equal to the shipped weight passes"},
        {"60", true, "above passes"},
        {"45,499", false, "0.001 below is refused"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        errors.clear();
        NoItem("9101", kLinguica, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
            Foca(ed, ed.DBEdit2);
            Digita(ed.DBEdit2, c.quantidade);
            Foca(ed, ed.DBEdit3);
        });
        if (c.aceita) {
            EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], "Este Item está Expedido. Somente quantidades maiores do que a expedida (45,500) serão aceitas.");
        }
    }
}

TEST_F(ItemEditor, TheAverageShownForEachKindOfItem) {
    struct Caso {
        double item;
        std::string produto;  // for a new item
        std::string quantidade;
        std::string preparo;
        std::string descricao, media;
        double vMedia;
        int mediaQuantidade;
        const char* why;
    };
    const Caso casos[] = {
        {kCupim, "", "", "", "Peso Médio :", "4,000", 4, 0, "a unit item weighed in KG shows the product's net weight"},
        {kLinguica, "", "", "", "Unidade Média :", "9", 9, 9, "a shipped weight item shows the units shipped"},
        {kNovo, "9102", "10", "", "Unidade Média :", "2", 2, 2, "10 kg of 5 kg units are 2 units"},
        {kNovo, "9102", "10", "UPDATE ORVEK_VEN.PRODUTO SET PESO_LIQUIDO = 4 WHERE SEQUENCIAL_PRODUTO = 9102", "Unidade Média :", "3", 3,
         3, "2.5 units round half up to 3"},
        {kNovo, "9102", "1", "", "Unidade Média :", "1", 1, 1, "below one unit still shows 1"},
        {kNovo, "9102", "10", "UPDATE ORVEK_VEN.PRODUTO SET PESO_LIQUIDO = 0 WHERE SEQUENCIAL_PRODUTO = 9102", "Unidade Média :", "0",
         0, 0, "no average weight shows 0"},
        {kNovo, "9106", "2", "", "Peso Médio :", "0,000", 0, 0, "a unit item of another unit than KG shows no weight"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        if (!c.preparo.empty()) exec(c.preparo);
        NoItem("9101", c.item, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
            if (!c.produto.empty()) {
                ASSERT_TRUE(InformaProduto(ed, c.produto));
                Digita(ed.DBEdit2, c.quantidade);
                Foca(ed, ed.DBEdit3);
            }
            ed.CalculaMedia();
            EXPECT_EQ(ed.lbDescMedia->Caption(), c.descricao);
            EXPECT_EQ(ed.lbMedia->Caption(), c.media);
            EXPECT_DOUBLE_EQ(ed.vMedia, c.vMedia);
            EXPECT_EQ(ed.MediaQuantidade, c.mediaQuantidade);
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        exec("UPDATE ORVEK_VEN.PRODUTO SET PESO_LIQUIDO = 5 WHERE SEQUENCIAL_PRODUTO = 9102");
    }
}

TEST_F(ItemEditor, TheItemTotal) {
    struct Caso {
        double item;
        double quantidade, unitario, desconto;
        int pais;
        double total;
        const char* why;
    };
    const Caso casos[] = {
        {kCupim, 10, 30, 0, 1058, 1200, "a unit item weighed in KG: price x quantity x average weight"},
        {kCupim, 10, 30, 10, 1058, 1080, "a 10 % discount leaves 90 %"},
        {kCupim, 1, 0.03125, 0, 1058, 0.12, "0.125 rounds to the even cent"},
        {kCupim, 1, 0.03125, 0, 5860, 0.125, "country 5860 without a foreign currency keeps every decimal"},
        {kLinguica, 50, 20.5, 0, 1058, 1025, "a weight item: price x quantity"},
    };
    // A computed column takes the type of its first value in the embedded engine: a first total
    // with cents keeps the item query's VALOR_TOTAL a real number.
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = 30.25 WHERE SEQUENCIAL_ITEM_PEDIDO = 9111");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK.CONFIG_ORVEK SET CODIGO_PAIS_EMPRESA = " + std::to_string(c.pais) + ", MOEDA_ESTRANGEIRA1 = 0");
        NoItem("9101", c.item, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
            db::Query& it = ed.Item();
            it.FieldByName("QUANTIDADE") = core::Variant(c.quantidade);
            it.FieldByName("VALOR_UNITARIO") = core::Variant(c.unitario);
            it.FieldByName("DESCONTO") = core::Variant(c.desconto);
            ed.Valor_Total();
            EXPECT_DOUBLE_EQ(it.FieldByName("VALOR_TOTAL").AsFloat(), c.total)
                << it.FieldByName("VALOR_UNITARIO").AsFloat() << " x " << it.FieldByName("QUANTIDADE").AsFloat() << " x " << ed.xPeso;
        });
    }
}

TEST_F(ItemEditor, TruncationOfAmounts) {
    struct Caso {
        double valor;
        int pais;
        double truncar, trunca;
        const char* why;
    };
    const Caso casos[] = {
        {2.344, 1058, 2.34, 2.344, "a third decimal below 5 is cut"},
        {2.345, 1058, 2.35, 2.345, "a third decimal of 5 adds a cent"},
        {2.349, 1058, 2.35, 2.349, "and so does 9"},
        {2.3456, 1058, 2.35, 2.345, "three decimals for Trunca"},
        {2.345, 5860, 2.345, 2.345, "country 5860: a third decimal of 5 or more stays"},
        {2.344, 5860, 2.34, 2.344, "country 5860: any other value is cut"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK.CONFIG_ORVEK SET CODIGO_PAIS_EMPRESA = " + std::to_string(c.pais) + ", MOEDA_ESTRANGEIRA1 = 0");
        NoItem("9101", kCupim, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
            EXPECT_NEAR(ed.Truncar(c.valor), c.truncar, 1e-9);
            EXPECT_NEAR(ed.Trunca(c.valor), c.trunca, 1e-9);
        });
    }
}

TEST_F(ItemEditor, ShowingANewItem) {
    NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        EXPECT_EQ(ed.Item().State(), db::DataSetState::Insert);
        EXPECT_TRUE(ed.Codigo_Produto->Enabled());
        EXPECT_TRUE(ed.B_Produto->Enabled());
        EXPECT_TRUE(ed.dbRgTipoUnidadeMedida->Enabled());
        EXPECT_TRUE(ed.DBEdit2->Enabled());
        EXPECT_FALSE(ed.Gravou);
        EXPECT_EQ(ed.Quantidade, 0);
        EXPECT_EQ(ed.vUnidadeMedida, "UN");
        EXPECT_FALSE(ed.Q_Estoque_venda.Active());
        EXPECT_EQ(ed.ActiveControl(), ed.Codigo_Produto);
        EXPECT_FALSE(ed.pnlRefaturamento->Visible());
        EXPECT_DOUBLE_EQ(ed.vSequencialTabelaPreco, 1);
    });
}

TEST_F(ItemEditor, ShowingAnExistingItem) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET ALMOXARIFADO_PADRAO = 2 WHERE CODIGO_EMPRESA = 1");
    NoItem("9101", kCupim, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        EXPECT_EQ(ed.Item().State(), db::DataSetState::Edit);
        EXPECT_EQ(ed.Item().FieldByName("TIPO_UNIDADE_MEDIDA").AsString(), "U") << "the shown word goes back to the code";
        EXPECT_FALSE(ed.Codigo_Produto->Enabled());
        EXPECT_FALSE(ed.B_Produto->Enabled());
        EXPECT_FALSE(ed.dbRgTipoUnidadeMedida->Enabled());
        // The shipping-form choice is locked here and given back by the end of showing to a user
        // who may change it (tested with the shipping-form rights).
        EXPECT_TRUE(ed.DBEdit2->Enabled());
        EXPECT_EQ(ed.Quantidade, 10);
        EXPECT_EQ(ed.vUnidadeMedida, "UN");
        EXPECT_EQ(ed.Codigo_Almoxarifado, 2);
        EXPECT_DOUBLE_EQ(ed.sequencial_produto, 9101);
        EXPECT_DOUBLE_EQ(ed.Editor().old_sequencial_produto, 9101);
        EXPECT_TRUE(ed.Q_Estoque_venda.Active());
        EXPECT_EQ(ed.ActiveControl(), ed.DBEdit2);
    });
    // A warehouse of another company is no default.
    exec("UPDATE ORVEK_MAT.ALMOXARIFADO SET CODIGO_EMPRESA = 2 WHERE CODIGO_ALMOXARIFADO = 2");
    NoItem("9101", kCupim, [&](TF_DigitacaoPedidoDetalheProduto& ed) { EXPECT_EQ(ed.Codigo_Almoxarifado, 0); });
}

TEST_F(ItemEditor, AManuallyShippedItemShowsNoStock) {
    NoItem("9101", kLinguica, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        EXPECT_FALSE(ed.gbEstoqueVirtual->Visible());
        EXPECT_FALSE(ed.gbEstoqueDisponibilidade->Visible());
    });
}

TEST_F(ItemEditor, ARefaturedOrderLocksProductAndShowsTheShippedUnits) {
    exec("INSERT INTO ORVEK_VEN.DEVOLUCAO_PEDIDO (ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_PEDIDO) VALUES (9101, 1001)");
    exec("INSERT INTO ORVEK_VEN.DEVOLUCAO_PEDIDO_REFATURADO (ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_PEDIDO) VALUES (9101, 9101)");
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET TRAVA_QTDE_ITEM_REFATURADO = 1 WHERE SEQUENCIAL_ITEM_PEDIDO = 9112");
    NoItem("9101", kLinguica, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        EXPECT_TRUE(ed.pnlRefaturamento->Visible());
        EXPECT_FALSE(ed.DBEdit2->Enabled()) << "the re-invoiced quantity is locked";
        EXPECT_FALSE(ed.edtQtdeExpedido->Enabled());
    });
}

TEST_F(ItemEditor, GravaSavesTheNewItemAndCloses) {
    const long long antes = scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9101").toInt64();
    NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        ASSERT_TRUE(InformaProduto(ed, "9101"));
        Digita(ed.DBEdit2, "5");
        // The price as its edit would take it; the focus stays in the quantity (leaving the price
        // of a new item saves it and starts the next one).
        ed.Item().FieldByName("VALOR_UNITARIO") = core::Variant(30.0);
        userClick(ed.B_Grava);
        EXPECT_NE(ed.ModalResult(), ui::mrNone) << "the editor closed";
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9101").toInt64(), antes + 1);
    EXPECT_EQ(scalar("SELECT QUANTIDADE || '|' || VALOR_UNITARIO || '|' || TIPO_UNIDADE_MEDIDA FROM ORVEK_VEN.ITEM_PEDIDO"
                     " WHERE SEQUENCIAL_PEDIDO = 9101 AND SEQUENCIAL_PRODUTO = 9101 AND SEQUENCIAL_ITEM_PEDIDO <> 9111")
                  .toString(),
              "5|30|U");
}

TEST_F(ItemEditor, GravaWithoutAProductAsksForIt) {
    NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        script->Answer("Informe os dados antes de gravar !", ui::mrOk);
        userClick(ed.B_Grava);
        EXPECT_EQ(ed.ModalResult(), ui::mrNone);
        EXPECT_EQ(ed.ActiveControl(), ed.Codigo_Produto);
        EXPECT_FALSE(ed.Gravou);
    });
    EXPECT_TRUE(errors.empty());
}

TEST_F(ItemEditor, ASecondGravaDuringTheSaveDoesNothing) {
    int chamadas = 0;
    NoItem("9101", kCupim, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        // The posting rules run inside the save: a price exit there asks for "Grava" again.
        ed.Item().BeforePost = [&](db::DataSet&) {
            ++chamadas;
            ed.B_GravaClick();
        };
        Digita(ed.DBEdit2, "12");
        userClick(ed.B_Grava);
        ed.Item().BeforePost = nullptr;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(Item(kCupim, "QUANTIDADE").toDouble(), 12);
}

TEST_F(ItemEditor, AFailedGravaKeepsTheItemForCorrection) {
    NoItem("9101", kCupim, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        ed.Item().BeforePost = [](db::DataSet&) { throw core::Exception("ORA-20001: Regra do pedido recusou o item"); };
        Digita(ed.DBEdit2, "12");
        userClick(ed.B_Grava);
        EXPECT_EQ(ed.ModalResult(), ui::mrNone) << "the editor stays open";
        EXPECT_FALSE(ed.Gravou);
        EXPECT_EQ(ed.Item().State(), db::DataSetState::Edit);
        EXPECT_EQ(ed.Item().FieldByName("QUANTIDADE").AsFloat(), 12);
        // Corrected, the next "Grava" saves.
        ed.Item().BeforePost = nullptr;
        userClick(ed.B_Grava);
        EXPECT_NE(ed.ModalResult(), ui::mrNone);
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "ORA-20001: Regra do pedido recusou o item");
    EXPECT_EQ(Item(kCupim, "QUANTIDADE").toDouble(), 12);
}

TEST_F(ItemEditor, NovoSavesAndStartsTheNextItem) {
    NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        ASSERT_TRUE(InformaProduto(ed, "9102"));
        Digita(ed.DBEdit2, "20");
        ed.Item().FieldByName("VALOR_UNITARIO") = core::Variant(20.5);
        userClick(ed.B_Novo);
        EXPECT_EQ(ed.ModalResult(), ui::mrNone);
        EXPECT_EQ(ed.Item().State(), db::DataSetState::Insert);
        EXPECT_TRUE(ed.Item().FieldByName("CODIGO_PRODUTO").IsNull());
        EXPECT_FALSE(ed.Gravou) << "the show handler ran again";
        EXPECT_EQ(ed.ActiveControl(), ed.Codigo_Produto);
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9101 AND SEQUENCIAL_PRODUTO = 9102"
                     " AND QUANTIDADE = 20")
                  .toInt64(),
              1);
}

// "Grava" clicked right after typing the price of a new item (no Tab): leaving the price saves
// the item and starts the next one; the click then saves nothing more, refuses nothing and
// closes the editor as "Grava" does.
TEST_F(ItemEditor, GravaRightAfterTypingThePriceSavesOnceAndRefusesNothing) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET ALTERA_COMISSAO_ITEM_PEDIDO = 0");
    const long long antes = scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9101").toInt64();
    NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        ASSERT_TRUE(InformaProduto(ed, "9102"));
        Digita(ed.DBEdit2, "20");
        ASSERT_TRUE(Foca(ed, ed.DBEdit3));
        Digita(ed.DBEdit3, "20,5");
        userClick(ed.B_Grava);
        EXPECT_NE(ed.ModalResult(), ui::mrNone) << "the editor closed";
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9101").toInt64(), antes + 1)
        << "saved once";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9101 AND SEQUENCIAL_PRODUTO = 9102"
                     " AND QUANTIDADE = 20 AND VALOR_UNITARIO = 20.5")
                  .toInt64(),
              1);
}

TEST_F(ItemEditor, NovoSwallowsOnlyTheSilentAbort) {
    struct Caso {
        bool silenciosa;
        size_t erros;
        const char* why;
    };
    const Caso casos[] = {
        {true, 0, "a refusing posting rule has shown its message: nothing more"},
        {false, 1, "any other error reaches the error form"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        errors.clear();
        NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
            ASSERT_TRUE(InformaProduto(ed, "9101"));
            Digita(ed.DBEdit2, "7");
            Foca(ed, ed.DBEdit3);
            ed.Item().BeforePost = [&](db::DataSet&) {
                if (c.silenciosa) throw core::Abort();
                throw core::Exception("ORA-00001: restrição exclusiva violada");
            };
            userClick(ed.B_Novo);
            ed.Item().BeforePost = nullptr;
            EXPECT_EQ(ed.ModalResult(), ui::mrNone);
            EXPECT_FALSE(ed.Gravou);
            EXPECT_NE(ed.Item().State(), db::DataSetState::Browse) << "the item stays as it was";
            EXPECT_EQ(ed.Item().FieldByName("CODIGO_PRODUTO").AsString(), "9101");
            EXPECT_EQ(ed.Item().FieldByName("QUANTIDADE").AsFloat(), 7);
            ed.Item().Cancel();
        });
        EXPECT_EQ(errors.size(), c.erros);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9101").toInt64(), 2);
    }
}

TEST_F(ItemEditor, NovoWithoutAProductOnlyFocusesIt) {
    NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        Foca(ed, ed.DBEdit3);
        userClick(ed.B_Novo);
        EXPECT_EQ(ed.ActiveControl(), ed.Codigo_Produto);
        EXPECT_EQ(ed.Item().State(), db::DataSetState::Insert);
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItemEditor, PicturesOfTheFiveTabs) {
    testsupport::TempDir pasta("item-imagens");
    const char* destino = std::getenv("CORVANTA_IMAGENS_EDITOR");
    int imagens = 0;
    NoItem("9101", kCupim, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        ed.show();
        for (int i = 0; i < ed.PageControl1->PageCount(); ++i) {
            ui::TabSheet* aba = ed.PageControl1->Pages(i);
            aba->SetTabVisible(true);
            ed.PageControl1->SetActivePage(aba);
            QImage imagem = ed.grab().toImage();
            const std::string nome = "item-" + std::to_string(i + 1) + "-" + aba->Name() + ".png";
            EXPECT_TRUE(imagem.save(QString::fromStdString(pasta.path + "/" + nome)));
            if (destino && *destino) imagem.save(QString::fromStdString(std::string(destino) + "/" + nome));
            QImage lida(QString::fromStdString(pasta.path + "/" + nome));
            EXPECT_EQ(lida.width(), ed.width());
            ++imagens;
        }
    });
    EXPECT_EQ(imagens, 5);
}

}  // namespace
}  // namespace orderstest

namespace orderstest {
namespace {

class ItemEditorMore : public ItemEditorRunTest {
protected:
    void SetUp() override {
        ItemEditorRunTest::SetUp();
        F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(&app);
    }
    void TearDown() override {
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
        ItemEditorRunTest::TearDown();
    }
};

TEST_F(ItemEditorMore, SairDropsTheItemsChangesAndReopensTheItems) {
    NoItem("9101", 9111, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        Digita(ed.DBEdit2, "99");
        Foca(ed, ed.DBEdit3);
        userClick(ed.B_Sair);
        EXPECT_NE(ed.ModalResult(), ui::mrNone);
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Item(9111, "QUANTIDADE").toDouble(), 10);
}

TEST_F(ItemEditorMore, ClosingAfterASaveReopensTheOrdersItems) {
    bool inseriu = false;
    int linhas = 0;
    NoEditor("9101", [&](TF_DigitacaoPedidoDetalhe& e) {
        PreparaItens(e);
        auto* editor = ui::CreateForm<TF_DigitacaoPedidoDetalheProduto>(&e);
        script->Modal("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
            auto& ed = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
            Foca(ed, ed.Codigo_Produto);
            Digita(ed.Codigo_Produto, "9101");
            Foca(ed, ed.DBEdit2);
            Digita(ed.DBEdit2, "3");
            ed.Item().FieldByName("VALOR_UNITARIO") = core::Variant(31.0);
            userClick(ed.B_Grava);
            return static_cast<int>(ui::mrNone);
        });
        editor->NovoRegistro(e.Q_Item_Pedido);
        delete editor;
        inseriu = e.inseriu;
        linhas = e.Q_Item_Pedido.Active() ? e.Q_Item_Pedido.RecordCount() : -1;
        e.Q_Item_Pedido.Close();
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_TRUE(inseriu);
    EXPECT_EQ(linhas, 3) << "the two demo items and the new one, read again from the database";
}

TEST_F(ItemEditorMore, ClickingTheUnitChoiceClearsTheQuantity) {
    NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        ASSERT_TRUE(Foca(ed, ed.Codigo_Produto));
        Digita(ed.Codigo_Produto, "9101");
        ASSERT_TRUE(Foca(ed, ed.DBEdit2));
        Digita(ed.DBEdit2, "8");
        ASSERT_TRUE(Foca(ed, ed.dbRgTipoUnidadeMedida));
        ed.dbRgTipoUnidadeMedida->SetItemIndex(1);
        EXPECT_TRUE(ed.Item().FieldByName("QUANTIDADE").IsNull());
        EXPECT_EQ(ed.Item().FieldByName("TIPO_UNIDADE_MEDIDA").AsString(), "P");
        ASSERT_TRUE(Foca(ed, ed.DBEdit3));
        EXPECT_EQ(ed.Item().FieldByName("DESC_UNIDADE").AsString(), "QUILOS");
        EXPECT_EQ(ed.lbDescMedia->Caption(), "Unidade Média :");
        EXPECT_EQ(ed.DBText1->Caption(), "Cupim bovino resfriado");
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItemEditorMore, EnterMovesOnAndPassesOverRadioGroups) {
    NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        ASSERT_TRUE(Foca(ed, ed.Codigo_Produto));
        Digita(ed.Codigo_Produto, "9101");
        ASSERT_TRUE(Foca(ed, ed.DBEdit2));
        Digita(ed.DBEdit2, "4");
        char16_t enter = u'\r';
        ed.FormKeyPress(enter);
        EXPECT_EQ(enter, 0) << "the key is consumed";
        EXPECT_NE(ed.ActiveControl(), ed.DBEdit2);
        EXPECT_NE(ed.ActiveControl(), ed.dbRgTipoUnidadeMedida) << "Enter passes over the unit choice";
        EXPECT_EQ(ed.Item().FieldByName("QUANTIDADE").AsFloat(), 4) << "leaving the quantity wrote it";
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItemEditorMore, F3InTheProductEditSearchesAndEnterInAnEmptyOneLeaves) {
    NoItem("9101", kNovo, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        script->Modal("F_PesquisaGlobal5", ui::mrCancel);
        ui::Word f3 = ui::VK_F3;
        ed.Codigo_ProdutoKeyDown(f3, 0);
        EXPECT_TRUE(ed.Item().FieldByName("CODIGO_PRODUTO").IsNull()) << "a cancelled search changes nothing";
        ui::Word enter = ui::VK_RETURN;
        ed.Codigo_ProdutoKeyDown(enter, 0);
        EXPECT_FALSE(ed.KeyPreview);
        EXPECT_NE(ed.ModalResult(), ui::mrNone) << "Enter in an empty product edit leaves the editor";
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItemEditorMore, TheSalesQuotaPanelShowsTheRegionsRemainingQuota) {
    exec("INSERT INTO ORVEK_VEN.DISPONIBILIDADE_VENDA (ID_DISPONIBILIDADE_VENDA, CODIGO_EMPRESA, DATA) "
         "SELECT 9101, 1, TRUNC(DATA_EMISSAO) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9101");
    exec("INSERT INTO ORVEK_VEN.DISPONIBILIDADE_PRODUTO (ID_DISPONIBILIDADE_PRODUTO, ID_DISPONIBILIDADE_VENDA, SEQUENCIAL_PRODUTO) "
         "VALUES (9101, 9101, 9101)");
    exec("INSERT INTO ORVEK_VEN.DISPONIBILIDADE_REGIAO (ID_DISPONIBILIDADE_REGIAO, ID_DISPONIBILIDADE_PRODUTO, SEQUENCIAL_REGIAO_VENDA, "
         "QUANTIDADE) VALUES (9101, 9101, 1, 50)");
    NoItem("9101", 9111, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        ed.Editor().vValidarCotaEstoqueComercial = true;
        ed.FormShow();
        EXPECT_TRUE(ed.gbEstoqueDisponibilidade->Visible());
        EXPECT_FALSE(ed.gbEstoqueVirtual->Visible());
        ASSERT_TRUE(ed.Q_Disponibilidade.Active());
        // 50 allotted to the region, 10 already on the order's day.
        EXPECT_EQ(ed.DBTextCotaVolumes->Caption(), "40,000");
        EXPECT_EQ(ed.DBTextCotaPeso->Caption(), "160,000");
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

}  // namespace
}  // namespace orderstest

namespace orderstest {
namespace {

TEST_F(ItemEditorMore, AClosedOrderLocksQuantityAndPriceButANewItemChoosesItsProduct) {
    struct Caso {
        double item;
        bool produto;
        const char* why;
    };
    const Caso casos[] = {
        {kCupim, false, "an existing item of a closed order is locked"},
        {kNovo, true, "a new item may still choose its product"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK_VEN.PEDIDO SET FECHADO = 1 WHERE SEQUENCIAL_PEDIDO = 9101");
        NoItem("9101", c.item, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
            EXPECT_EQ(ed.Codigo_Produto->Enabled(), c.produto);
            EXPECT_EQ(ed.B_Produto->Enabled(), c.produto);
            EXPECT_FALSE(ed.DBEdit2->Enabled());
            EXPECT_FALSE(ed.DBEdit3->Enabled());
            EXPECT_FALSE(ed.Panel5expindireta->Enabled());
            EXPECT_FALSE(ed.B_Grava->Enabled()) << "an order that may no longer change locks the toolbar";
            EXPECT_TRUE(ed.B_Sair->Enabled());
        });
    }
}

// The editor turns the unit's word into its code on showing; that is no change of the user's.
TEST_F(ItemEditorMore, LeavingAnItemOfAClosedOrderUnchangedAsksNothing) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET FECHADO = 1 WHERE SEQUENCIAL_PEDIDO = 9101");
    NoItem("9101", kCupim, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        ed.B_Sair->Click();  // a "Dados alterados" question here is an unexpected dialog
        EXPECT_EQ(ed.ModalResult(), ui::mrCancel);
        EXPECT_EQ(ed.Item().State(), db::DataSetState::Browse);
    });
}

}  // namespace
}  // namespace orderstest

namespace orderstest {
namespace {

TEST_F(ItemEditorMore, ANegativeOrZeroQuantityIsRefusedOnSaveAndLosesNothing) {
    struct Caso {
        std::string quantidade;
        std::string mensagem;
        const char* why;
    };
    const Caso casos[] = {
        {"-3", "Valor inválido para o campo quantidade.\rValor informado: -3", "a negative quantity"},
        {"0", "Valor inválido para o campo quantidade.\rValor informado: 0", "no quantity"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        NoItem("9101", kCupim, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
            Foca(ed, ed.DBEdit2);
            Digita(ed.DBEdit2, c.quantidade);
            Foca(ed, ed.DBEdit3);
            script->Answer(c.mensagem, ui::mrOk);
            userClick(ed.B_Grava);
            EXPECT_EQ(ed.ModalResult(), ui::mrNone) << "the editor stays open for the correction";
            EXPECT_FALSE(ed.Gravou);
            EXPECT_EQ(ed.Item().State(), db::DataSetState::Edit);
            EXPECT_EQ(ed.DBEdit2->Text(), c.quantidade == "-3" ? "-3" : "0");
            EXPECT_EQ(ed.ActiveControl(), ed.DBEdit2) << "the focus goes back to the quantity";
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        EXPECT_EQ(Item(kCupim, "QUANTIDADE").toDouble(), 10);
    }
}

TEST_F(ItemEditorMore, AQuantityBeyondTheColumnIsRefusedByTheDatabaseAndLosesNothing) {
    NoItem("9101", kCupim, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        Foca(ed, ed.DBEdit2);
        Digita(ed.DBEdit2, "9999999999999");
        Foca(ed, ed.DBEdit3);
        userClick(ed.B_Grava);
        EXPECT_EQ(ed.ModalResult(), ui::mrNone) << "the editor stays open";
        EXPECT_FALSE(ed.Gravou);
        EXPECT_EQ(ed.Item().State(), db::DataSetState::Edit);
        EXPECT_DOUBLE_EQ(ed.Item().FieldByName("QUANTIDADE").AsFloat(), 9999999999999.0) << "what the user typed stays";
        // Leaving, the pending change is offered for saving; the user declines.
        script->Answer("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ORA-01438"), std::string::npos) << errors[0];
    EXPECT_EQ(Item(kCupim, "QUANTIDADE").toDouble(), 10);
}

}  // namespace
}  // namespace orderstest
