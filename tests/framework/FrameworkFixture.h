// A fresh embedded database built by the server (its packages, users with passwords and demo
// data) in a temporary folder, "Data_Base" connected as VENDAS01, the library's application object with its exception handler recording
// what reaches the error form, and a small customer table with a list query over it.
#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "server/Database.h"

namespace frameworktest {

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const std::string& sql) { database->Execute(sql); }
    core::Variant scalar(const std::string& sql);
    // The session user's record rights (1 forbids).
    void setRights(int noInsert, int noUpdate, int noDelete);

    // A list query over the demo table, as a list screen holds it.
    void makeList(db::Query& q, db::UpdateSql& upd);
    // What the user's click does: the handler runs and its error reaches the error form.
    static void userClick(ui::Control* c);

    QTemporaryDir dir;
    std::string path;
    std::shared_ptr<server::Database> server;
    ui::Application app{"Teste"};
    std::unique_ptr<db::Database> database;
    std::vector<std::string> errors;  // messages that reached the error form
};

}  // namespace frameworktest
