// Typing as a clerk types: every printable ASCII character and the Portuguese letters, sent as a
// Brazilian ABNT2 keyboard delivers them, reach each kind of edit the screens use; the form's
// key handlers never see a navigation or editing key the user did not press, and no shortcut
// of the form runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <set>
#include <string>
#include <vector>

#include "FrameworkFixture.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/NumEdit.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "support/DialogScript.h"
#include "support/Teclado.h"

using namespace frameworktest;
using testsupport::Acentos;

namespace {

std::string TodoAscii() {
    std::string s;
    for (char c = 0x20; c < 0x7F; ++c) s += c;
    return s;
}
const std::string kAscii = TodoAscii();
const std::string kPortugues = "áàâãéêíóôõúüç ÁÀÂÃÉÊÍÓÔÕÚÜÇ";

const std::set<ui::Word> kTeclasDeComando = {
    ui::VK_INSERT, ui::VK_DELETE, ui::VK_HOME, ui::VK_END,   ui::VK_LEFT,   ui::VK_UP,
    ui::VK_RIGHT,  ui::VK_DOWN,   ui::VK_PRIOR, ui::VK_NEXT, ui::VK_RETURN,
};

// What the form's handlers and shortcuts received while the user typed.
struct Gravacao {
    std::vector<ui::Word> down, up;
    std::u16string press;
    std::vector<std::string> atalhos;
    void limpa() { *this = {}; }
    std::vector<ui::Word> comandos() const {
        std::vector<ui::Word> out;
        for (ui::Word k : down)
            if (kTeclasDeComando.count(k)) out.push_back(k);
        for (ui::Word k : up)
            if (kTeclasDeComando.count(k)) out.push_back(k);
        return out;
    }
};

// Records the keys the form gets (key preview), keeping any handler that was there.
void GravaForm(ui::Form* form, Gravacao& g) {
    form->KeyPreview = true;
    auto down = form->OnKeyDown;
    form->OnKeyDown = [&g, down](ui::Word& key, ui::ShiftState shift) {
        g.down.push_back(key);
        if (down) down(key, shift);
    };
    auto up = form->OnKeyUp;
    form->OnKeyUp = [&g, up](ui::Word& key, ui::ShiftState shift) {
        g.up.push_back(key);
        if (up) up(key, shift);
    };
    auto press = form->OnKeyPress;
    form->OnKeyPress = [&g, press](char16_t& key) {
        g.press += key;
        if (press) press(key);
    };
}

// A control's own key-down handler seeing a command key counts as a shortcut run.
void GravaControle(ui::Control* control, Gravacao& g) {
    auto cdown = control->OnKeyDown;
    control->OnKeyDown = [&g, cdown](ui::Word& key, ui::ShiftState shift) {
        if (kTeclasDeComando.count(key)) g.atalhos.push_back("OnKeyDown do controle com " + std::to_string(key));
        if (cdown) cdown(key, shift);
    };
}

// The shortcuts a list screen binds to command keys; typing must run none.
void Atalhos(ui::Form* form, Gravacao& g) {
    auto* menu = new ui::PopupMenu(form, "PopupMenuAtalhos");
    const char* teclas[] = {"Ins", "Del", "Home", "End", "Left", "Up", "Right", "Down", "PgUp", "PgDn", "Ctrl+Del"};
    int n = 0;
    for (const char* t : teclas) {
        auto* item = new ui::MenuItem(menu, "Atalho" + std::to_string(++n), t, ui::TextToShortCut(t));
        item->OnClick = [&g, t] { g.atalhos.push_back(t); };
    }
    ui::SetPopupMenu(form, menu);
}

class DigitacaoTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        exec("CREATE TABLE ORVEK_VEN.DIGITACAO_DEMO (ID NUMBER(10) PRIMARY KEY, TEXTO VARCHAR2(400))");
        exec("INSERT INTO ORVEK_VEN.DIGITACAO_DEMO VALUES (1, NULL)");
        query.Name = "Q_Digitacao";
        query.SQL().setText("SELECT ID, TEXTO FROM ORVEK_VEN.DIGITACAO_DEMO");
        query.CachedUpdates = true;
        query.UpdateObject = &update;
        update.ModifySQL.setText("UPDATE ORVEK_VEN.DIGITACAO_DEMO SET TEXTO = :TEXTO WHERE ID = :OLD_ID");
        form = ui::CreateForm<ui::Form>(&app, "F_Gravador");
        form->SetClientSize(640, 420);
        fonte = new ui::DataSource(form, "DS_Digitacao", &query);
        edit = new ui::Edit(form, form, "E_Texto");
        edit->SetBounds(10, 10, 600, 22);
        dbedit = new ui::DBEdit(form, form, "DBEdit_Texto");
        dbedit->SetBounds(10, 40, 600, 22);
        dbedit->SetDataSource(fonte);
        dbedit->SetDataField("TEXTO");
        numero = new TNumEdit(form, form, "NumEdit_Valor");
        numero->SetBounds(10, 70, 120, 22);
        numero->SetDecimals(2);
        data = new ui::DateEdit(form, form, "DateEdit_Entrega");
        data->SetBounds(140, 70, 120, 22);
        combo = new ui::ComboBox(form, form, "ComboBox_Texto");
        combo->SetBounds(10, 100, 600, 22);
        memo = new ui::Memo(form, form, "Memo_Obs");
        memo->SetBounds(10, 130, 600, 60);
        grid = new ui::Grid(form, form, "DBGrid_Texto", ui::GridKind::DBGrid);
        grid->SetBounds(10, 200, 600, 200);
        coluna = grid->AddColumn("DBGrid_TextoTEXTO", "TEXTO", "Texto", 560);
        grid->SetDataSource(fonte);
        query.Open();
        Atalhos(form, g);
        GravaForm(form, g);
        for (ui::Control* c : std::vector<ui::Control*>{edit, dbedit, numero, data, combo, memo, grid}) GravaControle(c, g);
        form->Show();
    }
    void TearDown() override {
        form->Free();
        FrameworkTest::TearDown();
    }
    void entra(ui::Control* c) {
        c->SetFocus();
        g.limpa();
    }
    std::string cell() {
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return editor ? editor->text().toStdString() : "(sem editor)";
    }

    db::Query query{"Data_Base"};
    db::UpdateSql update;
    ui::Form* form = nullptr;
    ui::DataSource* fonte = nullptr;
    ui::Edit* edit = nullptr;
    ui::DBEdit* dbedit = nullptr;
    TNumEdit* numero = nullptr;
    ui::DateEdit* data = nullptr;
    ui::ComboBox* combo = nullptr;
    ui::Memo* memo = nullptr;
    ui::Grid* grid = nullptr;
    ui::GridColumn* coluna = nullptr;
    Gravacao g;
    Gravacao visto;  // what was seen while typing, before any key that ends the typing
};

std::u16string U16(const std::string& s) { return QString::fromStdString(s).toStdU16String(); }

}  // namespace

TEST_F(DigitacaoTest, EveryCharacterReachesEachKindOfEditAndNoCommandKeyRuns) {
    struct Caso {
        const char* kind;
        std::string typed;
        std::string expected;  // what the edit shows
    };
    // The plain, data-aware, combo, memo and grid-cell edits keep every character as typed; the
    // numeric edit a decimal number with its comma; the date edit (the masked field of the
    // screens) a date with its slashes.
    const std::string tudo = kAscii + kPortugues;
    const Caso casos[] = {
        {"edit", tudo, tudo},
        {"edit", "OC-7782", "OC-7782"},
        {"edit", "23.456.789/0001-01", "23.456.789/0001-01"},
        {"dbedit", tudo, tudo},
        {"dbedit", "Açougue São Jorge", "Açougue São Jorge"},
        {"combo", tudo, tudo},
        {"memo", tudo, tudo},
        {"grid", tudo, tudo},
        {"grid", "123.456.789-09", "123.456.789-09"},
        {"numero", "-1234,56", "-1234,56"},
        {"numero", "1234.5", "1234,5"},
        {"data", "27/12/2026", "27/12/2026"},
        {"data", "5/3/2026", "05/03/2026"},
    };
    for (Acentos acentos : {Acentos::ComoComposicao, Acentos::ComoTecla}) {
        for (const Caso& c : casos) {
            const std::string kind = c.kind;
            SCOPED_TRACE(kind + " <- " + c.typed + (acentos == Acentos::ComoTecla ? " (teclas)" : " (composição)"));
            std::string shown;
            visto.limpa();
            if (kind == "edit") {
                edit->SetText("");
                entra(edit);
                testsupport::DigitaAbnt2(c.typed, acentos);
                shown = edit->Text();
            } else if (kind == "dbedit") {
                query.Edit();
                query.FieldByName("TEXTO").Clear();
                entra(dbedit);
                testsupport::DigitaAbnt2(c.typed, acentos);
                shown = dbedit->Text();
                dbedit->UpdateRecord();
                EXPECT_EQ(query.FieldByName("TEXTO").AsString(), c.expected);
                query.Cancel();
            } else if (kind == "combo") {
                combo->SetText("");
                entra(combo);
                testsupport::DigitaAbnt2(c.typed, acentos);
                shown = combo->Text();
            } else if (kind == "memo") {
                memo->Clear();
                entra(memo);
                testsupport::DigitaAbnt2(c.typed, acentos);
                shown = memo->Lines().empty() ? "" : memo->Lines().front();
            } else if (kind == "grid") {
                grid->SetFocus();
                grid->SetFocusedRow(0);
                grid->SetFocusedColumn(coluna);
                ui::PressKey(form, ui::VK_F2);  // the cell's editor opens
                if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) e->clear();
                g.limpa();
                testsupport::DigitaAbnt2(c.typed, acentos);
                shown = cell();
                visto = g;
                ui::PressKey(form, ui::VK_ESCAPE);
                query.Cancel();
            } else if (kind == "numero") {
                numero->SetText("");
                entra(numero);
                testsupport::DigitaAbnt2(c.typed, acentos);
                shown = numero->Text();
            } else if (kind == "data") {
                data->SetDate(core::EncodeDate(2026, 1, 1));
                entra(data);
                data->setSelectedSection(QDateTimeEdit::DaySection);  // as a click on the day
                testsupport::DigitaAbnt2(c.typed, acentos);
                shown = data->Caption();
            }
            if (kind != "grid") visto = g;
            EXPECT_EQ(shown, c.expected);
            EXPECT_EQ(visto.comandos(), std::vector<ui::Word>{}) << "a typed character acted as a command key";
            EXPECT_EQ(visto.atalhos, std::vector<std::string>{}) << "a typed character ran a shortcut";
            EXPECT_EQ(visto.press, U16(c.typed)) << "the key-press handler sees each character as typed";
        }
    }
    EXPECT_EQ(errors, std::vector<std::string>{});
}

// The punctuation keys get the codes the original's platform gave them on an ABNT2 keyboard.
TEST(VirtualKeys, PunctuationKeysHaveTheirOwnCodesAndNeverACommandKeysCode) {
    struct Caso {
        char16_t ch;
        ui::Word vk;
    };
    const Caso casos[] = {
        {u'-', ui::VK_OEM_MINUS},  {u'_', ui::VK_OEM_MINUS}, {u'.', ui::VK_OEM_PERIOD}, {u'>', ui::VK_OEM_PERIOD},
        {u',', ui::VK_OEM_COMMA},  {u'<', ui::VK_OEM_COMMA}, {u'=', ui::VK_OEM_PLUS},   {u'+', ui::VK_OEM_PLUS},
        {u';', ui::VK_OEM_2},      {u':', ui::VK_OEM_2},     {u'\'', ui::VK_OEM_3},     {u'"', ui::VK_OEM_3},
        {u'`', ui::VK_OEM_4},      {u']', ui::VK_OEM_5},     {u'}', ui::VK_OEM_5},      {u'[', ui::VK_OEM_6},
        {u'{', ui::VK_OEM_6},      {u'~', ui::VK_OEM_7},     {u'^', ui::VK_OEM_7},      {u'\\', ui::VK_OEM_102},
        {u'|', ui::VK_OEM_102},    {u'/', ui::VK_ABNT_C1},   {u'?', ui::VK_ABNT_C1},    {u'\u00C7', ui::VK_OEM_1},
        {u'!', '1'},               {u'"', ui::VK_OEM_3},     {u'#', '3'},               {u'$', '4'},
        {u'%', '5'},               {u'&', '7'},              {u'(', '9'},               {u')', '0'},
        {u'*', '8'},               {u'@', '2'},              {u'\u00C3', 'A'},          {u'\u00C9', 'E'},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(ui::VirtualKeyOf(c.ch, 0), c.vk) << "character " << static_cast<int>(c.ch);
        EXPECT_EQ(ui::VirtualKeyOf(c.ch, Qt::ShiftModifier), c.vk) << "character " << static_cast<int>(c.ch);
    }
    for (int ch = 0x20; ch <= 0xFF; ++ch) {
        if (ch == 0x20) continue;  // the space bar is VK_SPACE
        EXPECT_EQ(kTeclasDeComando.count(ui::VirtualKeyOf(ch, 0)), 0u) << "character " << ch;
    }
    EXPECT_EQ(ui::VirtualKeyOf(Qt::Key_Dead_Tilde, 0), ui::VK_OEM_7);
    EXPECT_EQ(ui::VirtualKeyOf(Qt::Key_Dead_Acute, 0), ui::VK_OEM_4);
    EXPECT_EQ(ui::VirtualKeyOf(Qt::Key_Insert, 0), ui::VK_INSERT);
    EXPECT_EQ(ui::VirtualKeyOf(Qt::Key_Delete, 0), ui::VK_DELETE);
    EXPECT_EQ(ui::VirtualKeyOf(Qt::Key_Minus, Qt::KeypadModifier), ui::VK_SUBTRACT);
}

// The search dialog's text takes the CNPJ as typed: its Enter shortcut and key-down handler
// ("Localizar") never run from a typed character.
TEST_F(DigitacaoTest, TheSearchDialogsTextTakesEveryCharacter) {
    auto* dialog = ui::CreateForm<TF_PesquisaGlobal5>(&app);
    Gravacao gd;
    GravaForm(dialog, gd);
    GravaControle(dialog->Word_Search, gd);
    core::Variant result;
    testsupport::DialogScript script;
    const std::string tudo = kAscii + kPortugues;
    script.Modal("F_PesquisaGlobal5", [&](ui::Form&) {
        const auto sql = dialog->Query.SQL().lines();
        for (const std::string& typed : {tudo, std::string("23.456.789/0001-01")}) {
            dialog->Word_Search->SetText("");
            dialog->Word_Search->SetFocus();
            gd.limpa();
            testsupport::DigitaAbnt2(typed);
            EXPECT_EQ(dialog->Word_Search->Text(), typed);
            EXPECT_EQ(gd.comandos(), std::vector<ui::Word>{});
            EXPECT_EQ(gd.atalhos, std::vector<std::string>{});
            EXPECT_EQ(dialog->Query.SQL().lines(), sql) << "no search ran while typing";
        }
        return ui::mrCancel;
    });
    dialog->Open("SELECT CODIGO, NOME FROM ORVEK_VEN.CLIENTE_DEMO", 1, result, "", pgWordSearch, 3, 2);
    EXPECT_TRUE(result.isNull());
    dialog->Free();
    EXPECT_EQ(errors, std::vector<std::string>{});
}
