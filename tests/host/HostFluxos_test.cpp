// The order plug-in's main flows as the host runs them: the built libDiziviRador.so loaded with
// dlopen, bound with DBSync to the host's connection on a demo database of the test's own, its
// screens worked through their controls; what each flow wrote is then read from a second
// connection on the same file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <string>

#include "host/HostSession.h"
#include "host/PluginLibrary.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Driver.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Input.h"
#include "platform/ui/StdCtrls.h"
#include "support/DialogScript.h"
#include "support/SheetReader.h"
#include "support/TempDir.h"

namespace {

const std::string kLibrary = std::string(CORVANTA_BINARY_DIR) + "/libs/libDiziviRador.so";

QWidget* Janela(const char* nome) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nome && w->isVisible()) return w;
    return nullptr;
}

template <class T>
T* Controle(QWidget* tela, const char* nome) {
    auto* c = dynamic_cast<T*>(tela ? tela->findChild<QWidget*>(nome) : nullptr);
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

// The data set a screen's data-aware edits show, found by one of its fields.
db::DataSet* DadosCom(QWidget* tela, const char* campo) {
    for (QWidget* w : tela->findChildren<QWidget*>()) {
        auto* e = dynamic_cast<ui::DBEdit*>(w);
        db::DataSet* d = e && e->DataSource() ? e->DataSource()->GetDataSet() : nullptr;
        if (d && d->FindField(campo)) return d;
    }
    ADD_FAILURE() << "no edit shows " << campo;
    return nullptr;
}

// Types into an edit of the screen and leaves it with Tab, as the clerk does.
void Digita(ui::Form& tela, const char* nome, const std::string& texto) {
    auto* c = Controle<ui::Control>(&tela, nome);
    if (!c) return;
    tela.SetActiveControl(c);
    ui::TypeText(&tela, texto);
    ui::PressKey(&tela, ui::VK_TAB);
}

class HostFluxos : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::EnsureQApplication();
        host::SessionSettings s;
        s.banco = banco_;
        s.senha = "vendas01";  // the demo user's password
        session_ = std::make_unique<host::HostSession>(s);
        // The demo's alerts of pending orders and the limits per order of clients 1 and 2 would
        // stop a new order of today: not what these flows are about.
        Executa("UPDATE ORVEK_VEN.PARAMETROS SET EMITIR_ALERTA_PEDIDO_PENDENTE = 0, EMITIR_ALERT_PEDIDO_DT_FUTURA = 0");
        Executa("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = NULL WHERE CODIGO_CLIENTE IN (1, 2)");
        // The taxpayer registry is an outside service these flows do not reach.
        Executa("UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET CONSULTA_SIT_CLIENTE_SEFAZ = 0");
        session_->GravaParametrosSessao();
        lib_.Load(kLibrary);
        reinterpret_cast<host::DBSyncFn>(lib_.Require("DBSync"))(nullptr, session_->Handle(), nullptr);
        session_->DescartaParametrosSessao();
        reinterpret_cast<host::ExFormFn>(lib_.Require("Ex_F_DigitacaoPedido"))(nullptr, false);
        lista_ = Janela("F_DigitacaoPedido");
        ASSERT_NE(lista_, nullptr);
    }
    void TearDown() override {
        reinterpret_cast<host::LibExitFn>(lib_.Require("LibExit"))();
        lib_.Unload();
        session_.reset();
    }

    // Searches the list by order number ("" lists the period's orders), as the user does.
    void Pesquisa(const std::string& numero) {
        Controle<ui::ComboBox>(lista_, "ComboCampo")->SetItemIndex(0);   // "Número Pedido"
        Controle<ui::ComboBox>(lista_, "ComboOperador")->SetItemIndex(3);  // "="
        Controle<ui::Edit>(lista_, "Word_Search")->SetText(numero);
        Controle<ui::SpeedButton>(lista_, "B_Localiza")->Click();
    }
    ui::Grid* Grade() { return Controle<ui::Grid>(lista_, "view_Pedido"); }

    // A connection of its own on the database file, as another program has.
    std::shared_ptr<db::Connection> Outra() {
        return db::FindDriver("embedded")->connect({{"DATABASE NAME", banco_}, {"USER NAME", "ORVEK"}, {"PASSWORD", "orvek"}});
    }
    std::string Valor(const std::string& sql) {
        auto c = Outra();
        const core::Variant v = static_cast<db::oracle::EmbeddedConnection*>(c.get())->engine().value(sql);
        return v.isNull() ? std::string("<null>") : v.toString();
    }
    void Executa(const std::string& sql) {
        auto c = Outra();
        static_cast<db::oracle::EmbeddedConnection*>(c.get())->engine().run(sql);
    }

    testsupport::TempDir pasta_{"host-fluxos"};
    const std::string banco_ = pasta_.file("demo.db");
    std::unique_ptr<host::HostSession> session_;
    host::PluginLibrary lib_;
    QWidget* lista_ = nullptr;
};

TEST_F(HostFluxos, ListAndSearch) {
    Pesquisa("1001");
    ASSERT_EQ(Grade()->RowCount(), 1);
    EXPECT_EQ(Grade()->Value(0, "NUMERO_PEDIDO").toString(), "1001");
    Pesquisa("");
    EXPECT_GT(Grade()->RowCount(), 1) << "the period's orders";
}

TEST_F(HostFluxos, ACancelWithItsReasonIsWritten) {
    Pesquisa("1001");
    testsupport::DialogScript script;
    script.Answer("Deseja cancelar o pedido selecionado ?", ui::mrYes);
    script.Answer("O pedido que está tentando cancelar está vinculado ao roteirizador 77, deseja realmente cancelar o pedido?", ui::mrYes);
    script.Modal("F_DigitacaoPedidoCancelamento", [](ui::Form& f) {
        Controle<ui::LookupComboBox>(&f, "cmbMotivo")->SetKeyValue(core::Variant(2));
        Controle<ui::SpeedButton>(&f, "btnConfirmar")->Click();
        return static_cast<int>(ui::mrNone);
    });
    Controle<ui::SpeedButton>(lista_, "B_Cancela")->Click();
    EXPECT_EQ(Valor("SELECT SITUACAO || '/' || SEQUENCIAL_MOTIVO_CANCELAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001"), "C/2");
}

TEST_F(HostFluxos, TheExportWritesTheGridBesideTheDatabaseAndLosesNothing) {
    Pesquisa("");
    const std::string arquivo = pasta_.file("pedidos.xlsx");
    {
        testsupport::DialogScript script;
        script.File(arquivo).Answer("Exportação do grid concluída.", ui::mrOk);
        Controle<ui::SpeedButton>(lista_, "btnExportaExcel")->Click();
    }
    const auto celulas = testsupport::ReadSheet(arquivo, "cell|");
    EXPECT_TRUE(celulas.count("cell|Plan1|1|1|s|Nº Pedido"));
    // The host's session still holds the file: a write of another program stays.
    const std::string antes = Valor("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO");
    Pesquisa("1001");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO"), antes);
}

TEST_F(HostFluxos, ALoadListIsBuiltAndSent) {
    Pesquisa("4001");
    ASSERT_EQ(Grade()->RowCount(), 1);
    testsupport::DialogScript script;
    script.Modal("F_AdicionaPedidoRomaneio", [&](ui::Form& f) {
        auto* pedidos = Controle<ui::Grid>(&f, "grid_Pedidos");
        if (!pedidos || pedidos->RowCount() == 0) return static_cast<int>(ui::mrCancel);
        pedidos->SetFocusedRow(0);
        pedidos->SelectRow(0);
        script.Answer("Deseja gerar um novo romaneio? ", ui::mrYes);
        Controle<ui::SpeedButton>(&f, "b_Adiciona")->Click();
        Controle<ui::SpeedButton>(&f, "b_enviar")->Click();
        return static_cast<int>(ui::mrCancel);
    });
    Controle<ui::SpeedButton>(lista_, "B_Carregamento")->Click();
    EXPECT_EQ(Valor("SELECT R.EXPEDIDO FROM ORVEK_VEN.ROMANEIO R JOIN ORVEK_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"
                    " WHERE P.SEQUENCIAL_PEDIDO = 4001"),
              "1");
}

TEST_F(HostFluxos, ANewOrderWithTwoItemsIsSavedAndClosed) {
    Pesquisa("");
    testsupport::DialogScript script;
    std::string pedido;
    script.Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& editor) {
        db::DataSet* cabecalho = DadosCom(&editor, "CODIGO_CLIENTE");
        if (!cabecalho) return static_cast<int>(ui::mrCancel);
        // A customer, agent, table, condition and species that pass every rule for VENDAS01.
        const std::pair<const char*, core::Variant> campos[] = {
            {"SEQUENCIAL_CATEGORIA_PEDIDO", core::Variant(1)},   {"CODIGO_CLIENTE", core::Variant(1)},
            {"CODIGO_ENTIDADE_CLIENTE", core::Variant(5101)},    {"RAZAO_SOCIAL_CLIENTE", core::Variant("Supermercado Bom Preço Ltda")},
            {"CODIGO_REPRESENTANTE", core::Variant(1)},          {"CODIGO_ENTIDADE_REPRESENTANTE", core::Variant(6201)},
            {"NUMERO_TABELA", core::Variant(100)},               {"CODIGO_CONDICAO_PAGAMENTO", core::Variant(28)},
            {"ID_ESPECIE_COBRANCA", core::Variant(1)},           {"TIPO_ESPECIE_COBRANCA", core::Variant("BL")},
            {"SEQUENCIAL_REGIAO_VENDA", core::Variant(1)},       {"CODIGO_REGIAO_UF", core::Variant(52)},
            {"CODIGO_MODALIDADE_FRETE", core::Variant(3)},       {"COBRAR_FRETE_VENDA", core::Variant(1)},
        };
        for (const auto& [campo, valor] : campos) cabecalho->FieldByName(campo) = valor;
        pedido = cabecalho->FieldByName("SEQUENCIAL_PEDIDO").AsString();
        // Both items in one run of the item editor, as the clerk types them: product, Tab,
        // quantity, Tab, price, then Tab on until the editor saves the item and starts the next.
        bool avancou = true;
        script.Modal("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& item) {
            db::DataSet* itens = DadosCom(&item, "CODIGO_PRODUTO");
            if (!itens) return static_cast<int>(ui::mrCancel);
            for (const char* produto : {"9101", "9102"}) {
                Digita(item, "Codigo_Produto", produto);
                Digita(item, "DBEdit2", "4");
                item.SetActiveControl(Controle<ui::Control>(&item, "DBEdit3"));
                ui::TypeText(&item, "30");
                bool novo = false;
                for (int tecla = 0; tecla < 12 && !novo; ++tecla) {
                    ui::PressKey(&item, ui::VK_TAB);
                    novo = itens->State() == db::DataSetState::Insert && itens->FieldByName("CODIGO_PRODUTO").IsNull();
                }
                avancou = avancou && novo;
            }
            Controle<ui::SpeedButton>(&item, "B_Sair")->Click();
            return static_cast<int>(ui::mrCancel);
        });
        Controle<ui::SpeedButton>(&editor, "B_Adiciona")->Click();
        EXPECT_TRUE(avancou) << "each item was saved as the editor moved on";
        script.Answer("Fechar o pedido?", ui::mrYes);
        Controle<ui::SpeedButton>(&editor, "B_Grava")->Click();
        return static_cast<int>(ui::mrCancel);
    });
    Controle<ui::SpeedButton>(lista_, "B_Novo")->Click();
    ASSERT_FALSE(pedido.empty());
    EXPECT_EQ(Valor("SELECT FECHADO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " + pedido), "1");
    EXPECT_EQ(Valor("SELECT COUNT(*) || '/' || SUM(QUANTIDADE) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = " + pedido), "2/8");
    EXPECT_EQ(Valor("SELECT MIN(VALOR_UNITARIO) || '/' || MAX(VALOR_UNITARIO) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = " + pedido), "30/30");
}

}  // namespace
