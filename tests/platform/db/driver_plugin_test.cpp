// A driver plugged in from outside the layer: what the embedded engine does. It records what
// it was given and answers an anonymous block by assigning its OUT parameter.
#include "db_fixture.h"
#include "platform/db/SqlText.h"

using namespace db;

namespace {

// What the statements were given, in call order. It lives outside them because the test never
// holds the statement that the query prepares.
struct Seen {
    std::vector<std::pair<std::string, core::Variant>> binds;
    std::vector<std::string> sql;
};
// Shared by every fake statement, so a test must clear it before it starts counting.
Seen seen;

class FakeStatement : public Statement {
public:
    // The base keeps the text as written; only the bind names are taken from the parser, which
    // returns them in upper case and once each.
    explicit FakeStatement(const std::string& sql) : Statement(sql), names_(ParseSqlParams(sql).names) {}
    const std::vector<std::string>& paramNames() const override { return names_; }
    void bind(std::string_view name, const core::Variant& value) override { seen.binds.emplace_back(name, value); }
    void bindBlob(std::string_view name, std::string_view bytes) override { seen.binds.emplace_back(name, bytes); }
    void clearBindings() override {}
    void execute() override {
        seen.sql.push_back(sql());
        // The doubled colon is still present because sql() is the unparsed text. It marks a block
        // that assigns a value, so the OUT value exists only after such a block has run.
        if (sql().find("::=") != std::string::npos) assigned_ = true;
    }
    // No statement has rows, so the column methods below only need to satisfy the interface.
    bool next() override { return false; }
    std::int64_t rowsAffected() const override { return 1; }
    int columnCount() const override { return 0; }
    std::string columnName(int) const override { return {}; }
    std::string columnDeclType(int) const override { return {}; }
    FieldType columnType(int) const override { return FieldType::Unknown; }
    core::Variant column(int) const override { return core::Null; }
    bool columnIsNull(int) const override { return true; }
    // An empty optional means the driver has no value for that name: before execution, or for a
    // parameter other than RESULTADO.
    std::optional<core::Variant> outValue(std::string_view name) const override {
        if (assigned_ && SameText(name, "RESULTADO")) return core::Variant(std::string("ORA-20001: Pedido bloqueado"));
        return std::nullopt;
    }

private:
    std::vector<std::string> names_;
    bool assigned_ = false;
};

class FakeConnection : public Connection {
public:
    std::string driverName() const override { return "fake"; }
    // Only the flag changes, which is enough for a caller that asks whether a transaction is open.
    void begin() override { inTransaction_ = true; }
    void commit() override { inTransaction_ = false; }
    void rollback() override { inTransaction_ = false; }
    bool inTransaction() const override { return inTransaction_; }

protected:
    std::unique_ptr<Statement> createStatement(const std::string& sql) override {
        return std::make_unique<FakeStatement>(sql);
    }

private:
    bool inTransaction_ = false;
};

class FakeDriver : public Driver {
public:
    std::string name() const override { return "fake"; }
    // Connection parameters are ignored, and each call makes a new connection.
    std::shared_ptr<Connection> connect(const ParamList&) override { return std::make_shared<FakeConnection>(); }
};

// The comma expression registers the driver while statics are initialized, before main runs, so
// the test can select it by name alone.
const bool registered = (RegisterDriver(std::make_shared<FakeDriver>()), true);

}  // namespace

TEST(DriverPlugin, ABlockWritesItsOutParameterBackAndTextArrivesAsWritten) {
    seen = {};
    Database base("Fake_Base");
    // Written with a capital although the driver calls itself "fake", so the lookup must ignore
    // case.
    base.Params.add("DRIVER NAME=Fake");
    Query q("Fake_Base");
    q.SQL().add("begin :resultado ::= orvek_ven.pkg_pedido.validar_pedido(:pedido, :obs); end;");
    // Marks the parameter to be filled from outValue after execution; it is still bound
    // beforehand, which is why three binds are expected below.
    q.ParamByName("resultado").Direction = ParamType::Output;
    q.ParamByName("pedido") = 10;
    q.ParamByName("obs") = "";
    // Nothing has called Open on the database, so the query has to reach a live connection through
    // the name "Fake_Base".
    q.ExecSQL();
    EXPECT_EQ(base.Handle()->driverName(), "fake");
    EXPECT_EQ(q.ParamByName("RESULTADO").AsString(), "ORA-20001: Pedido bloqueado");
    ASSERT_EQ(seen.sql.size(), 1u);
    // The driver must receive the doubled colon intact, since turning "::=" into ":=" is left to
    // it.
    EXPECT_EQ(seen.sql[0], "begin :resultado ::= orvek_ven.pkg_pedido.validar_pedido(:pedido, :obs); end;");
    // Binds arrive in the order the names appear in the text: resultado, pedido, obs.
    ASSERT_EQ(seen.binds.size(), 3u);
    EXPECT_TRUE(seen.binds[0].second.isNull()) << "an OUT parameter without a value binds NULL";
    EXPECT_EQ(seen.binds[1].second, core::Variant(10));
    EXPECT_TRUE(seen.binds[2].second.isNull()) << "'' binds as NULL";
}
