/*
 * Runs db::Query from SQL text to results against the pedido table, which starts with ids 1 to 3.
 * A test fills SQL(), gives values through ParamByName or Params(), calls Open for rows or ExecSQL
 * for an update, then reads the fields of the current record. The text goes in before the values,
 * because the parameters asked for by name come from it. The expected numbers rest on the starting
 * rows: Ana is id 1 with valor 10.5, bruno is id 2, and Carla is id 3 with a null valor.
 */
#include "db_fixture.h"
#include "platform/core/FormatSettings.h"

using namespace db;

TEST_F(DbTest, SqlLinesCanBeReadReplacedInsertedAndDeleted) {
    Query q("Data_Base");
    q.SQL().add("select cliente from pedido");
    q.SQL().add("/* Clausula WHERE */");
    q.SQL().add("/* Clausula ORDER BY */");
    int marker = q.SQL().indexOf("/* Clausula WHERE */");
    ASSERT_EQ(marker, 1);
    q.SQL().insert(marker + 1, "where id >= :minimo");
    q.SQL().set(3, "/* Clausula ORDER BY */ order by id desc");
    // The name is given in capitals while the text has :minimo, so the lookup must ignore case.
    // With 2 the rows are ids 3 and 2 in descending order, hence Carla first and a count of 2.
    q.ParamByName("MINIMO") = 2;
    q.Open();
    EXPECT_EQ(q.FieldByName("cliente").AsString(), "Carla");
    EXPECT_EQ(q.RecordCount(), 2);

    q.SQL().remove(1);  // changing the SQL closes the query and keeps the parameter's value
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.ParamByName("minimo").AsInteger(), 2);
    EXPECT_EQ(q.SQL().text(), "select cliente from pedido\nwhere id >= :minimo\n/* Clausula ORDER BY */ order by id desc\n");
}

TEST_F(DbTest, NavigationFollowsBofAndEof) {
    Query q("Data_Base");
    q.SQL().add("select id from pedido order by id");
    q.Open();
    EXPECT_TRUE(q.Bof());
    EXPECT_FALSE(q.Eof());
    std::vector<std::int64_t> seen;
    while (!q.Eof()) {
        seen.push_back(q.FieldByName("id").AsInteger());
        q.Next();
    }
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
    // Passing the last row sets Eof but leaves the record number on row 3, so Prior goes to row 2
    // and not back to row 3.
    EXPECT_EQ(q.RecNo(), 3);
    q.Prior();
    EXPECT_EQ(q.FieldByName("id").AsInteger(), 2);
    q.Last();
    // Last sets Eof at once, without a further Next, just as First sets Bof below.
    EXPECT_TRUE(q.Eof());
    q.First();
    EXPECT_TRUE(q.Bof());
    // Prior on the first row stays there instead of leaving the record number at 0.
    q.Prior();
    EXPECT_EQ(q.RecNo(), 1);

    Query empty("Data_Base");
    empty.SQL().add("select id from pedido where 1 = 0");
    empty.Open();
    EXPECT_TRUE(empty.Bof() && empty.Eof() && empty.IsEmpty());
    // With no current record a field can still be asked for and reads as null, so callers need no
    // check for an empty result first.
    EXPECT_TRUE(empty.FieldByName("id").IsNull());
}

TEST_F(DbTest, FieldsGiveTypedValuesAndText) {
    core::ScopedFormatSettings keep;
    Query q("Data_Base");
    q.SQL().add("select id, cliente, valor, emissao, valor * 2 as dobro from pedido order by id");
    q.Open();
    ASSERT_EQ(q.FieldCount(), 5);
    EXPECT_EQ(q.Fields(1).FieldName(), "cliente");
    EXPECT_EQ(q.FieldByName("ID").DataType(), FieldType::Integer);
    EXPECT_EQ(q.FieldByName("valor").DataType(), FieldType::Float);
    EXPECT_EQ(q.FieldByName("emissao").DataType(), FieldType::DateTime);
    EXPECT_EQ(q.FieldByName("dobro").DataType(), FieldType::Float);
    EXPECT_EQ(q.FieldByName("cliente").Size, 40);

    // These references are taken once and read again after each Next, so a field must follow the
    // current record and not hold the values of the row where it was found.
    Field& valor = q.FieldByName("valor");
    Field& emissao = q.FieldByName("emissao");
    EXPECT_EQ(valor.AsFloat(), 10.5);
    EXPECT_EQ(valor.AsString(), "10,5");
    EXPECT_EQ(valor.AsInteger(), 10);  // ties to even
    valor.DisplayFormat = "#,##0.00";
    EXPECT_EQ(valor.DisplayText(), "10,50");
    EXPECT_EQ(emissao.AsDateTime(), core::EncodeDate(2025, 12, 31));
    // The default text depends on the value: a midnight date shows the date alone, while the noon
    // value of the next row adds its time. An explicit DisplayFormat then overrides this.
    EXPECT_EQ(emissao.DisplayText(), "31/12/2025");
    q.Next();
    EXPECT_EQ(emissao.DisplayText(), "01/01/2026 12:00:00");
    emissao.DisplayFormat = "dd/mm/yy";
    EXPECT_EQ(emissao.DisplayText(), "01/01/26");
    q.Next();
    // On the third row valor is null: it shows as empty text and reads as 0 through AsFloat, while
    // the computed valor * 2 stays Null.
    EXPECT_TRUE(valor.IsNull());
    EXPECT_EQ(valor.DisplayText(), "");
    EXPECT_EQ(valor.AsFloat(), 0);
    EXPECT_EQ(q.FieldByName("dobro").Value().type(), core::VarType::Null);
}

// The cases share one query and must run in this order. The first opens with no value given, the
// third sets the type and a bad text, and the fourth gives 1 and leaves the query open on Ana's
// row, which the last two read and try to change.
TEST_F(DbTest, BadInputNamesTheFieldOrParameter) {
    Query q("Data_Base");
    q.Name = "Q_Pedido";
    q.SQL().add("select id, cliente from pedido where id = :id");
    struct Case { std::function<void()> action; const char* message; };
    const Case cases[] = {
        {[&] { q.Open(); }, "No value for parameter 'ID'"},
        {[&] { q.ParamByName("CODIGO"); }, "Parameter 'CODIGO' not found"},
        {[&] {
             q.ParamByName("id").DataType = FieldType::Integer;
             q.ParamByName("id") = "abc";
             q.Open();
         },
         "'abc' is not a valid integer value for parameter 'ID'"},
        {[&] {
             // The parameter is still Integer from the case before. The open succeeds here, so the
             // error comes from the field lookup and carries the query's name.
             q.ParamByName("id") = 1;
             q.Open();
             q.FieldByName("NOME");
         },
         "Q_Pedido: Field 'NOME' not found"},
        {[&] { q.FieldByName("cliente").AsInteger(); }, "'Ana' is not a valid integer value for field 'cliente'"},
        {[&] { q.FieldByName("cliente").SetValue("x"); }, "Q_Pedido: Dataset not in edit or insert mode"},
    };
    for (const Case& c : cases) {
        try {
            c.action();
            // Reached when the action did not throw. It records a failure without ending the loop,
            // so the later cases still run.
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const core::Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(DbTest, ParameterRules) {
    // A case holds the statement, the step that gives its parameters, the count it must return and
    // the rule shown on failure.
    struct Case { const char* sql; std::function<void(Params&)> give; std::int64_t expected; const char* why; };
    const Case cases[] = {
        {"select count(*) from pedido where id = :x or id = :X + 1", [](Params& p) { p.ParamByName("x") = 1; }, 2,
         "one name used twice is one value"},
        {"select count(*) from pedido where cliente is null and :nome is null",
         [](Params& p) { p.ParamByName("nome").SetAsString(""); }, 0, "'' binds as NULL (no client is null)"},
        {"select count(*) from pedido where :nome is null", [](Params& p) { p.ParamByName("nome") = ""; }, 3,
         "an untyped '' is NULL too"},
        {"select count(*) from pedido where valor is null or valor > :v", [](Params& p) { p.ParamByName("v").Clear(); },
         1, "a cleared parameter binds NULL"},
        {"select count(*) from pedido where id = :id", [](Params& p) {
             // The type is set before the text, so "2" is compared as the number 2 and finds one
             // row.
             p.ParamByName("id").DataType = FieldType::Integer;
             p.ParamByName("id") = "2";
         }, 1, "typed parameter converts its text"},
        {"select count(*) from pedido where emissao >= :d",
         [](Params& p) { p.ParamByName("d").SetAsDateTime(core::EncodeDate(2026, 1, 1)); }, 1, "dates bind as days"},
        {"select count(*) from pedido where emissao < :d", [](Params& p) {
             // Together with the case above, this splits the dates at 1 January 2026: Ana's falls
             // before it and bruno's noon value after. The two counts add up to 2 of 3 rows,
             // because a null date satisfies neither comparison.
             p.ParamByName("d").DataType = FieldType::DateTime;
             p.ParamByName("d") = "01/01/2026";
         }, 1, "a date typed as text reads with the short date format"},
        {"select count(*) from pedido where ':x' = ':x' and id = :y", [](Params& p) { p.ParamByName("y") = 3; }, 1,
         "colons inside quotes are no parameters"},
    };
    for (const Case& c : cases) {
        // A new query for each case keeps types and values from reaching the next one.
        Query q("Data_Base");
        q.SQL().add(c.sql);
        c.give(q.Params());
        q.Open();
        EXPECT_EQ(q.Fields(0).AsInteger(), c.expected) << c.why;
    }
}

TEST_F(DbTest, ExecSqlReportsRowsAndBindsEmptyTextAsNull) {
    Query q("Data_Base");
    // The update covers ids 2 and 3. An empty nome binds as NULL, so ifnull keeps the client's
    // name, while an empty valor clears the amount.
    q.SQL().add("update pedido set cliente = ifnull(:nome, cliente), valor = :valor where id > :id");
    q.ParamByName("nome") = "";
    q.ParamByName("valor") = "";
    q.ParamByName("id") = 1;
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 2);
    // Carla's valor was null already and bruno's becomes so, which gives 2; Ana's row lies outside
    // the condition.
    EXPECT_EQ(scalar("select count(*) from pedido where valor is null").toInt(), 2);
    EXPECT_EQ(scalar("select cliente from pedido where id = 2").toString(), "bruno");
}

TEST_F(DbTest, OpenOfAStatementWithoutRowsIsAnError) {
    Query q("Data_Base");
    // No row has id 99, so the table stays as it was whether or not the statement runs before the
    // error.
    q.SQL().add("delete from pedido where id = 99");
    EXPECT_THROW(q.Open(), core::Exception);
    EXPECT_FALSE(q.Active());
}

TEST_F(DbTest, DuplicateColumnNamesGetASuffix) {
    Query q("Data_Base");
    // The join pairs ids 1 with 2 and 2 with 3, so on the first row id is 1 and id_1 is 2. The
    // different values show that the suffixed name reaches the second column.
    q.SQL().add("select a.id, b.id from pedido a join pedido b on b.id = a.id + 1 order by a.id");
    q.Open();
    EXPECT_EQ(q.Fields(0).FieldName(), "id");
    EXPECT_EQ(q.Fields(1).FieldName(), "id_1");
    EXPECT_EQ(q.FieldByName("id_1").AsInteger(), 2);
}

TEST_F(DbTest, TextOfEveryLengthReadsBackThroughEditsAndReopening) {
    // Short text lives inside the row; long text has memory of its own: both must come back
    // whole after a cached edit, a cancel of the updates and a reopen.
    const std::string longText(300, 'x');
    struct Case {
        int id;
        std::string text;
        const char* why;
    } cases[] = {
        {11, "A", "one character"},
        {12, std::string(15, 'b'), "the longest text kept inside the row"},
        {13, std::string(16, 'c'), "the shortest with memory of its own"},
        {14, longText, "long text"},
    };
    for (const Case& c : cases) {
        // The rows go in through the database handle, before the query opens, so they are read as
        // stored data and not as cached edits.
        db::StatementPtr s = db->Handle()->prepare("insert into pedido (id, cliente) values (:id, :cliente)");
        s->bind("id", c.id);
        s->bind("cliente", c.text);
        s->execute();
    }
    Query q("Data_Base");
    UpdateSql upd;
    makeList(q, upd);
    // Locate moves the current record, so the cursor ends on the last case's row. A failed
    // ASSERT_TRUE leaves just this lambda, and the test goes on with its next step.
    auto expectAll = [&](const char* when) {
        for (const Case& c : cases) {
            ASSERT_TRUE(q.Locate("id", c.id)) << when << ": " << c.why;
            EXPECT_EQ(q.FieldByName("cliente").AsString(), c.text) << when << ": " << c.why;
        }
    };
    q.Open();
    expectAll("as read");
    // The check above left the cursor on id 14, so the row to edit must be found again.
    ASSERT_TRUE(q.Locate("id", 11));
    q.Edit();
    // The edit takes the field from 1 character to 301, from text inside the row to text with its
    // own memory. Cancelling must bring back the single "A".
    q.FieldByName("cliente") = longText + "!";
    q.Post();
    EXPECT_EQ(q.FieldByName("cliente").AsString(), longText + "!");
    q.CancelUpdates();
    expectAll("after cancelling the updates");
    // Closing and opening reads the table again, which shows that the cancelled edit never reached
    // it.
    q.Close();
    q.Open();
    expectAll("reopened");
}

TEST_F(DbTest, EachNameFindsItsParameterInShortAndLongLists) {
    // A short list is searched name by name, a long one through an index: both find what
    // FindParam finds, the first parameter of a name whatever its case.
    for (int n : {3, 300}) {
        SCOPED_TRACE(n);
        Params ps;
        for (int i = 0; i < n; ++i) ps.CreateParam("P" + std::to_string(i));
        // A second parameter of the same name in another case, placed last. Looking up p1 must
        // still give the one at index 1.
        ps.CreateParam("p1");
        // The results keep the order of the names asked for. A leading colon is accepted, and an
        // unknown name gives a null pointer in its place instead of an error.
        const std::vector<Param*> found = ps.FindParams({":p1", "P0", "X", "p" + std::to_string(n - 1)});
        ASSERT_EQ(found.size(), 4u);
        EXPECT_EQ(found[0], &ps.Items(1));
        EXPECT_EQ(found[1], &ps.Items(0));
        EXPECT_EQ(found[2], nullptr);
        EXPECT_EQ(found[3], &ps.Items(n - 1));
    }
    // A statement of hundreds of binds, set by names in another case.
    Query q("Data_Base");
    std::string lista;
    for (int i = 0; i < 300; ++i) lista += (i ? ", :P" : ":P") + std::to_string(i);
    q.SQL().setText("select count(*) n from pedido where id in (" + lista + ")");
    // Odd positions get their own number and even ones 1000 more, so P2 holds 1002 and id 2 is not
    // matched. A value bound to the wrong name could change the count.
    for (int i = 0; i < 300; ++i) q.ParamByName("p" + std::to_string(i)) = i % 2 ? i : 1000 + i;
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 2);  // ids 1 and 3
}

// Reopening binds each name to its parameter as the list stands at that open: the same text
// again with other values, a text whose names come in another order, and a parameter added by
// hand in place of one of the text's.
TEST_F(DbTest, EveryOpenBindsTheParametersTheListHoldsThen) {
    Query q("Data_Base");
    q.SQL().setText("select count(*) n from pedido where id >= :de and id <= :ate");
    q.ParamByName("de") = 1;
    q.ParamByName("ate") = 3;
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 3);
    q.Close();
    q.ParamByName("de") = 2;
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 2) << "the same statement, its new value";
    q.Close();
    q.SQL().setText("select count(*) n from pedido where id <= :ate and id >= :de");
    // Only ate is set again; de keeps its 2 through the change of text, so the range is 2 to 2 and
    // holds one row.
    q.ParamByName("ate") = 2;
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1) << "the names in another order";
    q.Close();
    q.Params().Clear();
    // With the list cleared, both parameters are made by hand, in capitals, and must still serve
    // :ate and :de. The range 3 to 3 holds one row.
    q.Params().CreateParam("ATE") = 3;
    q.Params().CreateParam("DE") = 3;
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1) << "parameters made again by hand";
    q.Close();
    q.Params().Clear();
    // Only ATE is made this time, so :de has no parameter and the open must fail rather than reuse
    // the 3 bound before.
    q.Params().CreateParam("ATE") = 3;
    EXPECT_THROW(q.Open(), core::Exception) << "a name left without its parameter";
}
