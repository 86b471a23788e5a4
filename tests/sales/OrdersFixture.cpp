#include "OrdersFixture.h"

#include "platform/core/DateTime.h"

namespace orderstest {

core::DateTime Hoje() { return core::EncodeDateTime(2026, 3, 18, 10, 30, 0); }

void OrdersTest::Abre(const std::string& usuario) {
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
}

void OrdersTest::TearDown() {
    database.reset();
    server.reset();
    clock.reset();
}

core::Variant OrdersTest::scalar(const std::string& sql) {
    db::Query q("Data_Base");
    q.SQL().add(sql);
    q.Open();
    return q.Fields(0).Value();
}

void OrdersTest::userClick(ui::Control* c) {
    ui::Application::Dispatch(c, [c] { c->Click(); });
}

}  // namespace orderstest
