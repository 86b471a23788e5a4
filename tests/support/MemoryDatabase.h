// A database on a fresh in-memory SQLite database, for tests that bring their own tables.
#pragma once
#include <memory>
#include <string>

#include "platform/db/Database.h"

namespace testsupport {

inline void OpenInMemory(db::Database& database) {
    database.DriverName = "sqlite";
    database.Params.add("DATABASE NAME=:memory:");
    database.Open();
}

// Named "Data_Base" unless told otherwise: the name the screens' queries look for.
inline std::unique_ptr<db::Database> OpenMemoryDatabase(const std::string& name = "Data_Base") {
    auto database = std::make_unique<db::Database>(name);
    OpenInMemory(*database);
    return database;
}

}  // namespace testsupport
