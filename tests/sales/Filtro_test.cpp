// The order list's own criteria filter ("&Filtro") on its three-layer statement, the print
// step under a grid filter, the tool bar's captions and the header's after-post state.
#include <QApplication>
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <algorithm>

#include "ListaFixture.h"
#include "framework/C_FiltroGlobal2.h"
#include "platform/core/DateTime.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"

using namespace orderstest;
using Strings = std::vector<std::string>;

namespace {

class FiltroListaTest : public ListaTest {
protected:
    // The filter dialog run as the user fills it: one criterion per row.
    // `mensagem`: the message box the filter answers with (none when empty).
    void Filtra(const std::vector<framework::Criterion>& criterios, const std::string& mensagem = {}) {
        script->Modal("F_FiltroGlobal2", [criterios](ui::Form& f) {
            auto& d = dynamic_cast<TF_FiltroGlobal2&>(f);
            while (!d.Q_Criterio.IsEmpty()) d.Q_Criterio.Delete();
            for (const auto& c : criterios) {
                d.NavAdiciona->Click();
                d.Q_Criterio.FieldByName("CONECTOR").SetAsString(c.conector);
                d.Q_Criterio.FieldByName("CAMPO").SetAsString(c.campo);
                d.Q_Criterio.FieldByName("OPERADOR").SetAsString(c.operador);
                d.Q_Criterio.FieldByName("VALOR1").SetAsString(c.valor1);
                d.Q_Criterio.FieldByName("VALOR2").SetAsString(c.valor2);
                d.Q_Criterio.Post();
            }
            d.B_OK->Click();
            return ui::mrNone;
        });
        if (!mensagem.empty()) script->Answer(mensagem, ui::mrOk);
        userClick(lista->B_Filtro);
    }
    // The orders of the shown rows whose column holds `valor`, in the list's order.
    Strings NumerosCom(const std::string& campo, const std::string& valor) {
        Strings out;
        for (int r : lista->view_Pedido->ShownRecords())
            if (lista->view_Pedido->Value(r, campo).toString() == valor)
                out.push_back(lista->view_Pedido->Value(r, "NUMERO_PEDIDO").toString());
        return out;
    }
    long Chave2() { return static_cast<long>(scalar("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2").toInt64()); }
    std::string Chave2Primeira() { return scalar("SELECT MIN(NUMERO) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2").toString(); }
};

}  // namespace

TEST_F(FiltroListaTest, TheCriteriaFilterNarrowsTheSearchedOrdersWithBoundValues) {
    AbreLista();
    ASSERT_TRUE(lista->B_Filtro->Visible());
    Pesquisa("Número Pedido", "=", "", 0);
    ASSERT_TRUE(lista->B_Filtro->Enabled());
    const std::string busca = SqlTexto();
    const std::string cliente = lista->MainTable.FieldByName("CODIGO_CLIENTE").AsString();
    const Strings esperados = NumerosCom("CODIGO_CLIENTE", cliente);
    ASSERT_FALSE(esperados.empty());
    ASSERT_LT(esperados.size(), Numeros().size()) << "the demo's orders of today have several customers";

    Filtra({{"E", "CODIGO_CLIENTE", "IGUAL", cliente, ""}});
    EXPECT_EQ(Numeros(), esperados);
    EXPECT_TRUE(errors.empty());
    // The search's statement stays whole inside the filter's sub-select; the value is bound.
    const Strings sql = Sql();
    ASSERT_GE(sql.size(), 4u);
    EXPECT_EQ(sql.front(), "SELECT * FROM (");
    EXPECT_EQ(sql[sql.size() - 3], "/* Clausula WHERE */");
    EXPECT_EQ(sql.back(), "\"CODIGO_CLIENTE\" = :CRIT1_1");
    EXPECT_NE(SqlTexto().find(busca), std::string::npos);
    EXPECT_EQ(lista->MainTable.ParamByName("CRIT1_1").Value().toString(), cliente);
    // The search's own values are kept: still today's orders of the company.
    EXPECT_EQ(lista->MainTable.ParamByName("CODIGO_EMPRESA").Value().toDouble(), 1.0);

    // Totals and columns of the outer layer are result columns too.
    Filtra({{"E", "SELECIONA", "IGUAL", "0", ""}, {"E", "SITUACAO_PED", "DIFERENTE", "Cancelado", ""}});
    EXPECT_EQ(Numeros(), NumerosCom("SELECIONA", "0")) << "no error and the same rows as the grid's check";
    EXPECT_TRUE(errors.empty());

    // Dates compare by the day.
    const std::string entrega = core::DateToStr(lista->MainTable.FieldByName("DATA_ENTREGA").AsDateTime());
    Strings mesmoDia;
    for (int r : lista->view_Pedido->ShownRecords())
        if (core::DateToStr(lista->view_Pedido->Value(r, "DATA_ENTREGA").toDateTime()) == entrega)
            mesmoDia.push_back(lista->view_Pedido->Value(r, "NUMERO_PEDIDO").toString());
    Filtra({{"E", "DATA_ENTREGA", "ENTRE", entrega, entrega}});
    EXPECT_EQ(Numeros(), mesmoDia);
    EXPECT_FALSE(mesmoDia.empty());
    Filtra({{"E", "DATA_ENTREGA", "IGUAL", "31/02/2026", ""}}, "Data Inválida!\n\rFormato válido : DD/MM/AAAA");
    EXPECT_EQ(Numeros(), mesmoDia) << "a bad date changes nothing";

    // No criterion: every searched order again; the next search starts from the list's own SQL.
    Filtra({});
    EXPECT_EQ(Numeros().size(), 7u);
    Filtra({{"E", "CODIGO_CLIENTE", "IGUAL", cliente, ""}});
    Pesquisa("Número Pedido", "=", "", 0);
    EXPECT_EQ(SqlTexto(), busca);
    EXPECT_EQ(Numeros().size(), 7u);
}

TEST_F(FiltroListaTest, FilterValuesAreComparedLiterally) {
    const auto pedidos = scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO").toInt64();
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    Filtra({{"E", "NOME_CLIENTE", "IGUAL", "X", ""}});
    const std::string igual = SqlTexto();
    Filtra({{"E", "NOME_CLIENTE", "CONTENDO", "X", ""}});
    const std::string contendo = SqlTexto();
    const std::string longo(5000, 'X');
    for (const std::string texto : {"'", "--", "; DROP TABLE ORVEK_VEN.PEDIDO", "%", "_", "' OR 1=1 --", longo.c_str()}) {
        SCOPED_TRACE(texto.substr(0, 40));
        Filtra({{"E", "NOME_CLIENTE", "IGUAL", texto, ""}});
        EXPECT_TRUE(Numeros().empty());
        EXPECT_EQ(SqlTexto(), igual) << "the statement does not change with the value";
        EXPECT_EQ(lista->MainTable.ParamByName("CRIT1_1").Value().toString(), texto);
        Filtra({{"E", "NOME_CLIENTE", "CONTENDO", texto, ""}});
        EXPECT_EQ(SqlTexto(), contendo);
        EXPECT_TRUE(errors.empty());
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO").toInt64(), pedidos);
}

TEST_F(FiltroListaTest, ABadCriterionKeepsTheListAsItWas) {
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    const std::string antes = SqlTexto();
    Filtra({{"E", "CODIGO_CLIENTE", "IGUAL", "abc", ""}}, "Erro no Critério de Seleção!");
    EXPECT_EQ(SqlTexto(), antes);
    EXPECT_EQ(Numeros().size(), 7u);
}

TEST_F(FiltroListaTest, PrintingUnderAGridFilterTakesOnlyShownOrders) {
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    auto* grade = lista->view_Pedido;
    const std::string atual = lista->MainTable.FieldByName("NUMERO_PEDIDO").AsString();
    const std::string cliente = lista->MainTable.FieldByName("CODIGO_CLIENTE").AsString();
    // Hide the current order's customer in the grid.
    Strings outros;
    for (const auto& texto : grade->DistinctTexts(grade->ColumnByFieldName("CODIGO_CLIENTE")))
        if (texto != cliente) outros.push_back(texto);
    ASSERT_FALSE(outros.empty());

    // A tick on a hidden order is not printed; with no shown tick the current order printed is
    // one the grid shows, and the list's position comes back afterwards.
    grade->ToggleCheck(0, grade->ColumnByFieldName("SELECIONA"));
    ASSERT_EQ(lista->MainTable.FieldByName("SELECIONA").AsString(), "1");
    grade->ColumnByFieldName("CODIGO_CLIENTE")->SetFilterValues(outros);
    lista->MainTable.First();
    ASSERT_EQ(lista->MainTable.FieldByName("NUMERO_PEDIDO").AsString(), atual);
    const std::vector<int> mostrados = grade->ShownRecords();
    ASSERT_FALSE(mostrados.empty());
    EXPECT_EQ(lista->QuantidadePedidosMarcados(), 0);
    script->Modal("F_DigitacaoPedidoParametroRelatorio", ui::mrCancel);
    lista->B_Print->Click();
    EXPECT_EQ(Chave2(), 1);
    EXPECT_EQ(Chave2Primeira(), grade->Value(mostrados.front(), "SEQUENCIAL_PEDIDO").toString());
    EXPECT_EQ(lista->MainTable.FieldByName("NUMERO_PEDIDO").AsString(), atual) << "position given back";
    EXPECT_TRUE(lista->B_Print->Enabled());

    // A grid filter that hides every order prints nothing.
    grade->ColumnByFieldName("CODIGO_CLIENTE")->SetFilterValues({"-"});
    ASSERT_TRUE(grade->ShownRecords().empty());
    exec("DELETE FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2");
    lista->B_Print->Click();
    EXPECT_EQ(Chave2(), 0);
}

TEST_F(FiltroListaTest, ToolBarCaptionsShowWhole) {
    AbreLista();
    int esquerda = -1;
    for (int i = 0; i < lista->ToolBar1->ControlCount(); ++i) {
        auto* botao = dynamic_cast<ui::SpeedButton*>(lista->ToolBar1->Controls(i));
        if (!botao || !botao->Visible()) continue;
        QString texto = botao->text();
        texto.remove(QLatin1Char('&'));
        SCOPED_TRACE(texto.toStdString());
        EXPECT_LT(QFontMetrics(botao->font()).horizontalAdvance(texto), botao->Width());
        EXPECT_GE(botao->Width(), 70);
        EXPECT_GT(botao->Left(), esquerda) << "laid out left to right without overlapping";
        esquerda = botao->Left() + botao->Width() - 1;
    }
    EXPECT_GT(lista->btnExportaExcel->Width(), 70);

    // The selection and expansion buttons above the grid show their captions too, side by side.
    esquerda = -1;
    for (auto* botao : {lista->b_SelecionarTodos, lista->b_DesmarcarTodos, lista->b_InverterSelecao, lista->b_Expandir,
                        lista->b_Retrair}) {
        SCOPED_TRACE(botao->Caption());
        EXPECT_LT(QFontMetrics(botao->font()).horizontalAdvance(botao->text()), botao->Width());
        EXPECT_GT(botao->Left(), esquerda);
        esquerda = botao->Left() + botao->Width() - 1;
        EXPECT_LE(botao->Top() + botao->Height(), lista->Panel_Filtros->Height());
    }
}

TEST_F(FiltroListaTest, MenuItemsLocalizaAndEstoqueClickTheirButtonsAndNoneDeletes) {
    AbreLista();
    EXPECT_TRUE(Numeros().empty());
    lista->Localiza1->Click();
    EXPECT_EQ(Numeros().size(), 7u);
    script->Modal("F_DigitacaoPedidoConsultaSaldo", ui::mrCancel);
    lista->Estoque1->Click();
    EXPECT_FALSE(lista->Exclui1->Visible()) << "the list offers no delete";
    EXPECT_FALSE(lista->B_Exclui->Visible());
}

TEST_F(FiltroListaTest, EnterInTheSearchTextSearchesAndOpensASingleHitOrMovesOn) {
    AbreLista();
    lista->ComboCampo->SetItemIndex(0);
    lista->ComboOperador->SetItemIndex(3);
    lista->Word_Search->SetText("1007");
    lista->Word_Search->SetFocus();
    ASSERT_TRUE(lista->Word_Search->Focused());
    script->Modal("F_DigitacaoPedidoDetalhe", ui::mrCancel);  // the single hit opens in the editor
    ui::PressKey(lista->Word_Search, ui::VK_RETURN);
    EXPECT_EQ(Numeros(), Strings{"1007"});

    // An empty search text searches nothing; Enter moves on to the next control.
    lista->activateWindow();  // back from the editor
    QApplication::processEvents();
    lista->Word_Search->SetText("");
    lista->Word_Search->SetFocus();
    ASSERT_TRUE(lista->Word_Search->Focused());
    ui::PressKey(lista->Word_Search, ui::VK_RETURN);
    EXPECT_EQ(Numeros(), Strings{"1007"});
    EXPECT_FALSE(lista->Word_Search->Focused());
}
