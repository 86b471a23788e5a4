// The order editor's item area: the item query's computed columns, the grid, the buttons that
// run the real item editor (header saved first, the item editor freed on every way out), the
// store-network row of a new item, deletion, and the small item services.
#include <QApplication>
#include <QMouseEvent>
#include <QTableView>
#include <functional>
#include <string>

#include "EditorFixture.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "sales/items/U_DigitacaoPedidoDetalheProduto.h"

namespace orderstest {
namespace {

// Reads the query's current row, so a caller interested in one item has to Locate it first.
double Valor(db::Query& q, const char* c) { return q.FieldByName(c).AsFloat(); }

// The item editor's save, as its "Grava" runs it: post, apply, commit.
void GravaNoEditorDeItens(ui::Form& f) { static_cast<TF_DetailGrid5&>(f).Grava(); }

// Item and Itens ask the database directly instead of the editor's item query, so the tests can
// tell what was stored from what the grid shows.
class ItensTest : public EditorTest {
protected:
    void TearDown() override {
        // The index is a static member and outlives the editor. Without this reset, the value set
        // by the currency test could reach the tests that follow.
        TF_DigitacaoPedidoDetalhe::vIndiceDolar = 0;
        EditorTest::TearDown();
    }
    // `coluna` goes into the SELECT as written, so it may be an expression as well as a column,
    // such as NVL(COMISSAO, 0).
    core::Variant Item(long chave, const std::string& coluna) {
        return scalar("SELECT " + coluna + " FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = " + std::to_string(chave));
    }
    long Itens(long pedido) {
        return scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = " + std::to_string(pedido)).toInt();
    }
};

TEST_F(ItensTest, TheItemQueryComputesLineNumbersTotalsAndWeights) {
    // Item 9413 has a quantity and a price but is cancelled: its own row must show 1950, while the
    // order's totals leave it out.
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO,"
         " TIPO_UNIDADE_MEDIDA, ROTULO) VALUES (9413, 9401, 9401, 3, 32.5, 'U', 'CANCELADO')");
    // Item 9414 has quantity 0 and 5 cut, the case of an item with nothing left to deliver.
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO,"
         " TIPO_UNIDADE_MEDIDA, QUANTIDADE_CORTE) VALUES (9414, 9401, 9402, 0, 21.9, 'P', 5)");
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& it = e.Q_Item_Pedido;
        EXPECT_EQ(it.RecordCount(), 4);
        // The first rows hold whole numbers: the computed columns still take fractions.
        for (const char* campo : {"QUANTIDADE", "QUANTIDADE_ORIGINAL", "VALOR_TOTAL", "VALOR_TOTAL_US", "PESO_ITEM", "QUANTIDADE_ITEM",
                                  "QUANTIDADE_ITEM_FATOR", "PESO_BRUTO", "PESO_MEDIO", "VALOR_TOTAL_FATURAMENTO",
                                  "VALOR_TOTAL_GERAL_PEDIDO", "TOTAL_QUANTIDADE_ITEM", "QUANTIDADE_CORTE"})
            EXPECT_EQ(it.FieldByName(campo).DataType(), db::FieldType::Float) << campo;
        struct Linha {
            long chave;
            int linha;
            const char* unidade;
            double quantidadeItem, pesoItem, total;
            QColor fonte;
            const char* why;
        };
        // Totals follow weight × price: 10 × 20 kg × 32.5 = 6500, 90.5 kg × 21.9 = 1981.95 and 3 ×
        // 20 kg × 32.5 = 1950. The unit codes U and P come out of the query as UN and KG. Item
        // 9414 shows 1 unit in its own row although its weight and total are 0.
        const Linha linhas[] = {
            {9411, 0, "UN", 10, 200, 6500, Qt::black, "10 boxes of 20 kg sold by unit"},
            {9412, 1, "KG", 5, 90.5, 1981.95, Qt::black, "90.5 kg at an average of 18.1 kg: 5 units"},
            {9413, 2, "UN", 3, 60, 1950, Qt::red, "a cancelled item is drawn red"},
            {9414, 3, "KG", 1, 0, 0, Qt::darkGreen, "an item cut entirely is drawn green"},
        };
        for (const Linha& l : linhas) {
            SCOPED_TRACE(l.why);
            EXPECT_TRUE(it.Locate("SEQUENCIAL_ITEM_PEDIDO", l.chave));
            EXPECT_EQ(it.FieldByName("NUM_LINHA").AsInteger(), l.linha);
            EXPECT_EQ(it.FieldByName("TIPO_UNIDADE_MEDIDA").AsString(), l.unidade);
            EXPECT_DOUBLE_EQ(Valor(it, "QUANTIDADE_ITEM"), l.quantidadeItem);
            EXPECT_DOUBLE_EQ(Valor(it, "PESO_ITEM"), l.pesoItem);
            EXPECT_DOUBLE_EQ(Valor(it, "VALOR_TOTAL"), l.total);
            ui::GridCell cell;
            // The handler takes a row counted from 0, while RecNo starts at 1. The row's colour is
            // read from the first column.
            cell.row = it.RecNo() - 1;
            cell.column = e.cxGridItens->Columns(0);
            e.cxGridItensDBTVCustomDrawCell(cell);
            EXPECT_EQ(cell.fontColor, l.fonte);
        }
        // The loop has left the query on item 9414, yet the figure covers the whole order: the
        // order's totals are repeated on the item rows.
        EXPECT_DOUBLE_EQ(Valor(it, "VALOR_TOTAL_GERAL_PEDIDO"), 6500 + 1981.95) << "cancelled items count for nothing";
        // Item 9414 adds 0 here, although its own row shows 1 unit, and the 3 cancelled units are
        // left out.
        EXPECT_DOUBLE_EQ(Valor(it, "TOTAL_QUANTIDADE_ITEM"), 10 + 5 + 0);
        EXPECT_EQ(it.FieldByName("VALOR_TOTAL").DisplayFormat, "#,###,###,##0.00");
        EXPECT_EQ(e.PrecoMinimoGrid(9411), "30,0000") << "the minimum-price column comes from the price lookup";
        // The order's gross weight is 290.5 kg; the cancelled item's 60 kg are not in it.
        EXPECT_NEAR(e.Q_Peso.FieldByName("PESO_BRUTO").AsFloat(), 10 * 20 + 90.5 + 0, 1e-9);
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItensTest, ACompanyOfCountry5860ShowsTotalsInTheTablesCurrencyWithThreeDecimals) {
    // The index row is created first because the price table and the company settings below both
    // refer to it.
    exec("INSERT INTO ORVEK_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (9401, 'Dólar')");
    exec("UPDATE ORVEK_VEN.TABELA_PRECO SET CODIGO_INDICE = 9401 WHERE SEQUENCIAL_TABELA_PRECO = 1");
    // The totals change currency when the country matches and the company's foreign currency is
    // the index of the order's price table, so both are set to 9401 here.
    exec("UPDATE ORVEK.CONFIG_ORVEK SET CODIGO_PAIS_EMPRESA = 5860, MOEDA_ESTRANGEIRA1 = 9401");
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_DOUBLE_EQ(TF_DigitacaoPedidoDetalhe::vIndiceDolar, 9401) << "read when the editor shows";
        EXPECT_EQ(e.Q_Item_Pedido.FieldByName("VALOR_TOTAL").DisplayFormat, "###,###0.000");
        EXPECT_EQ(e.Q_Item_Pedido.FieldByName("VALOR_TOTAL_GERAL_PEDIDO").DisplayFormat, "###,##0.000");
        // The country changes while the editor is open. AbreItens reads the setting again, so the
        // index and the display format change without opening a new editor.
        exec("UPDATE ORVEK.CONFIG_ORVEK SET CODIGO_PAIS_EMPRESA = 1058");
        e.AbreItens();
        EXPECT_DOUBLE_EQ(TF_DigitacaoPedidoDetalhe::vIndiceDolar, 0) << "another country clears the index";
        EXPECT_EQ(e.Q_Item_Pedido.FieldByName("VALOR_TOTAL").DisplayFormat, "#,###,###,##0.00");
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItensTest, AddingAnItemThroughTheItemEditorSavesTheHeaderFirstAndShowsTheNewTotals) {
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& it = e.Q_Item_Pedido;
        // Taken before the click, because saving the item changes the header's total.
        const double total = lista->MainTable.FieldByName("VALOR_TOTAL").AsFloat();
        // Filled in while the item editor runs: afterwards the header has been changed again by
        // the new total, so its state would prove nothing about the first save.
        bool cabecalhoGravado = false;
        // The handler has to be registered before the click, since userClick returns only after
        // the item editor has closed. It works on the editor's own item query, which the item
        // editor shares.
        script->Modal("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
            EXPECT_EQ(F_DigitacaoPedidoDetalheProduto, &f) << "the item editor is the global while it runs";
            EXPECT_EQ(e.B_Adiciona->OnClick, nullptr) << "a second click does nothing meanwhile";
            // No updates pending means the header was already written when the item editor opened.
            cabecalhoGravado = !lista->MainTable.UpdatesPending();
            // The row is already being inserted, with the order's key and the shipping mode filled
            // in, before anything is typed.
            EXPECT_EQ(it.State(), db::DataSetState::Insert);
            EXPECT_EQ(it.FieldByName("MODO_EMBARQUE").AsString(), "L");
            EXPECT_EQ(it.FieldByName("SEQUENCIAL_PEDIDO").AsInteger(), 9401);
            it.FieldByName("CODIGO_PRODUTO") = 9401;
            it.FieldByName("QUANTIDADE") = 5;
            it.FieldByName("VALOR_UNITARIO") = 32.5;
            // 5 boxes × 20 kg × 32.5 = 3250. The total is set by hand because the handler assigns
            // the fields directly instead of typing into the item editor.
            it.FieldByName("VALOR_TOTAL") = 3250;
            GravaNoEditorDeItens(f);
            return ui::mrOk;
        });
        userClick(e.B_Adiciona);
        EXPECT_TRUE(cabecalhoGravado);
        EXPECT_EQ(F_DigitacaoPedidoDetalheProduto, nullptr) << "freed afterwards";
        EXPECT_NE(e.B_Adiciona->OnClick, nullptr);
        EXPECT_EQ(it.RecordCount(), 3) << "the item query was reopened";
        // 8481.95 before the click plus 3250 gives 11731.95, which can only appear once the query
        // has been read again.
        EXPECT_DOUBLE_EQ(Valor(it, "VALOR_TOTAL_GERAL_PEDIDO"), 6500 + 1981.95 + 3250);
        EXPECT_DOUBLE_EQ(lista->MainTable.FieldByName("VALOR_TOTAL").AsFloat(), total + 3250);
        EXPECT_FALSE(e.DBEdit4->Enabled()) << "an order with items keeps its customer";
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Itens(9401), 3);
    // The values are matched in the database as well: the unit is stored as U, not as the UN the
    // query shows.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9401 AND SEQUENCIAL_PRODUTO = 9401"
                     " AND QUANTIDADE = 5 AND TIPO_UNIDADE_MEDIDA = 'U' AND VALOR_UNITARIO = 32.5")
                  .toInt(),
              1);
}

TEST_F(ItensTest, AlteringAnItemThroughTheItemEditorWritesTheNewQuantity) {
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& it = e.Q_Item_Pedido;
        // The item editor opens on the query's current row, so the item has to be located before
        // the click.
        EXPECT_TRUE(it.Locate("SEQUENCIAL_ITEM_PEDIDO", 9412));
        const double total = lista->MainTable.FieldByName("VALOR_TOTAL").AsFloat();
        script->Modal("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
            EXPECT_EQ(it.State(), db::DataSetState::Edit);
            it.FieldByName("QUANTIDADE") = 100;
            // 100 kg × 21.9 = 2190, so the order's total must rise by the difference, 2190 −
            // 1981.95 = 208.05, and not by the whole amount.
            it.FieldByName("VALOR_TOTAL") = 2190;
            GravaNoEditorDeItens(f);
            return ui::mrOk;
        });
        userClick(e.B_Altera);
        EXPECT_EQ(F_DigitacaoPedidoDetalheProduto, nullptr);
        EXPECT_DOUBLE_EQ(lista->MainTable.FieldByName("VALOR_TOTAL").AsFloat(), total + 2190 - 1981.95);
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_DOUBLE_EQ(Item(9412, "QUANTIDADE").toDouble(), 100);
    // The query shows this unit as KG. The save has to keep the code P and not write the displayed
    // text back.
    EXPECT_EQ(Item(9412, "TIPO_UNIDADE_MEDIDA").toString(), "P");
}

TEST_F(ItensTest, DeletingAnItemTakesItsExportLinesAndStoreRowAndLowersTheTotal) {
    // The flag is cleared explicitly so that the deletion does not depend on what the demo data
    // allows this user.
    exec("UPDATE ORVEK.USUARIO SET NO_DELETE = 0 WHERE USERNAME = 'VENDAS01'");
    // The export line and the store row both refer to item 9412, the one deleted, and have to go
    // with it.
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO (ID_ITEM_PEDIDO_EXPORTACAO, SEQUENCIAL_ITEM_PEDIDO) VALUES (9401, 9412)");
    exec("INSERT INTO ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE (ID_PEDIDO_DISTRIBUICAO_REDE, SEQUENCIAL_ITEM_PEDIDO) VALUES (9401, 9412)");
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& it = e.Q_Item_Pedido;
        // The deletion applies to the current row.
        EXPECT_TRUE(it.Locate("SEQUENCIAL_ITEM_PEDIDO", 9412));
        const double total = lista->MainTable.FieldByName("VALOR_TOTAL").AsFloat();
        // The answer is scripted before the click because the question is asked while the click is
        // being handled.
        script->Answer("Deseja excluir registro?", ui::mrYes);
        userClick(e.B_Exclui);
        EXPECT_EQ(F_DigitacaoPedidoDetalheProduto, nullptr);
        EXPECT_EQ(it.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(lista->MainTable.FieldByName("VALOR_TOTAL").AsFloat(), total - 1981.95);
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Itens(9401), 1);
    // Counted in the database: the grid would look the same if these rows had stayed behind.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO WHERE SEQUENCIAL_ITEM_PEDIDO = 9412").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE SEQUENCIAL_ITEM_PEDIDO = 9412").toInt(), 0);
}

TEST_F(ItensTest, AnErrorInsideTheItemEditorStillFreesItAndReopensTheItems) {
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        // The handler throws before any save, so the new row exists only in the query. The return
        // type is spelled out because a lambda that only throws would be deduced as returning
        // void.
        script->Modal("F_DigitacaoPedidoDetalheProduto", [&](ui::Form&) -> int { throw core::Exception("Falha no editor de itens"); });
        // The item editor closing over its new row asks about it.
        userClick(e.B_Adiciona);
        EXPECT_EQ(F_DigitacaoPedidoDetalheProduto, nullptr);
        EXPECT_NE(e.B_Adiciona->OnClick, nullptr) << "the button works again";
        EXPECT_TRUE(e.Q_Item_Pedido.Active());
        // The unsaved third row is gone after reopening, and the query is back in browse state,
        // ready for the next click.
        EXPECT_EQ(e.Q_Item_Pedido.RecordCount(), 2) << "the grid shows what is stored";
        EXPECT_EQ(e.Q_Item_Pedido.State(), db::DataSetState::Browse);
        return ui::mrCancel;
    });
    // Must be an assertion: front() on an empty list is undefined. Exactly one entry also shows
    // that the error was reported once. An exception raised inside the editor ends up in this
    // list, which is why the other tests check that it is empty.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front(), "Falha no editor de itens");
    EXPECT_EQ(Itens(9401), 2);
}

TEST_F(ItensTest, ANewItemOfADistributedOrderTakesTheOrdersStores) {
    // Item 15031 holds stores in slots 1 and 3 with slot 2 left empty, so the checks below also
    // show that the new item keeps the slot positions instead of closing the gap.
    exec("INSERT INTO ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE (ID_PEDIDO_DISTRIBUICAO_REDE, SEQUENCIAL_ITEM_PEDIDO, CODIGO_CLIENTE_1, CODIGO_CLIENTE_3)"
         " VALUES (9401, 15031, 6, 8)");
    long chave = 0;
    NoEditor("1503", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& it = e.Q_Item_Pedido;
        script->Modal("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
            // The key is given when the row is inserted, so it is noted here; after the save the
            // query is reopened and its current row need not be the new one.
            chave = it.FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsInteger();
            it.FieldByName("CODIGO_PRODUTO") = 9401;
            it.FieldByName("QUANTIDADE") = 2;
            it.FieldByName("VALOR_UNITARIO") = 32.5;
            // 2 boxes × 20 kg × 32.5 = 1300.
            it.FieldByName("VALOR_TOTAL") = 1300;
            GravaNoEditorDeItens(f);
            return ui::mrOk;
        });
        userClick(e.B_Adiciona);
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    // A key still at 0 means the handler never ran, and the queries below would look for an item
    // that does not exist.
    ASSERT_NE(chave, 0);
    const std::string linha = "FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE SEQUENCIAL_ITEM_PEDIDO = " + std::to_string(chave);
    EXPECT_EQ(scalar("SELECT CODIGO_CLIENTE_1 " + linha).toInt(), 6);
    EXPECT_EQ(scalar("SELECT CODIGO_CLIENTE_3 " + linha).toInt(), 8);
    // The quantity must be null and not 0: only the stores are taken over.
    EXPECT_TRUE(scalar("SELECT QUANTIDADE_1 " + linha).isNull()) << "quantities are typed on the distribution tab";
}

TEST_F(ItensTest, NewItemRefusalsAndDefaults) {
    exec("UPDATE ORVEK.CONFIG_ORVEK SET CALCULO_FATURAMENTO = 'METODO_J'");
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& it = e.Q_Item_Pedido;
        db::Query& p = lista->MainTable;
        // The status is changed only in the header's current record. The insert reads it from
        // there, so nothing needs saving first.
        p.FieldByName("SITUACAO_SINTEGRA") = "B";
        script->Answer("Operação não permitida! O Cliente está com a Situação Bloqueado na Sefaz", ui::mrOk);
        // The refusal comes from the query itself as an Abort, after the message has been
        // answered, so no row is left in insert state.
        EXPECT_THROW(it.Insert(), core::Abort);
        // Another status lifts the refusal, and the same insert now goes through and fills in its
        // defaults.
        p.FieldByName("SITUACAO_SINTEGRA") = "H";
        it.Insert();
        EXPECT_EQ(it.FieldByName("TIPO_UNIDADE_MEDIDA").AsString(), "U");
        EXPECT_EQ(it.FieldByName("PERMITE_CARREGAR_PRODUCAO_DIA").AsInteger(), 1);
        EXPECT_DOUBLE_EQ(Valor(it, "DESCONTO"), 0);
        EXPECT_GT(it.FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsInteger(), 0);
        // Neither the trial item nor the status set on the header is meant to be stored, so both
        // records are cancelled before the editor closes.
        it.Cancel();
        p.Cancel();
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItensTest, ButtonsFollowTheOrderAndTheItemsLots) {
    // Only item 9412 gets a lot, which leaves 9411 as the contrasting case on the same order.
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO) VALUES (9402, 9412)");
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& it = e.Q_Item_Pedido;
        // Moving to another row is enough to change the buttons; no refresh is called between the
        // two items.
        EXPECT_TRUE(it.Locate("SEQUENCIAL_ITEM_PEDIDO", 9411));
        EXPECT_TRUE(e.B_Exclui->Enabled()) << "an item without lots may be deleted";
        EXPECT_TRUE(it.Locate("SEQUENCIAL_ITEM_PEDIDO", 9412));
        EXPECT_FALSE(e.B_Exclui->Enabled()) << "an item in shipping may not";
        EXPECT_TRUE(e.B_Altera->Enabled());
        EXPECT_TRUE(e.QuantidadeItensPedido(9401) == 2);
        script->Answer("ATENÇÃO: O produto 9402 - Músculo bovino embalado encontra-se em expedição!", ui::mrOk);
        // The check takes an item key and does not depend on the current row: the query is on 9412
        // during both calls. Only the item with a lot needs a scripted answer.
        EXPECT_FALSE(e.ValidaCorteItem(9412));
        EXPECT_TRUE(e.ValidaCorteItem(9411));
        return ui::mrCancel;
    });
    NoEditor("1501", [&](TF_DigitacaoPedidoDetalhe& e) {
        // The scroll handler is called directly, so the buttons are worked out for this order even
        // though the test does not move to another row.
        e.Q_Item_PedidoAfterScroll();
        EXPECT_FALSE(e.B_Adiciona->Enabled()) << "a closed order takes no items";
        EXPECT_FALSE(e.B_Exclui->Enabled());
        EXPECT_TRUE(e.B_Altera->Enabled());
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItensTest, TheItemsHintShowsOncePerRowOverTheUnitsColumn) {
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        // The column is found by its name, so the test does not depend on its position in the
        // grid.
        ui::GridColumn* unidades = nullptr;
        for (int i = 0; i < e.cxGridItens->ColumnCount(); ++i)
            if (e.cxGridItens->Columns(i)->Name() == "cxGridItensDBTVUNIDADES_VENDIDAS") unidades = e.cxGridItens->Columns(i);
        // Reported with ADD_FAILURE and an explicit return because the ASSERT macros return
        // nothing, which a lambda returning a modal result cannot do.
        if (!unidades) {
            ADD_FAILURE() << "no units column";
            return ui::mrCancel;
        }
        e.cxGridItensDBTVMouseMove(0, unidades);
        EXPECT_EQ(e.HintItens(), "Base de calculo para variação de preços por unidade vendida");
        // Another column of the same row clears the hint.
        e.cxGridItensDBTVMouseMove(0, e.cxGridItens->Columns(0));
        EXPECT_EQ(e.HintItens(), "");
        // A different row over the units column brings the hint back, and leaving the grid clears
        // it again.
        e.cxGridItensDBTVMouseMove(1, unidades);
        EXPECT_NE(e.HintItens(), "");
        e.cxGridItensDBTVMouseLeave();
        EXPECT_EQ(e.HintItens(), "");

        // The same through the mouse itself: a move over the cell, then out of the grid.
        unidades->SetVisible(true);
        QTableView* view = e.cxGridItens->View();
        // The column was made visible first because a hidden one has no rectangle on screen, and
        // the mouse event needs a point inside the cell.
        const QRect celula = view->visualRect(view->model()->index(0, unidades->Index()));
        if (!celula.isValid()) {
            ADD_FAILURE() << "the units cell is not on screen";
            return ui::mrCancel;
        }
        // The event carries its position twice: relative to the viewport, which is how the cell is
        // found, and on the screen.
        QMouseEvent move(QEvent::MouseMove, QPointF(celula.center()), QPointF(view->viewport()->mapToGlobal(celula.center())),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the event before it returns, so the hint can be read on the next line
        // without running the event loop.
        QApplication::sendEvent(view->viewport(), &move);
        EXPECT_EQ(e.HintItens(), "Base de calculo para variação de preços por unidade vendida");
        QEvent sai(QEvent::Leave);
        QApplication::sendEvent(view->viewport(), &sai);
        EXPECT_EQ(e.HintItens(), "");
        return ui::mrCancel;
    });
}

TEST_F(ItensTest, TheCommissionParameterChoosesWhatAlteringAnItemWrites) {
    struct Caso {
        int parametro;
        const char* observacao;
        double original, comissao;
        const char* why;
    };
    // The same edit is made in both cases: quantity 8, commission 3 and a remark. The expected
    // values show which of them each statement lets through.
    const Caso casos[] = {
        {0, "Entregar inteiro", 10, 0, "the standard statement keeps the original quantity and the commission"},
        {1, "", 8, 3, "the commission statement writes the commission, resets the original quantity and leaves the remark"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        // Both cases use item 9411, so it is put back first; otherwise the second would start from
        // the quantity and remark the first one stored.
        exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 10, QUANTIDADE_ORIGINAL = 10, COMISSAO = NULL, OBSERVACAO = NULL"
             " WHERE SEQUENCIAL_ITEM_PEDIDO = 9411");
        // Set before the editor opens, so the editor works with this case's value from the start.
        exec("UPDATE ORVEK_VEN.PARAMETROS SET ALTERA_COMISSAO_ITEM_PEDIDO = " + std::to_string(c.parametro) + " WHERE CODIGO_EMPRESA = 1");
        NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
            db::Query& it = e.Q_Item_Pedido;
            EXPECT_TRUE(it.Locate("SEQUENCIAL_ITEM_PEDIDO", 9411));
            // The item is edited and posted straight on the query, without the item editor: Post
            // alone has to pick the statement the parameter asks for.
            it.Edit();
            it.FieldByName("QUANTIDADE") = 8;
            // 8 boxes × 20 kg × 32.5 = 5200.
            it.FieldByName("VALOR_TOTAL") = 5200;
            it.FieldByName("COMISSAO") = 3;
            it.FieldByName("OBSERVACAO") = "Entregar inteiro";
            it.Post();
            return ui::mrCancel;
        });
        EXPECT_DOUBLE_EQ(Item(9411, "QUANTIDADE").toDouble(), 8);
        // With the parameter at 1 the remark typed above is not written: the column stays null and
        // reads as an empty text.
        EXPECT_EQ(Item(9411, "OBSERVACAO").toString(), c.observacao);
        EXPECT_DOUBLE_EQ(Item(9411, "QUANTIDADE_ORIGINAL").toDouble(), c.original);
        // NVL turns a commission that was never written into 0, so the first case can be compared
        // as a number although 3 was typed.
        EXPECT_DOUBLE_EQ(Item(9411, "NVL(COMISSAO, 0)").toDouble(), c.comissao);
    }
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItensTest, APriceBelowTheMinimumIsDrawnRedForAUserWhoMayReleasePrices) {
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET PERMITE_LIBERAR_PRECO_VENDA = 1 WHERE USERNAME = 'VENDAS01'");
    // 25 is below the minimum of 30 for this item, while item 9412 at 21.9 stays above its minimum
    // of 20.
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = 25 WHERE SEQUENCIAL_ITEM_PEDIDO = 9411");
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        // The grid may already have been painted once the editor showed: start from a hidden notice.
        e.pnlMensagemGrid->SetVisible(false);
        db::Query& it = e.Q_Item_Pedido;
        // The item with an acceptable price is drawn first and must stay black; the item below its
        // minimum comes last, just before the notice is checked.
        for (long chave : {9412L, 9411L}) {
            EXPECT_TRUE(it.Locate("SEQUENCIAL_ITEM_PEDIDO", chave));
            ui::GridCell cell;
            cell.row = it.RecNo() - 1;
            cell.column = e.cxGridItens->Columns(0);
            e.cxGridItensDBTVCustomDrawCell(cell);
            EXPECT_EQ(cell.fontColor, chave == 9411 ? QColor(Qt::red) : QColor(Qt::black));
        }
        // isVisibleTo asks whether the panel would show if the editor did, so the answer does not
        // depend on the editor being on screen.
        EXPECT_TRUE(e.pnlMensagemGrid->isVisibleTo(&e)) << "the notice below the grid";
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItensTest, AMixTableNeedsThePlannedQuantityAndKeepsWhatRemains) {
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        // This flag on the order list puts the order under the planned-quantity rule. The test
        // sets it directly and puts it back before the editor closes.
        lista->vExibirQtdeNegociadaMixProduto = 1;
        p.FieldByName("QUANTIDADE_PREVISTA") = 40;
        e.AbreItens();
        // The 15 units are the 10 of item 9411 and the 5 of item 9412, which leaves 25.
        EXPECT_DOUBLE_EQ(p.FieldByName("RESTANTE_MIX_PRODUTO").AsFloat(), 40 - 15) << "15 units already ordered";
        // 9 − 15 would be −6; what remains is held at 0.
        p.FieldByName("QUANTIDADE_PREVISTA") = 9;
        e.AbreItens();
        EXPECT_DOUBLE_EQ(p.FieldByName("RESTANTE_MIX_PRODUTO").AsFloat(), 0) << "never below zero";
        p.FieldByName("QUANTIDADE_PREVISTA") = 0;
        // Both the field and the edit box are set to 0, so neither still holds the earlier 9 when
        // the button checks the quantity.
        e.edtQuantidadePrevista->SetText("0");
        script->Answer("Por favor Informe a Quantidade Prevista, não pode ser 0", ui::mrOk);
        userClick(e.B_Adiciona);
        EXPECT_EQ(F_DigitacaoPedidoDetalheProduto, nullptr) << "no item editor for an order without a planned quantity";
        script->Answer("Operação não permitida, foi utilizado Tabela de Preço que possui Quantidade Negociada por Pedido", ui::mrOk);
        // The query refuses the insert as well, so the rule holds even when a row is added without
        // the button.
        EXPECT_THROW(e.Q_Item_Pedido.Insert(), core::Abort);
        lista->vExibirQtdeNegociadaMixProduto = 0;
        p.Cancel();
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}


// Order 1001 of Açougue São Jorge is above its customer's limit per order: the salesperson may
// still take it down. Deleting an item, or lowering one through the item editor, first saves the
// header as it stands; neither that save nor the one that lowers the total meets the limit.
class ReducaoTest : public ItensTest {
protected:
    // The caller passes only the step that lowers the order. The limit is set before the editor
    // opens, item 10002 is made the current row for that step, and the total is read on either
    // side of it.
    void Reduz(const std::function<void(TF_DigitacaoPedidoDetalhe&)>& reduz) {
        exec("UPDATE ORVEK.USUARIO SET NO_DELETE = 0 WHERE USERNAME = 'VENDAS01'");
        exec("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 5000 WHERE CODIGO_CLIENTE = 1");
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
            EXPECT_TRUE(e.Q_Item_Pedido.Locate("SEQUENCIAL_ITEM_PEDIDO", 10002));
            antes = lista->MainTable.FieldByName("VALOR_TOTAL").AsFloat();
            // Without this the test would prove nothing: an order below 5000 never meets the
            // limit.
            EXPECT_GT(antes, 5000) << "the order starts above the limit";
            reduz(e);
            EXPECT_EQ(F_DigitacaoPedidoDetalheProduto, nullptr);
            depois = lista->MainTable.FieldByName("VALOR_TOTAL").AsFloat();
            return ui::mrCancel;
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        // The limit's message contains this word, so every message shown is searched for it,
        // including those of the header save that comes before the change.
        for (const auto& m : script->Shown()) EXPECT_EQ(m.text.find("limite"), std::string::npos) << m.text;
        EXPECT_LT(depois, antes) << "the order's total went down";
    }
    // Both start at 0, so if the editor never ran, the closing comparison 0 < 0 fails instead of
    // passing unnoticed.
    double antes = 0, depois = 0;
};

TEST_F(ReducaoTest, DeletingAnItemOfAnOrderAboveTheLimitPerOrder) {
    // Deleting works on the row Reduz has already located, so the step only has to answer the
    // question and click.
    Reduz([&](TF_DigitacaoPedidoDetalhe& e) {
        script->Answer("Deseja excluir registro?", ui::mrYes);
        userClick(e.B_Exclui);
    });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 10002").toInt(), 0);
}

TEST_F(ReducaoTest, LoweringAnItemOfAnOrderAboveTheLimitPerOrder) {
    Reduz([&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& it = e.Q_Item_Pedido;
        script->Modal("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
            it.FieldByName("QUANTIDADE") = 100;
            // The new total has to be given along with the quantity, since the order's total is
            // adjusted from it: 100 kg at 41.9 make 4190.
            it.FieldByName("VALOR_TOTAL") = 4190;
            GravaNoEditorDeItens(f);
            return ui::mrOk;
        });
        userClick(e.B_Altera);
    });
    EXPECT_DOUBLE_EQ(Item(10002, "QUANTIDADE").toDouble(), 100) << "350,5 kg lowered to 100";
}

// What still adds to an order above the limit is refused: the header save before the item
// editor passes, the dearer item does not.
TEST_F(ReducaoTest, ADearerItemOfAnOrderAboveTheLimitPerOrderIsStillRefused) {
    double quantidade = 0;
    // Only the limit is set here, as nothing is deleted in this test.
    exec("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 5000 WHERE CODIGO_CLIENTE = 1");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& it = e.Q_Item_Pedido;
        EXPECT_TRUE(it.Locate("SEQUENCIAL_ITEM_PEDIDO", 10001));
        script->Modal("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
            // The stored quantity is noted before it is changed, for the comparison with the
            // database at the end.
            quantidade = it.FieldByName("QUANTIDADE").AsFloat();
            it.FieldByName("QUANTIDADE") = core::Variant(quantidade + 10);
            it.FieldByName("VALOR_TOTAL") = core::Variant(it.FieldByName("VALOR_TOTAL").AsFloat() + 699);
            // The answer is scripted only now, after the header save has passed, so the refusal is
            // tied to the item's own save.
            script->Answer("Valor do Pedido Ultrapassou o limite por Pedido do Cliente !", ui::mrOk);
            try {
                GravaNoEditorDeItens(f);
            } catch (const core::Abort&) {
            }
            EXPECT_NE(it.State(), db::DataSetState::Browse) << "the dearer item is not saved";
            // The refused values are dropped, so closing the item editor has no unsaved row left
            // to deal with.
            it.Cancel();
            return ui::mrCancel;
        });
        userClick(e.B_Altera);
        return ui::mrCancel;
    });
    EXPECT_DOUBLE_EQ(Item(10001, "QUANTIDADE").toDouble(), quantidade) << "the stored quantity stays";
}

}  // namespace
}  // namespace orderstest
