// Credit-limit requests: a request filed from an order, the masks by person type, the network
// column, an approved request shown read-only, leaving without saving, and the list's checks.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "sales/credit/U_Solicita_Alteracao_Limite_Credito.h"
#include "sales/credit/U_Solicita_Alteracao_Limite_Credito_Detalhe.h"
#include "server/Database.h"
#include "support/DialogScript.h"
#include "support/TempDir.h"

namespace {

using Lista = TF_Solicita_Alteracao_Limite_Credito;
using Editor = TF_Solicita_Alteracao_Limite_Credito_Detalhe;

core::DateTime Hoje() { return core::EncodeDateTime(2026, 3, 18, 10, 30, 0); }

class LimiteCreditoTest : public ::testing::Test {
protected:
    void SetUp() override { Abre("VENDAS01"); }
    void TearDown() override {
        if (lista) lista->Free();
        lista = nullptr;
        servico.reset();
        script.reset();
        database.reset();
        server.reset();
        clock.reset();
    }
    void Abre(const std::string& usuario) {
        ASSERT_TRUE(dir.isValid());
        clock = std::make_unique<core::ScopedClock>(std::make_shared<core::FixedClock>(Hoje()));
        server::DatabaseOptions options;
        options.path = dir.filePath("orvek.db").toStdString();
        server = server::Database::Create(options);
        database = std::make_unique<db::Database>("Data_Base");
        database->DriverName = "embedded";
        for (const auto& [name, value] : server->params(usuario)) database->Params.add(name + "=" + value);
        database->Open();
        app.OnException = [this](const std::exception& e) { errors.push_back(e.what()); };
        script = std::make_unique<testsupport::DialogScript>();
        servico = std::make_unique<ui::ScopedDialogService>(*script);
    }
    core::Variant scalar(const std::string& sql) {
        db::Query q("Data_Base");
        q.SQL().add(sql);
        q.Open();
        return q.Fields(0).Value();
    }
    void exec(const std::string& sql) { database->Execute(sql); }

    QTemporaryDir dir;
    std::unique_ptr<core::ScopedClock> clock;
    std::shared_ptr<server::Database> server;
    ui::Application app{"Teste"};
    std::unique_ptr<db::Database> database;
    std::unique_ptr<testsupport::DialogScript> script;
    std::unique_ptr<ui::ScopedDialogService> servico;
    std::vector<std::string> errors;
    Lista* lista = nullptr;
};

TEST_F(LimiteCreditoTest, ARequestFromAnOrderIsStoredPendingWithItsOriginDateAndUser) {
    const auto antes = scalar("SELECT COUNT(*) FROM ORVEK_FIN.LIMITE_SOLICITACAO").toInt64();
    std::string documento, mascara, situacao;
    bool redeVisivel = true, codigoHabilitado = true, novoHabilitado = true;
    testsupport::TempDir pasta("limite-credito");
    script->Modal("F_Solicita_Alteracao_Limite_Credito_Detalhe", [&](ui::Form& f) {
        auto& e = dynamic_cast<Editor&>(f);
        documento = e.lblDocumento->Caption();
        mascara = e.MascaraCGC;
        situacao = e.txtSituacao->Caption();
        redeVisivel = e.lblRede->isVisibleTo(&e);
        codigoHabilitado = e.DBE_Codigo->Enabled();
        novoHabilitado = e.B_Novo->Enabled();
        EXPECT_EQ(e.DBE_RazaoSocial->Text(), "Supermercado Bom Preço Ltda");
        EXPECT_EQ(e.valoresCliente[0]->Caption(), "150.000,00");
        EXPECT_EQ(e.valoresCliente[5]->Caption(), "40.000,00");
        EXPECT_TRUE(e.grab().toImage().save(QString::fromStdString(pasta.file("editor.png"))));
        e.edtValorSolicitado->SetText("250.000,00");
        e.mmoMotivo->SetText("Pedido acima do limite atual");
        e.B_Grava->Click();
        return ui::mrNone;
    });
    SolicitaLimiteCreditoPedido(1, &app);
    EXPECT_EQ(documento, "CNPJ ");
    EXPECT_EQ(mascara, "99.999.999/9999-99;0;_");
    EXPECT_EQ(situacao, "Pendente");
    EXPECT_FALSE(redeVisivel) << "client 1 has no head office";
    EXPECT_FALSE(codigoHabilitado);
    EXPECT_FALSE(novoHabilitado);
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_FIN.LIMITE_SOLICITACAO").toInt64(), antes + 1);
    db::Query q("Data_Base");
    q.SQL().add("SELECT CODIGO_CLIENTE, ORIGEM, SITUACAO, USUARIO, DATA, VALOR_SOLICITADO, MOTIVO FROM ORVEK_FIN.LIMITE_SOLICITACAO"
                " WHERE ID_LIMITE_SOLICITACAO = (SELECT MAX(ID_LIMITE_SOLICITACAO) FROM ORVEK_FIN.LIMITE_SOLICITACAO)");
    q.Open();
    EXPECT_EQ(q.FieldByName("CODIGO_CLIENTE").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "PD");
    EXPECT_EQ(q.FieldByName("SITUACAO").AsString(), "P");
    EXPECT_EQ(q.FieldByName("USUARIO").AsString(), "VENDAS01");
    EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn", q.FieldByName("DATA").AsDateTime()), "18/03/2026 10:30");
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_SOLICITADO").AsFloat(), 250000);
    EXPECT_EQ(q.FieldByName("MOTIVO").AsString(), "Pedido acima do limite atual");
    EXPECT_TRUE(errors.empty());
}

// The requested limit typed as the clerk does, without separators, reads as every value of the
// request once the field is left.
TEST_F(LimiteCreditoTest, TheRequestedLimitReadsFormattedAfterLeavingTheField) {
    struct Caso {
        const char* digitado;
        const char* mostrado;
    };
    const Caso casos[] = {{"215000", "215.000,00"}, {"1234567,5", "1.234.567,50"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        std::string mostrado;
        script->Modal("F_Solicita_Alteracao_Limite_Credito_Detalhe", [&](ui::Form& f) {
            auto& e = dynamic_cast<Editor&>(f);
            e.SetActiveControl(e.edtValorSolicitado);
            e.edtValorSolicitado->SetText("");
            ui::TypeText(&e, c.digitado);
            e.SetActiveControl(e.mmoMotivo);
            mostrado = e.edtValorSolicitado->Text();
            script->Answer(ui::mrNo);  // leaving asks to save: no
            return ui::mrCancel;
        });
        SolicitaLimiteCreditoPedido(1, &app);
        EXPECT_EQ(mostrado, c.mostrado);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_FIN.LIMITE_SOLICITACAO WHERE VALOR_SOLICITADO IN (215000, 1234567.5)").toInt64(), 0)
        << "nothing saved";
}

TEST_F(LimiteCreditoTest, APersonShowsCpfAndANetworkClientItsHeadOfficeColumn) {
    exec("UPDATE ORVEK_FIN.CLIENTE SET TIPO_PESSOA = 'F', CGC = '123.456.789-09' WHERE CODIGO_CLIENTE = 2");
    std::string documento, nome, mascara, limiteRede;
    bool redeVisivel = false;
    script->Modal("F_Solicita_Alteracao_Limite_Credito_Detalhe", [&](ui::Form& f) {
        auto& e = dynamic_cast<Editor&>(f);
        documento = e.lblDocumento->Caption();
        nome = e.lblRazaoSocial->Caption();
        mascara = e.MascaraCGC;
        redeVisivel = e.lblRede->isVisibleTo(&e);
        limiteRede = e.valoresRede[5]->Caption();
        return ui::mrCancel;
    });
    // Left without typing anything: the new request is discarded without a question.
    const auto antes = scalar("SELECT COUNT(*) FROM ORVEK_FIN.LIMITE_SOLICITACAO").toInt64();
    SolicitaLimiteCreditoPedido(2, &app);
    EXPECT_EQ(documento, "CPF ");
    EXPECT_EQ(nome, "Nome ");
    EXPECT_EQ(mascara, "999.999.999-99;0;_");
    EXPECT_TRUE(redeVisivel);
    EXPECT_EQ(limiteRede, "40.000,00") << "the head office's limit per order";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_FIN.LIMITE_SOLICITACAO").toInt64(), antes);
}

TEST_F(LimiteCreditoTest, AnApprovedRequestIsReadOnlyAndAPendingOneChangesOnlyReasonAndValue) {
    lista = ui::CreateForm<Lista>(&app);
    lista->edtDataInicial->SetDate(Hoje() - 30);
    lista->edtDataFinal->SetDate(Hoje());
    lista->Show();
    ASSERT_EQ(lista->MainTable.RecordCount(), 2);
    auto* editor = F_Solicita_Alteracao_Limite_Credito_Detalhe;
    ASSERT_TRUE(lista->MainTable.Locate("SITUACAO", core::Variant(std::string("A"))));
    bool valor = true, motivo = true, grava = true;
    script->Modal("F_Solicita_Alteracao_Limite_Credito_Detalhe", [&](ui::Form& f) {
        auto& e = dynamic_cast<Editor&>(f);
        valor = e.edtValorSolicitado->Enabled();
        motivo = e.mmoMotivo->Enabled();
        grava = e.B_Grava->Enabled();
        EXPECT_EQ(e.txtAprovadoPor->Caption(), "ORVEK");
        EXPECT_EQ(e.txtSituacao->Caption(), "Aprovada");
        return ui::mrCancel;
    });
    editor->AlteraRegistro(lista->MainTable);
    EXPECT_FALSE(valor);
    EXPECT_FALSE(motivo);
    EXPECT_FALSE(grava);
    // The next request is editable again.
    ASSERT_TRUE(lista->MainTable.Locate("SITUACAO", core::Variant(std::string("P"))));
    script->Modal("F_Solicita_Alteracao_Limite_Credito_Detalhe", [&](ui::Form& f) {
        auto& e = dynamic_cast<Editor&>(f);
        EXPECT_TRUE(e.mmoMotivo->Enabled());
        EXPECT_FALSE(e.DBE_Codigo->Enabled());
        e.edtValorSolicitado->SetText("35.000,00");
        e.mmoMotivo->SetText("Páscoa e Dia das Mães");
        e.B_Grava->Click();
        return ui::mrNone;
    });
    editor->AlteraRegistro(lista->MainTable);
    EXPECT_DOUBLE_EQ(scalar("SELECT VALOR_SOLICITADO FROM ORVEK_FIN.LIMITE_SOLICITACAO WHERE SITUACAO = 'P'").toDouble(), 35000);
    EXPECT_EQ(scalar("SELECT MOTIVO FROM ORVEK_FIN.LIMITE_SOLICITACAO WHERE SITUACAO = 'P'").toString(), "Páscoa e Dia das Mães");
    EXPECT_EQ(scalar("SELECT ORIGEM FROM ORVEK_FIN.LIMITE_SOLICITACAO WHERE SITUACAO = 'P'").toString(), "PD");
    testsupport::TempDir pasta("limite-credito-lista");
    EXPECT_TRUE(lista->grab().toImage().save(QString::fromStdString(pasta.file("lista.png"))));
}

TEST_F(LimiteCreditoTest, TextThatIsNoNumberIsRefusedAndARefusedRequestIsReadOnly) {
    lista = ui::CreateForm<Lista>(&app);
    lista->edtDataInicial->SetDate(Hoje() - 30);
    lista->edtDataFinal->SetDate(Hoje());
    lista->Show();
    auto* editor = F_Solicita_Alteracao_Limite_Credito_Detalhe;
    ASSERT_TRUE(lista->MainTable.Locate("SITUACAO", core::Variant(std::string("P"))));
    const double antes = scalar("SELECT VALOR_SOLICITADO FROM ORVEK_FIN.LIMITE_SOLICITACAO WHERE SITUACAO = 'P'").toDouble();
    script->Modal("F_Solicita_Alteracao_Limite_Credito_Detalhe", [&](ui::Form& f) {
        auto& e = dynamic_cast<Editor&>(f);
        e.edtValorSolicitado->SetText("35 mil");
        script->Answer("O Limite Solicitado \"35 mil\" não é um valor válido. Informe um número, por exemplo 150.000,00.", ui::mrOk);
        EXPECT_THROW(e.B_Grava->Click(), core::Abort);
        EXPECT_TRUE(script->Pending().empty()) << "the message was shown";
        EXPECT_EQ(e.edtValorSolicitado->Text(), "35 mil") << "the typed text is kept for the user to mend";
        e.edtValorSolicitado->SetText("");
        script->Answer(ui::mrNo);  // leaving asks to save the cleared value: no
        return ui::mrCancel;
    });
    editor->AlteraRegistro(lista->MainTable);
    EXPECT_DOUBLE_EQ(scalar("SELECT VALOR_SOLICITADO FROM ORVEK_FIN.LIMITE_SOLICITACAO WHERE SITUACAO = 'P'").toDouble(), antes);

    exec("UPDATE ORVEK_FIN.LIMITE_SOLICITACAO SET SITUACAO = 'C' WHERE SITUACAO = 'A'");
    lista->B_Localiza->Click();
    ASSERT_TRUE(lista->MainTable.Locate("SITUACAO", core::Variant(std::string("C"))));
    bool valor = true, grava = true;
    script->Modal("F_Solicita_Alteracao_Limite_Credito_Detalhe", [&](ui::Form& f) {
        auto& e = dynamic_cast<Editor&>(f);
        valor = e.edtValorSolicitado->Enabled();
        grava = e.B_Grava->Enabled();
        return ui::mrCancel;
    });
    editor->AlteraRegistro(lista->MainTable);
    EXPECT_FALSE(valor);
    EXPECT_FALSE(grava);
}

TEST_F(LimiteCreditoTest, TheListsClientFilterAndItsChecks) {
    lista = ui::CreateForm<Lista>(&app);
    lista->Show();
    lista->edtCliente->SetText("9999");
    script->Answer("Cliente não Cadastrado no Sistema!", ui::mrOk);
    lista->edtClienteExit();
    EXPECT_EQ(lista->edtCliente->Text(), "");
    lista->edtCliente->SetText("2");
    lista->edtClienteExit();
    EXPECT_EQ(lista->lblCliente->Caption(), "Açougue São Jorge");
    lista->edtCliente->SetText("0");
    lista->edtClienteExit();
    EXPECT_EQ(lista->lblCliente->Caption(), "< Todos >");
    // Without the company's switch the list refuses to be used.
    exec("UPDATE ORVEK_VEN.PARAMETROS SET ATIVAR_CONTROLE_ANALI_CREDITO = 0 WHERE CODIGO_EMPRESA = 1");
    script->Answer("Só é permitido utilizar esse programa", ui::mrOk);
    EXPECT_FALSE(lista->ValidaPermissaoSolicitacao());
}

TEST_F(LimiteCreditoTest, AUserWithoutThePermissionIsRefused) {
    TearDown();
    Abre("CONSULTA");
    lista = ui::CreateForm<Lista>(&app);
    script->Answer("Usuário concectado não possui permissão para Solicitar Crédito!", ui::mrOk);
    EXPECT_FALSE(lista->ValidaPermissaoSolicitacao());
    exec("DELETE FROM ORVEK_VEN.PERMISSAO_ANALISE_CREDITO");
    script->Answer("Ativar Controle de Análise de Crédito", ui::mrOk);
    EXPECT_FALSE(lista->ValidaPermissaoSolicitacao());
}

}  // namespace
