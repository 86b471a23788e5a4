// Two desks on one record through the record editor base: the reload after a conflict reads the
// record by its key and stays on it, runs the opening steps again, and closes on a record that is
// gone; a block of the screen's own is no other user; the close question asks about every change
// the user would lose since the screen opened. The other desk is a second connection on the same
// database file.
#include <gtest/gtest.h>

#include "DemoForms.h"
#include "FrameworkFixture.h"
#include "framework/C_DetailGrid5.h"
#include "support/DialogScript.h"

using namespace frameworktest;

namespace {

constexpr const char* kPergunta = "Dados alterados. Deseja gravar o registro?";

class DetailGridMesas : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        makeList(list, upd);
        editor = ui::CreateForm<TF_DemoClienteDetalhe>(&app);
    }
    void TearDown() override {
        if (editor) editor->Free();
        list.Close();
        FrameworkTest::TearDown();
    }
    // The list searched as its screen does: the condition under the WHERE marker.
    void Pesquisa(const std::string& uf) {
        list.Close();
        list.SQL().setText(
            "SELECT * FROM (SELECT CODIGO, NOME, UF, LIMITE, CADASTRO FROM ORVEK_VEN.CLIENTE_DEMO)\n"
            "/* Clausula WHERE */\n"
            "WHERE UF = :UF\n"
            "/* Clausula ORDER BY */\n"
            "ORDER BY \"CODIGO\"");
        list.ParamByName("UF") = core::Variant(uf);
        list.Open();
    }
    void OutraMesa(const std::string& sql) { server->connect("ORVEK")->engine().run(sql); }
    std::string coluna(int codigo, const std::string& c) {
        return scalar("SELECT " + c + " FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = " + std::to_string(codigo)).toString();
    }

    db::Query list{"Data_Base"};
    db::UpdateSql upd;
    TF_DemoClienteDetalhe* editor = nullptr;
};

}  // namespace

// The other desk moved the record out of the list's search: the reload still reads that record,
// by its key, and the editor stays on it; a save afterwards writes that record and no other.
TEST_F(DetailGridMesas, TheReloadReadsTheRecordByItsKeyWhateverTheSearch) {
    const int codigo = 1;
    Pesquisa(coluna(codigo, "UF"));
    ASSERT_TRUE(list.Locate("CODIGO", core::Variant(codigo)));
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
        OutraMesa("UPDATE ORVEK_VEN.CLIENTE_DEMO SET UF = 'AC', NOME = 'Açougue São Jorge' WHERE CODIGO = " + std::to_string(codigo));
        ui::Application::Dispatch(editor, [&] { list.FieldByName("NOME") = core::Variant("Mercado Dois Irmãos"); });
        userClick(editor->B_Grava);
        EXPECT_TRUE(editor->IsModal()) << "the editor stays open";
        EXPECT_EQ(list.FieldByName("CODIGO").AsInteger(), codigo) << "the same record";
        EXPECT_EQ(list.FieldByName("UF").AsString(), "AC") << "as the other desk stored it";
        EXPECT_EQ(list.FieldByName("NOME").AsString(), "Açougue São Jorge");
        EXPECT_EQ(list.State(), db::DataSetState::Edit) << "back in editing";
        ui::Application::Dispatch(editor, [&] { list.FieldByName("NOME") = core::Variant("Mercado Três Irmãos"); });
        userClick(editor->B_Grava);
        return ui::mrNone;
    });
    script.Answer("foi alterado por outro usuário", ui::mrYes);
    editor->AlteraRegistro(list);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(coluna(codigo, "NOME"), "Mercado Três Irmãos");
    EXPECT_EQ(coluna(codigo, "UF"), "AC") << "the other desk's change stays";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.CLIENTE_DEMO WHERE NOME IN ('Mercado Dois Irmãos', 'Mercado Três Irmãos') AND CODIGO <> " + std::to_string(codigo)).toInt(),
              0)
        << "nothing landed in another record";
}

// A reload runs the screen's opening steps again (its show and after-scroll handlers), so the
// screen shows what opening the record afresh shows; what they write is no change of the user's.
TEST_F(DetailGridMesas, TheReloadRunsTheOpeningStepsAgain) {
    list.Open();
    int mostrado = 0, rolado = 0;
    editor->OnShow = [&] {
        ++mostrado;
        if (list.State() == db::DataSetState::Edit) list.FieldByName("LIMITE") = core::Variant(list.FieldByName("LIMITE").AsFloat());
    };
    list.AfterScroll = [&](db::DataSet&) { ++rolado; };
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
        EXPECT_EQ(mostrado, 1);
        const int rolagens = rolado;
        OutraMesa("UPDATE ORVEK_VEN.CLIENTE_DEMO SET NOME = 'Frigorífico Beta' WHERE CODIGO = 1");
        ui::Application::Dispatch(editor, [&] { list.FieldByName("NOME") = core::Variant("Frigorífico Gama"); });
        userClick(editor->B_Grava);
        EXPECT_EQ(mostrado, 2) << "the show handler ran again";
        EXPECT_GT(rolado, rolagens) << "the after-scroll handler ran again";
        EXPECT_EQ(list.FieldByName("NOME").AsString(), "Frigorífico Beta");
        userClick(editor->B_Sair);  // nothing of the user's is left: no question
        return ui::mrNone;
    });
    script.Answer("foi alterado por outro usuário", ui::mrYes);
    list.First();
    editor->AlteraRegistro(list);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    for (const ui::ShownDialog& d : script.Shown()) EXPECT_EQ(d.text.find(kPergunta), std::string::npos) << d.text;
    EXPECT_EQ(coluna(1, "NOME"), "Frigorífico Beta");
}

// The record is gone by the time it is reloaded: the editor says so, as a save would, and closes.
TEST_F(DetailGridMesas, AReloadOfARecordThatIsGoneClosesTheEditorWithTheMessage) {
    list.Open();
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
        ui::Application::Dispatch(editor, [&] { list.FieldByName("NOME") = core::Variant("Frigorífico Gama"); });
        OutraMesa("DELETE FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = 1");
        ui::Application::Dispatch(editor, [&] { editor->RecarregaRegistro(); });
        EXPECT_EQ(editor->ModalResult(), ui::mrCancel) << "the editor closes";
        return ui::mrNone;
    });
    script.Answer("O registro ORVEK_VEN.CLIENTE_DEMO (CODIGO = 1) foi excluído por outro usuário depois de lido. Nada foi gravado.", ui::mrOk);
    list.First();
    editor->AlteraRegistro(list);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = 1").toInt(), 0) << "nothing written back";
}

// The refusal names the field as the screen captions it, or names none: a column's name means
// nothing to the user.
TEST_F(DetailGridMesas, TheConflictMessageNamesTheFieldByItsCaptionOrNotAtAll) {
    struct Caso {
        const char* legenda;
        const char* esperado;
    };
    const Caso casos[] = {
        {"", "O registro ORVEK_VEN.CLIENTE_DEMO (CODIGO = 1) foi alterado por outro usuário depois de lido. Nada foi gravado"},
        {"Razão Social", "O registro ORVEK_VEN.CLIENTE_DEMO (CODIGO = 1) foi alterado por outro usuário depois de lido (Razão Social). Nada foi gravado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.legenda);
        exec("UPDATE ORVEK_VEN.CLIENTE_DEMO SET NOME = 'Frigorífico Alfa' WHERE CODIGO = 1");
        list.Close();
        list.Open();
        list.FieldByName("NOME").DisplayLabel = c.legenda;
        editor->MainTable = &list;
        list.First();
        editor->Altera();
        list.FieldByName("NOME") = core::Variant("Frigorífico Gama");
        OutraMesa("UPDATE ORVEK_VEN.CLIENTE_DEMO SET NOME = 'Frigorífico Beta' WHERE CODIGO = 1");
        testsupport::DialogScript script;
        script.Answer("foi alterado por outro usuário", ui::mrNo);
        EXPECT_THROW(editor->Grava(), core::Abort);
        ASSERT_FALSE(script.Shown().empty());
        EXPECT_EQ(script.Shown().front().text.find(c.esperado), 0u) << script.Shown().front().text;
        EXPECT_EQ(script.Shown().front().text.find("(NOME)"), std::string::npos);
        list.Cancel();
        list.CancelUpdates();
    }
}

// A block of the screen's own commits a change to the record: once the screen re-reads it, the
// save that follows is no conflict; another desk's change after that still is.
TEST_F(DetailGridMesas, TheScreensOwnBlockIsNotAnotherUser) {
    list.Open();
    editor->MainTable = &list;
    list.First();
    editor->Altera();
    list.FieldByName("NOME") = core::Variant("Frigorífico Gama");
    exec("BEGIN UPDATE ORVEK_VEN.CLIENTE_DEMO SET UF = 'AC' WHERE CODIGO = 1; COMMIT; END;");
    editor->RelerRegistro();
    EXPECT_EQ(list.FieldByName("UF").AsString(), "AC") << "what the block stored is what the screen shows";
    EXPECT_EQ(list.FieldByName("NOME").AsString(), "Frigorífico Gama") << "the screen's change stays";
    EXPECT_NO_THROW(editor->Grava());
    EXPECT_EQ(coluna(1, "NOME"), "Frigorífico Gama");
    EXPECT_EQ(coluna(1, "UF"), "AC");

    editor->Altera();
    list.FieldByName("NOME") = core::Variant("Frigorífico Delta");
    exec("BEGIN UPDATE ORVEK_VEN.CLIENTE_DEMO SET UF = 'AM' WHERE CODIGO = 1; COMMIT; END;");
    editor->RelerRegistro();
    OutraMesa("UPDATE ORVEK_VEN.CLIENTE_DEMO SET UF = 'PA' WHERE CODIGO = 1");
    testsupport::DialogScript script;
    script.Answer("foi alterado por outro usuário", ui::mrNo);
    EXPECT_THROW(editor->Grava(), core::Abort) << "the other desk's change is refused as one";
    EXPECT_EQ(coluna(1, "UF"), "PA");
    EXPECT_EQ(coluna(1, "NOME"), "Frigorífico Gama");
    list.Cancel();
    list.CancelUpdates();
}

// The close question: asked for a change made since the screen opened by the user's keys or by a
// handler the user's action ran, never for what the screen wrote while opening, a program write
// outside any action of the user's, or what a save already stored.
TEST_F(DetailGridMesas, TheCloseQuestionAsksAboutEveryChangeTheUserWouldLose) {
    struct Caso {
        const char* why;
        std::function<void()> passo;
        bool pergunta;
    };
    db::Query extra{"Data_Base"};
    extra.SQL().setText("SELECT CODIGO, NOME FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = 2");
    bool escreveAoAbrir = false;
    const Caso casos[] = {
        {"a handler run by the user's click writes the field",
         [&] { ui::Application::Dispatch(editor, [&] { list.FieldByName("UF") = core::Variant("AC"); }); }, true},
        {"a program write outside any action of the user's", [&] { list.FieldByName("UF") = core::Variant("AC"); }, false},
        {"the screen wrote it while opening", [] {}, false},
        {"the user changed it and a save stored it",
         [&] {
             ui::Application::Dispatch(editor, [&] { list.FieldByName("NOME") = core::Variant("Frigorífico Gama"); });
             editor->Grava();
             editor->Altera();
         },
         false},
        {"another dataset of the screen the user changed",
         [&] {
             ui::Application::Dispatch(editor, [&] {
                 extra.Edit();
                 extra.FieldByName("NOME") = core::Variant("Frigorífico Ômega");
             });
         },
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK_VEN.CLIENTE_DEMO SET NOME = 'Frigorífico Alfa', UF = 'PR' WHERE CODIGO = 1");
        list.Close();
        list.Open();
        extra.Close();
        extra.CachedUpdates = true;
        extra.Open();
        escreveAoAbrir = false;
        editor->OutrasTabelas = {&extra};
        editor->OnShow = [&] {
            if (escreveAoAbrir) ui::Application::Dispatch(editor, [&] { list.FieldByName("UF") = core::Variant("SC"); });
        };
        testsupport::DialogScript script;
        script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
            c.passo();
            userClick(editor->B_Sair);
            return ui::mrNone;
        });
        if (c.pergunta) script.Answer(kPergunta, ui::mrNo);
        list.First();
        escreveAoAbrir = std::string(c.why) == "the screen wrote it while opening";
        editor->AlteraRegistro(list);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        bool perguntou = false;
        for (const ui::ShownDialog& d : script.Shown()) perguntou = perguntou || d.text.find(kPergunta) != std::string::npos;
        EXPECT_EQ(perguntou, c.pergunta);
        if (extra.State() != db::DataSetState::Browse) extra.Cancel();
        editor->OutrasTabelas.clear();
    }
}
