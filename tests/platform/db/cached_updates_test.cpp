#include "db_fixture.h"

using namespace db;

namespace {

// The record editor's save: post, apply and commit in one transaction; on any error roll
// back and stay editing; confirm the cached updates only after the commit.
void Grava(Database& base, Query& MainTable, const std::function<void(bool)>& OnCommit) {
    if (!base.InTransaction()) base.StartTransaction();
    try {
        MainTable.Post();
        MainTable.ApplyUpdates();
        OnCommit(false);
        if (base.InTransaction()) base.Commit();
    } catch (...) {
        if (base.InTransaction()) base.Rollback();
        MainTable.Edit();
        throw;
    }
    MainTable.CommitUpdates();
}

// The record editor's delete.
void Exclui(Database& base, Query& MainTable) {
    if (!base.InTransaction()) base.StartTransaction();
    try {
        MainTable.Delete();
        MainTable.ApplyUpdates();
        if (base.InTransaction()) base.Commit();
    } catch (...) {
        if (base.InTransaction()) base.Rollback();
        MainTable.CancelUpdates();
        throw;
    }
    MainTable.CommitUpdates();
}

}  // namespace

TEST_F(DbTest, UpdateObjectBindsNewValuesAndOldValues) {
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    q.Open();
    q.Edit();
    q.FieldByName("id") = 100;  // the key itself changes: :OLD_ID finds the row
    q.FieldByName("cliente") = "Ana Paula";
    q.FieldByName("emissao") = core::EncodeDate(2026, 3, 1);
    q.Post();
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(scalar("select cliente from pedido where id = 1").toString(), "Ana") << "nothing written before apply";
    q.ApplyUpdates();
    q.CommitUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(scalar("select cliente from pedido where id = 100").toString(), "Ana Paula");
    EXPECT_EQ(scalar("select emissao from pedido where id = 100").toDouble(), core::EncodeDate(2026, 3, 1).value);
    EXPECT_EQ(scalar("select count(*) from pedido where id = 1").toInt(), 0);
}

TEST_F(DbTest, ChangesApplyInTheOrderTheyWereMade) {
    exec("create table log (texto varchar2(40))");
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    upd.ModifySQL.setText("insert into log values ('M' || :old_id)");
    upd.InsertSQL.setText("insert into log values ('I' || :id)");
    upd.DeleteSQL.setText("insert into log values ('D' || :old_id)");
    q.Open();
    q.Last();
    q.Delete();  // 3
    q.First();
    q.Edit();
    q.FieldByName("valor") = 1;
    q.Post();    // 1
    q.Append();
    q.FieldByName("id") = 7;
    q.FieldByName("cliente") = "Nova";
    q.Post();    // 7
    q.First();
    q.Next();
    q.Edit();
    q.FieldByName("valor") = 2;
    q.Post();    // 2
    q.ApplyUpdates();
    Query log("Data_Base");
    log.SQL().add("select group_concat(texto, ',') as t from log");
    log.Open();
    EXPECT_EQ(log.FieldByName("t").AsString(), "D3,M1,I7,M2");
}

TEST_F(DbTest, SaveRoadPostsAppliesCommitsAndConfirms) {
    Query MainTable("Data_Base");
    UpdateSql UPD_MainTable;
    makeList(MainTable, UPD_MainTable);
    MainTable.Open();
    std::vector<std::string> steps;
    auto OnCommit = [&](bool deleting) {
        steps.push_back(std::string("OnCommit ") + (deleting ? "true" : "false"));
        EXPECT_TRUE(db->InTransaction());
    };
    MainTable.AfterPost = [&](DataSet&) { steps.push_back("AfterPost"); };

    MainTable.Append();
    MainTable.FieldByName("id") = 4;
    MainTable.FieldByName("cliente") = "Dora";
    Grava(*db, MainTable, OnCommit);
    EXPECT_EQ(steps, (std::vector<std::string>{"AfterPost", "OnCommit false"}));
    EXPECT_FALSE(db->InTransaction());
    EXPECT_FALSE(MainTable.UpdatesPending());
    EXPECT_EQ(MainTable.State(), DataSetState::Browse);
    EXPECT_EQ(scalar("select cliente from pedido where id = 4").toString(), "Dora");
}

TEST_F(DbTest, SaveRoadRollsBackAndStaysEditingOnAnyError) {
    Query MainTable("Data_Base");
    UpdateSql UPD_MainTable;
    makeList(MainTable, UPD_MainTable);
    MainTable.Open();
    struct Case { const char* why; std::function<void()> change; std::function<void(bool)> hook; };
    const Case cases[] = {
        {"the database refuses the row", [&] { MainTable.FieldByName("cliente").Clear(); }, [](bool) {}},
        {"the commit hook fails after the row was written", [&] { MainTable.FieldByName("cliente") = "Outra"; },
         [](bool) { throw core::DatabaseError(20001, "ORA-20001: Pedido bloqueado"); }},
    };
    for (const Case& c : cases) {
        MainTable.First();
        MainTable.Edit();
        c.change();
        EXPECT_THROW(Grava(*db, MainTable, c.hook), core::DatabaseError) << c.why;
        EXPECT_FALSE(db->InTransaction()) << c.why;
        EXPECT_EQ(MainTable.State(), DataSetState::Edit) << c.why;
        EXPECT_TRUE(MainTable.UpdatesPending()) << c.why << ": the change stays pending for a retry";
        EXPECT_EQ(scalar("select cliente from pedido where id = 1").toString(), "Ana") << c.why;
        MainTable.Cancel();
        MainTable.CancelUpdates();
    }

    // A fixed row saves on retry, still matched by its old key.
    MainTable.First();
    MainTable.Edit();
    MainTable.FieldByName("cliente").Clear();
    EXPECT_THROW(Grava(*db, MainTable, [](bool) {}), core::DatabaseError);
    MainTable.FieldByName("cliente") = "Ana Lima";
    Grava(*db, MainTable, [](bool) {});
    EXPECT_EQ(scalar("select cliente from pedido where id = 1").toString(), "Ana Lima");
    EXPECT_FALSE(MainTable.UpdatesPending());
}

TEST_F(DbTest, SaveInsideTheCallersTransactionRollsItBackToo) {
    Query MainTable("Data_Base");
    UpdateSql UPD_MainTable;
    makeList(MainTable, UPD_MainTable);
    MainTable.Open();
    db->StartTransaction();
    exec("insert into pedido (id, cliente) values (50, 'Chamador')");
    MainTable.Edit();
    MainTable.FieldByName("cliente").Clear();
    EXPECT_THROW(Grava(*db, MainTable, [](bool) {}), core::DatabaseError);
    EXPECT_EQ(scalar("select count(*) from pedido where id = 50").toInt(), 0);

    // A hook that commits by itself leaves nothing for the save to commit.
    MainTable.FieldByName("cliente") = "Ana";
    Grava(*db, MainTable, [&](bool) { db->Commit(); });
    EXPECT_FALSE(db->InTransaction());
}

TEST_F(DbTest, AFailedApplyKeepsEveryChangePending) {
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    q.Open();
    q.Edit();
    q.FieldByName("valor") = 11;
    q.Post();
    q.Append();
    q.FieldByName("id") = 2;  // duplicate key: the insert fails after the update went through
    q.FieldByName("cliente") = "Dup";
    q.Post();
    db->StartTransaction();
    EXPECT_THROW(q.ApplyUpdates(), core::DatabaseError);
    db->Rollback();
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(scalar("select valor from pedido where id = 1").toDouble(), 10.5);

    q.FieldByName("id");  // still there
    q.Last();
    q.Edit();
    q.FieldByName("id") = 5;
    q.Post();
    db->ApplyUpdates({&q});
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(scalar("select valor from pedido where id = 1").toDouble(), 11);
    EXPECT_EQ(scalar("select cliente from pedido where id = 5").toString(), "Dup");
}

TEST_F(DbTest, CancelUpdatesPutsRowsBackAsRead) {
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    q.Open();
    q.Edit();
    q.FieldByName("cliente") = "Mudou";
    q.Post();
    q.Next();
    q.Delete();
    q.Append();
    q.FieldByName("id") = 9;
    q.FieldByName("cliente") = "Nova";
    q.Post();
    EXPECT_EQ(q.RecordCount(), 3);
    q.CancelUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    std::vector<std::string> names;
    for (q.First(); !q.Eof(); q.Next()) names.push_back(q.FieldByName("cliente").AsString());
    EXPECT_EQ(names, (std::vector<std::string>{"Ana", "bruno", "Carla"}));
}

TEST_F(DbTest, DeleteRoadDiscardsTheCacheOnFailure) {
    exec("create table filho (pedido number(10) references pedido(id))");
    exec("pragma foreign_keys = on");
    exec("insert into filho values (2)");
    Query MainTable("Data_Base");
    UpdateSql UPD_MainTable;
    makeList(MainTable, UPD_MainTable);
    MainTable.Open();
    MainTable.Next();
    EXPECT_THROW(Exclui(*db, MainTable), core::DatabaseError);
    EXPECT_EQ(MainTable.RecordCount(), 3);
    EXPECT_FALSE(MainTable.UpdatesPending());
    MainTable.Last();
    Exclui(*db, MainTable);
    EXPECT_EQ(scalar("select count(*) from pedido").toInt(), 2);
}

TEST_F(DbTest, AnInMemoryBufferTakesRowsThroughCommentOnlyStatements) {
    // The criteria buffer of the lists: no rows from the server, rows appended locally.
    Query buffer("Data_Base");
    UpdateSql upd;
    buffer.SQL().add("select '  ' as conector, '' as campo, 0 as ordem from pedido where 1 = 0");
    buffer.CachedUpdates = true;
    buffer.UpdateObject = &upd;
    upd.ModifySQL.add("/* inserido para permitir alterar */");
    upd.InsertSQL.add("/* inserido para permitir inserir */");
    upd.DeleteSQL.add("/* inserido para permitir excluir */");
    buffer.Open();
    buffer.Append();
    buffer.FieldByName("conector") = "E";
    buffer.FieldByName("campo") = "CLIENTE";
    buffer.Post();
    buffer.ApplyUpdates();
    buffer.CommitUpdates();
    EXPECT_EQ(buffer.RecordCount(), 1);
    EXPECT_EQ(buffer.FieldByName("campo").AsString(), "CLIENTE");
}

TEST_F(DbTest, WithoutCachedUpdatesAPostWritesAtOnce) {
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    q.CachedUpdates = false;
    q.Open();
    q.Edit();
    q.FieldByName("valor") = 77;
    q.Post();
    EXPECT_EQ(scalar("select valor from pedido where id = 1").toDouble(), 77);
    EXPECT_FALSE(q.UpdatesPending());
    q.Edit();
    q.FieldByName("cliente").Clear();
    EXPECT_THROW(q.Post(), core::DatabaseError);
    EXPECT_EQ(q.State(), DataSetState::Edit) << "a refused post keeps the row in editing";
    q.Cancel();

    Query readOnly("Data_Base");
    readOnly.SQL().add("select * from pedido");
    readOnly.Open();
    EXPECT_THROW(readOnly.Edit(), core::Exception);
}

TEST_F(DbTest, BlobsRoundTripThroughTheUpdateObject) {
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    q.Open();
    std::string bytes("[Check]\r\nChecked=True\0\xff", 24);
    q.Edit();
    q.FieldByName("obs").SetValue(bytes);
    q.Post();
    db->ApplyUpdates({&q});
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName("obs").AsString(), bytes);
    EXPECT_EQ(q.FieldByName("obs").DisplayText(), "(BLOB)");
}
