// The stock plug-in in the host: alone through corvanta-host, and together with the order
// plug-in in one process, each on a database session of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>

#include "host/HostSession.h"
#include "host/PluginLibrary.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdCtrls.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace {

const std::string kLibs = std::string(CORVANTA_BINARY_DIR) + "/libs/";
const std::string kHost = std::string(CORVANTA_BINARY_DIR) + "/host/corvanta-host";

QWidget* Janela(const char* nome) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nome && w->isVisible()) return w;
    return nullptr;
}

class HostEstoque : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::EnsureQApplication();
        host::SessionSettings s;
        s.banco = pasta_.path + "/demo.db";
        session_ = std::make_unique<host::HostSession>(s);
    }
    // Loads a plug-in and binds it to the host's session.
    void Carrega(host::PluginLibrary& lib, const std::string& nome) {
        session_->GravaParametrosSessao();
        lib.Load(kLibs + "lib" + nome + ".so");
        reinterpret_cast<host::DBSyncFn>(lib.Require("DBSync"))(nullptr, session_->Handle(), nullptr);
    }
    testsupport::TempDir pasta_{"host-estoque"};
    std::unique_ptr<host::HostSession> session_;
};

TEST_F(HostEstoque, BothPlugInsRunInOneHostEachOnItsOwnSession) {
    host::PluginLibrary pedidos;
    host::PluginLibrary estoque;
    Carrega(pedidos, "DiziviRador");
    Carrega(estoque, "DazuzovAdizo");
    // Neither plug-in's "Data_Base" lives in the host's session.
    EXPECT_EQ(db::Session::Default().FindDatabase("Data_Base"), nullptr);

    reinterpret_cast<host::ExFormFn>(estoque.Require("Ex_F_ConsultaEstoqueVendas"))(nullptr, false);
    QWidget* tela = Janela("F_ConsultaEstoqueVendas");
    ASSERT_NE(tela, nullptr);
    auto* grade = dynamic_cast<ui::Grid*>(tela->findChild<QWidget*>("DBTVConsulta"));
    ASSERT_NE(grade, nullptr);
    EXPECT_GT(grade->RowCount(), 0) << "the demo stock is listed";
    const int linhas = grade->RowCount();

    // The order plug-in goes away with its session; the stock screen keeps working on its own.
    reinterpret_cast<host::LibExitFn>(pedidos.Require("LibExit"))();
    pedidos.Unload();
    auto* localiza = dynamic_cast<ui::SpeedButton*>(tela->findChild<QWidget*>("B_Localiza"));
    ASSERT_NE(localiza, nullptr);
    localiza->click();
    EXPECT_EQ(grade->RowCount(), linhas);

    reinterpret_cast<host::LibExitFn>(estoque.Require("LibExit"))();
    EXPECT_EQ(Janela("F_ConsultaEstoqueVendas"), nullptr) << "LibExit frees the screen left open";
    estoque.Unload();
}

TEST(HostEstoqueRun, TheHostOpensTheStockInquiryByTheLibraryName) {
    testsupport::TempDir pasta("host-estoque-run");
    const std::string& dir = pasta.path;
    auto r = testsupport::RunTool(kHost, {"--sem-tela", "--biblioteca", "DazuzovAdizo", "--banco", dir + "/demo.db",
                                          "--imagens", dir + "/telas"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("libDazuzovAdizo.so"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("F_ConsultaEstoqueVendas.png"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("dxFinalize"), std::string::npos) << r.err;
}

}  // namespace
