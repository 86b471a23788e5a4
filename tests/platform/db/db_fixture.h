// A fresh "Data_Base" on an in-memory SQLite database per test, with a small order table.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteDriver.h"
#include "platform/db/UpdateSql.h"
#include "support/MemoryDatabase.h"

// Each test gets its own database, so changes made in one cannot reach another.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = testsupport::OpenMemoryDatabase();
        exec("create table pedido (id number(10) primary key, cliente varchar2(40) not null, "
             "valor number(15,2), emissao date, obs blob)");
        // Dates are day counts: 46022 is 31/12/2025, and 46023.5 in the next row is noon on
        // 01/01/2026.
        exec("insert into pedido values (1, 'Ana', 10.5, 46022, null)");
        exec("insert into pedido values (2, 'bruno', 20, 46023.5, null)");
        // Both valor and emissao are null here, so tests have a row with an empty number and an
        // empty date.
        exec("insert into pedido values (3, 'Carla', null, null, null)");
    }
    void TearDown() override { db.reset(); }

    void exec(const std::string& sql) { db->Execute(sql); }

    // One value from the database, read past the layer.
    core::Variant scalar(const std::string& sql) {
        // Reading through the handle shows only what has reached the database, not edits still
        // cached in a query.
        db::StatementPtr s = db->Handle()->prepare(sql);
        s->execute();
        // A query without rows also gives Null.
        return s->next() ? s->column(0) : core::Variant(core::Null);
    }

    // The list query the screens use: cached updates through an update object.
    void makeList(db::Query& q, db::UpdateSql& upd) {
        q.Name = "MainTable";
        q.SQL().add("select id, cliente, valor, emissao, obs from pedido");
        q.SQL().add("/* Clausula WHERE */");
        q.SQL().add("/* Clausula ORDER BY */");
        q.SQL().add("order by id");
        q.CachedUpdates = true;
        // The query holds the address of upd, so upd must still exist when the updates are
        // applied.
        q.UpdateObject = &upd;
        // Separate binds for the new and old key let the key itself change: :id 9 with :old_id 1
        // turns row 1 into row 9.
        upd.ModifySQL.setText(
            "update pedido set id = :id, cliente = :cliente, valor = :valor, emissao = :emissao, obs = :obs\n"
            "where id = :old_id");
        upd.InsertSQL.setText("insert into pedido (id, cliente, valor, emissao, obs)\n"
                              "values (:id, :cliente, :valor, :emissao, :obs)");
        upd.DeleteSQL.setText("delete from pedido where id = :old_id");
    }

    std::unique_ptr<db::Database> db;
};
