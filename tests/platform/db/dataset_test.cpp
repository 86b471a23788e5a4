/*
 * Checks datasets through Query on the fixture's pedido table: events, field values, searches,
 * bookmarks, data sources, master and detail, and how rows are held in memory. Many tests pair a
 * Query with an UpdateSql through makeList, open it, then move, edit and post and read the fields
 * back. A Field follows the current row, so one reference serves a whole walk. Posted changes stay
 * pending until they are applied and confirmed or dropped by CancelUpdates, so the order of these
 * calls decides what a row, its old value and its status show.
 */
#include "db_fixture.h"

using namespace db;

namespace {

// Records every dataset event by name, in order.
struct EventLog {
    std::vector<std::string> events;
    void attach(DataSet& d) {
        // The outer lambda binds the event's name and the inner one is the handler. Handlers hold
        // the log's address, so the log must not move or go away while the dataset can still raise
        // events.
        auto log = [this](const char* name) { return [this, name](DataSet&) { events.push_back(name); }; };
        d.BeforeOpen = log("BeforeOpen");
        d.AfterOpen = log("AfterOpen");
        d.BeforeClose = log("BeforeClose");
        d.AfterClose = log("AfterClose");
        d.BeforeInsert = log("BeforeInsert");
        d.AfterInsert = log("AfterInsert");
        d.BeforeEdit = log("BeforeEdit");
        d.AfterEdit = log("AfterEdit");
        d.BeforePost = log("BeforePost");
        d.AfterPost = log("AfterPost");
        d.BeforeCancel = log("BeforeCancel");
        d.AfterCancel = log("AfterCancel");
        d.BeforeDelete = log("BeforeDelete");
        d.AfterDelete = log("AfterDelete");
        d.BeforeScroll = log("BeforeScroll");
        d.AfterScroll = log("AfterScroll");
        d.OnNewRecord = log("OnNewRecord");
    }
    // Hands over the events and leaves the list empty, so each step is compared with its own
    // events alone.
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

using Steps = std::vector<std::string>;

}  // namespace

TEST_F(DbTest, EventsOrderOfOpenEditInsertPostCancelDeleteScrollClose) {
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    EventLog log;
    log.attach(q);
    std::vector<std::string> fieldEvents;

    struct Case { const char* what; std::function<void()> action; Steps expected; };
    // The steps run in order on one query, each starting from the state the one before left.
    // Moving or adding a step changes what the later ones see: the post, for example, needs the
    // edit and the field change before it.
    const Case cases[] = {
        {"open", [&] { q.Open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
        {"next", [&] { q.Next(); }, {"BeforeScroll", "AfterScroll"}},
        {"edit", [&] { q.Edit(); }, {"BeforeEdit", "AfterEdit"}},
        {"set field", [&] { q.FieldByName("cliente").SetAsString("Bruna"); }, {"validate cliente", "change cliente"}},
        {"post", [&] { q.Post(); }, {"BeforePost", "AfterPost"}},
        {"insert", [&] { q.Insert(); }, {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"cancel", [&] { q.Cancel(); }, {"BeforeCancel", "AfterCancel"}},
        {"append + next posts it", [&] {
             // The append and its field writes are only preparation, and their events are dropped.
             // What is compared comes from First, which posts the row being added before it moves
             // away from it.
             q.Append();
             q.FieldByName("id") = 9;
             q.FieldByName("cliente") = "Davi";
             log.take();
             fieldEvents.clear();
             q.First();
         }, {"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
        {"delete", [&] { q.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {"next at the end", [&] {
             // Last is only the way there and its events are dropped; Next from the last row then
             // raises none.
             q.Last();
             log.take();
             q.Next();
         }, {}},
        {"close", [&] { q.Close(); }, {"BeforeClose", "AfterClose"}},
    };
    for (const Case& c : cases) {
        log.take();
        c.action();
        Steps got = log.take();
        // Field events interleave with dataset events only in the "set field" step.
        if (std::string(c.what) == "set field") got = fieldEvents;
        EXPECT_EQ(got, c.expected) << c.what;
        // The field handlers are attached once the open step is done, in time for the "set field"
        // step.
        if (std::string(c.what) == "open") {
            q.FieldByName("cliente").OnValidate = [&](Field& f) { fieldEvents.push_back("validate " + f.FieldName()); };
            q.FieldByName("cliente").OnChange = [&](Field& f) { fieldEvents.push_back("change " + f.FieldName()); };
        }
    }
}

TEST_F(DbTest, ARefusedFieldValueKeepsTheOldOneAndAnAbortedPostKeepsEditing) {
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    q.Open();
    // The handler already reads the proposed value through the field, -1 below, and refuses it by
    // throwing; the field then goes back to 10.5.
    q.FieldByName("valor").OnValidate = [](Field& f) {
        if (f.AsFloat() < 0) throw core::Exception("Valor negativo");
    };
    q.BeforePost = [](DataSet& d) {
        // The exception passes out through Post and the row stays in Edit with its values, so the
        // user could correct it or cancel.
        if (d.FieldByName("cliente").AsString() == "X") throw core::Abort();
    };
    q.Edit();
    EXPECT_THROW(q.FieldByName("valor") = -1, core::Exception);
    EXPECT_EQ(q.FieldByName("valor").AsFloat(), 10.5);
    q.FieldByName("cliente") = "X";
    EXPECT_THROW(q.Post(), core::Abort);
    EXPECT_EQ(q.State(), DataSetState::Edit);
    q.Cancel();
    EXPECT_EQ(q.FieldByName("cliente").AsString(), "Ana");
    // The only post was aborted and the edit cancelled, so no change is left waiting.
    EXPECT_FALSE(q.UpdatesPending());
}

TEST_F(DbTest, EmptyTextStoresNullAndEditOnAnEmptyDatasetInserts) {
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    // Replaces the second line of the select with a condition no row meets, so the query opens
    // empty.
    q.SQL().set(1, "where 1 = 0");
    q.Open();
    q.Edit();
    EXPECT_EQ(q.State(), DataSetState::Insert);
    q.FieldByName("cliente").SetAsString("");
    EXPECT_TRUE(q.FieldByName("cliente").IsNull());
    // Text is read with a comma as the decimal separator, so "1234,5" becomes 1234.5.
    q.FieldByName("valor").SetAsString("1234,5");
    EXPECT_EQ(q.FieldByName("valor").AsFloat(), 1234.5);
    // Text that is a number only in part is refused; the leading 1 is not taken.
    EXPECT_THROW(q.FieldByName("id").SetAsString("1a"), core::ConvertError);
}

TEST_F(DbTest, OldAndNewValuesAndTheBlobModifiedMark) {
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    q.Open();
    Field& cliente = q.FieldByName("cliente");
    Field& obs = q.FieldByName("obs");
    EXPECT_EQ(obs.DataType(), FieldType::Blob);
    q.Edit();
    EXPECT_FALSE(obs.Modified());
    cliente = "Ana Maria";
    EXPECT_EQ(cliente.OldValue().toString(), "Ana");
    EXPECT_EQ(cliente.NewValue().toString(), "Ana Maria");
    // The length is passed explicitly because the content is two control bytes, not text.
    obs.SetAsString(std::string("\x01\x02", 2));
    EXPECT_TRUE(obs.Modified());
    q.Post();
    EXPECT_FALSE(obs.Modified());
    EXPECT_EQ(cliente.OldValue().toString(), "Ana") << "old value kept until the updates are confirmed";
    // A second edit does not take the posted 'Ana Maria' as its starting point: the old value is
    // still the one read from the database.
    q.Edit();
    EXPECT_EQ(cliente.OldValue().toString(), "Ana");
    q.Cancel();
    // Confirming is what moves the old value on: from here the posted 'Ana Maria' counts as the
    // original.
    q.CommitUpdates();
    EXPECT_EQ(cliente.OldValue().toString(), "Ana Maria");

    q.Append();
    // A row being added was never read from the database, so its fields have no old value.
    EXPECT_TRUE(cliente.OldValue().isNull());
    q.Cancel();
}

TEST_F(DbTest, CalculatedAndLookupFields) {
    Query clientes("Data_Base");
    clientes.SQL().add("select id as codigo, upper(cliente) as nome from pedido");
    clientes.Open();

    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    // Both extra fields are declared before Open, so their values are there as soon as the first
    // row is.
    Field& dobro = q.AddField("VALOR_DOBRO", FieldType::Float, FieldKind::Calculated);
    Field& nome = q.AddField("NOME_CLIENTE", FieldType::String, FieldKind::Lookup, 40);
    // The row's ID is searched in the CODIGO column of clientes and NOME of the row found is
    // shown: order 1 gives 'ANA'. The names match whatever the case of the columns.
    nome.KeyFields = "ID";
    nome.LookupDataSet = &clientes;
    nome.LookupKeyFields = "CODIGO";
    nome.LookupResultField = "NOME";
    q.OnCalcFields = [](DataSet& d) {
        // Without the null check a row with no valor would get a number; Carla's row, the last
        // one, must stay null instead.
        if (!d.FieldByName("valor").IsNull()) d.FieldByName("VALOR_DOBRO") = d.FieldByName("valor").AsFloat() * 2;
    };
    q.Open();
    EXPECT_EQ(dobro.AsFloat(), 21);
    EXPECT_EQ(nome.AsString(), "ANA");
    // Row indexes start at 0 here, unlike RecNo, so 1 is the second row. The current row is still
    // the first.
    EXPECT_EQ(q.DisplayTextAt(1, nome), "BRUNO");
    q.Edit();
    q.FieldByName("valor") = 4;
    EXPECT_EQ(dobro.AsFloat(), 8) << "recalculated as the row changes";
    // The same field accepts a write from inside OnCalcFields, but a write from outside is
    // refused.
    EXPECT_THROW(dobro.SetValue(1), core::Exception);
    q.Post();
    q.Last();
    EXPECT_TRUE(dobro.IsNull());
}

TEST_F(DbTest, LocateWithOptions) {
    Query q("Data_Base");
    q.SQL().add("select id, cliente, valor from pedido order by id");
    q.Open();
    // The two options are case-insensitive, then partial. The found member holds the record number
    // expected, counted from 1, with 0 for a miss.
    struct Case { const char* fields; std::vector<core::Variant> values; LocateOptions options; int found; const char* why; };
    // In the {2, "Ana"} case each value exists in some row, but no single row has both. The "20"
    // case finds the number 20, so values are compared after conversion, not by type.
    const Case cases[] = {
        {"cliente", {"bruno"}, {}, 2, "exact"},
        {"cliente", {"BRUNO"}, {}, 0, "case matters by default"},
        {"cliente", {"BRUNO"}, {true, false}, 2, "case-insensitive"},
        {"cliente", {"car"}, {true, true}, 3, "partial and case-insensitive"},
        {"cliente", {"Car"}, {false, false}, 0, "partial needs the option"},
        {"id;cliente", {2, "bruno"}, {}, 2, "two keys"},
        {"id;cliente", {2, "Ana"}, {}, 0, "both keys must match"},
        {"valor", {core::Null}, {}, 3, "null finds null"},
        {"valor", {"20"}, {}, 2, "number given as text"},
    };
    for (const Case& c : cases) {
        // Each search starts from the first row, which is also where a miss must leave the cursor.
        q.First();
        bool found = q.Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.found != 0) << c.why;
        EXPECT_EQ(q.RecNo(), c.found ? c.found : 1) << c.why << " (a miss does not move)";
    }
    EXPECT_EQ(q.Lookup("id", {3}, "cliente").toString(), "Carla");
    // A search without a match gives null and no error, whereas an unknown field name, below, is
    // an error.
    EXPECT_TRUE(q.Lookup("id", {7}, "cliente").isNull());
    EXPECT_THROW(q.Locate("nada", core::Variant(1)), core::Exception);
}

TEST_F(DbTest, BookmarksFindTheirRowAfterChanges) {
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    q.Open();
    q.Next();
    // A bookmark marks the row and not its position: bruno goes from the second place to the third
    // once 'Zero' is inserted before Ana.
    Bookmark b = q.GetBookmark();
    q.First();
    q.Insert();  // a row before it shifts positions
    q.FieldByName("id") = 0;
    q.FieldByName("cliente") = "Zero";
    q.Post();
    q.Last();
    q.GotoBookmark(b);
    EXPECT_EQ(q.FieldByName("cliente").AsString(), "bruno");
    EXPECT_TRUE(q.BookmarkValid(b));
    // The bookmark dies with the row at once, although the deletion has not been applied to the
    // database.
    q.Delete();
    EXPECT_FALSE(q.BookmarkValid(b));
    EXPECT_THROW(q.GotoBookmark(b), core::Exception);
    q.Close();
    q.Open();
    EXPECT_FALSE(q.BookmarkValid(b)) << "a reopened query has new rows";
}

TEST_F(DbTest, ADataSourceTellsItsListenersAndSharesTheRow) {
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    DataSource ds(&q);
    std::vector<DataEvent> events;
    int id = ds.Subscribe([&](DataEvent e, Field*) { events.push_back(e); });
    int stateChanges = 0;
    ds.OnStateChange = [&](DataSource&) { ++stateChanges; };
    q.Open();
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    // Opening raises events of its own; dropping them leaves only the single scroll that Next
    // causes.
    events.clear();
    q.Next();
    EXPECT_EQ(events, std::vector<DataEvent>{DataEvent::DataSetScroll});

    // A record editor reaches the same row through the shared source.
    DataSource& editorSource = ds;
    editorSource.Edit();
    EXPECT_EQ(q.State(), DataSetState::Edit);
    events.clear();
    editorSource.GetDataSet()->FieldByName("cliente") = "Bruno";
    EXPECT_EQ(events, std::vector<DataEvent>{DataEvent::FieldChange});
    q.Post();
    EXPECT_EQ(q.FieldByName("cliente").AsString(), "Bruno");

    events.clear();
    // Moves made while controls are disabled tell the listeners nothing; enabling them again sends
    // a DataSetChange, so listeners know to read everything anew.
    q.DisableControls();
    q.First();
    q.Next();
    EXPECT_TRUE(events.empty());
    q.EnableControls();
    EXPECT_EQ(events.back(), DataEvent::DataSetChange);
    // The id returned by Subscribe is the only way back to the listener, so it has to be kept
    // until here.
    ds.Unsubscribe(id);
    events.clear();
    q.First();
    EXPECT_TRUE(events.empty());
    EXPECT_GT(stateChanges, 0);
}

TEST_F(DbTest, DetailQueryFollowsItsMaster) {
    exec("create table item (pedido number(10), produto varchar2(20))");
    exec("insert into item values (1, 'Costela'), (1, 'Picanha'), (2, 'Cupim')");
    Query master("Data_Base");
    master.SQL().add("select id from pedido order by id");
    DataSource dsMaster(&master);
    Query detail("Data_Base");
    // The :id parameter gets no value of its own at first, so it is filled from the master's field
    // of that name. Order 1 gives two items, order 2 gives Cupim and order 3 gives none.
    detail.SQL().add("select produto from item where pedido = :id order by produto");
    detail.SetDataSource(&dsMaster);
    master.Open();
    detail.Open();
    EXPECT_EQ(detail.RecordCount(), 2);
    master.Next();
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail.FieldByName("produto").AsString(), "Cupim");
    master.Next();
    EXPECT_TRUE(detail.IsEmpty());
    detail.ParamByName("id") = 1;  // a value of its own wins over the master's
    detail.Close();
    detail.Open();
    master.First();
    EXPECT_EQ(detail.RecordCount(), 2);
}

TEST_F(DbTest, AFailingCalculationFailsTheOpenAndLeavesTheQueryClosed) {
    Query q("Data_Base");
    q.SQL().add("select id from pedido");
    q.AddField("CALC", FieldType::Integer, FieldKind::Calculated);
    q.OnCalcFields = [](DataSet& d) {
        // One failing row out of three is enough: the exception comes out of Open, and the dataset
        // no longer counts among the database's open ones.
        if (d.FieldByName("id").AsInteger() == 2) throw core::Exception("Cálculo inválido");
    };
    EXPECT_THROW(q.Open(), core::Exception);
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(db->DataSetCount(), 0);
    // The failure leaves nothing behind in the query: without the handler the same object opens
    // with its three rows.
    q.OnCalcFields = nullptr;
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
}

TEST_F(DbTest, FieldsKeepTheirSettingsAcrossReopenAndDeclaredFieldsMustExist) {
    Query q("Data_Base");
    q.SQL().add("select id, valor from pedido order by id");
    q.Open();
    // The address is kept to show that reopening reuses the same Field object, and with it the
    // format set on the next line.
    Field* valor = &q.FieldByName("valor");
    // The pattern is written with a point but the text shown uses the comma, so 20 is displayed as
    // "20,00".
    valor->DisplayFormat = "0.00";
    // Descending order puts Carla first, whose null valor is shown as empty text despite the
    // format.
    q.SQL().set(0, "select id, valor, cliente from pedido order by id desc");
    q.Open();
    EXPECT_EQ(&q.FieldByName("valor"), valor);
    EXPECT_EQ(q.FieldByName("valor").DisplayText(), "");  // Carla has no value
    q.Next();
    EXPECT_EQ(q.FieldByName("valor").DisplayText(), "20,00");

    Query declared("Data_Base");
    declared.Name = "Q_Decl";
    declared.SQL().add("select id from pedido");
    // With no kind given this is a field read from the result, so the select must have a column of
    // that name; calculated and lookup fields need none.
    declared.AddField("CODIGO", FieldType::Integer);
    try {
        declared.Open();
        FAIL() << "a declared field missing from the result was accepted";
    } catch (const core::Exception& e) {
        // The dataset's Name comes before the message, telling which query is at fault.
        EXPECT_STREQ(e.what(), "Q_Decl: Field 'CODIGO' not found");
    }
    EXPECT_FALSE(declared.Active());
}

// What keeps a dataset's fields (a save's check) may keep them while FieldsVersion stays: it
// changes whenever fields are made, dropped or retyped, and two datasets never share one.
TEST_F(DbTest, FieldsVersionChangesWithTheFieldsAndIsNeverAnotherDatasets) {
    Query q("Data_Base");
    Query other("Data_Base");
    // The versions differ even now, before either query has been given a field.
    EXPECT_NE(q.FieldsVersion(), other.FieldsVersion());
    q.AddField("TOTAL", FieldType::Float, FieldKind::Calculated);
    const auto declared = q.FieldsVersion();
    q.SQL().add("select id, valor from pedido order by id");
    q.Open();
    const auto opened = q.FieldsVersion();
    // Opening added fields for id and valor to the calculated one, so the version moved on.
    EXPECT_NE(opened, declared);
    Field* valor = &q.FieldByName("valor");
    q.Close();
    // Opened again with another column: the fields kept stay where they were, one more is made.
    q.SQL().set(0, "select id, valor, cliente from pedido order by id");
    q.Open();
    EXPECT_EQ(&q.FieldByName("valor"), valor);
    EXPECT_NE(q.FieldsVersion(), opened);
    other.SQL().add("select id, valor from pedido order by id");
    other.Open();
    // The select is the same one q was first opened with, yet equal columns do not make equal
    // versions.
    EXPECT_NE(other.FieldsVersion(), q.FieldsVersion());
}

// What the user wrote (typing, a pick, a tick, a search's fill) is told apart from the
// program's own writes: only the first makes a row changed for the question on leaving.
TEST_F(DbTest, OnlyTheUsersWritesMakeTheRowChanged) {
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    q.Open();
    // The text as stored, kept so that a later step can type exactly this back.
    const std::string lido = q.FieldByName("cliente").AsString();
    struct Case {
        const char* what;
        std::function<void()> action;
        bool changed;
    };
    // The steps build on each other. When the stored name is typed back the row stops counting as
    // changed, even though obs and valor still hold the program's writes, so the mark depends on
    // the user's writes alone.
    const Case cases[] = {
        {"opened", [] {}, false},
        {"program writes", [&] {
             q.Edit();
             q.FieldByName("obs") = "recalculado";
             q.FieldByName("valor") = 99;
         }, false},
        {"the user types", [&] { q.FieldByName("cliente").SetTextByUser("Digitado"); }, true},
        {"and types the stored value back", [&] { q.FieldByName("cliente").SetTextByUser(lido); }, false},
        {"a pick from a list", [&] { q.FieldByName("cliente").SetValueByUser(core::Variant("Escolhido")); }, true},
        {"posted, not yet applied", [&] { q.Post(); }, true},
        {"put back into editing", [&] { q.Edit(); }, true},
        {"cancelled edit keeps the posted change", [&] { q.Cancel(); }, true},
        {"applied and confirmed", [&] {
             // Applying comes first and confirming second; the mark goes once both are done, while
             // the post alone kept it.
             q.ApplyUpdates();
             q.CommitUpdates();
         }, false},
        {"a new row the user fills", [&] {
             q.Insert();
             // The id is the program's write and would not mark the row; the user's text in obs is
             // what does.
             q.FieldByName("id") = 77;
             q.FieldByName("obs").SetAsStringByUser("nova");
         }, true},
        {"dropped", [&] { q.Cancel(); }, false},
        {"another user change, then all cancelled", [&] {
             q.Edit();
             q.FieldByName("cliente").SetTextByUser("Outro");
             // The change is posted first, so that CancelUpdates has a posted row to undo and not
             // just an open edit.
             q.Post();
             q.CancelUpdates();
         }, false},
    };
    for (const Case& c : cases) {
        c.action();
        EXPECT_EQ(q.UserChanged(), c.changed) << c.what;
    }
}

// Narrow rows keep their values as read beside the record until they change: long texts (memory
// of their own) go through edit, post, delete, a refresh and the cancel of every change intact,
// and a reopen reads them afresh.
TEST_F(DbTest, RowsKeptAsReadGoThroughEditDeleteRefreshAndCancelAsRead) {
    const std::string longo = "Açougue São Jorge e Frigorífico Boa Carne Ltda - filial 0001";
    exec("update pedido set cliente = '" + longo + "' where id = 1");
    exec("update pedido set cliente = 'Frigorífico Vale do Sol S/A (OC-7782)' where id = 3");
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    q.Open();

    // A reference into the current row, not a copy: it must still hold the long name after ValueAt
    // has read another row.
    const core::Variant& held = q.FieldByName("cliente").NewValue();
    EXPECT_EQ(q.ValueAt(2, q.FieldByName("cliente")).toString(), "Frigorífico Vale do Sol S/A (OC-7782)");
    EXPECT_EQ(held.toString(), longo) << "reading another row leaves the current one in place";
    EXPECT_EQ(q.Lookup("id", {core::Variant(3)}, "cliente").toString(), "Frigorífico Vale do Sol S/A (OC-7782)");

    q.Edit();
    EXPECT_EQ(q.FieldByName("cliente").AsString(), longo);
    q.FieldByName("valor").SetAsString("11,75");
    // The old value of a changed field stays 10.5 both before and after the post; fields left
    // alone, such as cliente, have equal old and new values.
    EXPECT_EQ(q.FieldByName("valor").OldValue().toDouble(), 10.5);
    q.Post();
    EXPECT_EQ(q.FieldByName("cliente").AsString(), longo);
    EXPECT_EQ(q.FieldByName("cliente").OldValue().toString(), longo);
    EXPECT_EQ(q.FieldByName("valor").AsString(), "11,75");
    EXPECT_EQ(q.GetUpdateStatus(), UpdateStatus::Modified);

    // An edit left without a change keeps the row as read.
    q.Next();
    q.Edit();
    q.Cancel();
    EXPECT_EQ(q.FieldByName("cliente").AsString(), "bruno");
    EXPECT_EQ(q.GetUpdateStatus(), UpdateStatus::Unmodified);

    // Another desk changes a row; reading it again takes what is stored.
    exec("update pedido set cliente = 'Carla Souza Distribuidora de Carnes' where id = 3");
    q.Next();
    ASSERT_TRUE(q.RefreshRecord(false));
    EXPECT_EQ(q.FieldByName("cliente").AsString(), "Carla Souza Distribuidora de Carnes");
    // The row leaves the count at once, 3 to 2, and comes back with CancelUpdates, because the
    // deletion was only pending.
    q.Delete();
    EXPECT_EQ(q.RecordCount(), 2);

    q.CancelUpdates();
    ASSERT_EQ(q.RecordCount(), 3);
    std::vector<std::string> seen;
    for (q.First(); !q.Eof(); q.Next())
        seen.push_back(q.FieldByName("cliente").AsString() + "|" + q.FieldByName("valor").AsString());
    // The valor of order 1 is back at 10.5, but order 3 keeps the text taken by the refresh: that
    // was a new read and not a pending change. Its null valor reads as empty text.
    EXPECT_EQ(seen, (std::vector<std::string>{longo + "|10,5", "bruno|20", "Carla Souza Distribuidora de Carnes|"}));

    q.Close();
    exec("update pedido set cliente = 'Ana' where id = 1");
    q.Open();
    EXPECT_EQ(q.FieldByName("cliente").AsString(), "Ana");
    q.Last();
    EXPECT_EQ(q.FieldByName("cliente").AsString(), "Carla Souza Distribuidora de Carnes");
}

namespace {

// Orders 10 to 609 beside the fixture's: every seventh with a long accented name.
std::string LongListName(int id) {
    // Mixes long and short texts: 14 and 21 get the long name, 10 to 13 the short one.
    return id % 7 == 0 ? "Açougue São Jorge e Frigorífico Boa Carne Ltda - OC-" + std::to_string(id) : "Cliente " + std::to_string(id);
}
void AddLongList(db::Database& db) {
    // One transaction holds all 600 inserts; without it each would commit on its own.
    db.StartTransaction();
    for (int id = 10; id < 610; ++id)
        db.Execute("insert into pedido values (" + std::to_string(id) + ", '" + LongListName(id) + "', " + std::to_string(id) +
                   ".25, " + std::to_string(46000 + id % 365) + ", null)");
    db.Commit();
}

}  // namespace

// A long result is read a block of rows at a time: every row arrives once and in order across
// the blocks' edges, rows there go through edit, post and delete, a grid's read of another row
// leaves the current one alone, and a failure halfway through the read leaves the query closed.
TEST_F(DbTest, RowsReadInBlocksKeepEveryRowAndAFailureMidwayLeavesTheQueryClosed) {
    const auto nameOf = LongListName;
    AddLongList(*db);
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    q.Open();
    // The fixture's 3 rows and the 600 added.
    ASSERT_EQ(q.RecordCount(), 603);
    // These references are taken once and read on every row, since a field gives the current row's
    // value.
    Field& id = q.FieldByName("id");
    Field& cliente = q.FieldByName("cliente");
    Field& valor = q.FieldByName("valor");
    Field& emissao = q.FieldByName("emissao");
    int n = 0;
    std::string wrong;
    for (q.First(); !q.Eof(); q.Next(), ++n) {
        if (n < 3) continue;  // the fixture's rows
        // The fourth row, n = 3, is order 10, hence n + 7.
        const int want = n + 7;
        // Comparing floating-point values for equality is exact here, because a quarter has an
        // exact binary form. Mismatched ids are gathered in one string, so a fault is reported
        // once with all its rows.
        if (id.AsInteger() != want || cliente.AsString() != nameOf(want) || valor.AsFloat() != want + 0.25 ||
            emissao.AsDateTime().value != 46000 + want % 365)
            wrong += " " + std::to_string(want);
    }
    EXPECT_EQ(n, 603);
    EXPECT_EQ(wrong, "");

    // At the edges of the first blocks (8, then 16 and 32 rows more).
    struct Edge {
        int recNo;
        int id;
    };
    // Records 8 and 24 end the first and second blocks, 9 and 25 begin the next ones, and 57
    // begins the fourth, after 8 + 16 + 32 rows. The id is the record number plus 6, as order 10
    // is record 4.
    for (Edge e : {Edge{8, 14}, Edge{9, 15}, Edge{24, 30}, Edge{25, 31}, Edge{57, 63}}) {
        q.SetRecNo(e.recNo);
        ASSERT_EQ(id.AsInteger(), e.id) << e.recNo;
        // The index counts from 0, so passing the record number reads the row after the current
        // one.
        EXPECT_EQ(q.DisplayTextAt(e.recNo, cliente), nameOf(e.id + 1)) << e.recNo;
        EXPECT_EQ(cliente.AsString(), nameOf(e.id)) << "the grid's read leaves the current row";
        q.Edit();
        valor.SetAsString("1234,56");
        EXPECT_EQ(cliente.AsString(), nameOf(e.id));
        q.Post();
        EXPECT_EQ(valor.AsString(), "1234,56") << e.recNo;
        EXPECT_EQ(valor.OldValue().toDouble(), e.id + 0.25) << e.recNo;
        q.Next();
        EXPECT_EQ(id.AsInteger(), e.id + 1) << e.recNo;
        // The next row must still have its own value, id + 1.25. This holds because the edges are
        // visited in rising order: record 9 is edited only after record 8 has looked at it.
        EXPECT_EQ(valor.AsFloat(), e.id + 1.25) << e.recNo;
    }
    q.SetRecNo(56);  // id 62
    q.Delete();
    EXPECT_EQ(id.AsInteger(), 63) << "the row after the deleted one is current";
    EXPECT_EQ(cliente.AsString(), nameOf(63));
    // This row was record 57 and was edited in the loop above; its pending value stays with it
    // when the deletion moves it up.
    EXPECT_EQ(valor.AsString(), "1234,56");
    q.Prior();
    EXPECT_EQ(cliente.AsString(), nameOf(61));
    // Undoes the five posted edits as well as the deletion, so record 56 is order 62 again.
    q.CancelUpdates();
    EXPECT_EQ(q.RecordCount(), 603);
    q.SetRecNo(56);
    EXPECT_EQ(cliente.AsString(), nameOf(62));
    q.Close();

    // SQLite stops with an error at the 300th row, in the middle of a block of long texts.
    q.SQL().clear();
    // The argument is the smallest 64-bit integer, whose absolute value does not fit, so SQLite
    // raises an overflow error. It is written as a subtraction because the number in one piece
    // would be read as a floating-point literal.
    q.SQL().add("select id, case when id = 300 then abs(-9223372036854775807 - 1) else cliente end cliente from pedido");
    q.SQL().add("order by id");
    EXPECT_THROW(q.Open(), core::DatabaseError);
    EXPECT_FALSE(q.Active());
    q.SQL().clear();
    q.SQL().add("select id, cliente from pedido where id >= 300 order by id");
    q.Open();
    // Orders 300 to 609 make 310 rows, and 300 is not a multiple of 7, so it has the short name.
    EXPECT_EQ(q.RecordCount(), 310);
    EXPECT_EQ(q.FieldByName("cliente").AsString(), "Cliente 300");
}

// A result of wide rows is kept as read within UnpackedBytes and packed whole past it: packed
// from the first row, packed once it outgrows the budget (the rows read before packed too), kept
// as read. Every value comes back, long texts among short ones, the first row's values repeated
// or not, rows on both sides of where it outgrew the budget go through edit, post, delete and
// cancel, and a failure midway leaves the query closed.
TEST_F(DbTest, WideRowsAsReadOrPackedAndAFailureMidwayLeavesTheQueryClosed) {
    const auto nameOf = LongListName;
    AddLongList(*db);
    // The columns differ in how they repeat: uf, planta and zero are the same in every row, cnpj
    // is null in two rows of three, and the others change from row to row.
    const std::string wide =
        "select id, cliente, valor, emissao, 'SP' uf, 'Frigorífico São Jorge Ltda. - matriz de abate e desossa' planta,"
        " case when id % 3 = 0 then '23.456.789/0001-01' end cnpj, id * 2 dobro, 0 zero, valor * 100 centavos";
    // A budget of 0 packs from the first row, 20000 runs out partway, and the last is the default
    // a new Query carries.
    for (const std::size_t budget : {std::size_t{0}, std::size_t{20000} /* some 48 rows */, Query("Data_Base").UnpackedBytes}) {
    // Adds the budget to every failure message below, which would otherwise look the same for the
    // three rounds.
    SCOPED_TRACE("UnpackedBytes " + std::to_string(budget));
    Query q("Data_Base");
    q.UnpackedBytes = budget;
    q.SQL().add(wide + " from pedido where id >= 10 order by id");
    q.Open();
    // The select gives ten columns; this stops the test if a shorter list no longer makes the rows
    // wide.
    ASSERT_GT(q.FieldCount(), 8);
    ASSERT_EQ(q.RecordCount(), 600);
    std::string wrong;
    int n = 0;
    for (q.First(); !q.Eof(); q.Next(), ++n) {
        const int want = n + 10;
        // The value of centavos is (id + 0.25) * 100, that is id * 100 + 25. For cnpj both text
        // and null are checked, because a null also reads as empty text.
        const bool ok = q.FieldByName("id").AsInteger() == want && q.FieldByName("cliente").AsString() == nameOf(want) &&
                        q.FieldByName("valor").AsFloat() == want + 0.25 &&
                        q.FieldByName("emissao").AsDateTime().value == 46000 + want % 365 &&
                        q.FieldByName("uf").AsString() == "SP" &&
                        q.FieldByName("planta").AsString() == "Frigorífico São Jorge Ltda. - matriz de abate e desossa" &&
                        q.FieldByName("cnpj").AsString() == (want % 3 == 0 ? "23.456.789/0001-01" : "") &&
                        q.FieldByName("cnpj").IsNull() == (want % 3 != 0) && q.FieldByName("dobro").AsInteger() == want * 2 &&
                        q.FieldByName("zero").AsInteger() == 0 && q.FieldByName("centavos").AsFloat() == want * 100 + 25;
        if (!ok) wrong += " " + std::to_string(want);
    }
    EXPECT_EQ(n, 600);
    EXPECT_EQ(wrong, "");
    q.SetRecNo(9);
    EXPECT_EQ(q.FieldByName("id").AsInteger(), 18);
    // Index 7 is the eighth row, order 17, while the current row is record 9, order 18.
    EXPECT_EQ(q.DisplayTextAt(7, q.FieldByName("cliente")), nameOf(17)) << "another row's text leaves the current one";
    EXPECT_EQ(q.FieldByName("cliente").AsString(), nameOf(18));
    // In the cache only (no update object): rows on either side of where it outgrew the budget.
    q.CachedUpdates = true;
    // Records 47 to 50 surround the place where the budget of 20000 runs out; the others lie well
    // before or after it. Only planta is changed, so cliente and cnpj show whether the rest of the
    // row survives being edited.
    for (int recNo : {2, 30, 47, 48, 49, 50, 70, 300}) {
        q.SetRecNo(recNo);
        const int id = recNo + 9;
        q.Edit();
        q.FieldByName("planta").SetAsString("Açougue São Jorge");
        q.Post();
        EXPECT_EQ(q.FieldByName("planta").AsString(), "Açougue São Jorge") << recNo;
        EXPECT_EQ(q.FieldByName("cliente").AsString(), nameOf(id)) << recNo;
        EXPECT_EQ(q.FieldByName("cnpj").AsString(), id % 3 == 0 ? "23.456.789/0001-01" : "") << recNo;
    }
    q.SetRecNo(49);
    q.Delete();
    // Record 49 was order 58, so 59 moves into its place, bringing the planta posted in the loop.
    EXPECT_EQ(q.FieldByName("id").AsInteger(), 59) << "the row after the deleted one";
    EXPECT_EQ(q.FieldByName("planta").AsString(), "Açougue São Jorge");
    q.CancelUpdates();
    ASSERT_EQ(q.RecordCount(), 600);
    q.SetRecNo(49);
    EXPECT_EQ(q.FieldByName("id").AsInteger(), 58);
    EXPECT_EQ(q.FieldByName("planta").AsString(), "Frigorífico São Jorge Ltda. - matriz de abate e desossa");
    // Order 58 again: 58.25 * 100.
    EXPECT_EQ(q.FieldByName("centavos").AsFloat(), 5825);
    q.Close();

    // SQLite stops at the 300th row.
    q.SQL().clear();
    // The overflow is put in a column of its own at the end, so the row fails after the values
    // before it. Without the id condition the fixture's three rows are read too.
    q.SQL().add(wide + ", case when id = 300 then abs(-9223372036854775807 - 1) else cliente end falha from pedido order by id");
    EXPECT_THROW(q.Open(), core::DatabaseError);
    EXPECT_FALSE(q.Active());
    q.SQL().clear();
    q.SQL().add(wide + " from pedido where id >= 300 order by id");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 310);
    EXPECT_EQ(q.FieldByName("cliente").AsString(), "Cliente 300");
    q.Last();
    // The last order is 609, a multiple of 3, so its cnpj is not null.
    EXPECT_EQ(q.FieldByName("cnpj").AsString(), "23.456.789/0001-01");
    }
}
