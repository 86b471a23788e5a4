// The item editor's dialogs on their own: a fresh demo database as VENDAS01 (18/03/2026 10:30),
// the scripted dialog service, the search dialog, and an order item read the way the order
// editor holds it.
#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "server/Database.h"
#include "support/DialogScript.h"

namespace itemdialogostest {

class ItemDialogosTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        clock = std::make_unique<core::ScopedClock>(
            std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 18, 10, 30, 0)));
        server::DatabaseOptions options;
        options.path = dir.filePath("orvek.db").toStdString();
        server = server::Database::Create(options);
        database = Sessao("Data_Base", "VENDAS01");
        app.OnException = [this](const std::exception& e) { errors.push_back(e.what()); };
        script = std::make_unique<testsupport::DialogScript>();
        servico = std::make_unique<ui::ScopedDialogService>(*script);
        F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(&app);
    }
    void TearDown() override {
        for (ui::Form* f : formularios) f->Free();
        formularios.clear();
        if (F_PesquisaGlobal5) F_PesquisaGlobal5->Free();
        F_PesquisaGlobal5 = nullptr;
        item.reset();
        servico.reset();
        script.reset();
        outra.reset();
        database.reset();
        server.reset();
        clock.reset();
    }
    // A session of `usuario` on the test's database file, under the name `nome`.
    std::unique_ptr<db::Database> Sessao(const std::string& nome, const std::string& usuario) {
        auto d = std::make_unique<db::Database>(nome);
        d->DriverName = "embedded";
        for (const auto& [name, value] : server->params(usuario)) d->Params.add(name + "=" + value);
        d->Open();
        return d;
    }
    // The order item as the order editor's item query holds it.
    db::Query& Item(int sequencialItem) {
        item = std::make_unique<db::Query>("Data_Base");
        item->SQL().setText(
            "SELECT I.SEQUENCIAL_ITEM_PEDIDO, I.SEQUENCIAL_PEDIDO, I.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, I.QUANTIDADE,"
            " I.TIPO_UNIDADE_MEDIDA FROM ORVEK_VEN.ITEM_PEDIDO I JOIN ORVEK_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
            " WHERE I.SEQUENCIAL_ITEM_PEDIDO = :ITEM");
        item->ParamByName("ITEM") = core::Variant(static_cast<std::int64_t>(sequencialItem));
        item->Open();
        return *item;
    }
    void exec(const std::string& sql) { database->Execute(sql); }
    core::Variant scalar(const std::string& sql) {
        db::Query q("Data_Base");
        q.SQL().add(sql);
        q.Open();
        return q.IsEmpty() ? core::Variant() : q.Fields(0).Value();
    }
    // Column values of the rows a statement returns, as text, joined by ",".
    std::string linhas(const std::string& sql) {
        db::Query q("Data_Base");
        q.SQL().add(sql);
        q.Open();
        std::string out;
        for (; !q.Eof(); q.Next()) {
            std::string linha;
            for (int i = 0; i < q.FieldCount(); ++i) linha += (i ? " " : "") + q.Fields(i).AsString();
            out += (out.empty() ? "" : ",") + linha;
        }
        return out;
    }
    // A click as the user makes it: an error goes to the application's handler.
    static void Clica(ui::Control* c) {
        ui::Application::Dispatch(c, [c] { c->Click(); });
    }
    // A picture of the form in the build tree.
    static void Foto(ui::Form& form, const std::string& nome) {
        QDir().mkpath(CORVANTA_BINARY_DIR "/pictures");
        const std::string caminho = std::string(CORVANTA_BINARY_DIR "/pictures/") + nome + ".png";
        EXPECT_TRUE(form.grab().toImage().save(QString::fromStdString(caminho))) << caminho;
    }

    QTemporaryDir dir;
    std::unique_ptr<core::ScopedClock> clock;
    std::shared_ptr<server::Database> server;
    ui::Application app{"Teste"};
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Database> outra;
    std::unique_ptr<testsupport::DialogScript> script;
    std::unique_ptr<ui::ScopedDialogService> servico;
    std::unique_ptr<db::Query> item;
    std::vector<std::string> errors;
    std::vector<ui::Form*> formularios;
};

}  // namespace itemdialogostest
