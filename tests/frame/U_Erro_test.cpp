// The error form's two roads, answered through the scripted dialog service.
#include <gtest/gtest.h>

#include "HostSessao.h"
#include "frame/Biblioteca.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Erro.h"
#include "frame/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Input.h"
#include "support/CupsScheduler.h"
#include "support/DialogScript.h"
#include "support/PdfText.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

using framefixture::HostSessao;

class Erro : public ::testing::Test {
protected:
    void SetUp() override {
        IniciaBiblioteca("Teste", ObjetosPermanentesFrame());
        SincronizaBiblioteca(host_.handle());
    }
    void TearDown() override { FinalizaBiblioteca(); }
    // What the online bookkeeping left for the session's user to record.
    void Pendente(const std::string& chave) {
        host_.run("INSERT INTO ORVEK_FIS.INCONSISTENCIA_CONTABIL_PENDENTE (USERNAME, CODIGO_EMPRESA, DATA, CHAVE, ESPECIE,"
                  " DOCUMENTO, DESCRICAO_ERRO) VALUES (USER, 1, SYSDATE, :C, 'NF', '123', 'Conta sem centro de custo')",
                  {{"C", core::Variant(chave)}});
    }
    HostSessao host_;
    // The print dialog reads the printer last chosen from the user's preferences.
    testsupport::TempDir prefs_{"erro-prefs"};
    testsupport::ScopedEnv cache_{"XDG_CACHE_HOME", prefs_.path};
};

TEST_F(Erro, AMessageIsShownInTheServersWordsWithTheRawTextKept) {
    testsupport::DialogScript script;
    std::string memo;
    script.Modal("F_Erro", [&](ui::Form&) {
        memo = F_Erro->Memo1->Text();
        return ui::mrOk;
    });
    F_Erro->Translate(nullptr, core::DatabaseError(20001, "ORA-20001: Pedido bloqueado"));
    EXPECT_EQ(memo, "Pedido bloqueado");
    EXPECT_EQ(F_Erro->sMensagemTecnica, "ORA-20001: Pedido bloqueado");
    EXPECT_EQ(F_Erro->InformacoesTecnicas(),
              "****** Mensagem Exibida ******\nPedido bloqueado\n\n****** Mensagem Técnica ******\nORA-20001: Pedido bloqueado");
}

TEST_F(Erro, TwoErrorsInARowShowOnlyTheSecond) {
    testsupport::DialogScript script;
    script.Modal("F_Erro", ui::mrOk).Modal("F_Erro", ui::mrOk);
    F_Erro->Translate(nullptr, core::Exception("primeiro"));
    F_Erro->Translate(nullptr, core::Exception("segundo"));
    EXPECT_EQ(F_Erro->Memo1->Text(), "segundo");
    EXPECT_EQ(F_Erro->sMensagemTecnica, "segundo");
}

TEST_F(Erro, WithoutTheServersTranslationTheRawTextIsShown) {
    DataModule_Library->Database1->Close();  // the session is gone
    testsupport::DialogScript script;
    script.Modal("F_Erro", ui::mrOk);
    F_Erro->Translate(nullptr, core::Exception("Falha de rede"));
    EXPECT_EQ(F_Erro->Memo1->Text(), "Falha de rede");
}

TEST_F(Erro, CtbOnlineListsTheInconsistenciesAndClearsThem) {
    Pendente("A1");
    Pendente("A2");
    testsupport::DialogScript script;
    int linhas = 0;
    std::string empresa, impresso;
    script.Modal("F_ProcessarContabilizacaoInconsistencia", [&](ui::Form&) {
        auto* f = F_ProcessarContabilizacaoInconsistencia;
        linhas = f->Q_Inconsistencia->RecordCount();
        empresa = f->sEmpresaContabil;
        impresso = f->Relatorio.prepare().pageText(0);
        f->B_Imprime->Click();  // the printer dialog, cancelled below
        return ui::mrOk;
    });
    script.Printer("");
    F_Erro->Translate(nullptr, core::DatabaseError(20999, "ORA-20999: falha CTB_ONLINE na nota 123"));
    EXPECT_EQ(linhas, 2);
    EXPECT_EQ(empresa, "FRIGORÍFICO MODELO LTDA");
    for (const char* texto : {"Relação Inconsistências Contabilização", "Empresa:", "FRIGORÍFICO MODELO LTDA", "Período:",
                              "A1", "A2", "Conta sem centro de custo", "Pag.: 1"})
        EXPECT_NE(impresso.find(texto), std::string::npos) << texto << " in\n" << impresso;
    EXPECT_EQ(host_.count("ORVEK_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0) << "cleared afterwards";
    EXPECT_EQ(host_.count("ORVEK_FIS.INCONSISTENCIA_CONTABIL_PENDENTE"), 0);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr) << "the list is released";
    for (const auto& d : script.Shown()) EXPECT_NE(d.title, "F_Erro") << "the raw text is not shown on this road";
}

TEST_F(Erro, TheInconsistencyListPrintsThroughThePrintService) {
    testsupport::CupsScheduler cups;
    if (!cups.Ready()) GTEST_SKIP() << "no print scheduler for the print tests: " << cups.Why();
    cups.AddPdfQueue("PDF", {"A4"}, true);
    cups.AddPdfQueue("RECUSA", {"A4"});
    cups.Reject("RECUSA");
    Pendente("A1");
    Pendente("A2");
    testsupport::DialogScript script;
    script.Modal("F_ProcessarContabilizacaoInconsistencia", [&](ui::Form&) {
        auto* f = F_ProcessarContabilizacaoInconsistencia;
        f->B_Imprime->Click();
        // A queue that refuses jobs: the click's error reaches the error form, nothing is sent.
        ui::Application::Dispatch(f->B_Imprime, [f] { f->B_Imprime->Click(); });
        return ui::mrOk;
    });
    script.Print([](ui::PrintRequest& q) { return q.printer == "PDF"; });
    script.Print([](ui::PrintRequest& q) {
        q.printer = "RECUSA";
        return true;
    });
    std::string recusa;
    script.Modal("F_Erro", [&](ui::Form&) {
        recusa = F_Erro->sMensagemTecnica;
        return ui::mrOk;
    });
    F_Erro->Translate(nullptr, core::DatabaseError(20999, "ORA-20999: falha CTB_ONLINE na nota 123"));
    ASSERT_TRUE(cups.WaitJob("PDF", cups.LastJob("PDF")));
    const std::string impresso = testsupport::PdfText(cups.JobFile("PDF"));
    for (const char* texto : {"Relação Inconsistências Contabilização", "FRIGORÍFICO MODELO LTDA", "A1", "A2",
                              "Conta sem centro de custo", "Pag.: 1"})
        EXPECT_NE(impresso.find(texto), std::string::npos) << texto << " in\n" << impresso;
    EXPECT_EQ(cups.JobCount("PDF"), 1);
    EXPECT_EQ(cups.JobCount("RECUSA"), 0);
    EXPECT_NE(recusa.find("A impressora \"RECUSA\" não está aceitando trabalhos"), std::string::npos) << recusa;
}

TEST_F(Erro, CtbOnlineWithoutInconsistenciesStillReportsTheFailure) {
    testsupport::DialogScript script;
    script.Modal("F_Erro", ui::mrOk);
    F_Erro->Translate(nullptr, core::DatabaseError(20999, "ORA-20999: CTB_ONLINE sem lançamento"));
    EXPECT_EQ(F_Erro->Memo1->Text(), "CTB_ONLINE sem lançamento");
    EXPECT_EQ(F_Erro->sMensagemTecnica, "ORA-20999: CTB_ONLINE sem lançamento");
}

TEST_F(Erro, TheApplicationObjectSendsHandlerErrorsToTheErrorForm) {
    testsupport::DialogScript script;
    script.Modal("F_Erro", ui::mrOk);
    ui::Application::Dispatch(F_Erro, [] { throw core::DatabaseError(20001, "ORA-20001: Cliente bloqueado"); });
    EXPECT_EQ(F_Erro->Memo1->Text(), "Cliente bloqueado");
    ui::Application::Dispatch(F_Erro, [] { throw core::Abort(); });  // silent: no dialog expected
}

}  // namespace

namespace {

TEST_F(Erro, EnterInTheMessageClosesTheDialogWithOk) {
    testsupport::DialogScript script;
    int resultado = -1;
    script.Modal("F_Erro", [&](ui::Form& f) {
        F_Erro->Memo1->SetFocus();
        ui::PressKey(F_Erro->Memo1, ui::VK_RETURN);
        resultado = f.ModalResult();
        return ui::mrNone;
    });
    F_Erro->Translate(nullptr, core::Exception("x"));
    EXPECT_EQ(resultado, ui::mrOk);
}

}  // namespace
