// One database file in WAL mode that several embedded connections (desks) open at once.
#pragma once
#include <memory>
#include <string>

#include "platform/db/Driver.h"
#include "platform/db/SqliteDriver.h"
#include "support/TempDir.h"

struct DesksFile {
    explicit DesksFile(const char* name) : dir{name}, path(dir.file("desks.db")) {
        db::SqliteConnection keeper(path);
        keeper.executeScript("PRAGMA journal_mode=WAL");
    }

    std::shared_ptr<db::Connection> connect() const {
        return db::FindDriver("embedded")->connect(db::ParamList{{"DATABASE NAME", path}});
    }

    // The first column of the first row as text, or the number of rows the statement changed.
    static std::string run(db::Connection& c, const std::string& sql) {
        db::StatementPtr s = c.prepare(sql);
        s->execute();
        return s->columnCount() > 0 && s->next() ? s->column(0).toString() : std::to_string(s->rowsAffected());
    }

    testsupport::TempDir dir;
    std::string path;
};
