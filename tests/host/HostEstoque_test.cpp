// The stock plug-in in the host: alone through corvanta-host, and together with the order
// plug-in in one process, each on a database session of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>

#include "host/HostSession.h"
#include "host/PluginLibrary.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Query.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/core/Clock.h"
#include "platform/core/FormatSettings.h"
#include "support/DialogScript.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Form.h"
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
        s.senha = "vendas01";  // the demo user's password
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

bool Existe(const char* nome) {
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == nome) return true;
    return false;
}

TEST_F(HostEstoque, LoadingCreatesTheStockSearchDialogsAndTheExportShowsTheScreen) {
    host::PluginLibrary estoque;
    Carrega(estoque, "DazuzovAdizo");
    EXPECT_TRUE(Existe("F_PesquisaGlobal5Report"));
    EXPECT_TRUE(Existe("F_PesquisaGlobal5"));
    EXPECT_FALSE(Existe("F_PesquisaGlobalXE")) << "the order library's dialog is not part of this one";
    EXPECT_EQ(core::Settings().shortDateFormat, "dd/mm/yyyy");
    auto abre = reinterpret_cast<host::ExFormFn>(estoque.Require("Ex_F_ConsultaEstoqueVendas"));

    // Modal, with the server's clock a little more than 3 hours away: the warning, no window.
    auto conexao = *static_cast<std::shared_ptr<db::Connection>*>(session_->Handle());
    const core::DateTime servidor(46373.5);
    db::oracle::EmbeddedSession(*conexao)->clock = std::make_shared<core::FixedClock>(servidor);
    {
        core::ScopedClock local(std::make_shared<core::FixedClock>(servidor + 0.13));
        testsupport::DialogScript script;
        script.Answer("Data/hora do servidor é muito diferente do computador local.", ui::mrOk);
        abre(nullptr, true);
    }
    EXPECT_EQ(Janela("F_ConsultaEstoqueVendas"), nullptr);
    // Modal with the clocks in step: the screen runs and is freed afterwards.
    {
        core::ScopedClock local(std::make_shared<core::FixedClock>(servidor + 0.1));
        testsupport::DialogScript script;
        int linhas = 0;
        script.Modal("F_ConsultaEstoqueVendas", [&](ui::Form& f) {
            auto* grade = dynamic_cast<ui::Grid*>(f.findChild<QWidget*>("DBTVConsulta"));
            linhas = grade ? grade->RowCount() : -1;
            return ui::mrOk;
        });
        abre(nullptr, true);
        EXPECT_GT(linhas, 0);
    }
    EXPECT_FALSE(Existe("F_ConsultaEstoqueVendas")) << "a modal screen is freed after closing";
    db::oracle::EmbeddedSession(*conexao)->clock = nullptr;

    // Not modal: each call leaves a screen alive until LibExit.
    abre(nullptr, false);
    abre(nullptr, false);
    int telas = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) telas += w->objectName() == "F_ConsultaEstoqueVendas" && w->isVisible();
    EXPECT_EQ(telas, 2);
    reinterpret_cast<host::LibExitFn>(estoque.Require("LibExit"))();
    EXPECT_FALSE(Existe("F_ConsultaEstoqueVendas"));
    EXPECT_FALSE(Existe("F_PesquisaGlobal5Report"));
    estoque.Unload();
}

TEST_F(HostEstoque, DetalhesPedidoOpensTheLibrarysOwnOrderEditor) {
    host::PluginLibrary estoque;
    Carrega(estoque, "DazuzovAdizo");
    reinterpret_cast<host::ExFormFn>(estoque.Require("Ex_F_ConsultaEstoqueVendas"))(nullptr, false);
    QWidget* tela = Janela("F_ConsultaEstoqueVendas");
    ASSERT_NE(tela, nullptr);
    auto* detalhe = dynamic_cast<ui::SpeedButton*>(tela->findChild<QWidget*>("B_DetalhePedido"));
    ASSERT_NE(detalhe, nullptr);
    // The first product's orders; focusing one of them enables the button.
    auto* pedidos = dynamic_cast<ui::Grid*>(tela->findChild<QWidget*>("DBTVConsultaDetalhe"));
    ASSERT_NE(pedidos, nullptr);
    ASSERT_GT(pedidos->RowCount(), 1) << "the demo's first product has orders";
    pedidos->SetFocusedRow(1);
    pedidos->SetFocusedRow(0);
    ASSERT_TRUE(detalhe->isEnabled());
    {
        testsupport::DialogScript script;
        bool listaOculta = false;
        script.Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form&) {
            for (QWidget* w : QApplication::allWidgets())
                listaOculta = listaOculta || (w->objectName() == "F_DigitacaoPedido" && !w->isVisible());
            return ui::mrCancel;
        });
        detalhe->click();
        EXPECT_TRUE(listaOculta) << "the editor runs on the hidden order list";
    }
    QApplication::processEvents();
    EXPECT_FALSE(Existe("F_DigitacaoPedido")) << "the list is released after the jump";
    EXPECT_FALSE(Existe("F_DigitacaoPedidoDetalhe"));
    reinterpret_cast<host::LibExitFn>(estoque.Require("LibExit"))();
    estoque.Unload();
}

TEST_F(HostEstoque, AChangeSavedAfterTheJumpIsInTheDatabase) {
    auto outra = db::FindDriver("embedded")->connect(
        {{"DATABASE NAME", pasta_.path + "/demo.db"}, {"USER NAME", "ORVEK"}, {"PASSWORD", "orvek"}});
    auto& motor = static_cast<db::oracle::EmbeddedConnection*>(outra.get())->engine();
    // Every region for the demo user and no limits per order, so that any open order of the
    // product may be saved.
    motor.run("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = NULL");
    motor.run("UPDATE ORVEK_VEN.PARAMETROS SET EMITIR_ALERTA_PEDIDO_PENDENTE = 0, EMITIR_ALERT_PEDIDO_DT_FUTURA = 0");
    motor.run("INSERT INTO ORVEK_FIN.REGIAO_USUARIO (SEQUENCIAL_REGIAO_VENDA, USUARIO)"
              " SELECT R.SEQUENCIAL_REGIAO_VENDA, 'VENDAS01' FROM ORVEK_FIN.REGIAO_VENDA R"
              " WHERE NOT EXISTS (SELECT 1 FROM ORVEK_FIN.REGIAO_USUARIO U"
              "                    WHERE U.USUARIO = 'VENDAS01' AND U.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA)");
    host::PluginLibrary estoque;
    Carrega(estoque, "DazuzovAdizo");
    reinterpret_cast<host::ExFormFn>(estoque.Require("Ex_F_ConsultaEstoqueVendas"))(nullptr, false);
    QWidget* tela = Janela("F_ConsultaEstoqueVendas");
    ASSERT_NE(tela, nullptr);
    auto* pedidos = dynamic_cast<ui::Grid*>(tela->findChild<QWidget*>("DBTVConsultaDetalhe"));
    ASSERT_NE(pedidos, nullptr);
    ASSERT_GT(pedidos->RowCount(), 1);
    // The first of the product's orders that the user may still change.
    std::string pedido;
    for (int linha = 0; linha < pedidos->RowCount() && pedido.empty(); ++linha) {
        pedidos->SetFocusedRow(linha == 0 ? 1 : 0);
        pedidos->SetFocusedRow(linha);
        testsupport::DialogScript script;
        script.Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& editor) {
            auto* grava = dynamic_cast<ui::SpeedButton*>(editor.findChild<QWidget*>("B_Grava"));
            if (!grava || !grava->Enabled()) return static_cast<int>(ui::mrCancel);
            for (QWidget* w : editor.findChildren<QWidget*>()) {
                auto* e = dynamic_cast<ui::DBEdit*>(w);
                db::DataSet* d = e && e->DataSource() ? e->DataSource()->GetDataSet() : nullptr;
                if (!d || !d->FindField("PEDIDO_CLIENTE")) continue;
                pedido = d->FieldByName("SEQUENCIAL_PEDIDO").AsString();
                if (d->State() == db::DataSetState::Browse) d->Edit();
                d->FieldByName("PEDIDO_CLIENTE") = core::Variant("OC-4477");
                break;
            }
            script.Answer("Fechar o pedido?", ui::mrYes);
            grava->Click();
            return static_cast<int>(ui::mrCancel);
        });
        dynamic_cast<ui::SpeedButton*>(tela->findChild<QWidget*>("B_DetalhePedido"))->click();
    }
    ASSERT_FALSE(pedido.empty());
    EXPECT_EQ(motor.value("SELECT PEDIDO_CLIENTE FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " + pedido).toString(), "OC-4477");
    reinterpret_cast<host::LibExitFn>(estoque.Require("LibExit"))();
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
