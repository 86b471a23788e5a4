// Results read a block of rows at a time through the ODBC driver, against a PostgreSQL server
// the tests start: every cell of a result longer than one block comes back as it was written,
// with long text and blobs (read row by row) mixed in among the bound columns. Each test runs
// through both of psqlODBC's libraries, the Unicode and the ANSI one.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/db/OdbcDriver.h"
#include "support/PgServer.h"

namespace {

using testsupport::PgServer;
using Positioning = db::OdbcConnection::Positioning;

// One order line as written, NULLs spread unevenly over the columns.
struct Line {
    int id = 0;
    std::optional<std::string> cliente;
    std::optional<core::Currency> valor;      // 15 digits before the point
    std::optional<std::int64_t> quantidade;   // 18 digits
    std::optional<core::DateTime> emissao;    // with time and milliseconds
    std::optional<std::string> memo;          // text: the long ones pass the read buffer
    std::optional<std::string> logo;          // bytes, NUL and 0xff among them
    std::optional<std::string> pedido;        // a bound column after the long ones
};

Line MakeLine(int i) {
    Line l;
    l.id = i;
    if (i % 7) l.cliente = "Açougue São Jorge nº " + std::to_string(i);
    if (i % 5) {
        const std::int64_t raw = 1234567890123456700 + std::int64_t{i} * 100;  // 123456789012345.67 and on
        l.valor = core::Currency::fromRaw(i % 3 ? raw : -raw);
    }
    if (i % 11) l.quantidade = 123456789012345678 - i;
    if (i % 6) l.emissao = core::EncodeDateTime(2026, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60, (i * 13) % 1000);
    if (i % 4) {
        std::string memo = "Pedido OC-7782/" + std::to_string(i) + " — cortes: picanha, fraldinha, cupim; ";
        const int copies = i % 50 == 1 ? 400 : 1 + i % 3;  // some of ~30,000 bytes
        for (int k = 0; k < copies; ++k) l.memo = l.memo.value_or("") + memo;
    }
    if (i % 3) {
        std::string bytes;
        const int size = i % 97 == 2 ? 10000 : 1 + i % 300;
        for (int k = 0; k < size; ++k) bytes += static_cast<char>((k * 31 + i) % 256);
        bytes[0] = '\0';
        l.logo = bytes;
    }
    if (i % 2) l.pedido = "OC-" + std::to_string(7000 + i) + "A";
    return l;
}

template <class T>
core::Variant Or(const std::optional<T>& v) {
    return v ? core::Variant(*v) : core::Variant(core::Null);
}

class OdbcBlocks : public ::testing::TestWithParam<PgServer::OdbcVariant> {
protected:
    static void SetUpTestSuite() { server_ = new PgServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_->ok()) GTEST_SKIP() << "no PostgreSQL server could be started here: " << server_->problem();
        if (PgServer::OdbcDriverPath(GetParam()).empty()) GTEST_SKIP() << "this psqlODBC library is not installed";
        admin_ = connect();
    }
    std::shared_ptr<db::Connection> connect() const {
        return db::FindDriver("odbc")->connect({{"ODBC", server_->odbcConnectionString(true, GetParam())}});
    }
    void run(const std::string& sql) {
        auto s = admin_->prepare(sql);
        s->execute();
    }

    static PgServer* server_;
    std::shared_ptr<db::Connection> admin_;
};

PgServer* OdbcBlocks::server_ = nullptr;

// The cell read is the value written, exactly: a number never through a double (an 18-digit
// one would pass a double's comparison when a digit was lost), bytes all of them.
bool Same(const core::Variant& got, const core::Variant& expected) {
    using core::VarType;
    if (got.isNull() || expected.isNull()) return got.isNull() && expected.isNull();
    switch (expected.type()) {
    case VarType::Int64: return got.type() == VarType::Int64 && got.toInt64() == expected.toInt64();
    case VarType::Currency:
        // A whole amount comes back as an integer; either holds it exactly.
        return (got.type() == VarType::Currency || got.type() == VarType::Int64) && got.toCurrency().raw() == expected.toCurrency().raw();
    case VarType::Date: return got.type() == VarType::Date && got.toDateTime().value == expected.toDateTime().value;
    case VarType::String: return got.type() == VarType::String && got.toString() == expected.toString();
    default: return false;
    }
}

// What differs between the row read and the line written, empty when nothing.
std::string Differences(db::Statement& q, const Line& l) {
    std::string out;
    auto check = [&](int column, const char* name, const core::Variant& expected) {
        const core::Variant got = q.column(column);
        if (!Same(got, expected))
            out += std::string(" ") + name + ": got '" + (got.isNull() ? "NULL" : got.toString().substr(0, 60)) + "' (" +
                   std::to_string(got.toString().size()) + " bytes), wrote '" +
                   (expected.isNull() ? "NULL" : expected.toString().substr(0, 60)) + "' (" + std::to_string(expected.toString().size()) + " bytes);";
        if (q.columnIsNull(column) != expected.isNull()) out += std::string(" ") + name + ": columnIsNull disagrees;";
    };
    check(0, "id", core::Variant(std::int64_t{l.id}));
    check(1, "cliente", Or(l.cliente));
    check(2, "valor", Or(l.valor));
    check(3, "quantidade", Or(l.quantidade));
    check(4, "emissao", Or(l.emissao));
    check(5, "memo", Or(l.memo));
    check(6, "logo", Or(l.logo));
    check(7, "pedido", Or(l.pedido));
    // readRow gives the same cells as column() one by one.
    std::vector<core::Variant> row(8);
    q.readRow(row.data());
    for (int c = 0; c < 8; ++c)
        if (!Same(row[c], q.column(c))) out += " readRow differs in column " + std::to_string(c) + ";";
    return out;
}

TEST_P(OdbcBlocks, EveryCellOfAResultLongerThanABlockComesBackAsWritten) {
    run("drop table if exists pedido_linha");
    run("create table pedido_linha (id integer primary key, cliente varchar(60), valor numeric(17,2), quantidade numeric(18,0), "
        "emissao timestamp(3), memo text, logo bytea, pedido varchar(20))");
    constexpr int kLines = 700;  // past two blocks, the last one short
    std::vector<Line> lines;
    admin_->begin();
    auto ins = admin_->prepare(
        "insert into pedido_linha (id, cliente, valor, quantidade, emissao, memo, logo, pedido) "
        "values (:id, :cliente, :valor, :quantidade, :emissao, :memo, :logo, :pedido)");
    for (int i = 1; i <= kLines; ++i) {
        lines.push_back(MakeLine(i));
        const Line& l = lines.back();
        ins->bind("id", l.id);
        ins->bind("cliente", Or(l.cliente));
        ins->bind("valor", Or(l.valor));
        ins->bind("quantidade", Or(l.quantidade));
        ins->bind("emissao", Or(l.emissao));
        ins->bind("memo", Or(l.memo));
        if (l.logo) ins->bindBlob("logo", *l.logo);
        else ins->bind("logo", core::Null);
        ins->bind("pedido", Or(l.pedido));
        ins->execute();
    }
    admin_->commit();

    auto fresh = connect();
    struct Case {
        const char* what;
        db::Connection* connection;
        std::optional<Positioning> forced;
        Positioning after;
    };
    const Case cases[] = {
        {"a connection that has not yet read long columns in blocks", fresh.get(), std::nullopt, Positioning::Yes},
        {"the same connection again, knowing the driver positions", fresh.get(), std::nullopt, Positioning::Yes},
        {"a driver that does not position on a block's rows: row by row", admin_.get(), Positioning::No, Positioning::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& odbc = dynamic_cast<db::OdbcConnection&>(*c.connection);
        if (c.forced) odbc.setPositioning(*c.forced);
        auto q = c.connection->prepare("select id, cliente, valor, quantidade, emissao, memo, logo, pedido from pedido_linha order by id");
        q->execute();
        ASSERT_EQ(q->columnType(5), db::FieldType::Memo);
        ASSERT_EQ(q->columnType(6), db::FieldType::Blob);
        size_t read = 0;
        while (q->next()) {
            ASSERT_LT(read, lines.size());
            const std::string differences = Differences(*q, lines[read]);
            EXPECT_EQ(differences, "") << "line " << lines[read].id;
            ++read;
        }
        EXPECT_EQ(read, lines.size());
        EXPECT_EQ(odbc.positioning(), c.after);
    }
}

TEST_P(OdbcBlocks, ABlockWithoutLongColumnsKeepsDecimalsDatesAndNulls) {
    run("drop table if exists pedido_total");
    run("create table pedido_total (id integer primary key, valor numeric(17,2), emissao timestamp(3), pedido varchar(20))");
    admin_->begin();
    auto ins = admin_->prepare("insert into pedido_total (id, valor, emissao, pedido) values (:id, :valor, :emissao, :pedido)");
    std::vector<Line> lines;
    for (int i = 1; i <= 600; ++i) {
        lines.push_back(MakeLine(i));
        ins->bind("id", i);
        ins->bind("valor", Or(lines.back().valor));
        ins->bind("emissao", Or(lines.back().emissao));
        ins->bind("pedido", Or(lines.back().pedido));
        ins->execute();
    }
    admin_->commit();
    auto q = admin_->prepare("select id, valor, emissao, pedido from pedido_total order by id");
    q->execute();
    size_t read = 0;
    while (q->next()) {
        ASSERT_LT(read, lines.size());
        const Line& l = lines[read++];
        EXPECT_TRUE(Same(q->column(0), core::Variant(std::int64_t{l.id})));
        EXPECT_TRUE(Same(q->column(1), Or(l.valor))) << l.id << ": " << q->column(1).toString();
        EXPECT_TRUE(Same(q->column(2), Or(l.emissao))) << l.id << ": " << q->column(2).toString();
        EXPECT_TRUE(Same(q->column(3), Or(l.pedido))) << l.id << ": " << q->column(3).toString();
        EXPECT_EQ(q->columnIsNull(3), !l.pedido) << l.id;
    }
    EXPECT_EQ(read, lines.size());
}

TEST_P(OdbcBlocks, TextLongerThanTheServerDescribedComesBackWhole) {
    // A varchar without a length is described with the driver's default size (255): a longer
    // text does not fit the bound buffer and must not come back cut.
    run("drop table if exists observacao");
    run("create table observacao (id integer primary key, nota varchar, memo text)");
    std::string longNote;
    while (longNote.size() < 5000) longNote += "Carne de sol, paleta e acém — Frigorífico Boa Vista; ";
    auto ins = admin_->prepare("insert into observacao (id, nota, memo) values (:id, :nota, :memo)");
    std::vector<std::string> notes;
    for (int i = 1; i <= 300; ++i) {
        notes.push_back(i % 9 == 0 ? longNote + std::to_string(i) : "OC-" + std::to_string(i));
        ins->bind("id", i);
        ins->bind("nota", notes.back());
        ins->bind("memo", std::string("Açougue São Jorge"));
        ins->execute();
    }
    for (const char* sql : {"select id, nota from observacao order by id", "select id, nota, memo from observacao order by id"}) {
        SCOPED_TRACE(sql);
        auto q = admin_->prepare(sql);
        q->execute();
        size_t read = 0;
        while (q->next()) {
            ASSERT_LT(read, notes.size());
            EXPECT_EQ(q->column(1).toString(), notes[read]) << "id " << q->column(0).toInt64();
            ++read;
        }
        EXPECT_EQ(read, notes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Psqlodbc, OdbcBlocks, ::testing::Values(PgServer::OdbcVariant::Unicode, PgServer::OdbcVariant::Ansi),
                         [](const ::testing::TestParamInfo<PgServer::OdbcVariant>& info) {
                             return info.param == PgServer::OdbcVariant::Ansi ? std::string("Ansi") : std::string("Unicode");
                         });

}  // namespace
