#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HostSessao.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "server/Database.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct DataModule : ::testing::Test {
    ui::Application app{"Teste"};
};

TEST_F(DataModule, WithoutATranslationFileTheLocalizerStaysInactive) {
    TDataModule_Library dm(&app);
    EXPECT_FALSE(dm.cxLocalizer->Active());
    EXPECT_EQ(dm.Database1->DatabaseName, "Data_Base");
    EXPECT_EQ(dm.siLangDispatcher_Main->ActiveLanguage(), ui::LangPortuguese);
    EXPECT_EQ(dm.Main_StyleRepository->Default.Caption, "Windows Standard");
    EXPECT_EQ(dm.Main_StyleRepository->Default2.Caption, "Windows Standard");
}

TEST_F(DataModule, GridsTakeTheWindowsStandardSheetOfTheLibrary) {
    ui::Form form(&app, "F_Grade");
    auto* tabela = new ui::Grid(&form, &form, "DBGrid1");
    auto* bandada = new ui::Grid(&form, &form, "cxGrid1", ui::GridKind::BandedTableView);
    AplicaEstiloWindowsStandard(*tabela, false);
    EXPECT_FALSE(tabela->AlternateColor.isValid()) << "without the library's data module the grid keeps its colours";
    TDataModule_Library dm(&app);
    DataModule_Library = &dm;
    dm.Main_StyleRepository->Default2.ContentOdd.fundo = QColor(0xE0, 0xE0, 0xFF);
    AplicaEstiloWindowsStandard(*tabela, false);
    AplicaEstiloWindowsStandard(*bandada, true);
    DataModule_Library = nullptr;
    EXPECT_EQ(tabela->AlternateColor, QColor(0xF0, 0xF0, 0xF0)) << "a table view takes Default";
    EXPECT_EQ(bandada->AlternateColor, QColor(0xE0, 0xE0, 0xFF)) << "a banded view takes Default2";
    EXPECT_EQ(tabela->SelectionColor, QColor(0x0A, 0x24, 0x6A));
}

TEST_F(DataModule, TheTranslationFileSelectsItsSecondLanguage) {
    testsupport::TempDir dir("frame-dm");
    std::ofstream(dir.path + "/traducaodevexpress.ini")
        << "[English]\nGridNoData=<No data to display>\n[Português]\nGridNoData=<Não há dados>\n";
    TDataModule_Library dm(&app);
    dm.DataModuleCreate(dir.path + "/");
    EXPECT_TRUE(dm.cxLocalizer->Active());
    EXPECT_EQ(dm.cxLocalizer->Text("GridNoData", "x"), "<Não há dados>");
}

TEST_F(DataModule, SetEmpresaMakesTheCodeTheSessionsCompany) {
    framefixture::HostSessao host;
    TDataModule_Library dm(&app);
    dm.Database1->SetHandle(host.conexao);
    dm.SetEmpresa(2);
    EXPECT_EQ(RetornaEmpresa(), core::Variant(2));
    EXPECT_EQ(RetornaNomeEmpresa(2), "FILIAL SUL");
}

// A database file with the role the after-connect step enables.
struct ArquivoBanco {
    std::shared_ptr<server::Database> banco;
    std::string path;
    explicit ArquivoBanco(const std::string& senhaPapel) {
        server::DatabaseOptions o;
        o.demoData = false;
        o.rolePassword = senhaPapel;
        o.userPasswords = {{"ORVEK", "orvek"}};
        banco = server::Database::Create(o);
        path = banco->name();
        auto c = banco->connect();
        c->engine().run("INSERT INTO ORVEK_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Matriz')");
        c->engine().run("INSERT INTO ORVEK_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Filial')");
    }
};

// The role password setting in a configuration folder of the test's own.
struct ConfigPapel {
    testsupport::TempDir dir{"frame-dm"};
    testsupport::ScopedEnv configHome{"XDG_CONFIG_HOME", dir.path};
    explicit ConfigPapel(const std::string& senha) {
        fs::create_directories(dir.path + "/corvanta");
        std::ofstream(dir.path + "/corvanta/corvanta.conf") << "[banco]\nsenha_papel=" << senha << "\n";
    }
};

TEST_F(DataModule, ConnectingByItselfEnablesTheRoleAndSetsTheDefaultCompany) {
    ConfigPapel config("papel123");
    ArquivoBanco arquivo("papel123");
    struct { const char* company; double expected; const char* why; } cases[] = {
        {"DEFAULT COMPANY=2", 2, "the parameter"},
        {"DEFAULT COMPANY=abc", 1, "not a number"},
        {nullptr, 1, "absent"},
    };
    for (auto& c : cases) {
        TDataModule_Library dm(&app);
        dm.Database1->DriverName = "embedded";
        dm.Database1->Params.add("DATABASE NAME=" + arquivo.path);
        if (c.company) dm.Database1->Params.add(c.company);
        dm.Database1->Open();
        auto* sessao = db::oracle::EmbeddedSession(*dm.Database1->Handle());
        EXPECT_TRUE(sessao->roleEnabled) << c.why;
        EXPECT_EQ(sessao->company, c.expected) << c.why;
    }
}

TEST_F(DataModule, AWrongRolePasswordFailsTheConnection) {
    ConfigPapel config("outra");
    ArquivoBanco arquivo("papel123");
    TDataModule_Library dm(&app);
    dm.Database1->DriverName = "embedded";
    dm.Database1->Params.add("DATABASE NAME=" + arquivo.path);
    EXPECT_THROW(dm.Database1->Open(), core::DatabaseError);
    EXPECT_FALSE(dm.Database1->Connected());
}

}  // namespace
