// A certificate print on one desk while another desk works on the same database file: the
// lots the print stamps are written in one short transaction once the output exists, so while
// its preview is on screen nothing is held and the other desk opens the order list and saves
// an order; a preview only writes nothing; a number another desk took meanwhile is not reused.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/HostSession.h"
#include "host/ImpressaoCertificado.h"
#include "host/PluginLibrary.h"
#include "platform/db/Driver.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "support/DialogScript.h"
#include "support/TempDir.h"

namespace {

const std::string kLibrary = std::string(CORVANTA_BINARY_DIR) + "/libs/libDiziviRador.so";
const char* const kMavesto = "ex_impressao_certificado_sanitario_mavesto";

class HostImpressaoDuasMesas : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::EnsureQApplication();
        host::SessionSettings s;
        s.banco = banco_;
        s.senha = "vendas01";
        session_ = std::make_unique<host::HostSession>(s);
        session_->GravaParametrosSessao();
        lib_.Load(kLibrary);
        reinterpret_cast<host::DBSyncFn>(lib_.Require("DBSync"))(nullptr, session_->Handle(), nullptr);
        session_->DescartaParametrosSessao();
    }
    void TearDown() override {
        reinterpret_cast<host::LibExitFn>(lib_.Require("LibExit"))();
        lib_.Unload();
        session_.reset();
    }

    // Another desk: its own connection on the file, waiting at most a second for a lock.
    std::shared_ptr<db::Connection> OutraMesa() {
        return db::FindDriver("embedded")->connect(
            {{"DATABASE NAME", banco_}, {"USER NAME", "ORVEK"}, {"PASSWORD", "orvek"}, {"LOCK WAIT", "1"}});
    }
    static db::oracle::Engine& Motor(db::Connection& c) { return static_cast<db::oracle::EmbeddedConnection&>(c).engine(); }
    std::string Valor(const std::string& sql) {
        auto c = OutraMesa();
        const core::Variant v = Motor(*c).value(sql);
        return v.isNull() ? std::string("<null>") : v.toString();
    }
    // What the other desk does while the preview is on screen: the host's session rows written
    // as a host opening writes them, the order list read, an order saved; any write held by
    // the print would make these fail with ORA-00054 after a second.
    void OutraMesaTrabalha() {
        auto c = OutraMesa();
        db::oracle::Engine& e = Motor(*c);
        c->begin();
        e.run("INSERT INTO ORVEK.ORVEK_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*USER NAME', 'VENDAS02', 1)");
        c->rollback();
        EXPECT_GT(e.value("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE CODIGO_EMPRESA = 1").toInt64(), 0);
        c->begin();
        e.run("UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = 'OC-7782' WHERE SEQUENCIAL_PEDIDO = 1001");
        c->commit();
    }
    std::string Carimbados() { return Valor("SELECT COUNT(*) FROM ORVEK_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO IS NOT NULL"); }
    std::string ProximoCertificado() {
        return Valor("SELECT NVL(MAX(NUMERO_DOCUMENTO), 0) + 1 FROM ORVEK_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO = 'C'");
    }

    testsupport::TempDir pasta_{"host-impressao-mesas"};
    const std::string banco_ = pasta_.file("demo.db");
    std::unique_ptr<host::HostSession> session_;
    host::PluginLibrary lib_;
};

TEST_F(HostImpressaoDuasMesas, WhileThePreviewIsOnScreenAnotherDeskOpensTheListAndSavesAnOrder) {
    const std::string antes = Carimbados();
    const std::string numero = ProximoCertificado();
    host::PedidoImpressao pedido;
    pedido.exportacao = kMavesto;
    pedido.pdf = pasta_.file("certificado.pdf");
    pedido.visualizar = true;
    bool mostrou = false;
    pedido.visualizador = [&](const print::Job&) {
        mostrou = true;
        EXPECT_FALSE(session_->Database().InTransaction()) << "nothing held while the preview is on screen";
        EXPECT_NO_THROW(OutraMesaTrabalha());
        EXPECT_EQ(Carimbados(), antes) << "the stamps are written after the output, not during the preview";
    };
    ASSERT_TRUE(host::ExecutaImpressao(lib_, session_->Database().DatabaseName, pedido));
    EXPECT_TRUE(mostrou);
    EXPECT_EQ(Valor("SELECT PEDIDO_CLIENTE FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001"), "OC-7782");
    // The PDF exists: the print's lots now carry its number, committed.
    EXPECT_NE(Carimbados(), antes);
    EXPECT_NE(Valor("SELECT COUNT(*) FROM ORVEK_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO = 'C' AND NUMERO_DOCUMENTO = " + numero), "0");
    EXPECT_FALSE(session_->Database().InTransaction());
}

TEST_F(HostImpressaoDuasMesas, APreviewOnlyWritesNothing) {
    const std::string antes = Carimbados();
    host::PedidoImpressao pedido;
    pedido.exportacao = kMavesto;
    pedido.visualizar = true;
    pedido.visualizador = [&](const print::Job&) { EXPECT_NO_THROW(OutraMesaTrabalha()); };
    ASSERT_TRUE(host::ExecutaImpressao(lib_, session_->Database().DatabaseName, pedido));
    EXPECT_EQ(Carimbados(), antes);
    EXPECT_FALSE(session_->Database().InTransaction());
}

// While this desk's preview is open, another desk prints a certificate with the same proposed
// number; this desk's lots are then not stamped with it, and the user is told.
TEST_F(HostImpressaoDuasMesas, ANumberAnotherDeskTookMeanwhileIsNotStampedAgain) {
    testsupport::DialogScript script;
    ui::ScopedDialogService servico(script);
    const std::string antes = Carimbados();
    const std::string numero = ProximoCertificado();
    host::PedidoImpressao pedido;
    pedido.exportacao = kMavesto;
    pedido.pdf = pasta_.file("certificado.pdf");
    pedido.visualizar = true;
    pedido.visualizador = [&](const print::Job&) {
        auto c = OutraMesa();
        Motor(*c).run("INSERT INTO ORVEK_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, TIPO_DOCUMENTO, NUMERO_DOCUMENTO) VALUES (990001, 'C', " + numero + ")");
    };
    script.Answer("O número " + numero + " do documento foi usado por outra impressão enquanto esta era feita. "
                  "Os lotes não foram marcados: imprima o documento novamente.",
                  ui::mrOk);
    ASSERT_TRUE(host::ExecutaImpressao(lib_, session_->Database().DatabaseName, pedido));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ORVEK_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO = " + numero), "1") << "only the other desk's lot";
    EXPECT_EQ(std::stoi(Carimbados()), std::stoi(antes) + 1);
    EXPECT_FALSE(session_->Database().InTransaction());
}

}  // namespace
