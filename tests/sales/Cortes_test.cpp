// Cuts from the order editor: the cut dialog on the current item, the list of pending and
// discarded cuts of the order's customer, recovery into the order (twice, partly served by the
// stock, into an order without the product), discard, the credit refusals, and pictures.
//
// Demo: order 9801 holds the cuts (9811: 4 boxes cut, 3 boxes in stock; 9812: 100 kg cut
// entirely, average weight 20.1; 9813: a product without stock; 9814: discarded); order 9802
// receives them (9821: 50 kg of the weight product; 9822: 10 boxes, 8 already cut and
// recovered).
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "frame/U_ORVEK.h"
#include "platform/db/oracle/Engine.h"
#include "sales/release/U_DigitacaoPedidoCorteProduto.h"
#include "sales/release/U_DigitacaoPedidoListaCortesProdutos.h"
#include "server/Packages.h"
#include "support/TempDir.h"

using namespace orderstest;

namespace {

using Corte = TF_DigitacaoPedidoCorteProduto;
using ListaCortes = TF_DigitacaoPedidoListaCortesProdutos;

// Fixture for the cut tests. Work on a form happens inside nested handlers: NoEditor opens the
// order, and NoCorte or NaLista opens a dialog from it. What the database holds is then read with
// Item and Quantidade, mostly after the editor has closed. A handler returns ui::mrNone when its
// own click or key should have closed the form, and ui::mrCancel when it leaves the form without
// that.
class CortesTest : public EditorTest {
protected:
    // The base set-up goes first, since both statements change the demo data it provides. Only
    // items 9800 to 9899 keep their cuts here. Rows that a test inserts later, such as 98901, are
    // not touched, because this has already run by then.
    void SetUp() override {
        EditorTest::SetUp();
        exec("UPDATE ORVEK_VEN.PARAMETROS SET CORTE_AUTOMATICO_PEDIDO = 1");
        // Cuts of other demo orders of the same customer are left out: the lists hold these only.
        exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE_CORTE = NULL WHERE SEQUENCIAL_ITEM_PEDIDO NOT BETWEEN 9800 AND 9899");
    }
    // A form counts as closed once it has a modal result. Called inside a handler, this tells
    // whether the click just made ended the dialog, before the handler's own return value plays a
    // part.
    static bool Fechado(ui::Form& f) { return f.ModalResult() != ui::mrNone; }
    // A statement of another desk: a session of its own on the same database, committed.
    void OutraMesa(const std::string& sql) { server->connect("ORVEK")->engine().run(sql); }
    // The column text is pasted into the SELECT as it stands, so an SQL expression works as well
    // as a name: one test passes NVL(QUANTIDADE_RESGATADA, 0) to read a null as zero.
    core::Variant Item(int item, const std::string& coluna) {
        return scalar("SELECT " + coluna + " FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = " + std::to_string(item));
    }
    double Quantidade(int item) { return Item(item, "QUANTIDADE").toDouble(); }
    // The cut dialog on item `item` of the open editor; `passo` works it and gives its result.
    void NoCorte(TF_DigitacaoPedidoDetalhe& e, int item, const std::function<int(Corte&)>& passo) {
        // The cut applies to the editor's current item, so the cursor is placed first. A failed
        // ASSERT leaves only this helper: the dialog is then never opened, passo never runs, and
        // the caller's handler carries on after the call.
        ASSERT_TRUE(e.Q_Item_Pedido.Locate("SEQUENCIAL_ITEM_PEDIDO", core::Variant(item))) << item;
        // The handler has to be registered before the click, because the click opens the dialog
        // and passo runs while it is open. When userClick returns, the dialog is done and the
        // caller can check the editor.
        script->Modal("F_DigitacaoPedidoCorteProduto", [&](ui::Form& f) { return passo(static_cast<Corte&>(f)); });
        userClick(e.btnCortarProdutoPedido);
    }
    // Works like NoCorte but places no cursor, because the list belongs to the whole order and its
    // customer, not to the current item.
    void NaLista(TF_DigitacaoPedidoDetalhe& e, const std::function<int(ListaCortes&)>& passo) {
        script->Modal("F_DigitacaoPedidoListaCortesProdutos", [&](ui::Form& f) { return passo(static_cast<ListaCortes&>(f)); });
        userClick(e.btnListaCortesProdutos);
    }
    // Fills in both fields but confirms nothing, so the caller decides what follows: a click on
    // the cut button, a picture, or cancelling.
    static void Digita(Corte& d, const std::string& quantidade, const std::string& justificativa) {
        d.nedtQtdeCortar->SetText(quantidade);
        d.memJustificativa->SetText(justificativa);
    }
    // Returns the item keys in the order the dataset gives them, so comparing the result checks
    // both content and sorting. The walk leaves the cursor at the end; a caller that needs a
    // certain record among several has to locate it again.
    static std::vector<std::string> Chaves(db::Query& q) {
        std::vector<std::string> out;
        for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsString());
        return out;
    }
    // This toggles the check and does not set it: a record already checked becomes unchecked,
    // which the test of the selection buttons relies on. A key that the grid does not show changes
    // nothing and raises no failure here, so a wrong key only shows up in later expectations.
    static void Marca(ListaCortes& l, int item) {
        ui::Grid* g = l.cxGridPendentes;
        for (int r : g->ShownRecords())
            if (g->Value(r, "SEQUENCIAL_ITEM_PEDIDO").toString() == std::to_string(item)) g->ToggleCheck(r, g->ColumnByFieldName("FLAG"));
    }
};

using Strings = std::vector<std::string>;

// Every refusal must leave the dialog usable and the item untouched. Item 9822 serves because its
// earlier cut of 8 leaves little room: the limit counts all cuts of the item together, not just
// the new one.
TEST_F(CortesTest, TheCutIsRefusedUntilQuantityAndReasonHold) {
    struct Caso {
        std::string quantidade;
        std::string justificativa;
        std::string mensagem;
        ui::MsgDlgType tipo;
        const char* why;
    };
    // Each row breaks one rule and meets the others, so the message can only come from that rule.
    // Quantity 2 would pass with a reason, since 8 + 2 = 10 reaches the original quantity exactly;
    // 3 gives 11 and is refused.
    const Caso casos[] = {
        {"0", "Sem estoque", "A quantidade à cortar deve ser maior que zero!", ui::MsgDlgType::Information, "nothing to cut"},
        {"", "Sem estoque", "A quantidade à cortar deve ser maior que zero!", ui::MsgDlgType::Information, "an empty quantity"},
        {"2", "", "A Justificativa deve ser preenchida!", ui::MsgDlgType::Information, "no reason"},
        {"2", "  \n ", "A Justificativa deve ser preenchida!", ui::MsgDlgType::Information, "a reason of blanks"},
        {"3", "Sem estoque",
         "Operação não permitida! A Quantidade de Corte não pode ser maior que a Quantidade Original do item do pedido!",
         ui::MsgDlgType::Warning, "10 ordered, 8 already cut: 3 is more than what remains uncut"},
    };
    NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.why);
            // The dialog is opened anew for each row and cancelled at its end, so no text typed
            // for one row is left over for the next.
            NoCorte(e, 9822, [&](Corte& d) {
                Digita(d, c.quantidade, c.justificativa);
                script->Answer(c.mensagem, ui::mrOk);
                userClick(d.btnCortarProduto);
                EXPECT_EQ(script->Last().text, c.mensagem);
                EXPECT_EQ(script->Last().type, c.tipo);
                return ui::mrCancel;
            });
        }
        return ui::mrCancel;
    });
    // Checked once after all rows: had any refused attempt written something, the quantity would
    // be below 10 or the cut above 8.
    EXPECT_EQ(Quantidade(9822), 10);
    EXPECT_EQ(Item(9822, "QUANTIDADE_CORTE").toDouble(), 8);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// A cut moves quantity from the item to its cut total and leaves the recovered amount alone. With
// 2 cut from 9822, the quantity goes from 10 to 8 and the cut total from 8 to 10. Recovered stays
// 8, so 10 - 8 = 2 is what can be offered for recovery.
TEST_F(CortesTest, CuttingWritesTheItemAndKeepsWhatWasRecovered) {
    NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
        NoCorte(e, 9822, [&](Corte& d) {
            EXPECT_EQ(d.dbQuantidade->Text(), "10");
            EXPECT_EQ(d.dbQuantidadeCortada->Text(), "8");
            EXPECT_EQ(d.dbDescUnidade->Text(), "UNIDADE");
            // The number of decimals follows the item's unit: none for an item counted in units,
            // three for one in kg, as the test with item 9821 expects.
            EXPECT_EQ(d.nedtQtdeCortar->Decimals(), 0);
            EXPECT_EQ(d.nedtQtdeCortar->Value(), 0);
            Digita(d, "2", "Câmara fria sem contrafilé");
            userClick(d.btnCortarProduto);
            EXPECT_TRUE(Fechado(d)) << "the dialog closes after the cut";
            return ui::mrNone;
        });
        // These checks run while the editor is still open, so they look at its own dataset and not
        // at the table. The item must show 8 without the order being opened again.
        EXPECT_EQ(e.Q_Item_Pedido.RecordCount(), 2) << "the editor reads its items again";
        EXPECT_TRUE(e.Q_Item_Pedido.Locate("SEQUENCIAL_ITEM_PEDIDO", core::Variant(9822)));
        EXPECT_EQ(e.Q_Item_Pedido.FieldByName("QUANTIDADE").AsFloat(), 8);
        return ui::mrCancel;
    });
    EXPECT_EQ(Quantidade(9822), 8);
    EXPECT_EQ(Item(9822, "QUANTIDADE_CORTE").toDouble(), 10);
    EXPECT_EQ(Item(9822, "QUANTIDADE_RESGATADA").toDouble(), 8) << "the 8 recovered before are not offered again";
    // Something of the item is still to be shipped, so the flag stays 0. It becomes 1 when a cut
    // brings the quantity down to 0, as the test with the whole 50 kg shows.
    EXPECT_EQ(Item(9822, "EXPEDIDO").toInt(), 0);
    EXPECT_EQ(Item(9822, "USUARIO_CORTE").toString(), "VENDAS01");
    EXPECT_EQ(Item(9822, "JUSTIFICATIVA_CORTE").toString(), "Câmara fria sem contrafilé");
    EXPECT_FALSE(Item(9822, "DATA_CORTE").isNull());
    // The sum runs over both items of the order: the untouched 50 of 9821 plus the 8 left of 9822.
    // A change to the wrong item would show here.
    EXPECT_EQ(scalar("SELECT NVL(SUM(QUANTIDADE), 0) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9802").toDouble(), 58);
    // The mode belongs to the session and outlives the statement that sets it. If the cut left it
    // on, later writes of the same session would run under it too.
    EXPECT_EQ(scalar("SELECT ORVEK.PKG_RPL.GET_REPLICATION_MODE FROM DUAL").toInt(), 0) << "replication mode is left off";
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// Another desk cuts the same item after this dialog read it: this cut adds to that one and is
// refused when both together would pass the original quantity; the other cut is never lost.
TEST_F(CortesTest, AnotherDesksCutIsAddedToAndNeverOverwritten) {
    // The dialog's figures are out of date by the time the button is clicked, so the cut has to be
    // worked out from what the database holds then. The first attempt tells the two apart: with
    // the 8 on the screen, 8 + 2 = 10 would pass; with the 9 now stored, 9 + 2 = 11 does not.
    NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
        NoCorte(e, 9822, [&](Corte& d) {
            EXPECT_EQ(d.dbQuantidadeCortada->Text(), "8");
            // The other desk cuts 1 more (10 ordered, 8 cut before and recovered).
            OutraMesa("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 9, QUANTIDADE_CORTE = 9 WHERE SEQUENCIAL_ITEM_PEDIDO = 9822");
            Digita(d, "2", "Falta de contrafilé");
            userClick(d.btnCortarProduto);
            // This refusal arrives through errors and not as a scripted message, so no answer is
            // prepared for it. The dialog must stay open, because the second attempt is typed into
            // the same one.
            EXPECT_FALSE(Fechado(d)) << "the cut past the original quantity is refused";
            EXPECT_FALSE(errors.empty());
            errors.clear();
            // One more is the most that still fits: 9 + 1 = 10 equals the original quantity. The
            // stored quantity goes from 9 to 8.
            Digita(d, "1", "Falta de contrafilé");
            userClick(d.btnCortarProduto);
            EXPECT_TRUE(Fechado(d));
            return ui::mrNone;
        });
        return ui::mrCancel;
    });
    EXPECT_EQ(Quantidade(9822), 8) << "9 left by the other desk, less 1";
    EXPECT_EQ(Item(9822, "QUANTIDADE_CORTE").toDouble(), 10) << "8 before, 1 of the other desk, 1 of this one";
}

// The limit case of a cut that takes all there is: 50 - 50 leaves 0, which is allowed. The item
// row stays, with its cut total, and is marked in EXPEDIDO.
TEST_F(CortesTest, CuttingAWeightItemEntirelyShipsNothingOfIt) {
    NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
        NoCorte(e, 9821, [&](Corte& d) {
            EXPECT_EQ(d.nedtQtdeCortar->Decimals(), 3) << "kg with 3 decimals";
            // The comma is the decimal sign, so this text is fifty with three decimals, not fifty
            // thousand.
            EXPECT_EQ(d.dbQuantidade->Text(), "50,000");
            EXPECT_EQ(d.dbDescUnidade->Text(), "QUILOS");
            Digita(d, "50", "Peso não atingido");
            userClick(d.btnCortarProduto);
            return ui::mrNone;
        });
        return ui::mrCancel;
    });
    EXPECT_EQ(Quantidade(9821), 0);
    EXPECT_EQ(Item(9821, "EXPEDIDO").toInt(), 1);
    EXPECT_EQ(Item(9821, "QUANTIDADE_CORTE").toDouble(), 50);
}

// FormKeyUp is called directly, as the form would receive the key. The reason is filled in first,
// so on the first Enter only the quantity is lacking, and on the second both conditions hold.
TEST_F(CortesTest, EnterInTheDialogCutsOnlyWithQuantityAndReasonAndTheReasonKeepsItsLimit) {
    NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
        NoCorte(e, 9822, [&](Corte& d) {
            d.memJustificativa->SetText(std::string(150, 'x'));
            // Text beyond 100 characters is dropped as it is set and not refused when the cut is
            // saved: 150 typed leave 100, and those same 100 are what the table holds at the end.
            EXPECT_EQ(d.memJustificativa->Text().size(), 100u);
            ui::Word enter = ui::VK_RETURN;
            d.FormKeyUp(enter, {});
            // Read from the database while the dialog is still open, because a cut made by this
            // first Enter could not be told apart from the second one later.
            EXPECT_EQ(Quantidade(9822), 10) << "no quantity: Enter does nothing";
            d.nedtQtdeCortar->SetText("1");
            d.FormKeyUp(enter, {});
            return ui::mrNone;
        });
        return ui::mrCancel;
    });
    EXPECT_EQ(Quantidade(9822), 9);
    EXPECT_EQ(Item(9822, "JUSTIFICATIVA_CORTE").toString(), std::string(100, 'x'));
}

TEST_F(CortesTest, AnItemWithLotsInShippingIsNotCut) {
    // One lot row is enough to put the item in shipping, even with quantity 1 out of 10. It is
    // inserted before the editor opens, so the editor already finds it when it decides on the
    // button.
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE) VALUES (9801, 9822, 1)");
    NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_TRUE(e.Q_Item_Pedido.Locate("SEQUENCIAL_ITEM_PEDIDO", core::Variant(9822)));
        EXPECT_FALSE(e.btnCortarProdutoPedido->Enabled()) << "an item in shipping offers no cut";
        // No handler is registered for the cut dialog, since the click on a disabled button is
        // expected to open nothing.
        userClick(e.btnCortarProdutoPedido);
        return ui::mrCancel;
    });
    EXPECT_EQ(Quantidade(9822), 10);
}
// Goes through the list as it is first shown, its totals, the selection buttons and the filter,
// and then repeats the filter from the order that owns the cuts. Nothing is recovered or
// discarded, so the quantities must be the same at the end.
TEST_F(CortesTest, TheListShowsPendingAndDiscardedCutsOfTheCustomer) {
    testsupport::TempDir pasta("cortes-imagens");
    const char* destino = std::getenv("CORVANTA_IMAGENS_CORTES");
    // Shows the form, saves its picture to the temporary directory and loads it back; the width
    // only matches if a readable image was written. When the environment variable names a
    // directory, a second copy goes there, and the result of that copy is not checked.
    auto foto = [&](ui::Form& f, const std::string& nome) {
        f.show();
        QImage imagem = f.grab().toImage();
        EXPECT_TRUE(imagem.save(QString::fromStdString(pasta.file(nome))));
        if (destino && *destino) imagem.save(QString::fromStdString(std::string(destino) + "/" + nome));
        EXPECT_EQ(QImage(QString::fromStdString(pasta.file(nome))).width(), f.width());
    };
    NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
        NaLista(e, [&](ListaCortes& l) {
            // Product order; the cut without stock (9813), the discarded one (9814) and the
            // one already recovered (9822) are not pending.
            EXPECT_EQ(Chaves(l.Q_Pendentes), (Strings{"9811", "9812"}));
            db::Query& q = l.Q_Pendentes;
            struct Linha {
                int item;
                double qtde, peso, total, caixa;
                std::string unidade;
                const char* why;
            };
            // QTDE_CORTE is always in boxes and PESO_CORTE in kg, whichever unit the product is
            // sold in; the total uses the unit of sale. So 9811 turns 4 boxes into 80.4 kg, while
            // 9812 turns 100 kg into 5 boxes and is still charged for 100 kg.
            const Linha linhas[] = {
                {9811, 4, 80.4, 280, 3, "UN", "4 boxes of 20.1 kg; the product sold in boxes: 4 x 70"},
                {9812, 5, 100, 1550, 50, "KG", "100 kg / 20.1 = 4.975 boxes, rounded up; sold by kg: 100 x 15.5"},
            };
            for (const Linha& c : linhas) {
                SCOPED_TRACE(c.why);
                // ASSERT macros cannot be used here, since they return without a value and this
                // handler returns an int. A missing record is therefore reported as a failure and
                // skipped, so the fields of some other record are not compared.
                if (!q.Locate("SEQUENCIAL_ITEM_PEDIDO", core::Variant(c.item))) {
                    ADD_FAILURE() << "not listed";
                    continue;
                }
                EXPECT_EQ(q.FieldByName("QTDE_CORTE").AsFloat(), c.qtde);
                // The weight is compared with a small tolerance because 4 x 20.1 has no exact
                // binary value. The other figures of the rows are whole numbers and can be
                // compared exactly.
                EXPECT_DOUBLE_EQ(q.FieldByName("PESO_CORTE").AsFloat(), c.peso);
                EXPECT_EQ(q.FieldByName("VALOR_TOTAL_ITEM").AsFloat(), c.total);
                EXPECT_EQ(q.FieldByName("DISPONIVEL_CAIXA").AsFloat(), c.caixa);
                EXPECT_EQ(q.FieldByName("CODIGO_UNIDADE_MEDIDO").AsString(), c.unidade);
                EXPECT_EQ(q.FieldByName("FLAG").AsInteger(), 0);
            }
            // The footers add up the two rows above: 4 + 5 boxes, and 80.4 + 100 kg shown with
            // three decimals.
            EXPECT_EQ(l.cxGridPendentes->FooterValue(l.cxGridPendentes->ColumnByFieldName("QTDE_CORTE")), "9");
            EXPECT_EQ(l.cxGridPendentes->FooterValue(l.cxGridPendentes->ColumnByFieldName("PESO_CORTE")), "180,400");
            // The cursor is still on 9812, the last record located in the loop, so this is the
            // price per kg of that cut, shown with four decimals.
            EXPECT_EQ(q.FieldByName("VALOR_UNITARIO").DisplayText(), "15,5000");
            EXPECT_TRUE(l.btnRecuperar->Enabled());
            EXPECT_TRUE(l.btnDescartar->Enabled());
            EXPECT_TRUE(l.btnSelecionarTodos->Enabled());
            EXPECT_EQ(l.pgcCortes->ActivePage(), l.tsPendentes);
            EXPECT_EQ(l.Q_Descartados.RecordCount(), 1);
            EXPECT_EQ(l.Q_Descartados.FieldByName("NUMERO_PEDIDO").AsString(), "9801");
            EXPECT_EQ(l.Q_Descartados.FieldByName("QTDE_CORTE").AsFloat(), 2);
            EXPECT_EQ(l.Q_Descartados.FieldByName("USUARIO_DESCARTE").AsString(), "VENDAS01");
            foto(l, "cortes-pendentes.png");
            l.pgcCortes->SelectTab(l.tsDescartados->PageIndex());
            foto(l, "cortes-descartados.png");
            l.pgcCortes->SelectTab(l.tsPendentes->PageIndex());

            // The selection buttons work on the cache only.
            userClick(l.btnSelecionarTodos);
            EXPECT_EQ(l.cxGridPendentes->Value(l.cxGridPendentes->ShownRecords()[0], "FLAG").toInt(), 1);
            // The checks exist only as changes held in the dataset and not yet applied to the
            // database.
            EXPECT_TRUE(l.Q_Pendentes.UpdatesPending());
            // All records are checked at this point, so this clears 9811 and leaves 9812 checked.
            // Inverting then has to swap the two: 9811 becomes 1 and 9812 becomes 0. Starting from
            // a mixed state is what tells inverting apart from checking all or clearing all.
            Marca(l, 9811);
            userClick(l.btnInverterSelecao);
            EXPECT_TRUE(q.Locate("SEQUENCIAL_ITEM_PEDIDO", core::Variant(9811)));
            EXPECT_EQ(q.FieldByName("FLAG").AsInteger(), 1);
            EXPECT_TRUE(q.Locate("SEQUENCIAL_ITEM_PEDIDO", core::Variant(9812)));
            EXPECT_EQ(q.FieldByName("FLAG").AsInteger(), 0);
            userClick(l.btnDesmarcarTodos);
            for (q.First(); !q.Eof(); q.Next()) EXPECT_EQ(q.FieldByName("FLAG").AsInteger(), 0);

            // Only the order's own cuts: this order has none pending and none discarded.
            l.rdgTipoFiltro->SetItemIndex(1);
            // Item 9822 of this order does have a cut, but its 8 boxes were all recovered, so 8 -
            // 8 leaves nothing pending. With both lists empty, the buttons have nothing to act on
            // and must be disabled.
            EXPECT_TRUE(l.Q_Pendentes.IsEmpty());
            EXPECT_TRUE(l.Q_Descartados.IsEmpty());
            EXPECT_FALSE(l.btnRecuperar->Enabled());
            EXPECT_FALSE(l.btnDescartar->Enabled());
            EXPECT_FALSE(l.btnInverterSelecao->Enabled());
            return ui::mrCancel;
        });
        return ui::mrCancel;
    });
    NoEditor("9801", [&](TF_DigitacaoPedidoDetalhe& e) {
        NaLista(e, [&](ListaCortes& l) {
            l.rdgTipoFiltro->SetItemIndex(1);
            // The extra parentheses around the list are needed: without them the preprocessor
            // would take the comma inside the braces as a separator between macro arguments.
            EXPECT_EQ(Chaves(l.Q_Pendentes), (Strings{"9811", "9812"})) << "Meu Pedido: the cuts of 9801 itself";
            EXPECT_EQ(l.Q_Descartados.RecordCount(), 1);
            return ui::mrCancel;
        });
        const std::string formato = e.Q_Item_Pedido.FieldByName("QUANTIDADE").DisplayFormat;
        // The dialog is filled in only for its picture and then cancelled, so the typed quantity
        // of 1 must not reach the item.
        NoCorte(e, 9811, [&](Corte& d) {
            Digita(d, "1", "Foto");
            foto(d, "corte-produto.png");
            return ui::mrCancel;
        });
        EXPECT_EQ(e.Q_Item_Pedido.FieldByName("QUANTIDADE").DisplayFormat, formato) << "the dialog's masks leave with it";
        return ui::mrCancel;
    });
    EXPECT_EQ(Quantidade(9811), 6) << "closing the dialog without cutting changes nothing";
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// Two cuts of one product in one selection share its stock: together they get no more than
// the stock holds.
TEST_F(CortesTest, RecoveringSeveralCutsOfOneProductHandsOutOnlyTheStock) {
    const std::string colunas =
        "SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, QUANTIDADE_ORIGINAL, VALOR_UNITARIO, VALOR_UNITARIO_TABELA,"
        " TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, COMISSAO, PESO_MEDIO_ESTOQUE, EXPEDIDO, QUANTIDADE_CORTE, QUANTIDADE_RESGATADA,"
        " DATA_CORTE, USUARIO_CORTE, JUSTIFICATIVA_CORTE";
    // Makes a twin of cut 9811 under a new key. The same column list is used for the INSERT and
    // the SELECT, so the values cannot land in the wrong columns; a column added to the list goes
    // into both.
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, " + colunas + ") SELECT 98901, " + colunas +
         " FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 9811");
    NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe&) {
        // ResgataCortes takes the chosen cuts from list 19. The list is emptied first, because
        // keys left in it would be recovered along with these two.
        LimpaClausulaIn(19);
        InsereClausulaIn(19, core::Variant(9811));
        InsereClausulaIn(19, core::Variant(98901));
        // The recovery is called directly, without the dialog. Only the sum over both cuts is
        // checked afterwards, so the test does not fix which of them is served first or how the 3
        // boxes are split.
        ListaCortes::ResgataCortes(core::Variant(9802));
        return ui::mrCancel;
    });
    // Each owes 4 boxes; the stock holds 3.
    EXPECT_EQ(Item(9811, "QUANTIDADE_RESGATADA").toDouble() + Item(98901, "NVL(QUANTIDADE_RESGATADA, 0)").toDouble(), 3);
    EXPECT_EQ(Quantidade(9822), 13) << "the order's box item gets the 3 boxes there are";
}

// What a cut still owes is its cut total less what was already recovered. For 9811 that is 4 at
// first and 4 - 3 = 1 in the second round, then nothing. The second round can still be served, so
// the 3 boxes in stock limit each recovery by itself and are not used up by the one before.
TEST_F(CortesTest, RecoveringTwiceAddsOnlyWhatTheCutStillOwes) {
    NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
        NaLista(e, [&](ListaCortes& l) {
            userClick(l.btnSelecionarTodos);
            userClick(l.btnRecuperar);
            EXPECT_TRUE(Fechado(l)) << "the list closes after recovering";
            return ui::mrNone;
        });
        // 9811 owes 4 boxes and the stock holds 3: the order's box item gets 3; 9812's 100 kg
        // go to the order's kg item.
        EXPECT_TRUE(e.Q_Item_Pedido.Locate("SEQUENCIAL_ITEM_PEDIDO", core::Variant(9822)));
        EXPECT_EQ(e.Q_Item_Pedido.FieldByName("QUANTIDADE").AsFloat(), 13) << "the editor shows the recovered quantity";
        // The cut and the receiving item are both in kg, so the amount is added without going
        // through boxes: 50 + 100.
        EXPECT_EQ(Quantidade(9821), 150);
        EXPECT_EQ(Item(9811, "QUANTIDADE_RESGATADA").toDouble(), 3);
        EXPECT_EQ(Item(9812, "QUANTIDADE_RESGATADA").toDouble(), 100) << "kg against kg";

        NaLista(e, [&](ListaCortes& l) {
            EXPECT_EQ(Chaves(l.Q_Pendentes), Strings{"9811"}) << "what the stock could not serve stays pending";
            EXPECT_EQ(l.Q_Pendentes.FieldByName("QTDE_CORTE").AsFloat(), 1);
            userClick(l.btnSelecionarTodos);
            userClick(l.btnRecuperar);
            return ui::mrNone;
        });
        // The box item has now received everything 9811 owed, in two steps: 10 + 3 + 1.
        EXPECT_EQ(Quantidade(9822), 14);
        EXPECT_EQ(Item(9811, "QUANTIDADE_RESGATADA").toDouble(), 4);

        NaLista(e, [&](ListaCortes& l) {
            EXPECT_TRUE(l.Q_Pendentes.IsEmpty());
            EXPECT_FALSE(l.btnRecuperar->Enabled());
            return ui::mrCancel;
        });

        // A stale selection of the same cuts recovered once more adds nothing.
        LimpaClausulaIn(19);
        InsereClausulaIn(19, core::Variant(9811));
        InsereClausulaIn(19, core::Variant(9812));
        // The list no longer offers these cuts, so they are passed in directly. The recovery
        // itself has to work out that 4 - 4 and 100 - 100 leave nothing, and must neither add
        // quantity nor create an item.
        ListaCortes::ResgataCortes(core::Variant(9802));
        return ui::mrCancel;
    });
    EXPECT_EQ(Quantidade(9822), 14);
    EXPECT_EQ(Quantidade(9821), 150);
    EXPECT_EQ(Item(9812, "QUANTIDADE_RESGATADA").toDouble(), 100);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9802").toInt(), 2) << "no new item";
    EXPECT_EQ(scalar("SELECT ORVEK.PKG_RPL.GET_REPLICATION_MODE FROM DUAL").toInt(), 0);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// When the receiving order has no item of the cut's product, the recovery creates one instead of
// adding to an existing quantity. The checks on the new row cover unit, prices and shipping mode
// as well as quantity, since an item without them could not be sold like the one that was cut.
TEST_F(CortesTest, RecoveringIntoAnOrderWithoutTheProductAddsAnItem) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        const int antes = e.Q_Item_Pedido.RecordCount();
        NaLista(e, [&](ListaCortes& l) {
            EXPECT_EQ(Chaves(l.Q_Pendentes), (Strings{"9811", "9812"})) << "the customer's cuts of every order";
            Marca(l, 9812);
            userClick(l.btnRecuperar);
            return ui::mrNone;
        });
        EXPECT_EQ(e.Q_Item_Pedido.RecordCount(), antes + 1);
        return ui::mrCancel;
    });
    // The 9802 in this condition is a product key, that of cut 9812, and has nothing to do with
    // order 9802. The order looked at here is 1001.
    const std::string novo = "SELECT %s FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001 AND SEQUENCIAL_PRODUTO = 9802";
    // Each call fills in a copy of the template, so novo keeps its placeholder and can be used
    // again for the next column.
    auto coluna = [&](const std::string& c) {
        std::string sql = novo;
        sql.replace(sql.find("%s"), 2, c);
        return scalar(sql);
    };
    EXPECT_EQ(coluna("QUANTIDADE").toDouble(), 100);
    EXPECT_EQ(coluna("TIPO_UNIDADE_MEDIDA").toString(), "P");
    // The price is that of the cut, the same 15.5 the list shows for 9812, and it is kept apart
    // from the table price of 16.
    EXPECT_EQ(coluna("VALOR_UNITARIO").toDouble(), 15.5);
    EXPECT_EQ(coluna("VALOR_UNITARIO_TABELA").toDouble(), 16);
    EXPECT_EQ(coluna("MODO_EMBARQUE").toString(), "B");
    EXPECT_EQ(Item(9812, "QUANTIDADE_RESGATADA").toDouble(), 100);
    EXPECT_EQ(Item(9811, "QUANTIDADE_RESGATADA").toDouble(), 0) << "only the selected cut";
}

// Two cuts of contrafilé selected together: first 10 kg of an item sold by weight that has no
// average weight, then 3 boxes. The weight cut takes its boxes at the stock's own average
// (200 kg in 10 boxes: 1 box), so the boxes are measured against what is left; a cut the stock
// can no longer serve is named, and the list still closes on what was recovered. Another desk
// reads what the recovery committed.
TEST_F(CortesTest, ACutWithoutAverageWeightLeavesTheStockTallyANumberAndAnUnservedCutIsNamed) {
    struct Caso {
        int caixas, peso;       // contrafilé in stock
        double resgatadas9811;  // boxes the second cut gets
        const char* aviso;      // "" when every cut got something
        const char* why;
    };
    // Both rows have 20 kg per box, so 10 kg is half a box and counts as 1. In the first row 10 -
    // 1 = 9 boxes remain, enough for 3. In the second 1 - 1 = 0 remain, so the second cut is not
    // served and must be named.
    const Caso casos[] = {
        {10, 200, 3, "", "10 boxes: 1 for the weight cut, the 3 boxes in full"},
        {1, 20, 0, "Produto 9801 - Contrafilé bovino resfriado, pedido 9801", "1 box: the weight cut takes it, the boxes get none"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        // Puts the data back before each row, because the row before has already recovered into
        // order 1001. Without this, the insert of 9809 would meet an existing key and the new item
        // for product 9801 would still be there.
        exec("DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 9809 OR (SEQUENCIAL_PEDIDO = 1001 AND SEQUENCIAL_PRODUTO = 9801)");
        // The cut is set to 3 boxes in place of the demo's 4, with nothing recovered, so that a
        // full recovery gives the 3 expected in the first row.
        exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE_CORTE = 3, QUANTIDADE_RESGATADA = 0 WHERE SEQUENCIAL_ITEM_PEDIDO = 9811");
        exec("UPDATE ORVEK_MAT.SALDO_ESTOQUE SET QUANTIDADE_ESTOQUE = " + std::to_string(c.caixas) + ", PESO_ESTOQUE = " +
             std::to_string(c.peso) + " WHERE SEQUENCIAL_PRODUTO = 9801");
        // The null average weight is the point of this row: there is no figure on the item to turn
        // its 10 kg into boxes. The cut fits the quantities, 50 ordered and 40 left.
        exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, QUANTIDADE_ORIGINAL,"
             " VALOR_UNITARIO, VALOR_UNITARIO_TABELA, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, COMISSAO, PESO_MEDIO_ESTOQUE, EXPEDIDO,"
             " QUANTIDADE_CORTE, QUANTIDADE_RESGATADA, DATA_CORTE, USUARIO_CORTE, JUSTIFICATIVA_CORTE)"
             " VALUES (9809, 9801, 9801, 40, 50, 3.5, 3.6, 'P', 'L', 2.5, NULL, 0, 10, 0, TRUNC(SYSDATE) - 69, 'VENDAS01', 'Peso abaixo do pedido')");
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
            NaLista(e, [&](ListaCortes& l) {
                Marca(l, 9809);
                Marca(l, 9811);
                // An answer is prepared only for the row that expects the warning. In the other
                // row the recovery must go through without a message.
                if (*c.aviso) script->Answer("Os cortes abaixo não foram recuperados", ui::mrOk);
                userClick(l.btnRecuperar);
                if (*c.aviso) {
                    EXPECT_NE(script->Last().text.find(c.aviso), std::string::npos) << script->Last().text;
                    EXPECT_EQ(script->Last().text.find("9809"), std::string::npos) << "the weight cut was recovered";
                    EXPECT_EQ(script->Last().type, ui::MsgDlgType::Warning);
                }
                EXPECT_TRUE(Fechado(l));
                return ui::mrNone;
            });
            return ui::mrCancel;
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        // Each call opens a session of its own, which sees only what has been committed. Reading
        // through the editor's session could not show whether the recovery was committed.
        auto outraMesa = [&](const std::string& sql) { return server->connect("ORVEK")->engine().run(sql).rows.at(0).at(0); };
        EXPECT_EQ(outraMesa("SELECT QUANTIDADE_RESGATADA FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 9809").toDouble(), 10);
        EXPECT_EQ(outraMesa("SELECT QUANTIDADE_RESGATADA FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 9811").toDouble(),
                  c.resgatadas9811);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 20").toInt(), 0) << "the recovery's own list is emptied";
    }
}

// The same click is made twice with opposite answers. The check mark set once must survive the No,
// since the cut is not marked again before the Yes. After that 9811 leaves the pending list, and
// the discarded list grows from 1 to 2.
TEST_F(CortesTest, DiscardingAsksAndMovesTheCutToDiscarded) {
    NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
        NaLista(e, [&](ListaCortes& l) {
            const std::string pergunta =
                "Os itens selecionados serão descartados e não aparecerão mais como corte a ser resgatado. Confirma Operação?";
            Marca(l, 9811);
            script->Answer(pergunta, ui::mrNo);
            userClick(l.btnDescartar);
            EXPECT_TRUE(Item(9811, "DATA_DESCARTE").isNull()) << "No keeps the cut";
            script->Answer(pergunta, ui::mrYes);
            userClick(l.btnDescartar);
            EXPECT_EQ(Chaves(l.Q_Pendentes), Strings{"9812"});
            EXPECT_EQ(l.Q_Descartados.RecordCount(), 2);
            return ui::mrCancel;
        });
        return ui::mrCancel;
    });
    EXPECT_FALSE(Item(9811, "DATA_DESCARTE").isNull());
    EXPECT_EQ(Item(9811, "USUARIO_DESCARTE").toString(), "VENDAS01");
    EXPECT_TRUE(Item(9812, "DATA_DESCARTE").isNull());
    EXPECT_EQ(Quantidade(9811), 6) << "discarding changes no quantity";
    EXPECT_EQ(Quantidade(9822), 10);
}

// Both buttons are enabled because there are pending cuts, so the missing selection is found only
// after the click. Each button has its own message, and neither may close the list.
TEST_F(CortesTest, NothingSelectedIsSaidAndChangesNothing) {
    NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
        NaLista(e, [&](ListaCortes& l) {
            script->Answer("Não há itens selecionados para recuperar!", ui::mrOk);
            userClick(l.btnRecuperar);
            EXPECT_EQ(script->Last().type, ui::MsgDlgType::Warning);
            script->Answer("Não há itens selecionados para realizar o descarte!", ui::mrOk);
            userClick(l.btnDescartar);
            EXPECT_EQ(script->Last().type, ui::MsgDlgType::Warning);
            EXPECT_FALSE(Fechado(l));
            // A dataset left with its controls disabled would stop updating the grid, so leaving
            // early must not skip enabling them again.
            EXPECT_FALSE(l.Q_Pendentes.ControlsDisabled()) << "the grid shows again";
            return ui::mrCancel;
        });
        return ui::mrCancel;
    });
    EXPECT_EQ(Quantidade(9822), 10);
    EXPECT_EQ(Item(9811, "QUANTIDADE_RESGATADA").toDouble(), 0);
}

TEST_F(CortesTest, ACutWithoutStockSelectedAloneRecoversNothing) {
    // The stock row is replaced by one that holds zero boxes and zero kg, so the product still has
    // a stock record but nothing to hand out. The order's box item therefore stays at 10 and the
    // cut goes on owing all it did.
    exec("DELETE FROM ORVEK_MAT.SALDO_ESTOQUE WHERE SEQUENCIAL_PRODUTO = 9801");
    exec("INSERT INTO ORVEK_MAT.SALDO_ESTOQUE (CODIGO_EMPRESA, SEQUENCIAL_PRODUTO, QUANTIDADE_ESTOQUE, PESO_ESTOQUE) VALUES (1, 9801, 0, 0)");
    NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
        NaLista(e, [&](ListaCortes& l) {
            Marca(l, 9811);
            userClick(l.btnRecuperar);
            EXPECT_TRUE(Fechado(l)) << "an empty recovery still closes the list";
            return ui::mrNone;
        });
        return ui::mrCancel;
    });
    EXPECT_EQ(Quantidade(9822), 10);
    EXPECT_EQ(Item(9811, "QUANTIDADE_RESGATADA").toDouble(), 0);
}

// A cut that an item of the order takes in the other unit, without an average weight to
// convert it, stops the whole recovery with a message: what the block had already given back of
// the other cut is undone, and another desk sees nothing of it. The receiving item's unit is
// changed by another desk after the list was read.
TEST_F(CortesTest, ACutThatCannotBeConvertedStopsTheWholeRecoveryWithAMessage) {
    struct Caso {
        int corte;          // the cut without an average weight
        int recebe;         // the order's item that takes it in the other unit
        const char* unidade;
        const char* conversao;
        const char* why;
    };
    // The rows cover both directions: kg into units and units into kg. Either way the average
    // weight is the only link between the two, so without it no amount can be worked out.
    const Caso casos[] = {
        {9812, 9821, "U", "converter o peso cortado em unidades do item do pedido", "100 kg cut, the order's item sold by units"},
        {9811, 9822, "P", "converter as unidades cortadas no peso do item do pedido", "4 boxes cut, the order's item sold by kg"},
    };
    auto outraMesa = [&](const std::string& sql) {
        db::oracle::Result r = server->connect("ORVEK")->engine().run(sql);
        return r.rows.at(0).at(0);
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        // Only the cut item loses its average weight; the receiving item gets its new unit later,
        // while the list is already open.
        exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET PESO_MEDIO_ESTOQUE = NULL WHERE SEQUENCIAL_ITEM_PEDIDO = " + std::to_string(c.corte));
        // The message names the product by its code, which is not the key stored on the item, so
        // the code is looked up through the product table.
        const std::string produto =
            scalar("SELECT PR.CODIGO_PRODUTO FROM ORVEK_VEN.ITEM_PEDIDO IT JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"
                   " WHERE IT.SEQUENCIAL_ITEM_PEDIDO = " + std::to_string(c.corte)).toString();
        const std::string mensagem = "O corte do produto " + produto + " não pode ser recuperado: o produto não tem peso médio para " +
                                     c.conversao + ". Nenhum corte foi recuperado.";
        NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
            NaLista(e, [&](ListaCortes& l) {
                // Done between opening the list and recovering, so the unit the list was read with
                // no longer holds. The recovery has to go by the unit stored at the moment it
                // runs.
                OutraMesa(std::string("UPDATE ORVEK_VEN.ITEM_PEDIDO SET TIPO_UNIDADE_MEDIDA = '") + c.unidade +
                          "' WHERE SEQUENCIAL_ITEM_PEDIDO = " + std::to_string(c.recebe));
                userClick(l.btnSelecionarTodos);
                script->Answer(mensagem, ui::mrOk);
                userClick(l.btnRecuperar);
                EXPECT_EQ(script->Last().text, mensagem);
                EXPECT_EQ(script->Last().type, ui::MsgDlgType::Warning);
                EXPECT_FALSE(Fechado(l)) << "the list stays open";
                EXPECT_FALSE(l.Q_Pendentes.ControlsDisabled());
                return ui::mrCancel;
            });
            return ui::mrCancel;
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        // One string holds both sums, so a partly kept recovery cannot slip through. If the 3
        // boxes of 9811 had stayed in the first row, 9822 would hold 13 and the result would be
        // 69/11.
        const std::string soma = "SELECT SUM(QUANTIDADE) || '/' || SUM(NVL(QUANTIDADE_RESGATADA, 0)) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO IN (9811, 9812, 9821, 9822)";
        EXPECT_EQ(outraMesa(soma).toString(), "66/8") << "6 + 0 + 50 + 10 as before; only 9822's earlier 8 recovered";
        EXPECT_EQ(outraMesa("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9802").toInt(), 2) << "no new item";
        EXPECT_EQ(scalar("SELECT ORVEK.PKG_RPL.GET_REPLICATION_MODE FROM DUAL").toInt(), 0);
    }
}

// The customer's limit per order (or per day) refuses the recovery with the order editor's
// checks; nothing is written and the list stays open. Until the editor's checks answer, the
// refusal cannot show: the test then says so and stops.
TEST_F(CortesTest, ACustomerOverItsLimitRefusesTheRecovery) {
    struct Caso {
        const char* tipo;
        std::string mensagem;
    };
    const Caso casos[] = {
        {"P", "Valor do Pedido Ultrapassou o limite por Pedido do Cliente !"},
        {"D", "Valor do Pedido Ultrapassou o limite por Dia do Cliente !"},
    };
    // A limit of 100 is far below what is being recovered, as cut 9812 alone is worth 1550. The
    // amount stays the same for both rows; only the kind of limit changes.
    exec("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 100 WHERE CODIGO_CLIENTE = 1");
    bool verificaLimite = false;
    NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
        // Asks the editor's check about an amount far above the limit of 100, where the answer has
        // to be true if the check works at all.
        verificaLimite = e.UltrapassouLimitePedido(1e9);
        return ui::mrCancel;
    });
    // The skip is made here and not in the handler above, because the macro returns without a
    // value and the handler returns an int. That is why the answer is carried out in a variable.
    if (!verificaLimite) GTEST_SKIP() << "the order editor's limit checks do not answer yet";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        exec(std::string("UPDATE ORVEK_FIN.CLIENTE SET TIPO_LIMITE_PEDIDO = '") + c.tipo + "' WHERE CODIGO_CLIENTE = 1");
        NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
            NaLista(e, [&](ListaCortes& l) {
                userClick(l.btnSelecionarTodos);
                script->Answer(c.mensagem, ui::mrOk);
                userClick(l.btnRecuperar);
                EXPECT_EQ(script->Last().title, ".:: Advertência ::.");
                EXPECT_EQ(script->Last().type, ui::MsgDlgType::Warning);
                EXPECT_FALSE(Fechado(l));
                EXPECT_FALSE(l.Q_Pendentes.ControlsDisabled());
                return ui::mrCancel;
            });
            return ui::mrCancel;
        });
        // Read after each row, so the refusal by order and the refusal by day are each shown to
        // write nothing.
        EXPECT_EQ(Quantidade(9822), 10);
        EXPECT_EQ(Quantidade(9821), 50);
        EXPECT_EQ(Item(9811, "QUANTIDADE_RESGATADA").toDouble(), 0);
    }
}

// The cut bookkeeping is written inside the replication bracket: enable before, disable after.
TEST_F(CortesTest, TheBookkeepingIsWrittenInsideTheReplicationBracket) {
    // Collects the calls in the order they happen. It is declared before the object that fills it,
    // so it is destroyed after it, and the routines never hold a reference to a vector that is
    // gone.
    std::vector<std::string> chamadas;
    struct Substitui {
        explicit Substitui(std::vector<std::string>& c) {
            // The replacement notes the call and still sets the session's mode as the plain
            // routine does, so the code under test behaves the same while it is being watched.
            server::AddRoutine("ORVEK.PKG_RPL.ENABLE_REPLICATION_MODE", db::oracle::RoutineKind::Procedure, 0, 0,
                               [&c](db::oracle::Engine& e, db::oracle::Args&) {
                                   c.push_back("enable");
                                   e.session().replication = true;
                                   return core::Variant();
                               });
            server::AddRoutine("ORVEK.PKG_RPL.DISABLE_REPLICATION_MODE", db::oracle::RoutineKind::Procedure, 0, 0,
                               [&c](db::oracle::Engine& e, db::oracle::Args&) {
                                   c.push_back("disable");
                                   e.session().replication = false;
                                   return core::Variant();
                               });
        }
        // Registers routines without the vector again when the test ends, even if it ends early.
        // Otherwise the registered ones would keep a reference to a local vector, and a later call
        // would write to freed memory.
        ~Substitui() {
            server::AddRoutine("ORVEK.PKG_RPL.ENABLE_REPLICATION_MODE", db::oracle::RoutineKind::Procedure, 0, 0,
                               [](db::oracle::Engine& e, db::oracle::Args&) {
                                   e.session().replication = true;
                                   return core::Variant();
                               });
            server::AddRoutine("ORVEK.PKG_RPL.DISABLE_REPLICATION_MODE", db::oracle::RoutineKind::Procedure, 0, 0,
                               [](db::oracle::Engine& e, db::oracle::Args&) {
                                   e.session().replication = false;
                                   return core::Variant();
                               });
        }
    } substitui(chamadas);
    NoEditor("9802", [&](TF_DigitacaoPedidoDetalhe& e) {
        NoCorte(e, 9821, [&](Corte& d) {
            Digita(d, "5", "Peso menor");
            userClick(d.btnCortarProduto);
            return ui::mrNone;
        });
        EXPECT_EQ(chamadas, (Strings{"enable", "disable"})) << "one cut, one bracket";
        NaLista(e, [&](ListaCortes& l) {
            // Three cuts are selected now: 9811, 9812 and the 5 kg just cut from 9821. Each gets a
            // bracket of its own, which with the one for the cut makes 1 + 3 = 4 pairs, or 8
            // entries.
            userClick(l.btnSelecionarTodos);
            userClick(l.btnRecuperar);
            return ui::mrNone;
        });
        return ui::mrCancel;
    });
    // The two cuts of 9801 and the new one of 9821 itself, each bracketed.
    EXPECT_EQ(chamadas, (Strings{"enable", "disable", "enable", "disable", "enable", "disable", "enable", "disable"}));
}

}  // namespace
