#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include "db_fixture.h"
#include "platform/db/PackedRow.h"

using core::Variant;

namespace {

// Same kind and the same bits: what a row read back must give.
bool Identical(const Variant& a, const Variant& b) {
    if (a.raw().index() != b.raw().index()) return false;
    if (auto* d = std::get_if<double>(&a.raw())) {
        const double e = std::get<double>(b.raw());
        return std::memcmp(d, &e, sizeof e) == 0;
    }
    if (a.isNullOrEmpty()) return true;
    return a == b;
}

std::vector<Variant> EveryKind() {
    return {
        Variant(),
        Variant(core::Null),
        Variant(false),
        Variant(true),
        Variant(std::numeric_limits<std::int32_t>::min()),
        Variant(std::int64_t{-128}),
        Variant(std::int64_t{127}),
        Variant(std::int64_t{128}),
        Variant(std::int64_t{-32769}),
        Variant(std::int64_t{2147483647}),
        Variant(std::int64_t{2147483648}),
        Variant(std::numeric_limits<std::int64_t>::min()),
        Variant(9007199254740993LL),
        Variant(-0.0),
        Variant(0.0),
        Variant(-128.0),
        Variant(40000.0),
        Variant(-2147483648.0),
        Variant(2147483648.0),
        Variant(0.1 + 0.2),  // no short decimal gives it back
        Variant(12.345),
        Variant(-0.05),
        Variant(21474.83647),
        Variant(2147483.648),
        Variant(1e-7),
        Variant(std::numeric_limits<double>::infinity()),
        Variant(std::numeric_limits<double>::quiet_NaN()),
        Variant(core::Currency::fromRaw(-123456789)),
        Variant(core::DateTime{46022.75}),
        Variant(core::DateTime{46022.0}),
        Variant(core::DateTime{-2.0}),
        Variant(std::string()),
        Variant(std::string("Frigorífico")),
        Variant(std::string(242, 'a')),   // the longest text with its length in the tag
        Variant(std::string(243, 'b')),   // the shortest with a length of its own
        Variant(std::string("a\0b", 3)),  // bytes after a zero stay
        Variant(std::string(70000, 'c')),
    };
}

}  // namespace

TEST(PackedRow, EveryKindReadsBackAsWrittenByPositionAndWhole) {
    const std::vector<Variant> values = EveryKind();
    std::vector<std::byte> row(db::packed::Size(values.data(), values.size()));
    db::packed::Write(values.data(), values.size(), row.data());

    for (std::size_t i = 0; i < values.size(); ++i) {
        // Into an empty slot, one holding text and one holding a number.
        for (Variant slot : {Variant(), Variant(std::string(40, 'x')), Variant(7.5)}) {
            db::packed::Read(row.data(), i, slot);
            EXPECT_TRUE(Identical(slot, values[i])) << "value " << i;
        }
    }
    std::vector<Variant> all(values.size(), Variant(std::string(30, 'z')));
    db::packed::ReadAll(row.data(), all.size(), all.data());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_TRUE(Identical(all[i], values[i])) << "value " << i;
}

TEST(PackedRow, ShortValuesTakeAFewBytes) {
    // Twenty small numbers, nulls and short texts: far below their size as Variants.
    std::vector<Variant> values;
    for (int i = 0; i < 4; ++i) {
        values.emplace_back(std::int64_t{i});
        values.emplace_back(core::Null);
        values.emplace_back(std::string("SP"));
        values.emplace_back(std::int64_t{150000 + i});
        values.emplace_back(12.0);
    }
    EXPECT_EQ(db::packed::Size(values.data(), values.size()), 3 * 4 + 4 * (2 + 1 + 3 + 5 + 2));
}

// Rows read are kept packed; reading, copying out, editing and cancelling go through it.
TEST_F(DbTest, RowsKeptPackedReadEditAndCancelAsRead) {
    exec("create table largo (id number(10), a varchar2(300), b number(15,2), c date, d number(10), e varchar2(10), "
         "f number(10), g varchar2(10), h number(18), i varchar2(10))");
    const std::string longo(260, 'L');
    exec("insert into largo values (1, '" + longo + "', 10.25, 46022, 7, 'x', null, 'g1', 9007199254740993, 'i1')");
    exec("insert into largo values (2, 'curto', null, 46023.5, -3, null, 5, 'g2', -1, 'i2')");

    db::Query q("Data_Base");
    db::UpdateSql upd;
    q.SQL().setText("select * from largo order by id");
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
    upd.ModifySQL.setText("update largo set a = :a, i = :i where id = :old_id");
    q.Open();

    // A value held by reference survives reading other rows beside it.
    const Variant& a = q.FieldByName("a").NewValue();
    EXPECT_EQ(q.ValueAt(1, q.FieldByName("a")).toString(), "curto");
    EXPECT_EQ(q.DisplayTextAt(1, q.FieldByName("g")), "g2");
    EXPECT_EQ(q.DisplayTextAt(1, q.FieldByName("a")), "curto");
    EXPECT_EQ(a.toString(), longo);
    EXPECT_EQ(q.FieldByName("h").AsInteger(), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(q.FieldByName("b").AsFloat(), 10.25);
    EXPECT_TRUE(q.FieldByName("f").IsNull());

    EXPECT_TRUE(q.Locate("i", Variant(std::string("i2"))));
    EXPECT_EQ(q.FieldByName("d").AsInteger(), -3);
    EXPECT_EQ(q.Lookup("id", {Variant(1)}, "a").toString(), longo);

    q.Edit();
    q.FieldByName("i").SetAsString("novo");
    q.Post();
    EXPECT_EQ(q.FieldByName("i").AsString(), "novo");
    EXPECT_EQ(q.FieldByName("i").OldValue().toString(), "i2");
    EXPECT_EQ(q.FieldByName("g").AsString(), "g2");
    EXPECT_EQ(q.GetUpdateStatus(), db::UpdateStatus::Modified);

    q.CancelUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    q.Locate("id", Variant(2));
    EXPECT_EQ(q.FieldByName("i").AsString(), "i2");
    EXPECT_EQ(q.FieldByName("h").AsInteger(), -1);

    // A walk reads every row's values as stored.
    std::vector<std::string> seen;
    for (q.First(); !q.Eof(); q.Next()) seen.push_back(q.FieldByName("a").AsString().substr(0, 5) + "|" + q.FieldByName("i").AsString());
    EXPECT_EQ(seen, (std::vector<std::string>{"LLLLL|i1", "curto|i2"}));
}

TEST(PackedRow, RepeatedTextsAreKeptOnceAndUniqueOnesAreLeftInTheRow) {
    std::pmr::monotonic_buffer_resource memory;
    db::packed::SharedTexts texts(&memory);
    std::vector<std::byte> buffer;
    std::vector<std::vector<std::byte>> rows;
    const std::string empresa = "Frigorífico Corvanta Ltda";
    for (int i = 0; i < 2000; ++i) {
        // The company repeats; the note differs in every row; "SP" is too short to share.
        const std::vector<Variant> values = {Variant(empresa), Variant("Nota: " + std::to_string(100000 + i)), Variant("SP"),
                                             Variant(std::int64_t{i})};
        const std::size_t n = db::packed::Pack(values.data(), values.size(), buffer, texts);
        EXPECT_LE(n, db::packed::Size(values.data(), values.size()));
        rows.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // The last row: the company by its number (3 bytes), the note in full (1 + 12), "SP", the number.
    EXPECT_EQ(rows.back().size(), 4u + 3 + 13 + 3 + 3);
    for (int i : {0, 1, 511, 512, 1999}) {
        std::vector<Variant> back(4);
        db::packed::ReadAll(rows[static_cast<std::size_t>(i)].data(), 4, back.data(), &texts);
        EXPECT_EQ(back[0].toString(), empresa);
        EXPECT_EQ(back[1].toString(), "Nota: " + std::to_string(100000 + i));
        EXPECT_EQ(back[2].toString(), "SP");
        EXPECT_EQ(back[3].toInt64(), i);
        Variant one;
        db::packed::Read(rows[static_cast<std::size_t>(i)].data(), 1, one, &texts);
        EXPECT_EQ(one.toString(), back[1].toString());
    }
}
