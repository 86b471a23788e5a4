#include <gtest/gtest.h>

#include "DemoForms.h"
#include "FrameworkFixture.h"
#include "framework/C_DetailGrid5.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Screen.h"
#include "support/DialogScript.h"

using namespace frameworktest;

namespace {

class DetailGridTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        makeList(list, upd);
        list.Open();
        editor = ui::CreateForm<TF_DemoClienteDetalhe>(&app);
    }
    void TearDown() override {
        if (editor) editor->Free();
        list.Close();
        FrameworkTest::TearDown();
    }
    int count() { return scalar("SELECT COUNT(*) FROM ORVEK_VEN.CLIENTE_DEMO").toInt(); }
    std::string nome(int codigo) {
        return scalar("SELECT NOME FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = " + std::to_string(codigo)).toString();
    }

    db::Query list{"Data_Base"};
    db::UpdateSql upd;
    TF_DemoClienteDetalhe* editor = nullptr;
};

}  // namespace

TEST_F(DetailGridTest, NewRecordIsSavedAndCommittedWithTheHookInsideTheTransaction) {
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
        EXPECT_EQ(list.State(), db::DataSetState::Insert);
        list.FieldByName("CODIGO") = 10;
        list.FieldByName("NOME") = "Cliente Novo";
        userClick(editor->B_Grava);
        return ui::mrNone;
    });
    editor->NovoRegistro(list);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(nome(10), "Cliente Novo");
    EXPECT_EQ(editor->commits, std::vector<bool>{false});
    EXPECT_EQ(editor->inTransaction, std::vector<bool>{true});
    EXPECT_FALSE(database->InTransaction());
    EXPECT_FALSE(list.UpdatesPending());
    EXPECT_EQ(list.State(), db::DataSetState::Browse);
}

TEST_F(DetailGridTest, FailedSaveRollsBackKeepsTheRowEditingAndReachesTheErrorForm) {
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
        list.FieldByName("NOME") = "Alterado";
        editor->failHook = true;
        userClick(editor->B_Grava);
        EXPECT_EQ(errors, std::vector<std::string>{"Falha no gancho"});
        EXPECT_EQ(list.State(), db::DataSetState::Edit) << "the row is back in editing";
        EXPECT_FALSE(database->InTransaction());
        EXPECT_EQ(nome(1), "Frigorífico Alfa") << "rolled back";
        EXPECT_TRUE(editor->IsModal()) << "the form stays open";
        editor->failHook = false;
        userClick(editor->B_Grava);
        return ui::mrNone;
    });
    list.First();
    editor->AlteraRegistro(list);
    EXPECT_EQ(nome(1), "Alterado");
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(DetailGridTest, AFailedSaveInsideTheCallersTransactionLeavesItOpenForTheCaller) {
    database->StartTransaction();
    exec("INSERT INTO ORVEK_VEN.CLIENTE_DEMO (CODIGO, NOME) VALUES (50, 'Do chamador')");
    editor->MainTable = &list;
    list.First();
    editor->Altera();
    list.FieldByName("NOME") = core::Variant(core::Null);  // a NOT NULL column
    EXPECT_THROW(editor->Grava(), core::DatabaseError);
    EXPECT_TRUE(database->InTransaction()) << "the caller ends its own transaction";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = 50").toInt(), 1);
    EXPECT_EQ(list.State(), db::DataSetState::Edit);
    database->Rollback();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = 50").toInt(), 0);
    list.Cancel();
    list.CancelUpdates();
}

TEST_F(DetailGridTest, ASaveInsideTheCallersTransactionIsCommittedOrRolledBackByTheCaller) {
    struct Caso {
        bool callerCommits;
        std::string expectedUf;
        const char* why;
    };
    const Caso casos[] = {
        {true, "SC", "the caller's commit keeps the nested save with its own work"},
        {false, "SP", "the caller's rollback undoes the nested save too"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK_VEN.CLIENTE_DEMO SET UF = 'SP' WHERE CODIGO = 1");
        list.Close();
        list.Open();
        editor->MainTable = &list;
        editor->commits.clear();
        editor->inTransaction.clear();
        database->StartTransaction();
        exec("INSERT INTO ORVEK_VEN.CLIENTE_DEMO (CODIGO, NOME) VALUES (51, 'Do chamador')");
        list.First();
        editor->Altera();
        list.FieldByName("UF") = "SC";
        editor->Grava();
        EXPECT_TRUE(database->InTransaction()) << "not committed by the nested save";
        EXPECT_EQ(editor->inTransaction, std::vector<bool>{true}) << "the hook runs inside it";
        EXPECT_EQ(list.State(), db::DataSetState::Browse);
        if (c.callerCommits)
            database->Commit();
        else
            database->Rollback();
        EXPECT_EQ(scalar("SELECT UF FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = 1").toString(), c.expectedUf);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = 51").toInt(), c.callerCommits ? 1 : 0);
        exec("DELETE FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = 51");
    }
}

TEST_F(DetailGridTest, AHookThatCommitsItselfIsNotCommittedAgain) {
    editor->MainTable = &list;
    editor->OnCommit = [this](bool) { database->Commit(); };
    list.First();
    editor->Altera();
    list.FieldByName("UF") = "PR";
    editor->Grava();
    EXPECT_EQ(scalar("SELECT UF FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = 1").toString(), "PR");
    EXPECT_FALSE(list.UpdatesPending());
}

TEST_F(DetailGridTest, ClosingWithChangesAsksYesNoCancel) {
    struct Case {
        int answer;
        const char* nome;
        const char* why;
    };
    const Case cases[] = {
        {ui::mrYes, "Sim", "Yes saves and closes"},
        {ui::mrNo, "Frigorífico Alfa", "No discards and closes"},
    };
    for (const auto& c : cases) {
        exec("UPDATE ORVEK_VEN.CLIENTE_DEMO SET NOME = 'Frigorífico Alfa' WHERE CODIGO = 1");
        list.Close();
        list.Open();
        testsupport::DialogScript script;
        script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
            list.FieldByName("NOME").SetValueByUser(core::Variant("Sim"));
            userClick(editor->B_Sair);
            return ui::mrNone;
        });
        script.Answer("Dados alterados. Deseja gravar o registro?", c.answer);
        list.First();
        editor->AlteraRegistro(list);
        EXPECT_EQ(nome(1), c.nome) << c.why;
        EXPECT_EQ(list.State(), db::DataSetState::Browse) << c.why;
        EXPECT_FALSE(list.UpdatesPending()) << c.why;
        EXPECT_EQ(script.Shown().at(1).buttons.size(), 3u) << "Yes, No and Cancel";
    }
}

TEST_F(DetailGridTest, CancelInTheCloseQuestionKeepsTheFormOpen) {
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
        list.FieldByName("NOME").SetValueByUser(core::Variant("Talvez"));
        userClick(editor->B_Sair);
        EXPECT_FALSE(editor->EndModal()) << "Cancel keeps it open";
        EXPECT_EQ(list.State(), db::DataSetState::Edit);
        userClick(editor->B_Sair);
        return ui::mrNone;
    });
    script.Answer("Dados alterados", ui::mrCancel).Answer("Dados alterados", ui::mrNo);
    list.First();
    editor->AlteraRegistro(list);
    EXPECT_EQ(nome(1), "Frigorífico Alfa");
}

TEST_F(DetailGridTest, ClosingWithoutChangesAsksNothing) {
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
        list.FieldByName("NOME") = "Frigorífico Alfa";  // same text as read
        userClick(editor->B_Sair);
        return ui::mrNone;
    });
    list.First();
    editor->AlteraRegistro(list);
    EXPECT_EQ(script.Shown().size(), 1u);
}

TEST_F(DetailGridTest, NovoSavesTheRowAndStartsAnother) {
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
        list.FieldByName("CODIGO") = 20;
        list.FieldByName("NOME") = "Primeiro";
        userClick(editor->B_Novo);
        EXPECT_EQ(list.State(), db::DataSetState::Insert);
        userClick(editor->B_Sair);
        return ui::mrNone;
    });
    editor->NovoRegistro(list);
    EXPECT_EQ(nome(20), "Primeiro");
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(list.State(), db::DataSetState::Browse);
}

TEST_F(DetailGridTest, NovoWhenTheRowFailsItsChecksInsertsNothing) {
    list.BeforePost = [](db::DataSet&) { throw core::Abort(); };
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
        list.FieldByName("UF").SetValueByUser(core::Variant("RS"));
        userClick(editor->B_Novo);
        EXPECT_EQ(list.State(), db::DataSetState::Edit);
        EXPECT_EQ(list.RecordCount(), 4);
        return ui::mrCancel;
    });
    script.Answer("Dados alterados", ui::mrNo);
    list.First();
    editor->AlteraRegistro(list);
    EXPECT_EQ(count(), 4);
}

TEST_F(DetailGridTest, DeleteAsksAndCommits) {
    struct Case {
        int answer;
        int rowsLeft;
    };
    for (const Case c : {Case{ui::mrNo, 4}, Case{ui::mrYes, 3}}) {
        testsupport::DialogScript script;
        script.Answer("Deseja excluir registro?", c.answer);
        list.First();
        editor->ExcluiRegistro(list, true, 0);
        EXPECT_EQ(count(), c.rowsLeft);
        EXPECT_FALSE(list.UpdatesPending());
    }
    EXPECT_EQ(editor->commits, std::vector<bool>{true});
}

TEST_F(DetailGridTest, FailedDeleteRollsBackAndDiscardsTheCachedDelete) {
    editor->failHook = true;
    testsupport::DialogScript script;
    script.Answer("Deseja excluir registro?", ui::mrYes);
    list.First();
    EXPECT_THROW(editor->ExcluiRegistro(list, true, 0), core::Exception);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(list.RecordCount(), 4);
    EXPECT_FALSE(database->InTransaction());
}

TEST_F(DetailGridTest, DeleteRightForbiddenRefuses) {
    setRights(0, 0, 1);
    testsupport::DialogScript script;
    script.Answer("ATENÇÃO! Usuário sem permissão para excluir registro! Verifique as permissões do funcionário!",
                  ui::mrOk);
    list.First();
    editor->ExcluiRegistro(list, true, 0);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(script.Last().type, ui::MsgDlgType::Warning);
}

TEST_F(DetailGridTest, InsertRightForbiddenDisablesAndRefusesNovo) {
    setRights(1, 0, 0);
    {
        testsupport::DialogScript script;
        script.Answer("sem permissão para incluir registro", ui::mrOk);
        editor->NovoRegistro(list);
        EXPECT_EQ(list.State(), db::DataSetState::Browse);
    }
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
        EXPECT_FALSE(editor->B_Novo->Enabled());
        EXPECT_FALSE(editor->Novo1->Enabled());
        editor->Novo1Click();  // the menu's code path still refuses
        EXPECT_EQ(list.State(), db::DataSetState::Edit);
        return ui::mrCancel;
    });
    script.Answer("sem permissão para incluir registro", ui::mrOk);
    list.First();
    editor->AlteraRegistro(list);
    EXPECT_EQ(count(), 4);
}

TEST_F(DetailGridTest, UpdateRightForbiddenLocksTheEditorAndClosingAsksNothing) {
    setRights(0, 1, 0);
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
        EXPECT_TRUE(editor->Locked());
        EXPECT_FALSE(editor->B_Novo->Enabled());
        EXPECT_FALSE(editor->B_Grava->Enabled());
        EXPECT_TRUE(editor->B_Sair->Enabled());
        EXPECT_FALSE(editor->Novo1->Enabled());
        EXPECT_FALSE(editor->Grava1->Enabled());
        EXPECT_FALSE(editor->Adiciona1->Enabled());
        EXPECT_TRUE(editor->Sair1->Enabled());
        EXPECT_TRUE(editor->DBGrid1->ReadOnly());
        list.FieldByName("NOME") = "Mudou";
        userClick(editor->B_Sair);
        return ui::mrNone;
    });
    list.First();
    editor->AlteraRegistro(list);
    EXPECT_EQ(nome(1), "Frigorífico Alfa");
    EXPECT_EQ(list.State(), db::DataSetState::Browse);

    // Locked twice, then a new record: every original state comes back.
    script.Modal("F_DemoClienteDetalhe", ui::mrCancel);
    editor->AlteraRegistro(list);
    setRights(0, 0, 0);
    script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
        EXPECT_FALSE(editor->Locked());
        EXPECT_TRUE(editor->B_Grava->Enabled());
        EXPECT_TRUE(editor->Grava1->Enabled());
        EXPECT_TRUE(editor->Adiciona1->Enabled());
        EXPECT_FALSE(editor->DBGrid1->ReadOnly());
        return ui::mrCancel;
    });
    editor->NovoRegistro(list);
}

TEST_F(DetailGridTest, ASecondAlteraRegistroKeepsTheLockUntilTheNextNovoRegistro) {
    setRights(0, 1, 0);
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", ui::mrCancel);
    list.First();
    editor->AlteraRegistro(list);
    ASSERT_TRUE(editor->Locked());

    // Whatever the rights read now, the lock holds until a new record is started.
    struct {
        int noUpdate;
        const char* why;
    } cases[] = {
        {1, "update still forbidden"},
        {0, "update allowed again"},
    };
    for (const auto& c : cases) {
        setRights(0, c.noUpdate, 0);
        script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
            EXPECT_TRUE(editor->Locked()) << c.why;
            EXPECT_FALSE(editor->B_Novo->Enabled()) << c.why;
            EXPECT_FALSE(editor->Novo1->Enabled()) << c.why;
            EXPECT_FALSE(editor->B_Grava->Enabled()) << c.why;
            return ui::mrCancel;
        });
        editor->AlteraRegistro(list);
    }
    script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
        EXPECT_FALSE(editor->Locked());
        EXPECT_TRUE(editor->B_Novo->Enabled());
        return ui::mrCancel;
    });
    editor->NovoRegistro(list);
}

TEST_F(DetailGridTest, ConsultaDisablesSavingAndGivesTheStatesBack) {
    testsupport::DialogScript script;
    script.Modal("F_DemoClienteDetalhe", [&](ui::Form&) {
        EXPECT_FALSE(editor->B_Grava->Enabled());
        EXPECT_FALSE(editor->B_Novo->Enabled());
        EXPECT_FALSE(editor->Grava1->Enabled());
        EXPECT_FALSE(editor->Novo1->Enabled());
        EXPECT_EQ(list.State(), db::DataSetState::Browse);
        return ui::mrCancel;
    });
    editor->ConsultaRegistro(list);
    EXPECT_TRUE(editor->B_Grava->Enabled());
    EXPECT_TRUE(editor->Novo1->Enabled());
}

TEST_F(DetailGridTest, TitleClickAddsTheWhereMarkerWithoutAnOrderByMarker) {
    db::Query q("Data_Base");
    q.SQL().add("SELECT CODIGO, NOME FROM ORVEK_VEN.CLIENTE_DEMO");
    editor->CliqueTitulo(q, "NOME");
    EXPECT_EQ(q.SQL().lines(), (std::vector<std::string>{"SELECT CODIGO, NOME FROM ORVEK_VEN.CLIENTE_DEMO",
                                                         "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                                         "ORDER BY \"NOME\""}));
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Açougue D'Ávila");
}

TEST_F(DetailGridTest, TitleClickShowsTheHourglassUntilTheEndAlsoOnFailure) {
    struct {
        const char* sql;
        bool fails;
        const char* why;
    } cases[] = {
        {"SELECT CODIGO, NOME FROM ORVEK_VEN.CLIENTE_DEMO", false, "the query reopens"},
        {"SELECT CODIGO, NOME FROM ORVEK_VEN.NAO_EXISTE", true, "the reopen fails"},
    };
    for (const auto& c : cases) {
        db::Query q("Data_Base");
        q.SQL().add(c.sql);
        bool ampulheta = false;
        q.BeforeOpen = [&](db::DataSet&) { ampulheta = ui::IsWaitCursor(); };
        if (c.fails) EXPECT_THROW(editor->CliqueTitulo(q, "NOME"), core::DatabaseError) << c.why;
        else editor->CliqueTitulo(q, "NOME");
        EXPECT_TRUE(ampulheta) << c.why << ": the hourglass while the query opens";
        EXPECT_FALSE(ui::IsWaitCursor()) << c.why << ": and the normal cursor afterwards";
    }
}

// Another session deleted the row (or changed its key) while it was being edited: the save
// affects no row, fails loudly and rolls back; the edit is never reported as saved.
TEST_F(DetailGridTest, ASaveThatFindsNoRowFailsAndRollsBack) {
    editor->MainTable = &list;
    list.First();
    editor->Altera();
    list.FieldByName("NOME") = "Alterado";
    exec("DELETE FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = 1");  // meanwhile, elsewhere
    try {
        editor->Grava();
        ADD_FAILURE() << "a save that wrote nothing must fail";
    } catch (const core::DatabaseError& e) {
        EXPECT_EQ(e.code(), db::kNoRowAffected);
        EXPECT_EQ(std::string(e.what()), "O registro ORVEK_VEN.CLIENTE_DEMO (CODIGO = 1) foi excluído por outro usuário depois de lido. Nada foi gravado.");
    }
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(list.State(), db::DataSetState::Edit) << "the edit is kept for the user";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.CLIENTE_DEMO WHERE NOME = 'Alterado'").toInt(), 0);
    list.Cancel();
    list.CancelUpdates();
}
