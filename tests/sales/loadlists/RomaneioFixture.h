// The order list opened on a fresh demo database as VENDAS01 (company 1, last month's orders
// listed), the scripted dialog service, and a load-list builder opened the way the list opens
// it. The categories ask no registry check unless a test says so.
#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "sales/list/U_DigitacaoPedido.h"
#include "sales/loadlists/U_AdicionaPedidoRomaneio.h"
#include "sales/loadlists/U_AdicionaPedidoRomaneioCarregamento.h"
#include "server/Database.h"
#include "support/DialogScript.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace romaneiotest {

class RomaneioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const std::string& sql) { database->Execute(sql); }
    core::Variant scalar(const std::string& sql);
    // Column values of the rows a statement returns, as text, joined by ",".
    std::string linhas(const std::string& sql);

    // Lists last month's orders in the order list.
    void ListaMesPassado();
    // Opens a builder as the list does (without the modal run): the plain one or the one with
    // loading order.
    TF_AdicionaPedidoRomaneio* AbreMontagem(bool comOrdem = false);
    // Selects the candidates (or the load list's orders) with these keys, the first focused.
    void Seleciona(ui::Grid* grid, const std::vector<double>& chaves);
    std::vector<std::string> Candidatos();
    std::vector<std::string> NoRomaneio();
    // A second session on the same database (another user at another desk).
    void OutraSessao(const std::string& sql);
    // Answers the "Romaneio" button's picker with this load list.
    void EscolheNoPicker(int romaneio);
    // Answers the add's "existing load list" dialog with this load list.
    void EscolheRomaneioExistente(int romaneio);

    QTemporaryDir dir;
    testsupport::TempDir cache{"romaneio-cache"};
    testsupport::ScopedEnv cacheEnv{"XDG_CACHE_HOME", cache.path};
    std::unique_ptr<core::ScopedClock> clock;
    std::shared_ptr<server::Database> server;
    ui::Application app{"Teste"};
    std::unique_ptr<db::Database> database;
    std::vector<std::string> errors;
    std::unique_ptr<testsupport::DialogScript> script;
    std::unique_ptr<ui::ScopedDialogService> servico;
    TF_DigitacaoPedido* lista = nullptr;
    TF_AdicionaPedidoRomaneio* tela = nullptr;
};

}  // namespace romaneiotest
