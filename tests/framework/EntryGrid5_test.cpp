/*
 * Drives a customer list screen, with its filter, search, edit and preview windows, the way a user
 * would, against the embedded demo database. Dialogs run modally inside a click, so a test first
 * queues on a DialogScript what happens in the dialog and how messages are answered, and then
 * clicks the button that opens it. Results are read back from the statement lines of MainTable,
 * from the grid rows and from the table itself. The errors vector holds exceptions that reached
 * the application's handler, so an empty one shows that a refusal was dealt with before it got
 * there.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "DemoForms.h"
#include "FrameworkFixture.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "support/DialogScript.h"

using namespace frameworktest;
using Strings = std::vector<std::string>;

namespace {

// First line of the list's statement, compared verbatim in the tests below. It ends with the
// bracket that closes the sub-select, which the empty-list cases cut off to slip a condition
// inside.
const std::string kBase = "SELECT * FROM (SELECT CODIGO, NOME, UF, LIMITE, CADASTRO FROM ORVEK_VEN.CLIENTE_DEMO)";

// Holds the list under test and the global search dialog. The base fixture has to be set up first,
// because the forms work on its application object and open database, and torn down last for the
// same reason.
class EntryGridTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(&app);
    }
    // The list may be null here, when a test freed it itself. Both forms go before the base class
    // closes the database their queries use.
    void TearDown() override {
        if (list) list->Free();
        F_PesquisaGlobal5->Free();
        F_PesquisaGlobal5 = nullptr;
        FrameworkTest::TearDown();
    }
    // Creates and shows in one go. Tests that must alter the form or its SQL before the first show
    // do the two steps themselves.
    void open() {
        list = ui::CreateForm<TF_DemoCliente>(&app);
        list->Show();
    }
    // Reads the grid from top to bottom, so a comparison checks the order of the rows as well as
    // which ones are there.
    Strings names() {
        Strings out;
        for (int r = 0; r < list->DBGrid1->RowCount(); ++r) out.push_back(list->DBGrid1->Value(r, "NOME").toString());
        return out;
    }
    // The filter dialog run as the user fills it: one criterion per row.
    void filter(testsupport::DialogScript& script, const std::vector<framework::Criterion>& criteria, bool ok = true) {
        // Only queues the step; it runs later, inside the click on B_Filtro. The criteria are
        // therefore captured by value, since the caller's temporary list is gone by then.
        script.Modal("F_FiltroGlobal2", [criteria, ok](ui::Form& f) {
            auto& d = dynamic_cast<TF_FiltroGlobal2&>(f);
            while (!d.Q_Criterio.IsEmpty()) d.Q_Criterio.Delete();
            // The dialog returns with the criteria confirmed earlier, so the loop above empties it
            // first. Without that a second filter would add to the first, and an empty criteria
            // list could not clear it.
            for (const auto& c : criteria) {
                d.NavAdiciona->Click();
                d.Q_Criterio.FieldByName("CONECTOR").SetAsString(c.conector);
                d.Q_Criterio.FieldByName("CAMPO").SetAsString(c.campo);
                // The comparison goes in ahead of the values, because choosing another comparison
                // in the dialog can clear them.
                d.Q_Criterio.FieldByName("OPERADOR").SetAsString(c.operador);
                d.Q_Criterio.FieldByName("VALOR1").SetAsString(c.valor1);
                d.Q_Criterio.FieldByName("VALOR2").SetAsString(c.valor2);
                d.Q_Criterio.Post();
            }
            (ok ? d.B_OK : d.B_Cancela)->Click();
            // The button clicked above decides the outcome, so the step adds no result of its own.
            // Steps that return mrCancel close the dialog without a button.
            return ui::mrNone;
        });
    }
    Strings sql() { return list->MainTable.SQL().lines(); }

    // Null while no list exists; TearDown relies on that.
    TF_DemoCliente* list = nullptr;
};

}  // namespace

// Runs one fresh list per combination of rights and rows. New depends on the insert right alone,
// so it stays enabled on an empty list, while alter, delete and print also need a row. The menu
// items must agree with their buttons.
TEST_F(EntryGridTest, OpeningReadsRightsAndEnablesTheToolbar) {
    struct Case {
        int noInsert, noDelete;
        bool emptyList;
        bool novo, altera, exclui, print;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, false, true, true, true, true, "all rights, rows"},
        {1, 0, false, false, true, true, true, "insert forbidden"},
        {0, 1, false, true, true, false, true, "delete forbidden"},
        {0, 0, true, true, false, false, false, "empty list"},
        {1, 1, true, false, false, false, false, "empty list, nothing allowed"},
    };
    for (const auto& c : cases) {
        setRights(c.noInsert, 0, c.noDelete);
        // Turns codes 1 to 4 into -1 to -4, so the condition CODIGO > 0 added below matches no row
        // while the table keeps its data.
        if (c.emptyList) exec("UPDATE ORVEK_VEN.CLIENTE_DEMO SET CODIGO = -CODIGO");
        list = ui::CreateForm<TF_DemoCliente>(&app);
        // Drops the closing bracket of kBase and puts it back after the condition, which places
        // the WHERE inside the sub-select. It must happen before Show, so that the list opens on
        // the changed statement.
        if (c.emptyList) list->MainTable.SQL().set(0, kBase.substr(0, kBase.size() - 1) + " WHERE CODIGO > 0)");
        list->Show();
        EXPECT_EQ(list->B_Novo->Enabled(), c.novo) << c.why;
        EXPECT_EQ(list->B_Altera->Enabled(), c.altera) << c.why;
        EXPECT_EQ(list->B_Exclui->Enabled(), c.exclui) << c.why;
        EXPECT_EQ(list->B_Print->Enabled(), c.print) << c.why;
        EXPECT_EQ(list->Novo1->Enabled(), c.novo) << c.why;
        EXPECT_EQ(list->Altera1->Enabled(), c.altera) << c.why;
        EXPECT_EQ(list->Exclui1->Enabled(), c.exclui) << c.why;
        EXPECT_EQ(list->Imprime1->Enabled(), c.print) << c.why;
        list->Free();
        // Cleared so that TearDown does not free the same form twice after the last case.
        list = nullptr;
        // Negating a second time restores the codes, so the next case starts from the original
        // rows.
        if (c.emptyList) exec("UPDATE ORVEK_VEN.CLIENTE_DEMO SET CODIGO = -CODIGO");
    }
}

// Rights and rows would both allow deleting here, yet the button keeps the state it was given
// before the show. B_Altera being enabled proves that the toolbar was still updated.
TEST_F(EntryGridTest, AHiddenButtonStaysHiddenAndUntouched) {
    list = ui::CreateForm<TF_DemoCliente>(&app);
    list->B_Exclui->SetVisible(false);
    list->B_Exclui->SetEnabled(false);
    list->Show();
    EXPECT_FALSE(list->B_Exclui->Visible());
    EXPECT_FALSE(list->B_Exclui->Enabled());
    EXPECT_TRUE(list->B_Altera->Enabled());
}

// A title click replaces the previous ordering instead of adding to it, so after NOME and then UF
// just UF remains. The WHERE marker stays in place although no filter is set.
TEST_F(EntryGridTest, TitleClicksLeaveOneOrderByBlock) {
    open();
    list->DBGrid1->ClickTitle(list->DBGrid1->ColumnByFieldName("NOME"));
    list->DBGrid1->ClickTitle(list->DBGrid1->ColumnByFieldName("UF"));
    EXPECT_EQ(sql(), (Strings{kBase, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"UF\""}));
    // GO sorts before MG and SP. Customers 1 and 3 share it, and 1 is expected in front.
    EXPECT_EQ(names().front(), "Frigorífico Alfa");
    list->DBGrid1->ClickTitle(list->DBGrid1->ColumnByFieldName("NOME"));
    EXPECT_EQ(names(), (Strings{"Açougue D'Ávila", "Casa Gama", "Frigorífico Alfa", "Mercado Beta"}));
    EXPECT_TRUE(errors.empty());
}

// Replaces the statement before the show with one that has no marker comments, then calls the
// title handler directly. Both markers must be added, so that later filters and sorts can find
// their blocks.
TEST_F(EntryGridTest, TitleClickOnAStatementWithoutMarkersAppendsThem) {
    list = ui::CreateForm<TF_DemoCliente>(&app);
    list->MainTable.SQL().setText("SELECT CODIGO, NOME, UF, LIMITE, CADASTRO FROM ORVEK_VEN.CLIENTE_DEMO");
    list->Show();
    list->CliqueTitulo(list->DBGrid1, list->DBGrid1->ColumnByFieldName("NOME"));
    EXPECT_EQ(sql(), (Strings{"SELECT CODIGO, NOME, UF, LIMITE, CADASTRO FROM ORVEK_VEN.CLIENTE_DEMO",
                              "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
}

// Unlike a plain title click, which writes no direction, the view handler takes ASC or DESC from
// the column. The sort order must therefore be set before the handler is called.
TEST_F(EntryGridTest, TitleClickOnAViewFollowsTheColumnsSortOrder) {
    list = ui::CreateForm<TF_DemoCliente>(&app);
    auto* view = new ui::Grid(list, list, "cxGrid1DBTableView1", ui::GridKind::TableView);
    view->AddColumn("colUf", "UF", "UF", 40);
    view->AddColumn("colNome", "NOME", "Nome", 200);
    view->SetDataSource(list->DS_MainTable);
    // The view stands where the list's own grid stood.
    list->DBGrid1->Hide();
    view->SetAlign(ui::Align::Client);
    list->Show();
    ui::GridColumn* nome = view->ColumnByFieldName("NOME");
    view->SetFocusedColumn(nome);
    nome->SetSortOrder(ui::SortOrder::Descending);
    // The view is passed by name, so this text has to match the one given when the view was
    // created.
    list->CliqueTituloCxGrid("cxGrid1DBTableView1", nome);
    EXPECT_EQ(sql().back(), "ORDER BY \"NOME\" DESC");
    EXPECT_EQ(names().front(), "Mercado Beta");
    nome->SetSortOrder(ui::SortOrder::Ascending);
    list->CliqueTituloCxGrid("cxGrid1DBTableView1", nome);
    EXPECT_EQ(sql().back(), "ORDER BY \"NOME\" ASC");
}

// Sorts first and filters afterwards, to show that the ORDER BY block survives the rewrite. UF =
// GO keeps customers 1 and 3, the name prefix adds customer 4, and Mercado Beta in SP drops out.
// The first criterion's connector is not written, and the values appear as parameters.
TEST_F(EntryGridTest, FilterRewritesTheWhereBlockAndKeepsTheOrder) {
    open();
    list->DBGrid1->ClickTitle(list->DBGrid1->ColumnByFieldName("NOME"));
    testsupport::DialogScript script;
    filter(script, {{"E", "UF", "IGUAL", "GO", ""}, {"OU", "NOME", "INICIADO", "Açougue", ""}});
    userClick(list->B_Filtro);
    EXPECT_EQ(sql(), (Strings{kBase, "/* Clausula WHERE */", "WHERE ", "\"UF\" = :CRIT1_1",
                              "OR \"NOME\" LIKE :CRIT2_1", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
    EXPECT_EQ(names(), (Strings{"Açougue D'Ávila", "Casa Gama", "Frigorífico Alfa"}));
    EXPECT_TRUE(errors.empty());
}

// Opens the filter three times: to confirm one criterion, to find it again and cancel, and to find
// nothing after closing the list. The inner blocks end one script before the next begins.
TEST_F(EntryGridTest, ConfirmedCriteriaComeBackAtTheNextFilterAndClosingForgetsThem) {
    open();
    {
        testsupport::DialogScript script;
        filter(script, {{"E", "UF", "IGUAL", "SP", ""}});
        userClick(list->B_Filtro);
    }
    {
        testsupport::DialogScript script;
        script.Modal("F_FiltroGlobal2", [](ui::Form& f) {
            auto& d = dynamic_cast<TF_FiltroGlobal2&>(f);
            EXPECT_EQ(d.Criterios().size(), 1u);
            EXPECT_EQ(d.Criterios()[0].valor1, "SP");
            return ui::mrCancel;
        });
        userClick(list->B_Filtro);
        EXPECT_EQ(names(), Strings{"Mercado Beta"}) << "Cancel changes nothing";
    }
    // The same form object is closed and shown again, so it is the closing, not a new form, that
    // empties the criteria.
    list->Close();
    list->Show();
    testsupport::DialogScript script;
    script.Modal("F_FiltroGlobal2", [](ui::Form& f) {
        EXPECT_TRUE(dynamic_cast<TF_FiltroGlobal2&>(f).Criterios().empty());
        return ui::mrCancel;
    });
    userClick(list->B_Filtro);
}

// Confirming an emptied dialog removes the whole WHERE block, marker included, and leaves the
// ordering alone.
TEST_F(EntryGridTest, FilterWithoutCriteriaShowsEveryRow) {
    open();
    testsupport::DialogScript script;
    filter(script, {{"E", "UF", "IGUAL", "MG", ""}});
    userClick(list->B_Filtro);
    // Stops here if the first filter did not narrow the list, since getting four rows back would
    // then prove nothing.
    ASSERT_EQ(names().size(), 1u);
    filter(script, {});
    userClick(list->B_Filtro);
    EXPECT_EQ(sql(), (Strings{kBase, "/* Clausula ORDER BY */", "ORDER BY \"CODIGO\""}));
    EXPECT_EQ(names().size(), 4u);
}

// Sets a working filter first, so that there is a statement to fall back on. The text "muito"
// cannot be compared with the numeric LIMITE, so a message appears and the GO rows stay listed.
TEST_F(EntryGridTest, BadCriterionShowsItsErrorAndKeepsThePreviousSql) {
    open();
    testsupport::DialogScript script;
    filter(script, {{"E", "UF", "IGUAL", "GO", ""}});
    userClick(list->B_Filtro);
    const Strings before = sql();
    filter(script, {{"E", "LIMITE", "MAIOR", "muito", ""}});
    script.Answer("Erro no Critério de Seleção!", ui::mrOk);
    userClick(list->B_Filtro);
    EXPECT_EQ(script.Last().type, ui::MsgDlgType::Error);
    EXPECT_EQ(sql(), before);
    EXPECT_EQ(names(), (Strings{"Frigorífico Alfa", "Casa Gama"}));
    EXPECT_TRUE(errors.empty());
}

// Customer 2 registered on 31/01/2024 at 18:30 and must still fall within a range ending that day,
// which a comparison with midnight would miss. Customer 3, on 01/02, and customer 4, with no date,
// stay out.
TEST_F(EntryGridTest, DatesAreReadAsDaysInTheShortFormat) {
    open();
    testsupport::DialogScript script;
    filter(script, {{"E", "CADASTRO", "ENTRE", "01/01/2024", "31/01/2024"}});
    userClick(list->B_Filtro);
    EXPECT_EQ(names(), (Strings{"Frigorífico Alfa", "Mercado Beta"})) << "both ends are inclusive days";
    filter(script, {{"E", "CADASTRO", "IGUAL", "2024-01-31", ""}});
    script.Answer("Data Inválida!\n\rFormato válido : DD/MM/AAAA", ui::mrOk);
    userClick(list->B_Filtro);
    EXPECT_EQ(names().size(), 2u) << "the list is unchanged";
    EXPECT_TRUE(errors.empty()) << "the abort is silent";
}

// Checks the defaults of a new row and then changes the comparison step by step. Going from ENTRE
// to IGUAL drops the second value and keeps the first; going on to NULO, which takes no value,
// drops that too.
TEST_F(EntryGridTest, NewCriterionDefaultsAndComparisonChangesClearValues) {
    open();
    testsupport::DialogScript script;
    script.Modal("F_FiltroGlobal2", [](ui::Form& f) {
        auto& d = dynamic_cast<TF_FiltroGlobal2&>(f);
        d.NavAdiciona->Click();
        EXPECT_EQ(d.Q_Criterio.FieldByName("CONECTOR").AsString(), "E");
        EXPECT_EQ(d.Q_Criterio.FieldByName("OPERADOR").AsString(), "IGUAL");
        EXPECT_EQ(d.Q_Criterio.FieldByName("CAMPO").AsString(), "CODIGO");
        d.DBComboBox2->Select(d.DBComboBox2->findText("ENTRE"));
        d.Q_Criterio.FieldByName("VALOR1").SetAsString("1");
        d.Q_Criterio.FieldByName("VALOR2").SetAsString("3");
        d.DBComboBox2->Select(d.DBComboBox2->findText("IGUAL"));
        EXPECT_TRUE(d.Q_Criterio.FieldByName("VALOR2").IsNull());
        EXPECT_EQ(d.Q_Criterio.FieldByName("VALOR1").AsString(), "1");
        d.DBComboBox2->Select(d.DBComboBox2->findText("NULO"));
        EXPECT_TRUE(d.Q_Criterio.FieldByName("VALOR1").IsNull());
        return ui::mrCancel;
    });
    userClick(list->B_Filtro);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
}

// One pass through search, alter, new and delete on the same open list. The steps build on each
// other: alter works on the row the search stopped at, and the final names include the altered
// one.
TEST_F(EntryGridTest, DemoScreensWorkTogether) {
    open();
    testsupport::DialogScript script;
    // Search: the search dialog finds one customer and the list goes to its row.
    script.Modal("F_PesquisaGlobal5", [](ui::Form& f) {
        auto& d = dynamic_cast<TF_PesquisaGlobal5&>(f);
        // Typed in lower case, yet it has to find "Casa Gama", customer 3.
        d.Word_Search->SetText("gama");
        d.B_Localiza->Click();
        return ui::mrNone;
    });
    userClick(list->B_Localiza);
    EXPECT_EQ(list->MainTable.FieldByName("CODIGO").AsInteger(), 3);

    // Alter through the editor's fields, then save.
    script.Modal("F_DemoClienteDetalhe", [this](ui::Form&) {
        auto* e = list->F_DemoClienteDetalhe;
        e->E_Nome->SetFocus();
        // Selecting first makes the typed text replace the old name instead of joining it.
        e->E_Nome->SelectAll();
        ui::TypeText(e->E_Nome, "Casa Gama Ltda");
        userClick(e->B_Grava);
        return ui::mrNone;
    });
    userClick(list->B_Altera);
    EXPECT_EQ(scalar("SELECT NOME FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = 3").toString(), "Casa Gama Ltda");

    // New, then cancel it by leaving without saving.
    script.Modal("F_DemoClienteDetalhe", [this](ui::Form&) {
        // Code 7 is not among the demo rows, so the insert would not clash on the key; it is
        // dropped because the question about saving is answered with no.
        list->MainTable.FieldByName("CODIGO") = 7;
        list->F_DemoClienteDetalhe->E_Nome->SetFocus();
        ui::TypeText(list->F_DemoClienteDetalhe->E_Nome, "Desistente");
        userClick(list->F_DemoClienteDetalhe->B_Sair);
        return ui::mrNone;
    });
    script.Answer("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    userClick(list->B_Novo);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.CLIENTE_DEMO").toInt(), 4);
    // The table and the list are checked separately: the abandoned row must be gone from the
    // list's own records too.
    EXPECT_EQ(list->MainTable.RecordCount(), 4);

    // Delete the current row.
    list->MainTable.Locate("CODIGO", 4);
    // The Locate above makes customer 4 current, and the delete button acts on the current row.
    script.Answer("Deseja excluir registro?", ui::mrYes);
    userClick(list->B_Exclui);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.CLIENTE_DEMO").toInt(), 3);
    EXPECT_EQ(names(), (Strings{"Frigorífico Alfa", "Mercado Beta", "Casa Gama Ltda"}));
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
}

// Leaving with an invalid UF stops at the field's own message. The script holds no reply to a
// question about saving, because none may come. The editor stays open, so the same modal step can
// correct the value and save.
TEST_F(EntryGridTest, AFieldRuleThatAbortsKeepsTheEditorOpenWithoutAsking) {
    open();
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", [this](ui::Form&) {
        auto* e = list->F_DemoClienteDetalhe;
        e->E_Uf->SetFocus();
        e->E_Uf->SelectAll();
        ui::TypeText(e->E_Uf, "X");
        userClick(e->B_Sair);
        EXPECT_FALSE(e->EndModal()) << "the rule aborted the close";
        EXPECT_EQ(list->MainTable.FieldByName("UF").AsString(), "X") << "the text reached its field";
        // The rejected "X" is still in the edit, so it is selected again before typing over it.
        e->E_Uf->SelectAll();
        ui::TypeText(e->E_Uf, "TO");
        userClick(e->B_Grava);
        return ui::mrNone;
    });
    script.Answer("UF inválida!", ui::mrOk);
    userClick(list->B_Altera);
    // Customer 1 is current after opening, because the list starts ordered by CODIGO.
    EXPECT_EQ(scalar("SELECT UF FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = 1").toString(), "TO");
}

// The preview is closed as soon as it appears; its title being the last one recorded shows that
// printing got that far without an error.
TEST_F(EntryGridTest, PrintShowsTheListingOfTheGrid) {
    open();
    testsupport::DialogScript script;
    script.Modal("F_Preview", ui::mrCancel);
    userClick(list->B_Print);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(script.Last().title, "F_Preview");
}

// Renders twice: the picture in the temporary folder is the one checked, while the copy under the
// build directory remains after that folder is removed.
TEST_F(EntryGridTest, RendersTheDemoListToAPicture) {
    open();
    const std::string png = dir.filePath("lista.png").toStdString();
    ui::RenderToPng(*list, png);
    // The directory macro has to be a string literal, since it is joined to the text at compile
    // time. The folder must exist before the picture is written.
    QDir().mkpath(CORVANTA_BINARY_DIR "/pictures");
    ui::RenderToPng(*list, CORVANTA_BINARY_DIR "/pictures/F_DemoCliente.png");
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 700);
}

// Leaves the editor without touching a value. The single recorded window is the editor itself, so
// no question about saving came up.
TEST_F(EntryGridTest, EditorKeysMoveOnWithEnterAndLeaveWithEscape) {
    open();
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", [this](ui::Form&) {
        auto* e = list->F_DemoClienteDetalhe;
        EXPECT_TRUE(e->E_Nome->Focused()) << "the show focuses the first field";
        ui::PressKey(e->E_Nome, ui::VK_RETURN);
        EXPECT_TRUE(e->E_Uf->Focused()) << "Enter moves to the next field";
        ui::PressKey(e->E_Uf, ui::VK_ESCAPE);
        return ui::mrNone;
    });
    userClick(list->B_Altera);
    EXPECT_EQ(script.Shown().size(), 1u) << "nothing changed, nothing asked";
}
