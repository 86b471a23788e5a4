// A fixture for tables of statements next to what Oracle answers: an in-memory engine at a fixed
// clock with a small schema, and the first row of each answer (or its error) as text.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/Clock.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/NlsFormat.h"
#include "platform/db/oracle/OraError.h"

namespace oracletest {

struct Case {
    const char* sql;
    const char* expected;  // first row, columns joined by |, or the error
    const char* why;
};

class CaseTable : public ::testing::Test {
protected:
    template <std::size_t N>
    void Open(core::DateTime now, const char* const (&schema)[N]) {
        connection_ = std::make_unique<db::oracle::EmbeddedConnection>(":memory:");
        engine_ = &connection_->engine();
        engine_->session().clock = std::make_shared<core::FixedClock>(now);
        for (const char* s : schema) engine_->run(s);
    }

    static std::string render(const core::Variant& v, bool date) {
        if (v.isNull()) return "NULL";
        if (date || v.type() == core::VarType::Date) return db::oracle::FormatDate(v.toDateTime(), "YYYY-MM-DD HH24:MI:SS", db::oracle::Nls{});
        if (v.type() == core::VarType::Double) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.17g", v.toDouble());  // every binary digit shows
            return buf;
        }
        return v.toString();
    }

    std::string ask(const std::string& sql) {
        db::oracle::Binds none;
        return ask(sql, none);
    }
    std::string ask(const std::string& sql, db::oracle::Binds& binds) {
        try {
            db::oracle::Result r = engine_->run(sql, binds);
            if (!r.isQuery) return std::to_string(r.rowsAffected) + " rows";
            if (r.rows.empty()) return "no rows";
            std::string out;
            for (std::size_t i = 0; i < r.rows[0].size(); ++i) out += (i ? "|" : "") + render(r.rows[0][i], r.dateColumns[i]);
            return out;
        } catch (const core::DatabaseError& e) {
            return e.message();
        }
    }

    void check(const Case* cases, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(ask(cases[i].sql), cases[i].expected) << cases[i].why << "\n  " << cases[i].sql;
    }
    template <std::size_t N>
    void check(const Case (&cases)[N]) { check(cases, N); }

    std::unique_ptr<db::oracle::EmbeddedConnection> connection_;
    db::oracle::Engine* engine_ = nullptr;
};

}  // namespace oracletest
