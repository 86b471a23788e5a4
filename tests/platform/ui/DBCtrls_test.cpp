/*
 * Checks how data-aware controls and the current row of a dataset exchange values. The fixture
 * binds one edit to CLIENTE through a data source and adds an unbound edit that serves to take the
 * focus away. Typing puts the row into editing but leaves the text in the control; losing the
 * focus or posting the row then writes it to the field. In the other direction, scrolling, closing
 * the query or freeing the data source changes what the control shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Input.h"
#include "ui_db_fixture.h"

namespace {

using namespace ui;

struct DBCtrlsTest : UiDbTest {
    DBEdit* E_Cliente = nullptr;
    Edit* E_Outro = nullptr;
    void SetUp() override {
        // The base SetUp must come first: the form, query and data source used below belong to the
        // base fixture.
        UiDbTest::SetUp();
        E_Cliente = new DBEdit(form, form, "E_Cliente");
        E_Cliente->SetBounds(10, 10, 200, 22);
        E_Cliente->SetDataSource(DS_MainTable);
        E_Cliente->SetDataField("CLIENTE");
        E_Outro = new Edit(form, form, "E_Outro");
        E_Outro->SetBounds(10, 40, 200, 22);
        // The edit is already bound when the query opens, so it receives the first row through its
        // data source. The form is shown because the tests move the focus and send keystrokes.
        query->Open();
        form->Show();
    }
};

TEST_F(DBCtrlsTest, AnEditShowsTheCurrentRowAndFollowsScrolling) {
    EXPECT_EQ(E_Cliente->Text(), "Açougue Boi Gordo");
    query->Next();
    EXPECT_EQ(E_Cliente->Text(), "Mercado Central");
    query->Close();
    EXPECT_EQ(E_Cliente->Text(), "");
}

TEST_F(DBCtrlsTest, TypingEditsTheRowAndLeavingWritesTheField) {
    E_Cliente->SetFocus();
    // With everything selected, the typed text replaces the loaded name instead of being inserted
    // into it.
    E_Cliente->selectAll();
    TypeText(form, "Casa de Carnes");
    EXPECT_EQ(query->State(), db::DataSetState::Edit) << "typing puts the row into editing";
    EXPECT_EQ(E_Cliente->Text(), "Casa de Carnes");
    EXPECT_EQ(query->FieldByName("CLIENTE").AsString(), "Açougue Boi Gordo") << "not yet written";
    E_Outro->SetFocus();
    EXPECT_EQ(query->FieldByName("CLIENTE").AsString(), "Casa de Carnes");
    query->Post();
    query->ApplyUpdates();
    query->CommitUpdates();
    // The value is read back with a select of its own, not through the dataset, so it shows what
    // reached the table after Post, ApplyUpdates and CommitUpdates.
    EXPECT_EQ(scalar("select cliente from pedido where id = 1"), "Casa de Carnes");
}

// The first keystroke puts the row into editing, which re-reads it into the memo: the
// keystrokes after it still follow the first one.
TEST_F(DBCtrlsTest, TypingIntoADataAwareMemoKeepsTheOrderOfTheKeystrokes) {
    auto* memo = new DBMemo(form, form, "M_Cliente");
    memo->SetBounds(10, 70, 300, 60);
    memo->SetDataSource(DS_MainTable);
    memo->SetDataField("CLIENTE");
    memo->SetFocus();
    memo->selectAll();
    TypeText(form, "Açougue São Jorge, doca 3");
    EXPECT_EQ(query->State(), db::DataSetState::Edit);
    // Were the caret left at the start after the re-read, the letters would land before the first
    // one and give "çougue São Jorge, doca 3A".
    EXPECT_EQ(memo->Text(), "Açougue São Jorge, doca 3");
    E_Outro->SetFocus();
    EXPECT_EQ(query->FieldByName("CLIENTE").AsString(), "Açougue São Jorge, doca 3");
}

TEST_F(DBCtrlsTest, PostingTakesTheTextOfTheFocusedEdit) {
    E_Cliente->SetFocus();
    E_Cliente->selectAll();
    TypeText(form, "Frigorífico");
    // The focus has not moved, so no exit has written the text yet. Post itself has to collect it
    // from the edit before saving the row.
    query->Post();
    EXPECT_EQ(query->FieldByName("CLIENTE").AsString(), "Frigorífico");
}

TEST_F(DBCtrlsTest, ARefusedTextKeepsTheFocusAndTheText) {
    query->FieldByName("CLIENTE").OnValidate = [](db::Field& f) {
        if (f.AsString() == "X") throw core::Exception("Cliente inválido");
    };
    std::vector<std::string> errors;
    // The validation error is raised while the Tab key is being handled and arrives here instead
    // of in the test body, so it is collected and compared afterwards.
    app.OnException = [&](const std::exception& e) { errors.push_back(e.what()); };
    E_Cliente->SetFocus();
    E_Cliente->selectAll();
    TypeText(form, "X");
    // Tab tries to leave the edit, which writes "X" and is refused by OnValidate. The focus stays,
    // and the rejected text is kept for correction instead of being replaced by the row's value.
    PressKey(form, VK_TAB);
    EXPECT_EQ(errors, (std::vector<std::string>{"Cliente inválido"}));
    EXPECT_EQ(form->ActiveControl(), E_Cliente);
    EXPECT_EQ(E_Cliente->Text(), "X");
}

// The record editor's pending-exit step on a data-aware edit: with its exit handler detached,
// taking the focus away writes the typed text into the field and runs nothing else.
TEST_F(DBCtrlsTest, TakingTheFocusAwayWritesTheTextWithTheExitHandlerDetached) {
    int exits = 0;
    E_Cliente->OnExit = [&] { ++exits; };
    E_Cliente->SetFocus();
    E_Cliente->selectAll();
    TypeText(form, "Casa Nova");
    // The control is remembered before the focus is cleared, because ActiveControl could not name
    // it afterwards.
    Control* focused = form->ActiveControl();
    // exchange empties OnExit and keeps the old handler, so the focus change below writes the
    // field while exits stays 0. The handler is then run by hand, put back, and counted exactly
    // once.
    NotifyEvent handler = std::exchange(E_Cliente->OnExit, nullptr);
    form->SetActiveControl(nullptr);
    EXPECT_EQ(query->FieldByName("CLIENTE").AsString(), "Casa Nova");
    EXPECT_EQ(exits, 0);
    handler();
    E_Cliente->OnExit = handler;
    focused->SetFocus();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(form->ActiveControl(), E_Cliente);
}

TEST_F(DBCtrlsTest, CheckBoxesAndCombosWriteTheirFields) {
    auto* cb = new DBCheckBox(form, form, "cb_Imprime", "Imprime");
    cb->SetBounds(10, 70, 100, 17);
    cb->SetDataSource(DS_MainTable);
    cb->SetDataField("IMPRIME");
    EXPECT_FALSE(cb->Checked());
    // Unlike the edit, the check box writes its field at once, with no change of focus.
    cb->SetChecked(true);
    EXPECT_EQ(query->FieldByName("IMPRIME").AsString(), "1");
    query->Post();
    query->Last();
    EXPECT_FALSE(cb->Checked());
    // This lands on the next to last row, not on the one edited above, so the tick comes from that
    // row's stored value.
    query->Prior();
    EXPECT_TRUE(cb->Checked()) << "row 3 was saved with '1'";

    auto* combo = new DBComboBox(form, form, "cb_Situacao");
    combo->SetBounds(10, 100, 150, 21);
    combo->SetItems({"Pendente", "Aprovado", "Cancelado"});
    combo->SetDataSource(DS_MainTable);
    combo->SetDataField("SITUACAO");
    EXPECT_EQ(combo->Text(), "Cancelado");
    // Select stands for the user's pick. The row was not being edited after the move, so the pick
    // also has to start editing before it can write.
    combo->Select(1);
    EXPECT_EQ(query->FieldByName("SITUACAO").AsString(), "Aprovado");
}

TEST_F(DBCtrlsTest, ALookupComboListsAnotherDatasetAndWritesTheKey) {
    database->Execute("create table empresa (codigo number(3), nome varchar2(30))");
    database->Execute("insert into empresa values (1, '( 01) Matriz')");
    database->Execute("insert into empresa values (2, '( 02) Filial')");
    db::Query empresas("Data_Base");
    empresas.SQL().add("select codigo, nome from empresa order by codigo");
    ui::DataSource DS_Empresa(nullptr, "DS_Empresa", &empresas);
    auto* combo = new LookupComboBox(form, form, "ComboEmpresa");
    combo->KeyField = "CODIGO";
    combo->ListField = "NOME";
    // The list source is attached while its dataset is still closed; the items appear when Open
    // announces the rows.
    combo->SetListSource(&DS_Empresa);
    empresas.Open();
    EXPECT_EQ(combo->Items(), (std::vector<std::string>{"( 01) Matriz", "( 02) Filial"}));
    // No data source is set on this combo, so the key is held by the combo itself. Key 2 is looked
    // up in CODIGO and shown as the matching NOME.
    combo->SetKeyValue(2);
    EXPECT_EQ(combo->Text(), "( 02) Filial");
    EXPECT_EQ(combo->KeyValue().toInt(), 2);
    // The form outlives this test body, but the query and its data source are locals. Freeing the
    // combo first keeps it from holding a list source that is gone.
    combo->Free();
}

TEST_F(DBCtrlsTest, ControlsLetGoOfADataSourceThatIsFreed) {
    DS_MainTable->Free();
    DS_MainTable = nullptr;
    EXPECT_EQ(E_Cliente->Text(), "");
    query->Next();  // nobody listens any more
    // Freeing the edit after its data source checks that its own destruction no longer reaches for
    // the source.
    E_Cliente->Free();
}

}  // namespace
