// A form over a small order list on an in-memory "Data_Base": a cached-update query with its
// update object, a data source owned by the form.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Form.h"

// Gives each test a fresh four-row table and a form whose data source reads it. SetUp works from
// the connection to the rows, then the query, then the form, because each step uses the one
// before. The query has no pointer to the database and finds it by the shared name "Data_Base".
// SetUp leaves the query unopened, so a test can adjust it first.
class UiDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_unique<db::Database>("Data_Base");
        database->DriverName = "sqlite";
        database->Params.add("DATABASE NAME=:memory:");
        database->Open();
        database->Execute("create table pedido (id number(10) primary key, situacao varchar2(12), "
                          "cliente varchar2(40), valor number(15,2), imprime varchar2(1))");
        const char* rows[] = {
            "insert into pedido values (1, 'Pendente', 'Açougue Boi Gordo', 1500.5, '0')",
            "insert into pedido values (2, 'Aprovado', 'Mercado Central', 320, '0')",
            "insert into pedido values (3, 'Cancelado', 'Churrascaria Sul', 80.25, '1')",
            "insert into pedido values (4, 'Pendente', 'Boteco do Zé', 45, '0')",
        };
        for (const char* r : rows) database->Execute(r);
        query = std::make_unique<db::Query>("Data_Base");
        query->Name = "MainTable";
        query->SQL().add("select id, situacao, cliente, valor, imprime from pedido order by id");
        query->CachedUpdates = true;
        query->UpdateObject = &update;
        // The key is matched through old_id and id is missing from the set list, so an applied
        // edit cannot renumber an order.
        update.ModifySQL.setText(
            "update pedido set situacao = :situacao, cliente = :cliente, valor = :valor, imprime = :imprime "
            "where id = :old_id");
        form = ui::CreateForm<ui::Form>(&app, "F_Lista");
        form->SetClientSize(640, 300);
        DS_MainTable = new ui::DataSource(form, "DS_MainTable", query.get());
    }
    void TearDown() override {
        // The form goes first because its data source points at the query, and the query goes
        // before the connection it reads from.
        if (form) form->Free();
        query.reset();
        database.reset();
    }

    // One value read past the layer.
    std::string scalar(const std::string& sql) {
        // This statement runs on the connection itself, so edits still held in the query's cache
        // do not show until they are applied. No row gives an empty string.
        db::StatementPtr s = database->Handle()->prepare(sql);
        s->execute();
        return s->next() ? s->column(0).toString() : std::string();
    }

    ui::Application app{"Teste"};
    std::unique_ptr<db::Database> database;
    // Declared before query, which keeps its address, so it outlives the query on destruction too.
    db::UpdateSql update;
    std::unique_ptr<db::Query> query;
    ui::Form* form = nullptr;
    ui::DataSource* DS_MainTable = nullptr;
};
