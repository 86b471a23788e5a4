/*
 * Runs the older search dialogs and the XE one the way a caller would: a form is created, a script
 * is registered for its modal run, and Open then plays the script and hands the chosen field back
 * in `result`. The script has to be registered before Open, because the clicks and checks in the
 * lambda happen while Open is still running. The last test leaves searching aside and takes the
 * permanent dialogs through creation and release.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobalXE.h"
#include "framework/PesquisasPermanentes.h"
#include "support/DialogScript.h"

using namespace frameworktest;
using Strings = std::vector<std::string>;

namespace {

class OutrasPesquisasTest : public FrameworkTest {};

}  // namespace

TEST_F(OutrasPesquisasTest, TheEarlierDialogKeepsRowidAndNeverClosesBySearching) {
    auto* dialog = ui::CreateForm<TF_PesquisaGlobal2>(&app);
    core::Variant result;
    testsupport::DialogScript script;
    script.Modal("F_PesquisaGlobal2", [&](ui::Form&) {
        EXPECT_EQ(dialog->ComboBox1->Items(), (Strings{"ROWID", "CODIGO", "NOME"}));
        EXPECT_EQ(dialog->ComboBox2->Text(), "Contendo");
        EXPECT_EQ(dialog->B_Pesquisa->Caption(), "&Pesquisar");
        dialog->ComboBox1->SetItemIndex(2);
        dialog->Word_Search->SetText("beta");
        userClick(dialog->B_Pesquisa);
        EXPECT_EQ(dialog->Query.RecordCount(), 1);
        EXPECT_EQ(dialog->ModalResult(), ui::mrNone) << "a single hit does not close it";
        // The handler takes the key by reference, and the temporary Word lives until the call
        // ends. Enter on the grid picks the row here, since the search left the dialog open.
        dialog->DBGrid1KeyDown(*std::make_unique<ui::Word>(ui::VK_RETURN), 0);
        return ui::mrNone;
    });
    // Result field 2 counts from one, so among ROWID, CODIGO, NOME it is CODIGO. The combo box
    // index 2 used in the script counts from zero and means NOME.
    dialog->Open("SELECT ROWID, CODIGO, NOME FROM ORVEK_VEN.CLIENTE_DEMO", 2, result, pgWordSearch, 1, 3);
    EXPECT_EQ(result.toInt(), 2);
    dialog->Free();
}

TEST_F(OutrasPesquisasTest, TheOldestDialogSearchesItsCallersQueryAndTogglesTheOrder) {
    auto* dialog = ui::CreateForm<TF_PesquisaGlobal>(&app);
    // The bound text is upper-cased, so the statement compares UPPER(NOME); where LIKE is
    // case-sensitive, "%GA%" would miss "Casa Gama" in the plain column.
    dialog->Query.SQL().setText("SELECT CODIGO, NOME FROM ORVEK_VEN.CLIENTE_DEMO WHERE UPPER(NOME) LIKE :WordSearch");
    dialog->ResultField = 2;
    dialog->WordSearch = true;
    core::Variant result;
    testsupport::DialogScript script;
    script.Modal("F_PesquisaGlobal", [&](ui::Form&) {
        EXPECT_EQ(dialog->Query.RecordCount(), 4) << "an empty text finds every row";
        dialog->Word_Search->SetText(" ga ");
        userClick(dialog->B_Pesquisa);
        EXPECT_EQ(dialog->Query.ParamByName("WordSearch").AsString(), "%GA%");
        EXPECT_EQ(dialog->Query.RecordCount(), 1);
        dialog->DBGrid1->ClickTitle(dialog->DBGrid1->ColumnByFieldName("NOME"));
        EXPECT_NE(dialog->Query.SQL().text().find("order by \"NOME\" ASC /* ORDER ASC */"), std::string::npos);
        dialog->DBGrid1->ClickTitle(dialog->DBGrid1->ColumnByFieldName("NOME"));
        EXPECT_NE(dialog->Query.SQL().text().find("order by \"NOME\" DESC /* ORDER DESC */"), std::string::npos);
        EXPECT_EQ(dialog->Query.RecordCount(), 1) << "the parameter is kept";
        userClick(dialog->B_OK);
        return ui::mrNone;
    });
    dialog->Open(result);
    EXPECT_EQ(result.toString(), "Casa Gama");
    EXPECT_EQ(dialog->GetResults(1).toInt(), 3);
    EXPECT_TRUE(errors.empty());
    dialog->Free();
}

TEST_F(OutrasPesquisasTest, TheXEDialogNeedsAConnectionThisLibraryDoesNotHave) {
    auto* dialog = ui::CreateForm<TF_PesquisaGlobalXE>(&app);
    core::Variant result;
    testsupport::DialogScript script;
    EXPECT_THROW(dialog->Open("SELECT 1 X FROM DUAL", 1, result, "", pgSingle, 1, 1), core::Exception);
    dialog->Free();
}

TEST_F(OutrasPesquisasTest, TheLibraryCreatesTheSearchDialogsInOrder) {
    std::vector<std::string> names;
    for (auto& o : ObjetosPermanentesPesquisa()) {
        o.cria(&app);
        names.push_back(o.atual()->Name());
    }
    EXPECT_EQ(names, (Strings{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobalXE"}));
    EXPECT_EQ(F_PesquisaGlobal5->Owner(), &app);
    // Free comes before limpa, because limpa clears the pointer that atual() reads.
    for (auto& o : ObjetosPermanentesPesquisa()) {
        o.atual()->Free();
        o.limpa();
    }
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
}
