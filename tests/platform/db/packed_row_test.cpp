#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory_resource>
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
    if (auto* d = std::get_if<core::DateTime>(&a.raw())) {
        const double e = std::get<core::DateTime>(b.raw()).value;
        return std::memcmp(&d->value, &e, sizeof e) == 0;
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
        Variant(std::string(242, 'a')),
        Variant(std::string(243, 'b')),
        Variant(std::string(190, 'd')),   // the longest text with its length in the tag
        Variant(std::string(191, 'e')),   // the shortest with a length of its own
        Variant(std::string("a\0b", 3)),  // bytes after a zero stay
        Variant(std::string(70000, 'c')),
    };
}

// Every width of every number, the decimals and dates a plant's rows hold, and the edges
// where one form gives way to the next.
std::vector<Variant> EveryWidth() {
    std::vector<Variant> values = {Variant(), Variant(core::Null)};
    for (int bits : {7, 8, 15, 16, 23, 24, 31, 32, 39, 40, 47, 48, 55, 56, 62, 63}) {
        const std::int64_t edge = bits == 63 ? std::numeric_limits<std::int64_t>::max() : (std::int64_t{1} << bits) - 1;
        for (std::int64_t i : {edge, edge + (bits == 63 ? 0 : 1), -edge - 1, bits == 63 ? std::numeric_limits<std::int64_t>::min() : -edge - 2}) {
            values.emplace_back(i);
            values.emplace_back(core::Currency::fromRaw(i));
            if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
                values.emplace_back(static_cast<int>(i));
            values.emplace_back(static_cast<double>(i));
        }
    }
    for (double d : {0.5, -0.5, 1.25, 127.5, 128.5, -32768.25, 32768.25, 99999.99, 8388607.5, 21474836.47, -21474836.48, 12.3456,
                     0.000001, 0.0000015, 1234567890123.45, 9999999999999.99, -123456789012.345, 140737488355327.0,
                     140737488355328.0, -140737488355328.0, -140737488355329.0, 1e300, -1e-300,
                     std::numeric_limits<double>::denorm_min()})
        values.emplace_back(d);
    for (std::int64_t raw : {std::int64_t{0}, std::int64_t{123400}, std::int64_t{-5}, std::int64_t{999999999999999}, std::int64_t{-999999999999999}})
        values.emplace_back(core::Currency::fromRaw(raw));
    // Dates at midnight, with whole seconds, with milliseconds, before 1899 and far off.
    values.emplace_back(core::EncodeDate(2026, 3, 18));
    values.emplace_back(core::EncodeDateTime(2026, 3, 18, 10, 30, 0));
    values.emplace_back(core::EncodeDateTime(2026, 3, 18, 23, 59, 59));
    values.emplace_back(core::EncodeDateTime(2026, 3, 18, 23, 59, 59, 999));
    values.emplace_back(core::EncodeDateTime(1850, 1, 1, 6, 0, 0));
    values.emplace_back(core::EncodeDateTime(1, 1, 1, 0, 0, 1));
    values.emplace_back(core::EncodeDateTime(9999, 12, 31, 23, 59, 59, 999));
    values.emplace_back(core::DateTime{core::EncodeDate(2026, 3, 18).value + core::EncodeTime(10, 30, 15).value});
    for (double d : {-0.0, 46022.1, -1.25, -1.75, 46022.333333333333, 1e12, -1e12, 5e8 + 0.5, 3e6, -3e6, 2147483648.0})
        values.emplace_back(core::DateTime{d});
    values.emplace_back(core::DateTime{std::numeric_limits<double>::quiet_NaN()});
    // Texts: empty, accented, the 38 digits of a decimal no double holds, long.
    values.emplace_back(std::string());
    values.emplace_back(std::string("Açougue São Jorge"));
    values.emplace_back(std::string("12345678901234567890123456789012345678,99"));
    values.emplace_back(std::string(65000, 'f'));
    return values;
}

// A value near `v` that is not it: the same number of another kind, the other zero, one more.
Variant Beside(const Variant& v) {
    const auto& raw = v.raw();
    if (auto* i = std::get_if<std::int64_t>(&raw)) return Variant(static_cast<double>(*i));
    if (auto* i = std::get_if<std::int32_t>(&raw)) return Variant(std::int64_t{*i});
    if (auto* d = std::get_if<double>(&raw)) return *d == 0 ? Variant(std::signbit(*d) ? 0.0 : -0.0) : Variant(core::DateTime{*d});
    if (auto* d = std::get_if<core::DateTime>(&raw)) return Variant(d->value);
    if (auto* c = std::get_if<core::Currency>(&raw)) return Variant(core::Currency::fromRaw(c->raw() == std::numeric_limits<std::int64_t>::max() ? c->raw() - 1 : c->raw() + 1));
    if (auto* s = std::get_if<std::string>(&raw)) return Variant(*s + "!");
    if (auto* b = std::get_if<bool>(&raw)) return Variant(!*b);
    return v.isNull() ? Variant() : Variant(core::Null);
}

// Packed against a reference row: the same values, every other one, none of them and values
// only near them (another kind, the other zero), read back one by one and whole.
void ExpectAgainstReferences(const std::vector<Variant>& values, const char* what) {
    std::vector<Variant> beside, everyOther;
    for (std::size_t i = 0; i < values.size(); ++i) {
        beside.push_back(Beside(values[i]));
        everyOther.push_back(i % 2 ? values[i] : beside.back());
    }
    std::vector<Variant> rotated = values;
    if (!rotated.empty()) std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
    const std::vector<Variant>* references[] = {&values, &beside, &everyOther, &rotated};
    for (const std::vector<Variant>* reference : references) {
        std::pmr::monotonic_buffer_resource memory;
        db::packed::SharedTexts texts(&memory);
        db::packed::Reference ref;
        ref.Set(reference->data(), reference->size(), texts);
        for (const std::vector<Variant>* row : {references[0], references[1], references[2]}) {
            std::vector<std::byte> buffer;
            const std::size_t n = db::packed::PackAgainst(row->data(), row->size(), ref, buffer, texts);
            const std::vector<std::byte> bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
            for (std::size_t i = 0; i < row->size(); ++i) {
                Variant slot(std::string(20, 'x'));
                db::packed::ReadAgainst(bytes.data(), i, slot, ref, &texts);
                EXPECT_TRUE(Identical(slot, (*row)[i])) << what << " against a reference: value " << i << " " << (*row)[i].toString();
            }
            std::vector<Variant> all(row->size(), Variant(3.5));
            db::packed::ReadAllAgainst(bytes.data(), all.size(), all.data(), ref, &texts);
            for (std::size_t i = 0; i < row->size(); ++i)
                EXPECT_TRUE(Identical(all[i], (*row)[i])) << what << " against a reference, whole: value " << i;
        }
    }
}

void ExpectRoundTrip(const std::vector<Variant>& values, const char* what) {
    std::vector<std::byte> row(db::packed::Size(values.data(), values.size()));
    db::packed::Write(values.data(), values.size(), row.data());
    std::pmr::monotonic_buffer_resource memory;
    db::packed::SharedTexts texts(&memory);
    std::vector<std::byte> buffer;
    const std::size_t n = db::packed::Pack(values.data(), values.size(), buffer, texts);
    EXPECT_LE(n, row.size()) << what;
    for (const std::byte* bytes : {static_cast<const std::byte*>(row.data()), static_cast<const std::byte*>(buffer.data())}) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            Variant slot(std::string(20, 'x'));
            db::packed::Read(bytes, i, slot, &texts);
            EXPECT_TRUE(Identical(slot, values[i])) << what << ": value " << i << " " << values[i].toString();
        }
        std::vector<Variant> all(values.size(), Variant(3.5));
        db::packed::ReadAll(bytes, all.size(), all.data(), &texts);
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_TRUE(Identical(all[i], values[i])) << what << ": value " << i;
    }
    ExpectAgainstReferences(values, what);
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

TEST(PackedRow, EveryWidthOfNumbersDecimalsDatesAndTextsReadsBackToTheLastBit) {
    const std::vector<Variant> values = EveryWidth();
    // A row of 64 KB or less has the narrow index; the same values in a row beyond it the wide one.
    std::vector<Variant> narrow(values.begin(), values.end() - 1);
    ExpectRoundTrip(narrow, "narrow");
    ExpectRoundTrip(values, "wide");
    // Each value alone, and behind a text that brings its row just past 64 KB.
    for (const Variant& v : values) {
        ExpectRoundTrip({v}, "alone");
        ExpectRoundTrip({Variant(std::string(65530, 'g')), Variant(core::Null), v}, "behind a long text");
    }
}

TEST(PackedRow, KeysAmountsAndDatesTakeTheBytesThatHoldThem) {
    // With its tag byte: a key of six digits takes 4 bytes, a price in cents 4, a quantity of
    // three decimals 3, an amount of money 4, a date with its time of day 6, a date 4.
    const std::vector<Variant> values = {Variant(std::int64_t{654321}), Variant(1234.56), Variant(12.375),
                                         Variant(core::Currency::fromRaw(1234567)), Variant(core::EncodeDateTime(2026, 3, 18, 10, 30, 0)),
                                         Variant(core::EncodeDate(2026, 3, 18)), Variant(7), Variant(std::string("Açougue"))};
    EXPECT_EQ(db::packed::Size(values.data(), values.size()), 2u + 4 + 4 + 3 + 4 + 6 + 4 + 2 + 9);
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
    EXPECT_EQ(db::packed::Size(values.data(), values.size()), 3 * 2 + 4 * (2 + 1 + 3 + 4 + 2));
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
    EXPECT_EQ(rows.back().size(), 2u + 3 + 13 + 3 + 3);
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

TEST(PackedRow, ARowLikeTheReferenceKeepsItsBitsAndTheValuesThatDiffer) {
    std::pmr::monotonic_buffer_resource memory;
    db::packed::SharedTexts texts(&memory);
    // An order of "Açougue São Jorge": 20 columns, most of them repeating from order to order.
    std::vector<Variant> first;
    for (int i = 0; i < 17; ++i) {
        if (i % 3) first.emplace_back(core::Null);
        else first.emplace_back(std::string("Frigorífico Corvanta"));
    }
    first.emplace_back(std::string("OC-7782"));
    first.emplace_back(core::EncodeDate(2026, 3, 18));
    first.emplace_back(1234.56);
    db::packed::Reference ref;
    ref.Set(first.data(), first.size(), texts);
    std::vector<Variant> next = first;
    next[17] = Variant(std::int64_t{654321});
    next[19] = Variant(99.9);
    std::vector<std::byte> buffer;
    // 4 bytes of bits, then the two values that differ (4 and 3 bytes) with their index entry.
    EXPECT_EQ(db::packed::PackAgainst(next.data(), next.size(), ref, buffer, texts), 4u + 2 + 4 + 3);
    EXPECT_EQ(db::packed::PackAgainst(first.data(), first.size(), ref, buffer, texts), 4u);
}
