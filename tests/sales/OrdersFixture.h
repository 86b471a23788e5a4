// A fresh demo database built by the server, "Data_Base" connected as a demo user, the
// library's application object recording what reaches the error form, and the server clock
// fixed at a known day (a Wednesday), so periods and alerts do not follow the machine's clock.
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
#include "platform/ui/Control.h"
#include "server/Database.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace orderstest {

// 2026-03-18 10:30, a Wednesday.
core::DateTime Hoje();

class OrdersTest : public ::testing::Test {
protected:
    void SetUp() override { Abre("VENDAS01"); }
    void TearDown() override;
    void Abre(const std::string& usuario);

    void exec(const std::string& sql) { database->Execute(sql); }
    core::Variant scalar(const std::string& sql);
    static void userClick(ui::Control* c);

    QTemporaryDir dir;
    // The user's preference files go to a folder of the test, removed with it.
    testsupport::TempDir cache{"pedidos-cache"};
    testsupport::ScopedEnv cacheEnv{"XDG_CACHE_HOME", cache.path};
    std::unique_ptr<core::ScopedClock> clock;
    std::shared_ptr<server::Database> server;
    ui::Application app{"Teste"};
    std::unique_ptr<db::Database> database;
    std::vector<std::string> errors;  // messages that reached the error form
};

}  // namespace orderstest
