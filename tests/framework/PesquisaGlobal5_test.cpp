/*
 * Runs the search dialog through Open, which takes a statement, the position of the column to
 * return, the variable for the result, an order, a mode, a starting comparison and a starting
 * column. Each test registers a script under the form's name first, then calls Open, which returns
 * when the dialog closes. A search with one hit closes the dialog with that row; several hits or
 * none leave it open. Cancelling gives a null result. The positions passed to Open count from 1,
 * while the indexes of the lists inside the dialog count from 0.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QTableView>

#include "FrameworkFixture.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "support/DialogScript.h"
#include "support/Teclado.h"

using namespace frameworktest;
using Strings = std::vector<std::string>;

namespace {

// The quoted alias, with its space and accent, makes the dialog quote column names in the
// conditions and orders it builds. The tests rely on these rows: Mercado Beta is code 2, Casa Gama
// 3 and Açougue D'Ávila 4, and Frigorífico Alfa has the lowest code.
const char* const kClientes = "SELECT CODIGO, NOME \"Razão Social\", UF FROM ORVEK_VEN.CLIENTE_DEMO";

// Keeps one dialog for the whole test, so a test can call Open several times and see what the
// dialog carries over between searches.
class PesquisaTest : public FrameworkTest {
protected:
    // The base goes first here and last in TearDown, because the dialog is created on the
    // application the base provides.
    void SetUp() override {
        FrameworkTest::SetUp();
        dialog = ui::CreateForm<TF_PesquisaGlobal5>(&app);
    }
    void TearDown() override {
        dialog->Free();
        FrameworkTest::TearDown();
    }
    // Types the text and asks for the search, as the user does.
    void search(const std::string& text, int comparison, int casing = 0) {
        // An index counted from 0, so 2 is "Contendo" here while Open takes 3 for the same entry.
        dialog->ComboBox2->SetItemIndex(comparison);
        // The order of this array gives casing its meaning: 0 upper case, 1 lower case, 2 as
        // typed.
        ui::RadioButton* radios[] = {dialog->RadioMaiuscula, dialog->RadioMinuscula, dialog->RadioIdentico};
        radios[casing]->SetChecked(true);
        // The text goes in before the click because the search button is disabled while the text
        // is empty.
        dialog->Word_Search->SetText(text);
        userClick(dialog->B_Localiza);
    }
    // Reads the names in the order the grid shows them, so the tests can check the sorting as well
    // as the hits. It needs a statement with the "Razão Social" alias.
    Strings gridNames() {
        Strings out;
        for (int r = 0; r < dialog->DBGrid1->RowCount(); ++r)
            out.push_back(dialog->DBGrid1->Value(r, "Razão Social").toString());
        return out;
    }

    TF_PesquisaGlobal5* dialog = nullptr;
};

}  // namespace

TEST_F(PesquisaTest, SingleHitClosesWithThatRowAndTheStatementIsBound) {
    core::Variant result;
    testsupport::DialogScript script;
    script.Modal("F_PesquisaGlobal5", [&](ui::Form&) {
        EXPECT_EQ(dialog->ComboBox1->Text(), "Razão Social");
        EXPECT_EQ(dialog->ComboBox2->Text(), "Contendo");
        EXPECT_TRUE(dialog->Panel1->Visible());
        // "Contendo" with the default upper case turns "beta" into the value %BETA%.
        search("beta", 2);
        // The caller's statement sits unchanged inside the subquery and the condition comes after
        // it. The typed text appears only as the parameter PESQUISA, not in the statement.
        EXPECT_EQ(dialog->Query.SQL().lines(),
                  (Strings{"SELECT * FROM (", kClientes, ")", "/* Clausula WHERE */",
                           "WHERE Upper(\"Razão Social\") LIKE :PESQUISA", "/* Clausula ORDER BY */"}));
        EXPECT_EQ(dialog->Query.ParamByName("PESQUISA").AsString(), "%BETA%");
        return ui::mrNone;  // the search closed it
    });
    // Returns column 1, CODIGO, and starts with comparison 3, "Contendo", on column 2, "Razão
    // Social". The single hit, Mercado Beta, gives 2.
    dialog->Open(kClientes, 1, result, "", pgWordSearch, 3, 2);
    EXPECT_EQ(result.toInt(), 2);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(dialog->Query.Active());
}

// Three searches in one dialog: two hits, no hit, and the two hits again, to show that an empty
// grid does not end the dialog or block the next search.
TEST_F(PesquisaTest, SeveralHitsStayOpenAndNoHitLeavesAnEmptyGrid) {
    core::Variant result;
    testsupport::DialogScript script;
    script.Modal("F_PesquisaGlobal5", [&](ui::Form&) {
        search("GO", 3);  // "=" on UF, case as typed
        EXPECT_EQ(gridNames(), (Strings{"Frigorífico Alfa", "Casa Gama"}));
        // The list starts on its first row, so OK without moving would return Frigorífico Alfa.
        EXPECT_EQ(dialog->Query.RecNo(), 1);
        EXPECT_EQ(dialog->ModalResult(), ui::mrNone);
        search("XX", 3);
        EXPECT_TRUE(gridNames().empty());
        EXPECT_EQ(dialog->ModalResult(), ui::mrNone);
        search("GO", 3);
        // Moving the query moves the row that OK returns: the second hit, Casa Gama, of which Open
        // asked for column 2, the name.
        dialog->Query.Last();
        userClick(dialog->B_OK);
        return ui::mrNone;
    });
    dialog->Open(kClientes, 2, result, "", pgWordSearch, 1, 3);
    EXPECT_EQ(result.toString(), "Casa Gama");
}

TEST_F(PesquisaTest, ComparisonsAndCasesFindWhatTheUserMeans) {
    struct Case {
        std::string text;
        int comparison;  // index in the list
        int casing;      // 0 upper, 1 lower, 2 as typed
        Strings found;
        const char* why;
    };
    // "GAMA" becomes "gama" and is compared with lower-cased names, so it finds Casa Gama; "alfa"
    // as typed does not match the capital A of Alfa. The last row finds three names, so the dialog
    // stays open and the grid is compared.
    const Case cases[] = {
        {"mercado", 0, 0, {"Mercado Beta"}, "Iniciado, upper-cased"},
        {"GAMA", 1, 1, {"Casa Gama"}, "Finalizado, lower-cased"},
        {"Alfa", 2, 2, {"Frigorífico Alfa"}, "Contendo, as typed"},
        {"alfa", 2, 2, {}, "as typed is case-sensitive"},
        {"D'Á", 2, 2, {"Açougue D'Ávila"}, "an apostrophe only compares"},
        {"x' OR '1'='1", 2, 0, {}, "typed SQL is a value"},
        {"Mercado Beta", 7, 2, {"Casa Gama", "Frigorífico Alfa", "Açougue D'Ávila"}, "<> as a text literal"},
    };
    for (const auto& c : cases) {
        core::Variant result;
        testsupport::DialogScript script;
        script.Modal("F_PesquisaGlobal5", [&](ui::Form&) {
            search(c.text, c.comparison, c.casing);
            // With a single hit the dialog is already closed at this point, so the grid is checked
            // only while it is open. The single hit is checked on the result after Open.
            if (dialog->ModalResult() == ui::mrNone) {
                EXPECT_EQ(gridNames(), c.found) << c.why;
            }
            // Closes the dialog when it is still open. After a single hit it does not undo the
            // result, as the check after Open shows.
            return ui::mrCancel;
        });
        dialog->Open(kClientes, 2, result, "", pgWordSearch, 3, 2);
        if (c.found.size() == 1) {
            EXPECT_EQ(result.toString(), c.found[0]) << c.why;
        }
        EXPECT_TRUE(errors.empty()) << c.why << ": " << (errors.empty() ? "" : errors[0]);
    }
}

TEST_F(PesquisaTest, CancelReturnsNullAndSearchingTwiceReplacesTheCondition) {
    // Starts as 99, so a null afterwards shows that cancelling clears the caller's variable and
    // does not just leave it alone.
    core::Variant result = 99;
    testsupport::DialogScript script;
    script.Modal("F_PesquisaGlobal5", [&](ui::Form&) {
        search("A", 0);
        search("C", 0);
        const Strings sql = dialog->Query.SQL().lines();
        // One marker after two searches: the second condition took the place of the first and was
        // not appended to it.
        EXPECT_EQ(std::count(sql.begin(), sql.end(), "/* Clausula WHERE */"), 1);
        EXPECT_EQ(sql[1], kClientes) << "the caller's statement is never changed";
        // Open was given " UF " as the order, so the spaces are trimmed and the name is quoted.
        EXPECT_EQ(sql.back(), "ORDER BY \"UF\"");
        userClick(dialog->B_Cancela);
        return ui::mrNone;
    });
    dialog->Open(kClientes, 1, result, " UF ", pgWordSearch, 1, 2);
    EXPECT_TRUE(result.isNull());
}

// With pgSingle there is no word search, so clicking a column's title is how the list is changed
// here.
TEST_F(PesquisaTest, TitleClickOrdersByThatColumn) {
    core::Variant result;
    testsupport::DialogScript script;
    script.Modal("F_PesquisaGlobal5", [&](ui::Form&) {
        EXPECT_FALSE(dialog->Panel1->Visible()) << "pgSingle: list only";
        EXPECT_FALSE(dialog->Pesquisar1->Enabled());
        // The column is found by its alias, and the same alias, quoted, becomes the order. Açougue
        // D'Ávila then comes first by name.
        dialog->DBGrid1->ClickTitle(dialog->DBGrid1->ColumnByFieldName("Razão Social"));
        EXPECT_EQ(dialog->Query.SQL().lines().back(), "ORDER BY \"Razão Social\"");
        EXPECT_EQ(gridNames().front(), "Açougue D'Ávila");
        dialog->DBGrid1->ClickTitle(dialog->DBGrid1->ColumnByFieldName("CODIGO"));
        EXPECT_EQ(gridNames().front(), "Frigorífico Alfa");
        EXPECT_EQ(std::count(dialog->Query.SQL().lines().begin(), dialog->Query.SQL().lines().end(),
                             "/* Clausula ORDER BY */"),
                  1);
        // The last order was by CODIGO, so the last row has the highest code, 4. The menu's OK is
        // called directly and must return it as the button would.
        dialog->Query.Last();
        dialog->OK1Click();
        return ui::mrNone;
    });
    dialog->Open(kClientes, 1, result, "", pgSingle, 1, 1);
    EXPECT_EQ(result.toInt(), 4);
}

// The statement's columns are ROWID 1, CODIGO 2 and NOME 3. Open's 2 therefore returns CODIGO and
// its 3 starts on NOME, though the list offers only the two visible names.
TEST_F(PesquisaTest, RowidIsHiddenButCountsInPositions) {
    core::Variant result;
    testsupport::DialogScript script;
    script.Modal("F_PesquisaGlobal5", [&](ui::Form&) {
        EXPECT_EQ(dialog->ComboBox1->Items(), (Strings{"CODIGO", "NOME"}));
        EXPECT_EQ(dialog->ComboBox1->Text(), "NOME") << "default column 3 counts ROWID";
        EXPECT_FALSE(dialog->DBGrid1->ColumnByFieldName("ROWID")->Visible());
        // "casa" finds only Casa Gama, which closes the dialog with code 3.
        search("casa", 0);
        return ui::mrNone;
    });
    dialog->Open("SELECT ROWID, CODIGO, NOME FROM ORVEK_VEN.CLIENTE_DEMO", 2, result, "", pgWordSearch, 1, 3);
    EXPECT_EQ(result.toInt(), 3);
}

// Open has to run the statement before it shows the form, so the error reaches the caller as an
// exception and no dialog appears.
TEST_F(PesquisaTest, AStatementErrorRaisesBeforeTheDialogShows) {
    core::Variant result;
    testsupport::DialogScript script;  // no modal run expected
    EXPECT_THROW(dialog->Open("SELECT * FROM ORVEK_VEN.SEM_TABELA", 1, result, "", pgWordSearch, 3, 1),
                 core::DatabaseError);
}

TEST_F(PesquisaTest, RendersTheSearchDialogToAPicture) {
    core::Variant result;
    const std::string png = dir.filePath("pesquisa.png").toStdString();
    testsupport::DialogScript script;
    script.Modal("F_PesquisaGlobal5", [&](ui::Form&) {
        dialog->Word_Search->SetText("a");
        // Drawn twice: this copy in the test's own directory is loaded and checked below, the
        // other stays under the build directory to be looked at.
        ui::RenderToPng(*dialog, png);
        // Creates missing folders and also succeeds when they already exist, so the test can be
        // repeated.
        QDir().mkpath(CORVANTA_BINARY_DIR "/pictures");
        ui::RenderToPng(*dialog, CORVANTA_BINARY_DIR "/pictures/F_PesquisaGlobal5.png");
        return ui::mrCancel;
    });
    dialog->Open(kClientes, 1, result, "", pgWordSearch, 3, 2);
    QImage image(QString::fromStdString(png));
    // A QImage is null when the file is missing or cannot be read, so the width is checked only on
    // a real picture.
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 600);
}

TEST_F(PesquisaTest, EnterSearchesAndEscapeCancels) {
    // Not null from the start, so the null at the end can only come from the cancel.
    core::Variant result = 1;
    testsupport::DialogScript script;
    script.Modal("F_PesquisaGlobal5", [&](ui::Form&) {
        EXPECT_TRUE(dialog->Word_Search->Focused());
        EXPECT_FALSE(dialog->B_Localiza->Enabled()) << "nothing typed yet";
        // Overrides the starting column that Open was given, "Razão Social". Index 2 is the third
        // column.
        dialog->ComboBox1->SetItemIndex(2);  // UF
        ui::TypeText(dialog->Word_Search, "go");
        EXPECT_TRUE(dialog->B_Localiza->Enabled());
        // Enter must do what the search button does. Comparison 4 is "=", and "go" still finds GO
        // because upper case is the default.
        ui::PressKey(dialog->Word_Search, ui::VK_RETURN);
        EXPECT_EQ(gridNames(), (Strings{"Frigorífico Alfa", "Casa Gama"}));
        // Escape is sent to the grid, not to the text, so the cancel has to work from there too.
        ui::PressKey(dialog->DBGrid1, ui::VK_ESCAPE);
        return ui::mrNone;
    });
    dialog->Open(kClientes, 1, result, "", pgWordSearch, 4, 2);
    EXPECT_TRUE(result.isNull());
}

// Two demands that pull against each other: each text must fit its column, and the columns
// together must fit the dialog.
TEST_F(PesquisaTest, ColumnsTakeTheirTextsWithinTheDialogsWidth) {
    exec("CREATE TABLE PRODUTO_PESQUISA (CODIGO NUMBER(6), DESCRICAO VARCHAR2(120), UNIDADE VARCHAR2(4))");
    // The two descriptions differ only in their last word, so a column cut short would show two
    // rows that look the same.
    exec("INSERT INTO PRODUTO_PESQUISA VALUES (3101, 'CUPIM BOVINO RESFRIADO EMBALADO A VACUO PECA INTEIRA ANGUS', 'KG')");
    exec("INSERT INTO PRODUTO_PESQUISA VALUES (3102, 'CUPIM BOVINO RESFRIADO EMBALADO A VACUO PECA INTEIRA NELORE', 'KG')");
    core::Variant result;
    testsupport::DialogScript script;
    script.Modal("F_PesquisaGlobal5", [&](ui::Form&) {
        ui::Grid* grid = dialog->DBGrid1;
        // Measured with the font the grid itself draws with, since another font would give other
        // widths.
        const QFontMetrics fm(grid->View()->font());
        int total = 0;
        for (int c = 0; c < grid->ColumnCount(); ++c) {
            ui::GridColumn* column = grid->Columns(c);
            // A hidden column takes no room and must not count in the total.
            if (!column->Showing()) continue;
            const QRect shown = grid->ColumnRect(column);
            total += shown.width();
            for (int r = 0; r < grid->RowCount(); ++r) {
                const std::string text = grid->CellText(r, column);
                // Asks for the text's width plus 6 pixels, so a column exactly as wide as its text
                // would fail.
                EXPECT_GE(shown.width(), fm.horizontalAdvance(QString::fromStdString(text)) + 6)
                    << column->Caption() << ": \"" << text << "\" is cut";
            }
        }
        // Compared with the viewport, the area where cells are drawn, because the whole widget
        // also includes its frame and any scroll bar.
        EXPECT_LE(total, grid->View()->viewport()->width()) << "a column lies past the dialog's edge";
        return ui::mrCancel;
    });
    dialog->Open("SELECT CODIGO, DESCRICAO \"Descrição\", UNIDADE FROM PRODUTO_PESQUISA", 1, result, "", pgWordSearch, 3, 2);
}

// The one dialog serves every field: opened for another search it starts with an empty text,
// opened again for the same search it offers the last text selected, ready to be typed over.
TEST_F(PesquisaTest, OpenedForAnotherFieldTheSearchTextStartsEmpty) {
    // The alias "Estado" makes this another statement over the same table, so it is the search and
    // not the table that decides whether the text is kept.
    const char* const kCategorias = "SELECT CODIGO, UF \"Estado\" FROM ORVEK_VEN.CLIENTE_DEMO";
    core::Variant result;
    testsupport::DialogScript script;
    // All the scripts use the same form name, so each one is registered just before the Open it
    // belongs to.
    script.Modal("F_PesquisaGlobal5", [&](ui::Form&) {
        dialog->Word_Search->SetFocus();
        testsupport::DigitaAbnt2("Açougue D'Á");
        EXPECT_EQ(dialog->Word_Search->Text(), "Açougue D'Á");
        return ui::mrCancel;
    });
    dialog->Open(kClientes, 1, result, "", pgWordSearch, 3, 2);
    script.Modal("F_PesquisaGlobal5", [&](ui::Form&) {
        EXPECT_EQ(dialog->Word_Search->Text(), "") << "the customer's text is not the state's";
        EXPECT_FALSE(dialog->B_Localiza->Enabled());
        EXPECT_EQ(dialog->ComboBox1->Text(), "Estado");
        dialog->Word_Search->SetFocus();
        testsupport::DigitaAbnt2("GO");
        return ui::mrCancel;
    });
    dialog->Open(kCategorias, 1, result, "", pgWordSearch, 3, 2);
    script.Modal("F_PesquisaGlobal5", [&](ui::Form&) {
        EXPECT_EQ(dialog->Word_Search->Text(), "GO") << "the same search again keeps its text";
        EXPECT_TRUE(dialog->Word_Search->Focused());
        // The kept text is selected, so the first key typed replaces it.
        EXPECT_EQ(dialog->Word_Search->selectedText().toStdString(), "GO");
        return ui::mrCancel;
    });
    dialog->Open(kCategorias, 1, result, "", pgWordSearch, 3, 2);
    // Back to the first statement the text is empty, although "Açougue D'Á" was typed for it
    // earlier: only the latest search's text is kept, not one for each statement.
    script.Modal("F_PesquisaGlobal5", [&](ui::Form&) {
        EXPECT_EQ(dialog->Word_Search->Text(), "");
        return ui::mrCancel;
    });
    dialog->Open(kClientes, 1, result, "", pgWordSearch, 3, 2);
    EXPECT_TRUE(result.isNull());
}
