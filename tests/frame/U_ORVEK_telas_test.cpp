/*
 * Covers two helpers of data entry screens: HabilitaControles, which locks and unlocks the
 * controls of a form, and RegistroAlterado, which tells whether the current record of a query
 * holds unsaved changes. The form tests build real controls nested in containers and compare their
 * state after locking and after unlocking. The record tests take a query with cached updates
 * through editing and inserting and cancel each change instead of posting it, so the next check
 * starts from the stored data.
 */
#include <gtest/gtest.h>

#include "frame/C_Form5.h"
#include "frame/U_ORVEK.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grid.h"
#include "support/MemoryDatabase.h"

namespace {

struct Tela : ::testing::Test {
    ui::Application app{"Teste"};
};

TEST_F(Tela, HabilitaControlesActsByClassAtAnyDepth) {
    auto* f = ui::CreateForm<TF_Single_Form5>(&app);
    auto* painel = new ui::Panel(f, f, "Painel");
    // The group sits in the panel and the panel in the form, so controls inside the group are
    // reached only by descending through two containers.
    auto* grupo = new ui::GroupBox(f, painel, "Grupo");
    auto* edit = new ui::Edit(f, grupo, "Edit1");
    auto* memo = new ui::Memo(f, painel, "Memo1");
    auto* botao = new ui::Button(f, painel, "Button1");
    auto* check = new ui::CheckBox(f, grupo, "CheckBox1");
    auto* data = new ui::DateEdit(f, grupo, "Data1");
    auto* combo = new ui::ComboBox(f, painel, "Combo1");
    auto* rotulo = new ui::Label(f, painel, "Label1");

    HabilitaControles(f, false);
    EXPECT_TRUE(edit->ReadOnly()) << "an edit becomes read-only";
    EXPECT_TRUE(edit->Enabled()) << "an edit stays enabled";
    EXPECT_FALSE(memo->Enabled());
    EXPECT_FALSE(botao->Enabled());
    EXPECT_FALSE(check->Enabled());
    EXPECT_FALSE(data->Enabled());
    // B_Sair is not created here; it comes with the form class, so locking a form takes in its
    // exit button too.
    EXPECT_FALSE(f->B_Sair->Enabled()) << "speed buttons too";
    EXPECT_TRUE(combo->Enabled()) << "a plain combo is not in the list";
    EXPECT_TRUE(rotulo->Enabled());
    EXPECT_TRUE(painel->Enabled()) << "containers themselves are left alone";

    // Unlocking has to undo both kinds of lock: it clears ReadOnly on edits and sets Enabled on
    // the others.
    HabilitaControles(f, true);
    EXPECT_FALSE(edit->ReadOnly());
    EXPECT_TRUE(memo->Enabled());
    EXPECT_TRUE(check->Enabled());
    f->Free();
}

TEST_F(Tela, HabilitaControlesDisablesEveryKindOfGrid) {
    auto* f = ui::CreateForm<TF_Single_Form5>(&app);
    auto* painel = new ui::Panel(f, f, "Painel");
    struct {
        ui::GridKind kind;
        const char* why;
    } cases[] = {
        {ui::GridKind::DBGrid, "the plain data grid"},
        {ui::GridKind::TableView, "a table view"},
        {ui::GridKind::BandedTableView, "a banded table view"},
    };
    std::vector<ui::Grid*> grades;
    // The grids are made in the order of the cases, so one index serves both arrays in the checks
    // below.
    for (const auto& c : cases) grades.push_back(new ui::Grid(f, painel, std::string("Grade_") + c.why, c.kind));

    HabilitaControles(f, false);
    for (std::size_t i = 0; i < grades.size(); ++i) EXPECT_FALSE(grades[i]->Enabled()) << cases[i].why;
    HabilitaControles(f, true);
    for (std::size_t i = 0; i < grades.size(); ++i) EXPECT_TRUE(grades[i]->Enabled()) << cases[i].why;
    f->Free();
}

class Registro : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::OpenInMemory(database_);
        database_.Execute("create table item (codigo integer, nome varchar(20), obs blob)");
        database_.Execute("insert into item values (1, 'A', null)");
        q_.SQL().add("select * from item");
        q_.CachedUpdates = true;
    }
    // The query is declared after the database it refers to by name, so it is destroyed first.
    db::Database database_{"Data_Base"};
    db::Query q_{"Data_Base"};
};

TEST_F(Registro, RegistroAlteradoFollowsTheStateAndTheValues) {
    // A null pointer and a closed query are both accepted and count as unchanged, so callers need
    // no check of their own.
    EXPECT_FALSE(RegistroAlterado(nullptr)) << "missing query";
    EXPECT_FALSE(RegistroAlterado(&q_)) << "closed query";
    q_.Open();
    EXPECT_FALSE(RegistroAlterado(&q_)) << "browse state";
    q_.Edit();
    EXPECT_FALSE(RegistroAlterado(&q_)) << "editing, nothing changed";
    // The comparison is by value, not by whether a field was written: "A" over a stored "A" is no
    // change, "B" is one.
    q_.FieldByName("NOME").SetAsString("A");
    EXPECT_FALSE(RegistroAlterado(&q_)) << "same text written back";
    q_.FieldByName("NOME").SetAsString("B");
    EXPECT_TRUE(RegistroAlterado(&q_)) << "a changed value";
    // Cancel discards the "B", so the next edit starts from the stored row and the BLOB is the
    // sole difference.
    q_.Cancel();
    q_.Edit();
    q_.FieldByName("OBS").SetAsString("texto");
    EXPECT_TRUE(RegistroAlterado(&q_)) << "a written BLOB";
    q_.Cancel();
    q_.Insert();
    // A new record has no stored values to compare with, so it counts as changed once a field is
    // no longer null.
    EXPECT_FALSE(RegistroAlterado(&q_)) << "inserting with every field null";
    q_.FieldByName("CODIGO").SetAsInteger(2);
    EXPECT_TRUE(RegistroAlterado(&q_)) << "inserting with a value";
    q_.Cancel();
}

TEST_F(Registro, RegistroAlteradoOnAnEmptyQueryIsFalseUntilInserting) {
    database_.Execute("delete from item");
    q_.Open();
    // The open query has no current record here, and the call must still answer false instead of
    // failing on a field.
    EXPECT_FALSE(RegistroAlterado(&q_));
    q_.Insert();
    q_.FieldByName("NOME").SetAsString("N");
    EXPECT_TRUE(RegistroAlterado(&q_));
    q_.Cancel();
}

}  // namespace
