// Queries and databases belong to a session: the one named, else the calling module's, so two
// plug-ins each find their own "Data_Base".
#include <gtest/gtest.h>

#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace {

TEST(ModuleSession, AQueryFindsTheDatabaseOfItsOwnSession) {
    db::Session plugin("Default");
    db::Database propria("Data_Base", plugin);
    propria.DriverName = "sqlite";
    propria.Params.setValue("DATABASE NAME", ":memory:");
    db::Query q("Data_Base", plugin);
    q.SQL().add("SELECT 7 N");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 7);
    EXPECT_EQ(&q.GetDatabase(), &propria);
    EXPECT_EQ(db::Session::Default().FindDatabase("Data_Base"), nullptr) << "the process's session does not see it";
}

TEST(ModuleSession, TheModuleSlotChoosesTheDefaultOfNewDatabasesAndQueries) {
    db::Session plugin("Default");
    db::SetModuleSession(&plugin);
    {
        db::Database d("Data_Base");
        db::Query q("Data_Base");
        EXPECT_EQ(&d.GetSession(), &plugin);
        EXPECT_EQ(&q.GetSession(), &plugin);
    }
    db::SetModuleSession(nullptr);
    db::Query depois("Data_Base");
    EXPECT_EQ(&depois.GetSession(), &db::Session::Default());
}

}  // namespace
