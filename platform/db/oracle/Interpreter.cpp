// Runs parsed anonymous blocks (PlSql.h) on the engine; their compile check is BlockCheck.cpp,
// MERGE statements Merge.cpp.
#include <sqlite3.h>
#include <cmath>
#include <functional>
#include <set>
#include "platform/core/Number.h"
#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/PlSql.h"
#include "platform/db/oracle/StoredRoutines.h"

namespace db::oracle {
namespace {

using core::Variant;

// Executes a parsed PL/SQL block by walking its statement tree and handing its SQL, expressions
// and conditions to the SQLite-backed engine as statements. Engine::runBlock sets a savepoint and
// starts an Interpreter, whose runBlock opens a Scope, declares the names in order, runs the body
// and looks for a handler when a DatabaseError arrives. Values live in Var entries found through
// the chain of scopes; substitute turns their names into binds before a statement runs, and
// convert fits a result to the declared type when it is stored. EXIT, CONTINUE and RETURN travel
// as Flow values, errors as C++ exceptions. SQL%ROWCOUNT, the pending return value and the stack
// of handled exceptions are shared by the whole run, so code that nests calls has to save or
// restore them.
struct Var {
    Variant value;
    std::string type;  // upper case base type
    // Zero means no declared length: convert then skips the length check, the blank padding and
    // the NUMBER(p, s) rounding.
    int length = 0;  // VARCHAR2(n), CHAR(n); NUMBER(p, s): p
    int scale = 0;   // NUMBER(p, s): s
    bool constant = false;
    int errorCode = 0;  // exceptions: the Oracle number they stand for
    std::vector<std::string> fieldNames;  // records (FOR loop rows)
    std::vector<Variant> fields;
    // Points at the query inside the parsed declaration, as params does for the parameter names,
    // so the Block has to outlive the scope that holds this variable.
    const Expr* cursor = nullptr;
    // An explicit cursor: its parameters, and once opened its rows and where FETCH is.
    const std::vector<std::string>* params = nullptr;
    bool open = false;
    Rows rows;
    // Index of the row the next FETCH reads, which is also the number of rows fetched so far;
    // %ROWCOUNT is answered from it.
    std::size_t next = 0;
    Variant found;  // NULL until the first FETCH
    // A local procedure or function: its declaration, the scope it was declared in (its body
    // sees that scope's names), and the number SQL calls a function by.
    std::shared_ptr<Subprogram> sub;
    // Gives the body static scoping: callLocal hangs the call's frame under this scope and not
    // under the caller's, so a variable of the caller with the same name does not leak in.
    struct Scope* declScope = nullptr;
    int callId = 0;
};

// One level of names: a block, a loop variable, a cursor's parameters or a subprogram's frame.
// Subprograms and registered callbacks keep raw pointers to a scope and to entries of its map.
// Those stay valid because a std::map does not move its nodes on insertion and because the scope
// cannot be copied.
struct Scope {
    std::map<std::string, Var> vars;
    Scope* parent = nullptr;
    std::vector<std::function<void()>> onExit;  // what goes when the block ends
    Scope() = default;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() {
        // Runs before the members are destroyed, so a local function is unregistered from the
        // engine while the Var its callback points to still exists.
        for (auto& f : onExit) f();
    }
    // Searches from the innermost level outwards, so an inner declaration hides an outer one of
    // the same name. Returns null for an unknown name; the pointer is good for as long as the
    // scope that owns the entry.
    Var* find(const std::string& name) {
        for (Scope* s = this; s; s = s->parent) {
            auto it = s->vars.find(name);
            if (it != s->vars.end()) return &it->second;
        }
        return nullptr;
    }
};

// A user-defined exception on its way to a handler.
class UserException : public core::DatabaseError {
public:
    // Keeps the declared name beside the number, because exceptions declared without a number of
    // their own share 6510 and can be told apart by name alone.
    UserException(std::string name, int code, const std::string& message) : core::DatabaseError(code, message), name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// How a statement ended. Anything but Normal stops the statement list and is handed outwards:
// loopStep absorbs Exit and Continue at the nearest loop, while Return goes on through the loops
// and blocks to the end of the running body.
enum class Flow { Normal, Exit, Continue, Return };

// The comparison is exact, so the name has to be in upper case already, as declare and
// parseDeclType leave it.
bool isNumericType(const std::string& t) {
    return t == "NUMBER" || t == "INTEGER" || t == "INT" || t == "PLS_INTEGER" || t == "BINARY_INTEGER" || t == "FLOAT" ||
           t == "NUMERIC" || t == "DECIMAL" || t == "SIMPLE_INTEGER" || t == "NATURAL" || t == "POSITIVE" || t == "REAL" ||
           t == "SMALLINT" || t == "BINARY_DOUBLE";
}
// These names are a subset of the ones isNumericType accepts; convert tests that first, so an
// integer type missing there would skip the rounding to a whole number.
bool isIntegerType(const std::string& t) {
    return t == "INTEGER" || t == "INT" || t == "PLS_INTEGER" || t == "BINARY_INTEGER" || t == "SIMPLE_INTEGER" || t == "NATURAL" ||
           t == "POSITIVE" || t == "SMALLINT";
}
bool isTextType(const std::string& t) {
    return t == "VARCHAR2" || t == "VARCHAR" || t == "CHAR" || t == "CLOB" || t == "LONG" || t == "NVARCHAR2" || t == "NCHAR";
}

// "VARCHAR2(40)" -> type VARCHAR2, length 40
void parseDeclType(const std::string& decl, Var& v) {
    std::string d = Upper(decl);
    auto p = d.find('(');
    // Without a parenthesis p is npos and the whole text is the type. With one, "NUMBER(5, 2)" is
    // cut to NUMBER, and atoi then reads 5 from behind the parenthesis, stopping at the comma.
    v.type = d.substr(0, p);
    while (!v.type.empty() && v.type.back() == ' ') v.type.pop_back();
    if (p != std::string::npos) v.length = std::atoi(d.c_str() + p + 1);
    // The search starts at the parenthesis, or at the end of the text when there is none, which
    // finds nothing. For "NUMBER(5, 2)" atoi skips the blank behind the comma and gives scale 2;
    // "NUMBER(5)" keeps scale 0.
    auto comma = d.find(',', p == std::string::npos ? d.size() : p);
    if (p != std::string::npos && comma != std::string::npos) v.scale = std::atoi(d.c_str() + comma + 1);
}

}  // namespace

class Interpreter {
public:
    // The engine, the binds and the trigger row are held by reference or pointer and must outlive
    // the interpreter. The savepoint is expected to be set already; an empty name says that the
    // block has none, and the steps that would set it again are then skipped.
    Interpreter(Engine& engine, std::string tag, Binds& binds, std::string savepoint, bool explicitTx, TriggerRow* trigger = nullptr)
        : engine_(engine), tag_(std::move(tag)), binds_(binds), savepoint_(std::move(savepoint)), explicitTx_(explicitTx),
          trigger_(trigger) {}

    // The Flow is dropped: a RETURN at the outermost level has nothing further to leave and simply
    // ends the block.
    void run(const Block& b) { runBlock(b, nullptr); }
    std::int64_t rowcount() const { return rowcount_; }

private:
    Flow runBlock(const Block& b, Scope* parent) {
        Scope scope;
        scope.parent = parent;
        // Stands outside the try on purpose: an error in a declaration or its initial value is not
        // offered to this block's own handlers but goes to the enclosing block, as PL/SQL demands.
        for (const auto& d : b.decls) declare(d, scope);
        try {
            // EXIT and CONTINUE in a nested block act on the loop around it.
            return exec(b.body, scope);
        } catch (const core::DatabaseError& e) {
            // Handlers are tried in their written order and the first match wins. The scope is
            // still alive here, so a handler sees the block's variables with the values they had
            // when the error was raised.
            for (const auto& h : b.handlers) {
                if (!handles(h, e, scope)) continue;
                auto* user = dynamic_cast<const UserException*>(&e);
                // A copy goes on the stack for SQLCODE, SQLERRM and a bare RAISE. It is made with
                // the class UserException where that applies, since a copy as plain DatabaseError
                // would lose the name that an outer handler matches on.
                active_.push_back(user ? std::make_shared<UserException>(*user) : std::make_shared<core::DatabaseError>(e));
                // Takes the exception off the stack however the handler ends, by a normal end, a
                // RETURN or a new error. Left there, it would still answer SQLCODE after the
                // handler is done.
                struct Pop {
                    std::vector<std::shared_ptr<core::DatabaseError>>& s;
                    ~Pop() { s.pop_back(); }
                } pop{active_};
                // An error raised in here leaves through the catch clause, so the other handlers
                // of this block do not see it; the enclosing block does.
                return exec(h.body, scope);
            }
            throw;
        }
    }

    // Tells whether one WHEN clause takes the exception. The name of a user-defined exception is
    // compared first, then the clause's name is turned into an Oracle number and compared with the
    // error's code. A name that is neither predefined nor a declared exception raises PLS-00201,
    // but not before the search reaches it.
    bool handles(const Handler& h, const core::DatabaseError& e, Scope& scope) {
        auto* user = dynamic_cast<const UserException*>(&e);
        for (const auto& n : h.names) {
            if (n == "OTHERS") return true;
            if (user && user->name() == n) return true;
            int code = 0;
            if (n == "NO_DATA_FOUND") code = 1403;
            else if (n == "TOO_MANY_ROWS") code = 1422;
            else if (n == "DUP_VAL_ON_INDEX") code = 1;
            else if (n == "ZERO_DIVIDE") code = 1476;
            else if (n == "VALUE_ERROR") code = 6502;
            else if (n == "INVALID_NUMBER") code = 1722;
            else if (Var* v = scope.find(n); v && v->type == "EXCEPTION") code = v->errorCode;
            else throw OraError(6550, "PLS-00201: identifier '" + n + "' must be declared" + where());
            // Number 6510 is shared by the user-defined exceptions that have none of their own, so
            // for them a match by number is refused: with E1 raised, WHEN E2 would otherwise fire
            // because both carry 6510. An exception tied to -20001 does match a plain error 20001,
            // whatever name it was raised under.
            if (code != 0 && e.code() == code && !(user && code == 6510)) return true;
        }
        return false;
    }

    std::string where() const { return tag_.empty() ? "" : " in " + tag_; }

    // Adds one declaration to the scope. Declarations run in source order and look up names
    // through the same scope, so a later one can refer to an earlier one.
    void declare(const Decl& d, Scope& scope) {
        Var v;
        v.constant = d.constant;
        if (d.subprogram) {
            // A body replaces its forward declaration; a second body of one name is an error.
            auto it = scope.vars.find(d.name);
            if (it != scope.vars.end() && it->second.sub && it->second.sub->body && d.subprogram->body)
                throw OraError(6550, "PLS-00305: previous use of '" + d.name + "' conflicts with this use" + where());
            // A forward declaration that comes after another declaration of the subprogram adds
            // nothing and must not replace a body already stored.
            if (it != scope.vars.end() && it->second.sub && !d.subprogram->body) return;
            Var& f = scope.vars[d.name];
            f.type = "SUBPROGRAM";
            f.sub = d.subprogram;
            f.declScope = &scope;
            // A function is registered with the engine because SQL has to call it from inside a
            // statement. When the body follows its forward declaration callId is already set, so
            // the function keeps its number and is not registered twice; the callback reads the
            // body through the Var, which by then holds the new one.
            if (d.subprogram->function && f.callId == 0) {
                Var* self = &f;
                f.callId = engine_.addLocalCall([this, self](Args& args) { return callLocal(*self, args, nullptr); });
                int id = f.callId;
                Engine* e = &engine_;
                scope.onExit.push_back([e, id] { e->removeLocalCall(id); });
            }
            return;
        }
        if (d.type == "EXCEPTION") {
            v.type = "EXCEPTION";
            // Without a number from the declaration the exception gets 6510, the Oracle code for
            // an unhandled user-defined exception. Handlers, RAISE and SQLCODE test for this
            // value.
            v.errorCode = d.errorCode ? d.errorCode : 6510;
            scope.vars[d.name] = v;
            return;
        }
        if (d.type == "CURSOR") {
            v.type = "CURSOR";
            v.cursor = &d.init;
            v.params = &d.params;
            scope.vars[d.name] = v;
            return;
        }
        if (d.type == "ROWTYPE") {
            v.type = "RECORD";
            if (Var* c = scope.find(d.typeOf); c && c->type == "CURSOR") {
                // The cursor's columns, from its query run for no row.
                Scope withParams;
                // The parameters exist as NULL variables while the columns are looked up, so that
                // substitute turns their names into binds; otherwise the query would send them to
                // SQL as unknown columns.
                withParams.parent = &scope;
                for (const auto& p : *c->params) withParams.vars[p].value = Variant(core::Null);
                // The fragments pass as Word tokens: substitute finds no variable of such a name
                // and copies their text unchanged, while names inside the cursor's own tokens are
                // still replaced.
                std::vector<Token> t{Token{TokenKind::Word, "SELECT * FROM (", 0}};
                t.insert(t.end(), c->cursor->tokens.begin(), c->cursor->tokens.end());
                t.push_back(Token{TokenKind::Word, ") WHERE 1 = 0", 0});
                v.fieldNames = runSql(t, withParams).columns;
            } else {
                v.fieldNames = engine_.columns(d.typeOf);
                // A table named without its schema is the user's own, as in a statement.
                if (v.fieldNames.empty() && d.typeOf.find('.') == std::string::npos && !engine_.userSchema().empty())
                    v.fieldNames = engine_.columns(engine_.userSchema() + "." + d.typeOf);
            }
            if (v.fieldNames.empty()) throw OraError(6550, "PLS-00201: identifier '" + d.typeOf + "' must be declared" + where());
            for (auto& f : v.fieldNames) f = Upper(f);
            // Names and values are parallel arrays, and the lookup by index in substitute, assign
            // and fillRecord relies on their equal size.
            v.fields.assign(v.fieldNames.size(), Variant(core::Null));
            scope.vars[d.name] = v;
            return;
        }
        if (!d.typeOf.empty()) {
            // %TYPE looks for a variable in scope first and takes over its type, length and scale,
            // but not its value or its CONSTANT mark. Otherwise the text behind the last dot is a
            // column and the part before it a table.
            if (Var* other = scope.find(d.typeOf)) {
                v.type = other->type;
                v.length = other->length;
                v.scale = other->scale;
            } else {
                auto dot = d.typeOf.rfind('.');
                std::string decl = dot == std::string::npos ? "" : engine_.columnType(d.typeOf.substr(0, dot), d.typeOf.substr(dot + 1));
                // One dot in all means TABLE.COLUMN without a schema, so the user's own schema is
                // tried next. SCHEMA.TABLE.COLUMN has two dots and is not tried again.
                if (decl.empty() && dot != std::string::npos && d.typeOf.find('.') == dot && !engine_.userSchema().empty())
                    decl = engine_.columnType(engine_.userSchema() + "." + d.typeOf.substr(0, dot), d.typeOf.substr(dot + 1));
                if (decl.empty()) throw OraError(6550, "PLS-00201: identifier '" + d.typeOf + "' must be declared" + where());
                parseDeclType(decl, v);
            }
        } else {
            v.type = Upper(d.type);
            v.length = d.length;
            v.scale = d.scale;
        }
        // The variable is entered in the scope after its initial value is computed, so in a nested
        // block X NUMBER := X + 1 reads the outer X and not itself.
        v.value = d.init.empty() ? Variant(core::Null) : convert(v, eval(d.init, scope));
        scope.vars[d.name] = v;
    }

    // Fits a value to the variable's type before it is stored: numbers are rounded and
    // range-checked, text is measured and padded, dates and booleans are parsed. The checks look
    // at type, length and scale alone, which is why callLocal can pass a scratch Var for a
    // function's result. A type not named here keeps the value as it came.
    Variant convert(const Var& v, Variant value) {
        // Oracle does not distinguish an empty string from NULL, so both are stored as NULL
        // whatever the type, and a CHAR(n) is not padded from an empty string.
        if (value.isNullOrEmpty() || (value.isString() && value.toString().empty())) return core::Null;
        const Nls& nls = engine_.session().nls;
        try {
            if (isNumericType(v.type)) {
                if (auto exact = LongNumberIn(value)) return convertLong(v, *exact);
                // Text of more digits than a double holds reads exactly.
                if (value.isString() && std::get<std::string>(value.raw()).size() > 15) {
                    NumberValue n = TextNumber(std::get<std::string>(value.raw()), nls);
                    if (n.isLong) return convertLong(v, n.exact);
                }
                double d = ToNumber(value, nls);
                // PLS_INTEGER and BINARY_INTEGER hold 32 bits.
                if ((v.type == "PLS_INTEGER" || v.type == "BINARY_INTEGER") && std::fabs(std::nearbyint(d)) > 2147483647.0)
                    throw OraError(1426, "numeric overflow");
                if (isIntegerType(v.type)) return Variant(static_cast<std::int64_t>(std::llround(d)));
                // NUMBER(p, s): rounded to s places, at most p - s digits before the point.
                if (v.type == "NUMBER" && v.length > 0 && v.scale >= 0 && v.scale <= v.length) {
                    // NUMBER(5, 2) stores 123.456 as 123.46 and allows values below 10^(5-2) =
                    // 1000. The limit is tested after rounding, so 999.996 becomes 1000 and raises
                    // ORA-06502, although the number given was below it.
                    double r = core::RoundTo(d, v.scale);
                    if (std::fabs(r) >= std::pow(10.0, v.length - v.scale))
                        throw OraError(6502, "PL/SQL: numeric or value error: number precision too large");
                    if (r != d) return Variant(r);
                }
                // A number that rounding did not change goes back as it came, so an integer stays
                // an integer and does not turn into a double.
                if (value.isNumeric()) return value;
                return Variant(d);
            }
            if (isTextType(v.type)) {
                std::string s = ToText(value, nls);
                // The limit counts characters and not bytes: a word of four letters, one of them
                // two bytes long in UTF-8, fits VARCHAR2(4).
                if (v.length > 0 && QStringLength(s) > v.length)
                    throw OraError(6502, "PL/SQL: numeric or value error: character string buffer too small");
                // CHAR(n) is blank-padded to its length.
                if ((v.type == "CHAR" || v.type == "NCHAR") && v.length > 0 && QStringLength(s) < v.length)
                    s.append(static_cast<std::size_t>(v.length - QStringLength(s)), ' ');
                return Variant(s);
            }
            if (v.type == "DATE") return Variant(ToDate(value, nls));
            if (v.type == "BOOLEAN") return Variant(ToNumber(value, nls) != 0);
        } catch (const core::DatabaseError& e) {
            // A failed conversion in PL/SQL has to reach WHEN VALUE_ERROR, so other errors, such
            // as 1722 from reading text as a number, are rewritten to 6502 with their text kept.
            // The two numbers already meant for PL/SQL pass unchanged.
            if (e.code() == 6502 || e.code() == 1426) throw;
            throw OraError(6502, "PL/SQL: numeric or value error: " + OraText(e));
        }
        return value;
    }

    // A long number (more than 15 digits, no 64-bit integer) into a numeric variable: exact,
    // as SQL keeps it; the binary types take the nearest double.
    static Variant convertLong(const Var& v, const Decimal& d) {
        NumberValue n;
        n.isLong = true;
        n.exact = d;
        if (v.type == "FLOAT" || v.type == "REAL" || v.type == "BINARY_DOUBLE") return Variant(n.toDouble());
        if (isIntegerType(v.type)) {
            // Rounding happens on the exact decimal, before the value can become a 64-bit integer.
            // A result still too long for one stays long; for the 32-bit types that is an
            // overflow.
            NumberValue whole = ToValue(RoundDecimal(d, 0));
            // PLS_INTEGER and BINARY_INTEGER hold 32 bits.
            if ((v.type == "PLS_INTEGER" || v.type == "BINARY_INTEGER") &&
                (whole.isLong || !whole.isInteger || whole.integer > 2147483647 || whole.integer < -2147483647))
                throw OraError(1426, "numeric overflow");
            return NumberVariant(whole);
        }
        if (v.type == "NUMBER" && v.length > 0 && v.scale >= 0 && v.scale <= v.length) {
            try {
                // The SQL rule for storing a NUMBER(p, s) is reused, and its error 1438 for too
                // many digits is changed to the 6502 that a PL/SQL assignment raises, so both ways
                // through convert end in the same handler.
                return NumberVariant(StoreNumber(n, v.length, v.scale));
            } catch (const core::DatabaseError& e) {
                if (e.code() == 1438) throw OraError(6502, "PL/SQL: numeric or value error: number precision too large");
                throw;
            }
        }
        return NumberVariant(n);
    }

    static int QStringLength(const std::string& s) {
        int n = 0;
        // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), that is, one for each
        // character in well-formed text.
        for (unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n;
    }

    // The text of tokens with PL/SQL names turned into binds (added to `out`).
    std::string substitute(const std::vector<Token>& t, Scope& scope, Binds& out) {
        // The tokens are walked once, and a token that names a PL/SQL value becomes a bind while
        // the rest is copied as text. A branch that consumes several tokens moves i to the last
        // one it used, and the loop then steps past it. The order of the tests matters, as the
        // first that fits decides what a name means.
        std::string text;
        int counter = 0;
        // Hands out PLV_0, PLV_1 and so on, one per use, so a variable named twice in a statement
        // gets two binds. Booleans go as 1 or 0 because SQLite has no type for them, and because
        // conditions are compared as numbers.
        auto bind = [&](Variant v) {
            std::string name = "PLV_" + std::to_string(counter++);
            if (v.type() == core::VarType::Boolean) v = Variant(v.toBool() ? 1 : 0);
            // The translation takes a bind for a binary number: a long one goes as a number it
            // compares and computes exactly.
            const bool exact = IsLongNumber(v);
            out[name] = std::move(v);
            return exact ? "ORA_AS_NUMBER(:" + name + ")" : ":" + name;
        };
        for (std::size_t i = 0; i < t.size(); ++i) {
            const Token& k = t[i];
            // The correlation names come from the trigger row, so renamed ones work as well. The
            // test comes before the ordinary binds, since :NEW.PRICE spans three significant
            // tokens and would otherwise be looked up as a bind called NEW.
            if (k.kind == TokenKind::Bind && trigger_ && (k.name() == trigger_->newName || k.name() == trigger_->oldName)) {
                std::size_t d = NextSig(t, i + 1);
                std::size_t c = d < t.size() && t[d].isSymbol(".") ? NextSig(t, d + 1) : t.size();
                if (c >= t.size()) throw OraError(6550, "PLS-00049: bad bind variable '" + k.name() + "'" + where());
                text += bind(*triggerField(k.name(), t[c].name()));
                i = c;
                continue;
            }
            if (k.kind == TokenKind::Bind) {
                auto it = binds_.find(k.name());
                if (it == binds_.end()) throw OraError(1008, "not all variables bound (:" + k.name() + ")");
                const std::string ref = BindText(k.name());
                if (ref.size() > 1 && ref[1] == '"') {
                    // The engine below binds plain names only: a quoted one goes by a name of its own.
                    text += bind(it->second);
                    continue;
                }
                out[k.name()] = it->second;
                text += IsLongNumber(it->second) ? "ORA_AS_NUMBER(" + ref + ")" : ref;
                continue;
            }
            // Strings, numbers, symbols and quoted identifiers are copied unchanged, so a
            // variable's name inside a literal or in double quotes is not replaced.
            if (k.kind != TokenKind::Word) {
                text += k.text;
                continue;
            }
            std::size_t p = PrevSig(t, i);
            // A word behind a dot belongs to what stands before it: in E.NAME the NAME is a column
            // of E even if a variable NAME exists.
            if (p != std::string::npos && t[p].isSymbol(".")) {
                text += k.text;
                continue;
            }
            std::string n = k.name();
            std::size_t nx = NextSig(t, i + 1);
            bool dotNext = nx < t.size() && t[nx].isSymbol(".");
            bool percentNext = nx < t.size() && t[nx].isSymbol("%");
            if (n == "SQL" && percentNext) {
                std::size_t a = NextSig(t, nx + 1);
                std::string attr = a < t.size() ? t[a].name() : "";
                // Takes the count left by the last SQL or SELECT INTO statement. Expressions and
                // conditions also run as SQL but do not touch rowcount_, so testing SQL%ROWCOUNT
                // does not change it.
                if (attr == "ROWCOUNT") text += bind(Variant(rowcount_));
                else if (attr == "FOUND") text += bind(Variant(rowcount_ > 0 ? 1 : 0));
                else if (attr == "NOTFOUND") text += bind(Variant(rowcount_ > 0 ? 0 : 1));
                else if (attr == "ISOPEN") text += bind(Variant(0));
                else throw Unsupported("SQL%" + attr, tag_);
                i = a;
                continue;
            }
            Var* v = scope.find(n);
            if (!v && trigger_ && (n == "INSERTING" || n == "UPDATING" || n == "DELETING")) {
                bool on = n == "INSERTING" ? trigger_->inserting : n == "UPDATING" ? trigger_->updating : trigger_->deleting;
                // UPDATING('COLUMN'): the statement sets that column.
                std::size_t a = NextSig(t, nx + 1), close = NextSig(t, a + 1);
                if (n == "UPDATING" && nx < t.size() && t[nx].isSymbol("(") && a < t.size() && t[a].kind == TokenKind::String &&
                    close < t.size() && t[close].isSymbol(")")) {
                    // UPDATING('PRICE') needs both an update and the column in the statement's SET
                    // list; without a list it is false. Setting i to the closing parenthesis keeps
                    // the argument out of the SQL text.
                    on = on && trigger_->setColumns && trigger_->setColumns->count(Upper(t[a].stringValue()));
                    i = close;
                }
                text += on ? "1" : "0";
                continue;
            }
            if (v && v->type == "SUBPROGRAM" && !dotNext) {
                // A local function in an expression: SQL calls it back by its number.
                if (!v->sub->function)
                    throw OraError(6550, "PLS-00222: no function with name '" + n + "' exists in this scope" + where());
                // With number 7, both F and F() become ORA_PLSQL_CALL(7), and F(A, 2) becomes
                // ORA_PLSQL_CALL(7, followed by the arguments. In the last case i stops at the
                // opening parenthesis, so the loop goes on to replace A, and the original closing
                // parenthesis ends the call.
                text += "ORA_PLSQL_CALL(" + std::to_string(v->callId);
                if (nx < t.size() && t[nx].isSymbol("(")) {
                    std::size_t a = NextSig(t, nx + 1);
                    if (a < t.size() && t[a].isSymbol(")")) {
                        text += ")";
                        i = a;
                    } else {
                        text += ", ";
                        i = nx;
                    }
                } else {
                    text += ")";
                }
                continue;
            }
            if (v && v->type == "CURSOR" && percentNext) {
                std::size_t a = NextSig(t, nx + 1);
                std::string attr = a < t.size() ? t[a].name() : "";
                // %ISOPEN may be asked of a closed cursor and so is tested before the check that
                // raises ORA-01001 for the other attributes.
                if (attr == "ISOPEN") text += bind(Variant(v->open ? 1 : 0));
                else if (!v->open) throw OraError(1001, "invalid cursor");
                else if (attr == "ROWCOUNT") text += bind(Variant(static_cast<std::int64_t>(v->next)));
                else if (attr == "FOUND") text += bind(v->found);
                else if (attr == "NOTFOUND") text += bind(v->found.isNull() ? Variant(core::Null) : Variant(v->found.toBool() ? 0 : 1));
                else throw OraError(6550, "PLS-00208: identifier '" + attr + "' is not a legal cursor attribute" + where());
                i = a;
                continue;
            }
            if (v && !v->fieldNames.empty() && dotNext) {
                std::size_t f = NextSig(t, nx + 1);
                std::string field = f < t.size() ? t[f].name() : "";
                std::size_t idx = 0;
                for (; idx < v->fieldNames.size(); ++idx)
                    if (v->fieldNames[idx] == field) break;
                if (idx == v->fieldNames.size())
                    throw OraError(6550, "PLS-00302: component '" + field + "' must be declared" + where());
                text += bind(v->fields[idx]);
                i = f;
                continue;
            }
            // A scalar followed by a dot is left alone, since there the word is more likely a
            // table or alias that shares its name; EMP.ID stays a column even beside a variable
            // EMP.
            if (v && v->type != "EXCEPTION" && v->type != "CURSOR" && v->fieldNames.empty() && !dotNext) {
                // A CHAR(n) variable (already padded) compares blank-padded, as a CHAR column does:
                // a CHAR as long in bytes as its value, as the columns count theirs.
                if ((v->type == "CHAR" || v->type == "NCHAR") && v->length > 0 && v->value.isString())
                    text += "ORA_BLANKS(" + bind(v->value) + ", " + std::to_string(v->value.toString().size()) + ", 0)";
                else
                    text += bind(v->value);
                continue;
            }
            if (!v && (n == "SQLCODE" || n == "SQLERRM") && !active_.empty()) {
                // Inside nested handlers the innermost exception answers. The declared-variable
                // test in front lets a variable called SQLCODE or SQLERRM hide the function.
                const auto& e = *active_.back();
                bool user = dynamic_cast<const UserException*>(&e) != nullptr;
                // Oracle's numbers: +100 for NO_DATA_FOUND, 1 for a user-defined exception.
                bool userDefined = user && e.code() == 6510;
                // Error 20001 is kept as a positive number internally and shown as -20001. A user
                // exception with a number of its own also shows that number; the plain 1 is for
                // those left at 6510.
                int code = userDefined ? 1 : e.code() == 1403 ? 100 : -e.code();
                text += n == "SQLCODE" ? bind(Variant(code)) : bind(Variant(userDefined ? "User-Defined Exception" : e.message()));
                continue;
            }
            if (!v && (n == "TRUE" || n == "FALSE")) {
                text += n == "TRUE" ? "1" : "0";
                continue;
            }
            text += k.text;
        }
        return text;
    }

    // The single way from the interpreter to a statement's rows: names become binds, then the
    // engine runs the text. What it returns is complete, so loops and cursors work on rows in
    // memory.
    Result runSql(const std::vector<Token>& t, Scope& scope) {
        Binds b;
        std::string text = substitute(t, scope, b);
        // Its rows keep their long numbers (the flag is the next statement's only).
        struct Exact {
            Engine& e;
            // Clears the flag in a destructor so that a failing statement cannot leave it set for
            // an unrelated one.
            ~Exact() { e.exactNumbers_ = false; }
        } exact{engine_};
        engine_.exactNumbers_ = true;
        try {
            return engine_.run(text, b);
        } catch (const core::DatabaseError&) {
            // A local function that failed inside the statement: its own exception, so a
            // handler for a user-defined one still catches it.
            if (auto e = engine_.takeLocalCallError()) std::rethrow_exception(e);
            throw;
        }
    }

    // Runs the expression as a query: `head` and `tail` are the words around it.
    Result runWrapped(const char* head, const Expr& e, const char* tail, Scope& scope) {
        std::vector<Token> t;
        t.push_back(Token{TokenKind::Word, head, 0});
        t.insert(t.end(), e.tokens.begin(), e.tokens.end());
        t.push_back(Token{TokenKind::Word, tail, 0});
        return runSql(t, scope);
    }

    // Computes an expression as SELECT ... FROM DUAL, so PL/SQL expressions follow the same
    // operators, functions and NULL rules as SQL. The result is the first column of the first row,
    // or NULL without a row; it is not yet fitted to a variable, which is convert's work.
    Variant eval(const Expr& e, Scope& scope) {
        Result r;
        try {
            r = runWrapped("SELECT ", e, " FROM DUAL", scope);
        } catch (const core::DatabaseError& err) {
            // A conversion in a PL/SQL expression is VALUE_ERROR; INVALID_NUMBER is SQL's.
            if (err.code() == 1722) throw OraError(6502, "PL/SQL: numeric or value error: character to number conversion error");
            throw;
        }
        return r.rows.empty() ? Variant(core::Null) : r.rows[0][0];
    }

    bool test(const Expr& e, Scope& scope) {
        // The CASE turns a condition that is NULL into 0, so an unknown result counts as not true:
        // IF X > 1 with X NULL takes the next branch.
        Result r = runWrapped("SELECT CASE WHEN ", e, " THEN 1 ELSE 0 END FROM DUAL", scope);
        return !r.rows.empty() && r.rows[0][0].toInt64() == 1;
    }

    // :NEW.COLUMN or :OLD.COLUMN of the row the trigger fires for (NULL where the statement has none).
    Variant* triggerField(const std::string& which, const std::string& column) {
        // Gives an address so that the same lookup serves reading in substitute and writing in
        // assign. A missing row is answered with this shared NULL, reset on each such request;
        // assign checks that the NEW row exists beforehand, so a write does not land here.
        static Variant none;
        if (!trigger_->columns) throw OraError(4082, "NEW or OLD references not allowed in table level triggers");
        const auto& cols = *trigger_->columns;
        std::size_t idx = 0;
        while (idx < cols.size() && cols[idx] != column) ++idx;
        // Checked before the row is looked at, so a misspelled column fails for an INSERT's :OLD
        // too and not just when a row happens to be there.
        if (idx == cols.size()) throw OraError(6550, "PLS-00049: bad bind variable '" + which + "." + column + "'" + where());
        std::vector<Variant>* row = which == trigger_->newName ? trigger_->newRow : trigger_->oldRow;
        if (!row) {
            none = Variant(core::Null);
            return &none;
        }
        return &(*row)[idx];
    }

    // Stores a value under a target written as text: :NEW.COLUMN, :BIND, RECORD.FIELD or a plain
    // name, tested in that order. An empty string becomes NULL in the bind and trigger forms here
    // and through convert for a plain variable; a record field takes the value as it is.
    void assign(const std::string& target, const Variant& value, Scope& scope) {
        if (trigger_ && !target.empty() && target[0] == ':' && target.find('.') != std::string::npos) {
            std::string which = target.substr(1, target.find('.') - 1), column = target.substr(target.find('.') + 1);
            if (which == trigger_->oldName) throw OraError(4085, "cannot change the value of an OLD reference variable");
            if (which == trigger_->newName) {
                // The NEW row can be changed while the row is not yet written, so a trigger must
                // fire before the statement's write and have such a row; a DELETE has none.
                if (!trigger_->before || !trigger_->newRow) throw OraError(4084, "cannot change NEW values for this trigger type");
                *triggerField(which, column) = value.isString() && value.toString().empty() ? Variant(core::Null) : value;
                return;
            }
        }
        if (!target.empty() && target[0] == ':') {
            // binds_ refers to the caller's map, so this is how a block gives results back. A name
            // not in the map yet is added.
            binds_[target.substr(1)] = value.isString() && value.toString().empty() ? Variant(core::Null) : value;
            return;
        }
        auto dot = target.find('.');
        if (dot != std::string::npos) {
            Var* rec = scope.find(target.substr(0, dot));
            if (rec && !rec->fieldNames.empty()) {
                std::string field = target.substr(dot + 1);
                for (std::size_t i = 0; i < rec->fieldNames.size(); ++i)
                    if (rec->fieldNames[i] == field) {
                        rec->fields[i] = value;
                        return;
                    }
            }
        }
        Var* v = scope.find(target);
        if (!v || v->type == "EXCEPTION" || v->type == "CURSOR")
            throw OraError(6550, "PLS-00201: identifier '" + target + "' must be declared" + where());
        // CONSTANT variables, FOR loop counters and IN parameters carry the mark. The interpreter
        // sets those values directly in the Var, so the ban affects the block's own assignments.
        if (v->constant) throw OraError(6550, "PLS-00363: expression '" + target + "' cannot be used as an assignment target" + where());
        v->value = convert(*v, value);
    }

    Flow exec(const Stmts& stmts, Scope& scope) {
        for (const auto& s : stmts) {
            Flow f = exec(s, scope);
            if (f != Flow::Normal) return f;
        }
        return Flow::Normal;
    }

    // Runs a loop body once and translates how it ended. EXIT sets stop; CONTINUE has already cut
    // the body short in exec and becomes Normal, so the loop goes to its next round. RETURN is
    // passed on for the loop to return at once.
    Flow loopStep(const Stmts& body, Scope& scope, bool& stop) {
        Flow f = exec(body, scope);
        if (f == Flow::Exit) stop = true;
        if (f == Flow::Return) return f;
        return Flow::Normal;
    }

    Flow exec(const Stmt& s, Scope& scope) {
        // A loop running no SQL still stops when cancelled or out of time.
        engine_.checkInterrupt();
        switch (s.kind) {
        case StmtKind::Null: return Flow::Normal;
        case StmtKind::Assign: assign(s.target, eval(s.expr, scope), scope); return Flow::Normal;
        case StmtKind::If:
            // Branches are tested in order and an empty condition is the ELSE. The body's Flow is
            // returned, so an EXIT inside an IF reaches the loop around it.
            for (const auto& [cond, body] : s.branches)
                if (cond.empty() || test(cond, scope)) return exec(body, scope);
            // A CASE statement shares this code but may not fall through: without a matching WHEN
            // or an ELSE it raises ORA-06592, where an IF simply does nothing.
            if (s.name == "CASE") throw OraError(6592, "CASE not found while executing CASE statement");
            return Flow::Normal;
        case StmtKind::ForQuery: {
            Result r;
            if (!s.name.empty()) {
                Var* c = scope.find(s.name);
                if (!c || c->type != "CURSOR") throw OraError(6550, "PLS-00201: identifier '" + s.name + "' must be declared" + where());
                r = runSql(c->cursor->tokens, scope);
            } else {
                r = runSql(s.expr.tokens, scope);
            }
            // The record lives in a scope around the body, visible there and gone after the loop.
            // The rows were read in full beforehand, so changes the body makes to the table do not
            // alter which rows it visits.
            Scope inner;
            inner.parent = &scope;
            Var& rec = inner.vars[s.var];
            rec.type = "RECORD";
            rec.fieldNames = r.columns;
            for (auto& c : rec.fieldNames) c = Upper(c);
            for (auto& row : r.rows) {
                rec.fields = row;
                bool stop = false;
                if (loopStep(s.body, inner, stop) == Flow::Return) return Flow::Return;
                if (stop) break;
            }
            return Flow::Normal;
        }
        case StmtKind::ForRange: {
            // Both bounds are computed once before the first round, so changing a variable used in
            // them does not change the number of rounds.
            Variant lo = eval(s.expr, scope), hi = eval(s.expr2, scope);
            if (lo.isNull() || hi.isNull()) throw OraError(6502, "PL/SQL: numeric or value error");
            std::int64_t a = std::llround(ToNumber(lo, engine_.session().nls)), b = std::llround(ToNumber(hi, engine_.session().nls));
            Scope inner;
            inner.parent = &scope;
            Var& iv = inner.vars[s.var];
            iv.type = "PLS_INTEGER";
            iv.constant = true;
            // REVERSE swaps the start and the direction, not the bounds: 1..3 gives 3, 2, 1. If
            // the lower bound exceeds the upper, as in 5..1, the first test fails in either
            // direction and the body does not run.
            for (std::int64_t k = s.reverse ? b : a; s.reverse ? k >= a : k <= b; s.reverse ? --k : ++k) {
                iv.value = Variant(k);
                bool stop = false;
                if (loopStep(s.body, inner, stop) == Flow::Return) return Flow::Return;
                if (stop) break;
            }
            return Flow::Normal;
        }
        case StmtKind::While:
            while (test(s.expr, scope)) {
                bool stop = false;
                if (loopStep(s.body, scope, stop) == Flow::Return) return Flow::Return;
                if (stop) break;
            }
            return Flow::Normal;
        case StmtKind::Loop:
            for (;;) {
                bool stop = false;
                if (loopStep(s.body, scope, stop) == Flow::Return) return Flow::Return;
                if (stop) break;
            }
            return Flow::Normal;
        case StmtKind::Exit: return s.expr.empty() || test(s.expr, scope) ? Flow::Exit : Flow::Normal;
        case StmtKind::Continue: return s.expr.empty() || test(s.expr, scope) ? Flow::Continue : Flow::Normal;
        case StmtKind::Return:
            if (!s.expr.empty()) {
                // The value waits here for callLocal, since Flow can say only that a RETURN
                // happened. A RETURN without an expression leaves hasReturn_ unset, which a
                // function reports as ending without a value.
                returnValue_ = eval(s.expr, scope);
                hasReturn_ = true;
            }
            return Flow::Return;
        case StmtKind::Sql: {
            Result r = runSql(s.expr.tokens, scope);
            rowcount_ = r.rowsAffected;
            return Flow::Normal;
        }
        case StmtKind::SelectInto: {
            Result r = runSql(s.expr.tokens, scope);
            // SELECT INTO demands exactly one row. Both errors come before the first assignment,
            // so the targets keep their old values.
            if (r.rows.empty()) throw OraError(1403, "no data found");
            if (r.rows.size() > 1) throw OraError(1422, "exact fetch returns more than requested number of rows");
            if (Var* rec = intoRecord(s.into, scope)) {
                fillRecord(*rec, r.rows[0]);
                rowcount_ = 1;
                return Flow::Normal;
            }
            if (r.columns.size() != s.into.size()) throw OraError(6550, "PL/SQL: ORA-00947: not enough values" + where());
            for (std::size_t i = 0; i < s.into.size(); ++i) assign(s.into[i], r.rows[0][i], scope);
            rowcount_ = 1;
            return Flow::Normal;
        }
        case StmtKind::Raise: {
            if (s.var.empty()) {
                if (active_.empty()) throw OraError(6550, "PLS-00367: a RAISE statement with no exception name must be inside an exception handler" + where());
                auto* user = dynamic_cast<const UserException*>(active_.back().get());
                // A bare RAISE throws a copy with its own class, so the enclosing block can match
                // a user-defined exception by name again.
                if (user) throw UserException(*user);
                throw core::DatabaseError(*active_.back());
            }
            // A declared exception is looked up before the predefined names and so hides one of
            // the same name.
            Var* v = scope.find(s.var);
            if (v && v->type == "EXCEPTION") {
                if (v->errorCode != 6510) throw UserException(s.var, v->errorCode, OraError(v->errorCode, "").message() + "User-Defined Exception");
                throw UserException(s.var, 6510, "ORA-06510: PL/SQL: unhandled user-defined exception");
            }
            // The numbers have to agree with those in handles: a predefined name added in one
            // place needs its counterpart in the other to be both raised and caught.
            static const std::map<std::string, std::pair<int, const char*>> kNamed{
                {"NO_DATA_FOUND", {1403, "no data found"}},
                {"TOO_MANY_ROWS", {1422, "exact fetch returns more than requested number of rows"}},
                {"DUP_VAL_ON_INDEX", {1, "unique constraint violated"}},
                {"ZERO_DIVIDE", {1476, "divisor is equal to zero"}},
                {"VALUE_ERROR", {6502, "PL/SQL: numeric or value error"}},
                {"INVALID_NUMBER", {1722, "invalid number"}}};
            auto it = kNamed.find(s.var);
            if (it == kNamed.end()) throw OraError(6550, "PLS-00201: identifier '" + s.var + "' must be declared" + where());
            throw OraError(it->second.first, it->second.second);
        }
        case StmtKind::RaiseApplicationError: {
            Variant num = eval(s.args[0], scope), msg = eval(s.args[1], scope);
            // The statement must carry at least two arguments. The number is given as negative and
            // kept positive: -20001 becomes 20001 and is accepted, while a positive 20001 becomes
            // -20001 and is refused with the argument's own value in the message.
            int code = static_cast<int>(-num.toInt64());
            if (code < 20000 || code > 20999)
                throw OraError(21000, "error number argument to raise_application_error of " + std::to_string(-code) + " is out of range");
            throw OraError(code, msg.isNull() ? "" : ToText(msg, engine_.session().nls));
        }
        case StmtKind::Call: call(s, scope); return Flow::Normal;
        case StmtKind::Commit:
            // A trigger runs inside the statement that fired it, whose transaction it may not end.
            // An autonomous transaction has one of its own, so COMMIT is allowed there.
            if (trigger_ && !engine_.autonomous()) throw OraError(4092, "cannot COMMIT in a trigger");
            commit();
            return Flow::Normal;
        case StmtKind::Rollback:
            if (trigger_ && !engine_.autonomous()) throw OraError(4092, "cannot ROLLBACK in a trigger");
            if (s.var.empty()) rollback();
            else {
                engine_.rollbackTo(s.var);
                // Back to a savepoint older than the block's own: that one went too, so the
                // block's statement-level undo starts again from here.
                if (!ownSavepoints_.count(s.var) && !savepoint_.empty()) {
                    engine_.exec(("SAVEPOINT " + savepoint_).c_str());
                    ownSavepoints_.clear();
                }
            }
            return Flow::Normal;
        case StmtKind::Open: {
            Var* c = cursorNamed(s.var, scope);
            if (c->open) throw OraError(6511, "PL/SQL: cursor already open");
            if (s.args.size() > c->params->size())
                throw OraError(6550, "PLS-00306: wrong number or types of arguments in call to '" + s.var + "'" + where());
            // The query runs now, with the parameters as variables of its own scope.
            Scope withParams;
            withParams.parent = &scope;
            for (std::size_t i = 0; i < c->params->size(); ++i)
                withParams.vars[(*c->params)[i]].value = i < s.args.size() ? eval(s.args[i], scope) : Variant(core::Null);
            Result r = runSql(c->cursor->tokens, withParams);
            // The state is changed after the query has succeeded, so a failing OPEN leaves the
            // cursor closed. All rows are held from here on, and later changes to the tables do
            // not show in FETCH.
            c->rows = std::move(r.rows);
            c->next = 0;
            c->found = Variant(core::Null);
            c->open = true;
            return Flow::Normal;
        }
        case StmtKind::Fetch: {
            Var* c = cursorNamed(s.var, scope);
            if (!c->open) throw OraError(1001, "invalid cursor");
            // Fetching past the end is no error: %FOUND turns false and the targets keep what the
            // last row gave them.
            if (c->next >= c->rows.size()) {
                c->found = Variant(false);
                return Flow::Normal;
            }
            const auto& row = c->rows[c->next];
            if (Var* rec = intoRecord(s.into, scope)) {
                fillRecord(*rec, row);
                ++c->next;
                c->found = Variant(true);
                return Flow::Normal;
            }
            if (row.size() != s.into.size())
                throw OraError(6550, "PLS-00394: wrong number of values in the INTO list of a FETCH statement" + where());
            for (std::size_t i = 0; i < s.into.size(); ++i) assign(s.into[i], row[i], scope);
            // The position moves after the values are stored, so a conversion error during the
            // assignment does not count the row as fetched.
            ++c->next;
            c->found = Variant(true);
            return Flow::Normal;
        }
        case StmtKind::Close: {
            Var* c = cursorNamed(s.var, scope);
            if (!c->open) throw OraError(1001, "invalid cursor");
            c->open = false;
            c->rows.clear();
            return Flow::Normal;
        }
        case StmtKind::Savepoint:
            engine_.savepoint(s.var);
            ownSavepoints_.insert(s.var);
            return Flow::Normal;
        case StmtKind::SubBlock: return runBlock(*s.block, &scope);
        }
        return Flow::Normal;
    }

    // SELECT/FETCH ... INTO one %ROWTYPE record: its fields take the row's values in order.
    Var* intoRecord(const std::vector<std::string>& into, Scope& scope) {
        // Decides between the two forms of INTO. Null means that the names are to be assigned one
        // by one, which also covers a single scalar or bind; only one plain name that is a record
        // takes the entire row.
        if (into.size() != 1 || into[0].empty() || into[0][0] == ':') return nullptr;
        Var* v = scope.find(into[0]);
        return v && v->type == "RECORD" ? v : nullptr;
    }
    void fillRecord(Var& rec, const std::vector<Variant>& row) {
        // The match is by position and count, not by column name, so the query's column order has
        // to be the record's.
        if (row.size() != rec.fields.size())
            throw OraError(6550, "PLS-00394: wrong number of values in the INTO list of a FETCH statement" + where());
        for (std::size_t i = 0; i < row.size(); ++i) rec.fields[i] = row[i];
    }

    Var* cursorNamed(const std::string& name, Scope& scope) {
        Var* c = scope.find(name);
        if (!c || c->type != "CURSOR") throw OraError(6550, "PLS-00201: identifier '" + name + "' must be declared" + where());
        return c;
    }

    // A call of a local procedure or function with its arguments' values; the values of its OUT
    // parameters come back in `out` (when given). A function gives its result.
    Variant callLocal(Var& f, const Args& args, Args* out) {
        // Runs a subprogram in a fresh frame: check the call, bind the parameters, run the body,
        // convert the result, copy the OUT values. It serves procedures through callLocalProcedure
        // and functions through the callback that declare registered, which passes no place for
        // OUT values.
        const Subprogram& sub = *f.sub;
        if (!sub.body)
            throw OraError(6550, "PLS-00328: A subprogram body must be defined for the forward declaration of " + sub.name + "." + where());
        if (args.size() > sub.params.size())
            throw OraError(6550, "PLS-00306: wrong number or types of arguments in call to '" + sub.name + "'" + where());
        // Each PL/SQL call nests several C++ calls, and through SQL also an engine statement, so
        // endless recursion would exhaust the native stack; at depth 100 it becomes an ordinary
        // error. Leave lowers the count on errors too.
        if (localDepth_ >= kMaxLocalDepth) throw OraError(36, "maximum number of recursive SQL levels (" + std::to_string(kMaxLocalDepth) + ") exceeded");
        ++localDepth_;
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{localDepth_};
        Scope frame;
        frame.parent = f.declScope;
        for (std::size_t i = 0; i < sub.params.size(); ++i) {
            const auto& p = sub.params[i];
            Var v;
            if (p.typeOf) {
                if (Var* other = f.declScope->find(p.type)) v.type = other->type;
                else {
                    auto dot = p.type.rfind('.');
                    std::string decl = dot == std::string::npos ? "" : engine_.columnType(p.type.substr(0, dot), p.type.substr(dot + 1));
                    parseDeclType(decl, v);
                }
            } else {
                parseDeclType(p.type, v);
            }
            // With length 0 convert skips its size checks and the padding, so a VARCHAR2 parameter
            // accepts a value of whatever length the caller has.
            v.length = 0;  // a parameter takes the argument's length
            v.scale = 0;
            // A pure OUT parameter starts as NULL whatever was passed; IN and IN OUT take the
            // argument, converted. A parameter with neither argument nor default is an error.
            if (i < args.size()) v.value = p.in ? convert(v, args[i]) : Variant(core::Null);
            else if (!p.defaultValue.empty()) v.value = convert(v, eval(p.defaultValue, frame));
            else throw OraError(6550, "PLS-00306: wrong number or types of arguments in call to '" + sub.name + "'" + where());
            v.constant = p.in && !p.out;  // an IN parameter is read only (PLS-00363)
            frame.vars[p.name] = std::move(v);
        }
        // A function may be called while another body is running, for example within its RETURN
        // expression. The outer call's state is set aside here and put back by Restore, even when
        // the body throws, so the inner RETURN does not pass for the outer one.
        Variant savedValue = returnValue_;
        bool savedHas = hasReturn_;
        returnValue_ = Variant(core::Null);
        hasReturn_ = false;
        struct Restore {
            Interpreter* in;
            Variant v;
            bool has;
            ~Restore() {
                in->returnValue_ = v;
                in->hasReturn_ = has;
            }
        } restore{this, savedValue, savedHas};
        runSubprogramBody(*sub.body, frame);
        // Copied before Restore runs at the end of the method and overwrites returnValue_.
        Variant result = returnValue_;
        if (sub.function) {
            if (!hasReturn_) throw OraError(6503, "PL/SQL: Function returned without value");
            Var r;
            parseDeclType(sub.returns, r);
            r.length = 0;
            r.scale = 0;
            result = convert(r, result);
        }
        if (out) {
            // Reached after the body has ended normally, so a procedure that fails hands back no
            // OUT values. The list has one entry per parameter, with NULL for the IN ones, to keep
            // the positions equal to the arguments'.
            out->assign(sub.params.size(), Variant(core::Null));
            for (std::size_t i = 0; i < sub.params.size(); ++i)
                if (sub.params[i].out) (*out)[i] = frame.vars[sub.params[i].name].value;
        }
        return result;
    }

    void runSubprogramBody(const Block& body, Scope& frame) {
        if (!body.autonomous) {
            runBlock(body, &frame);
            return;
        }
        // tx.end() is reached when the body ends normally. If an exception leaves the body, the
        // object's destructor runs without it.
        Engine::Autonomous tx(engine_);
        runBlock(body, &frame);
        tx.end();
    }

    // The variable or bind an argument names alone (an OUT argument's target), empty otherwise.
    static std::string argumentTarget(const Expr& e) {
        // Joins the significant tokens of a name, so REC . FIELD gives REC.FIELD and a bind gets
        // its colon, the form assign expects. X + 1 or a literal meets a token that cannot be part
        // of a target and gives an empty string.
        std::string target;
        for (const auto& tk : e.tokens) {
            if (tk.isTrivia()) continue;
            if (tk.kind == TokenKind::Bind) target += ":" + tk.name();
            else if (tk.kind == TokenKind::Word || tk.kind == TokenKind::Quoted) target += tk.name();
            else if (tk.isSymbol(".") && !target.empty()) target += ".";
            else return {};
        }
        return target;
    }

    void callLocalProcedure(Var& f, const Stmt& s, Scope& scope) {
        if (f.sub->function) throw OraError(6550, "PLS-00221: '" + s.name + "' is not a procedure or is undefined" + where());
        Args args;
        for (std::size_t i = 0; i < s.args.size(); ++i) {
            // An OUT-only argument is not evaluated, since its old value is of no use to the
            // procedure.
            bool outOnly = i < f.sub->params.size() && f.sub->params[i].out && !f.sub->params[i].in;
            args.push_back(outOnly ? Variant(core::Null) : eval(s.args[i], scope));
        }
        // The OUT targets are checked before the call, so an argument that cannot take a value
        // fails before the body has changed data. Surplus arguments are left for callLocal to
        // refuse, which is why both loops stop at the shorter list.
        for (std::size_t i = 0; i < s.args.size() && i < f.sub->params.size(); ++i)
            if (f.sub->params[i].out && argumentTarget(s.args[i]).empty())
                throw OraError(6550, "PLS-00363: expression '" + Join(s.args[i].tokens, 0, s.args[i].tokens.size()) +
                                         "' cannot be used as an assignment target" + where());
        Args out;
        callLocal(f, args, &out);
        for (std::size_t i = 0; i < s.args.size() && i < f.sub->params.size(); ++i)
            if (f.sub->params[i].out) assign(argumentTarget(s.args[i]), out[i], scope);
    }

    // A stored procedure: as a local one, run in a block of its own.
    void callStoredProcedure(const StoredRoutine& r, const Stmt& s, Scope& scope) {
        if (r.function) throw OraError(6550, "PLS-00221: '" + s.name + "' is not a procedure or is undefined" + where());
        if (!r.sub) throw OraError(6550, "PLS-00905: object " + r.name + " is invalid" + where());
        const auto& params = r.sub->params;
        // Checked first because the loops below index params by argument position without a bound
        // of their own.
        if (s.args.size() > params.size())
            throw OraError(6550, "PLS-00306: wrong number or types of arguments in call to '" + s.name + "'" + where());
        Args args;
        for (std::size_t i = 0; i < s.args.size(); ++i) {
            bool outOnly = params[i].out && !params[i].in;
            args.push_back(outOnly ? Variant(core::Null) : eval(s.args[i], scope));
            if (params[i].out && argumentTarget(s.args[i]).empty()) {
                std::string text = Join(s.args[i].tokens, 0, s.args[i].tokens.size());
                text.erase(0, text.find_first_not_of(' '));
                throw OraError(6550, "PLS-00363: expression '" + text + "' cannot be used as an assignment target" + where());
            }
        }
        // The OUT values come back in args itself, at the positions of the arguments, unlike the
        // separate list a local call uses.
        engine_.callStored(r, args, true);
        for (std::size_t i = 0; i < s.args.size(); ++i)
            if (params[i].out) assign(argumentTarget(s.args[i]), args[i], scope);
    }

    // Resolves a procedure name in order: a local subprogram, the two output calls, the built-in
    // routines, then the stored ones. A local procedure therefore hides a built-in of the same
    // name.
    void call(const Stmt& s, Scope& scope) {
        if (Var* local = scope.find(s.name); local && local->type == "SUBPROGRAM") {
            callLocalProcedure(*local, s, scope);
            return;
        }
        if (s.name == "DBMS_OUTPUT.PUT_LINE" || s.name == "DBMS_OUTPUT.PUT") {
            Variant v = s.args.empty() ? Variant(core::Null) : eval(s.args[0], scope);
            auto& out = engine_.session().attributes["DBMS_OUTPUT"];
            // Output is collected in a session attribute, so text from several blocks of a session
            // is appended until something else empties it. PUT adds no line end, and the next call
            // continues its line.
            out = Variant(out.toString() + ToText(v, engine_.session().nls) + (s.name == "DBMS_OUTPUT.PUT_LINE" ? "\n" : ""));
            return;
        }
        auto routine = Routines::Instance().find(s.name);
        if (!routine) {
            if (auto stored = engine_.storedRoutine(s.name)) return callStoredProcedure(*stored, s, scope);
            throw OraError(6550, "PLS-00201: identifier '" + s.name + "' must be declared" + where());
        }
        if (routine->kind != RoutineKind::Procedure)
            throw OraError(6550, "PLS-00221: '" + s.name + "' is not a procedure or is undefined" + where());
        int n = static_cast<int>(s.args.size());
        if (n < routine->minArgs || n > routine->maxArgs)
            throw OraError(6550, "PLS-00306: wrong number or types of arguments in call to '" + s.name + "'" + where());
        Args args;
        for (const auto& a : s.args) args.push_back(eval(a, scope));
        // Built-in routines write OUT values into args without declaring which ones are OUT, so
        // the list from before the call is kept to find out what changed.
        Args before = args;
        // A failing procedure leaves none of its work, as a failing statement does.
        sqlite3* db = engine_.handle();
        sqlite3_exec(db, "SAVEPOINT ORA_CALL", nullptr, nullptr, nullptr);
        try {
            routine->call(engine_, args);
        } catch (...) {
            // In SQLite, ROLLBACK TO undoes the work but leaves the savepoint open, so the RELEASE
            // is still needed. restoreAutonomous stands between them because releasing the
            // outermost savepoint ends the transaction.
            sqlite3_exec(db, "ROLLBACK TO ORA_CALL", nullptr, nullptr, nullptr);
            engine_.restoreAutonomous();
            sqlite3_exec(db, "RELEASE ORA_CALL", nullptr, nullptr, nullptr);
            throw;
        }
        sqlite3_exec(db, "RELEASE ORA_CALL", nullptr, nullptr, nullptr);
        // OUT arguments: a plain variable or bind given as argument takes the value written.
        for (std::size_t i = 0; i < args.size(); ++i) {
            // The type is compared as well as the value, so a change of type alone is copied back
            // too. Skipping unchanged arguments lets a constant or an IN parameter be passed as
            // input without assign refusing it.
            if (args[i] == before[i] && args[i].type() == before[i].type()) continue;
            std::string target;
            for (const auto& tk : s.args[i].tokens) {
                if (tk.isTrivia()) continue;
                // A second significant token means an expression and not a lone variable: for X +
                // 1 the name X is dropped again and nothing is assigned.
                if (!target.empty()) { target.clear(); break; }
                if (tk.kind == TokenKind::Bind) target = ":" + tk.name();
                else if (tk.kind == TokenKind::Word) target = tk.name();
                else break;
            }
            if (!target.empty()) assign(target, args[i], scope);
        }
    }

    // COMMIT and ROLLBACK act on the session's transaction; the block's own savepoint then
    // starts again, so a later failure undoes only what follows.
    void commit() {
        // Within an autonomous transaction the COMMIT belongs to that one; the session's
        // transaction and the block's savepoint stay untouched.
        if (auto* a = engine_.autonomous()) {
            a->commit();
            return;
        }
        sqlite3* db = engine_.handle();
        // A return of 0 means that a transaction is open. Otherwise there is nothing to end, and
        // SQLite would raise an error for the COMMIT.
        if (sqlite3_get_autocommit(db) == 0) engine_.exec("COMMIT");
        restart();
    }
    void rollback() {
        if (auto* a = engine_.autonomous()) {
            a->rollback();
            return;
        }
        sqlite3* db = engine_.handle();
        if (sqlite3_get_autocommit(db) == 0) engine_.exec("ROLLBACK");
        // Work committed by autonomous transactions must survive the ROLLBACK of the session's
        // own, so it is put back here, before the new savepoint is set and would count it as
        // undoable.
        engine_.restoreAutonomous();
        restart();
    }
    void restart() {
        ownSavepoints_.clear();
        // COMMIT and ROLLBACK removed the transaction and its savepoints. If the caller had one
        // open, BEGIN gives it back before the savepoint is set; without one, the SAVEPOINT itself
        // opens the SQLite transaction and the final RELEASE commits it.
        if (explicitTx_) engine_.exec("BEGIN");
        if (!savepoint_.empty()) engine_.exec(("SAVEPOINT " + savepoint_).c_str());
    }

    Engine& engine_;
    std::string tag_;
    Binds& binds_;
    std::string savepoint_;
    bool explicitTx_;
    TriggerRow* trigger_;
    Variant returnValue_;       // what the running function's RETURN gave
    bool hasReturn_ = false;
    // Limits the calls of local subprograms nested within this interpreter, counted by
    // localDepth_.
    static constexpr int kMaxLocalDepth = 100;
    int localDepth_ = 0;
    // Starts at 0 and is changed by SQL and SELECT INTO statements; Engine::runBlock returns the
    // last value to its caller.
    std::int64_t rowcount_ = 0;
    std::set<std::string> ownSavepoints_;  // set by this block since its own savepoint
    // The exceptions being handled, innermost last (a user-defined one keeps its name).
    std::vector<std::shared_ptr<core::DatabaseError>> active_;
};

void Engine::runTrigger(const Block& block, const std::string& tag, TriggerRow& row) {
    // A trigger has no host binds, so an ordinary :NAME raises ORA-01008 unless the trigger itself
    // assigned it before. Its results go back through the row, where assignments to :NEW are
    // written.
    Binds none;
    runBlock(block, tag, none, &row);
}

std::int64_t Engine::runBlock(const Block& block, const std::string& tag, Binds& binds, TriggerRow* trigger, bool keepOnError) {
    // The depth makes the name unique among nested runs: a block started from within ORA_BLOCK0
    // uses ORA_BLOCK1, so its RELEASE or ROLLBACK TO cannot hit the outer one by name.
    std::string sp = "ORA_BLOCK" + std::to_string(blockDepth_);
    // Asked before the SAVEPOINT below, which opens a transaction by itself when none is active
    // and would blur whether the caller had one.
    bool explicitTx = inTransaction();
    // A stored function that an INSERT or UPDATE calls runs while that statement writes, and
    // SQLite opens no savepoint then: the writing statement's own undo covers its failure.
    bool insideStatement = false;
    // A statement that is busy and not read-only is a write in progress on this connection. A
    // running SELECT does not count, as SQLite allows a savepoint beside it.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s && !insideStatement; s = sqlite3_next_stmt(db_, s))
        insideStatement = sqlite3_stmt_busy(s) && !sqlite3_stmt_readonly(s);
    if (insideStatement) sp.clear();
    else exec(("SAVEPOINT " + sp).c_str());
    // Raised after the savepoint is set, so a failure to set it leaves the depth as it was; from
    // here on both ways out lower it again.
    ++blockDepth_;
    Interpreter in(*this, tag, binds, sp, explicitTx, trigger);
    try {
        if (block.autonomous) {
            Autonomous tx(*this);
            in.run(block);
            tx.end();
        } else {
            in.run(block);
        }
    } catch (...) {
        --blockDepth_;
        // The autonomous commits are put back before the release can end the transaction.
        if (!keepOnError && !sp.empty()) {
            sqlite3_exec(db_, ("ROLLBACK TO " + sp).c_str(), nullptr, nullptr, nullptr);
            restoreAutonomous();
        }
        // The result is ignored here, so a missing savepoint cannot hide the exception on its way
        // out. The RELEASE keeps the savepoint from staying open after the block.
        if (!sp.empty()) sqlite3_exec(db_, ("RELEASE " + sp).c_str(), nullptr, nullptr, nullptr);
        throw;
    }
    --blockDepth_;
    // A ROLLBACK TO a savepoint set before the block took the block's own savepoint with it.
    if (!sp.empty()) sqlite3_exec(db_, ("RELEASE " + sp).c_str(), nullptr, nullptr, nullptr);
    return in.rowcount();
}

}  // namespace db::oracle
