// The plain SQLite driver types an expression column by its form, never by its first row: the
// first rows here are whole, the later ones are not.
#include <gtest/gtest.h>

#include <string>

#include "platform/db/Driver.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteDriver.h"
#include "support/MemoryDatabase.h"

using namespace db;

namespace {

std::shared_ptr<Connection> Precos() {
    auto c = FindDriver("sqlite")->connect({});
    c->prepare("create table precos (id integer primary key, preco numeric(15,2), nome varchar(20))")->execute();
    c->prepare("insert into precos values (1, 492, 'a'), (2, 3250.30, 'b'), (3, 1.5, 'cc')")->execute();
    return c;
}

}  // namespace

TEST(SqliteColumnForms, AnExpressionIsTypedByItsFormNotByItsFirstRow) {
    struct Case {
        const char* sql;
        int column;
        FieldType type;
        const char* why;
    };
    const Case cases[] = {
        {"select preco * 2 from precos order by id", 0, FieldType::Float, "arithmetic on money: 984 first, 6500.6 next"},
        {"select sum(preco) over (order by id) from precos order by id", 0, FieldType::Float, "a running sum"},
        {"select preco + 0 as v from precos order by id", 0, FieldType::Float, "an alias changes nothing"},
        {"select case when id = 1 then 492 else 3250.3 end from precos order by id", 0, FieldType::Float, "CASE"},
        {"select coalesce(preco, 0) total from precos order by id", 0, FieldType::Float, "COALESCE"},
        {"select max(preco) from precos where id = 1", 0, FieldType::Float, "an aggregate of a whole value"},
        {"select count(*) from precos", 0, FieldType::Integer, "COUNT"},
        {"select length(nome) from precos", 0, FieldType::Integer, "LENGTH"},
        {"select instr(nome, 'c') as i from precos", 0, FieldType::Integer, "INSTR"},
        {"select row_number() over (order by id) from precos", 0, FieldType::Integer, "ROW_NUMBER"},
        {"select rank() over (order by preco) n from precos", 0, FieldType::Integer, "RANK"},
        {"select rowid, p.rowid from precos p", 1, FieldType::Integer, "ROWID"},
        {"select 12 from precos", 0, FieldType::Integer, "a whole literal"},
        {"select -12.5 from precos", 0, FieldType::Float, "a decimal literal"},
        {"select cast(preco as integer) from precos", 0, FieldType::Integer, "CAST to integer"},
        {"select cast(id as real) from precos", 0, FieldType::Float, "CAST to real"},
        {"select nome || 'x' from precos", 0, FieldType::String, "||"},
        {"select 'a' from precos", 0, FieldType::String, "a text literal"},
        {"select upper(nome) from precos", 0, FieldType::String, "text by its value"},
        {"select id, preco from precos where id = 1 union all select id, preco * 1.5 from precos", 1, FieldType::Float, "a compound"},
        {"select id from precos where id = 1 union all select preco from precos", 0, FieldType::Float,
         "a compound declares only its first branch"},
        {"select v from (select preco * 1 v from precos order by id)", 0, FieldType::Float, "a subquery's expression"},
        {"select * from (select id, preco * 2 from precos order by id)", 1, FieldType::Float, "* over an expression"},
        {"select * from (select id, preco * 2 from precos order by id)", 0, FieldType::Integer, "* over a declared column"},
        {"with t as (select preco * 2 d from precos) select d, 7 from t", 0, FieldType::Float, "WITH"},
        {"with t as (select preco * 2 d from precos) select d, 7 from t", 1, FieldType::Integer, "WITH, a whole literal"},
    };
    auto c = Precos();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.why) + ": " + k.sql);
        auto s = c->prepare(k.sql);
        s->execute();
        ASSERT_TRUE(s->next());
        EXPECT_EQ(FieldTypeName(s->columnType(k.column)), std::string(FieldTypeName(k.type)));
    }
}

// Through the data layer: the field of a sum whose first row is whole keeps the cents of the
// next rows.
TEST(SqliteColumnForms, AFieldOfAWholeFirstRowKeepsTheCentsOfTheNext) {
    auto database = testsupport::OpenMemoryDatabase("Base_Formas");
    database->Execute("create table itens (pedido integer, valor numeric(15,2))");
    database->Execute("insert into itens values (1, 492), (2, 3250.30), (2, 3250.30), (3, 0.1), (3, 0.2)");
    Query q("Base_Formas");
    q.SQL().add("select pedido, sum(valor) total, sum(valor) * 1 dobro from itens group by pedido order by pedido");
    q.Open();
    EXPECT_EQ(q.FieldByName("TOTAL").DataType(), FieldType::Float);
    EXPECT_EQ(q.FieldByName("TOTAL").AsCurrency(), core::Currency::fromUnits(492));
    q.Next();
    EXPECT_EQ(q.FieldByName("TOTAL").AsCurrency(), core::Currency::fromString("6500,60"));
    EXPECT_EQ(q.FieldByName("DOBRO").AsCurrency(), core::Currency::fromString("6500,60"));
    q.Next();
    EXPECT_EQ(q.FieldByName("TOTAL").AsCurrency(), core::Currency::fromString("0,30"));
}
