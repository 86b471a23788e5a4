/*
 * Runs SQL on a server through ODBC and gives results as core::Variant values. OdbcDriver::connect
 * builds the connection string and opens a connection; a statement turns :NAME binds into '?', is
 * prepared once, and is then executed, walked with next() and read by column. Rows arrive in
 * blocks in column buffers, except long or cut values, which are read singly into row_. Calls that
 * may wait on the server run between startWaiting and stopWaiting, so a watchdog can cut a silent
 * connection. OdbcConnection::error turns diagnostics into exceptions and updates the connection's
 * state, so it must run before another call replaces them.
 */
#include "platform/db/OdbcDriver.h"

#include <sql.h>
#include <sqlext.h>
#include <cctype>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/core/DateTime.h"

namespace db {

// The driver writes lengths straight into Value::length and Column::indicators through a cast to
// SQLLEN*, so a long of another size would be overrun or misread.
static_assert(sizeof(SQLLEN) == sizeof(long), "bind indicators are kept as long");
static_assert(sizeof(SQL_TIMESTAMP_STRUCT) <= sizeof(OdbcStatement::Value::stamp));

namespace {

// The comma expression exists for its side effect: the driver registers itself while this file's
// globals are initialised, and the bool only gives the call a place to stand.
const bool registered = (RegisterDriver(std::make_shared<OdbcDriver>()), true);

// The process's one ODBC environment, freed at exit after the last connection.
class Environment {
public:
    // A failure leaves a null handle and throws nothing; environment() turns it into an error. The
    // ODBC version has to be declared before a connection handle is allocated from this
    // environment.
    Environment() {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
            env_ = SQL_NULL_HENV;
            return;
        }
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~Environment() {
        if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    SQLHENV handle() const { return env_; }

private:
    SQLHENV env_ = SQL_NULL_HENV;
};

// Built on first use, once even when threads race for it. A failed start is kept, so each later
// call throws again without another try.
SQLHENV environment() {
    static Environment env;
    if (!env.handle()) throw core::DatabaseError(0, "ODBC: o gerenciador de drivers não pôde ser iniciado");
    return env.handle();
}

core::DatabaseError oraError(int code, const std::string& text) {
    char head[16];
    std::snprintf(head, sizeof head, "ORA-%05d: ", code);
    return core::DatabaseError(code, head + text);
}

std::string trimmed(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// "[unixODBC][Oracle][ODBC][Ora]ORA-00054: ..." -> "ORA-00054: ...": the brackets only name
// the layers the message passed.
std::string withoutLayers(std::string text) {
    size_t i = 0;
    while (i < text.size() && text[i] == '[') {
        size_t close = text.find(']', i);
        if (close == std::string::npos) break;
        i = close + 1;
    }
    return trimmed(text.substr(i));
}

// The "ORA-nnnnn" the text holds, 0 when none.
int oraCode(const std::string& text, size_t& at) {
    // A hit counts only with five digits after the dash: "ORA-12 x ORA-00054" passes over the
    // first and gives 54. at is written only when a code is found, so callers test the result
    // before using it.
    for (size_t p = text.find("ORA-"); p != std::string::npos; p = text.find("ORA-", p + 4)) {
        int code = 0, digits = 0;
        for (size_t k = p + 4; k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])) && digits < 5; ++k, ++digits)
            code = code * 10 + (text[k] - '0');
        if (digits == 5) {
            at = p;
            return code;
        }
    }
    return 0;
}

bool hasKeyword(std::string_view cs, std::string_view key) {
    // Keywords stand at the start or after ';', before '='.
    size_t start = 0;
    while (start <= cs.size()) {
        size_t end = cs.find(';', start);
        std::string_view part = cs.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        size_t eq = part.find('=');
        std::string_view k = part.substr(0, eq);
        while (!k.empty() && k.front() == ' ') k.remove_prefix(1);
        while (!k.empty() && k.back() == ' ') k.remove_suffix(1);
        if (SameText(k, key)) return true;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return false;
}

// Inside braces a ';' no longer ends the value, and a closing brace is written twice: a}b becomes
// {a}}b}.
std::string braced(std::string_view value) {
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    return out + "}";
}

std::string decimalText(core::Currency c) {
    std::int64_t raw = c.raw();
    bool negative = raw < 0;
    // Negating as unsigned also holds for the smallest int64, whose positive counterpart does not
    // fit the signed type.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    std::string units = std::to_string(magnitude / core::Currency::kScale);
    std::string fraction = std::to_string(magnitude % core::Currency::kScale);
    // The fraction needs its leading zeros: with a scale of 10000, raw 10050 splits into 1 and 50
    // and must read "1.0050", not "1.50".
    fraction.insert(0, 4 - fraction.size(), '0');
    return (negative ? "-" : "") + units + "." + fraction;
}

void freeStatement(SQLHSTMT stmt) {
    if (stmt) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

}  // namespace

// ---- helpers ----

std::string OdbcConnectionString(const ParamList& params) {
    // A source containing '=' is taken as a complete connection string, while a bare name becomes
    // a DSN. For instance ERP with user u1 and password p gives DSN={ERP};UID={u1};PWD={p}.
    std::string source = FindParam(params, "ODBC").value_or(FindParam(params, "SERVER NAME").value_or(""));
    if (source.empty()) throw core::DatabaseError(0, "ODBC: nenhuma fonte de dados foi informada");
    std::string cs = source.find('=') == std::string::npos ? "DSN=" + braced(source) : source;
    auto add = [&](std::string_view key, std::string_view param) {
        auto value = FindParam(params, param);
        // A keyword the source already holds wins over the separate parameter, and empty values
        // are not sent.
        if (!value || value->empty() || hasKeyword(cs, key)) return;
        if (!cs.empty() && cs.back() != ';') cs += ';';
        cs += std::string(key) + "=" + braced(*value);
    };
    add("UID", "USER NAME");
    add("PWD", "PASSWORD");
    return cs;
}

// Each bind becomes '?', and markers gets one entry per '?' in order: with names X and Y, "a=:x or
// b=:Y or c=:X" gives 0, 1, 0. names has to be in upper case, as the lookup is exact after the
// text's name is raised; an unknown name gives -1, which the statement's constructor refuses.
std::string OdbcMarkers(std::string_view sql, const std::vector<std::string>& names, std::vector<int>& markers) {
    // The same reading as ParseSqlParams, over the caller's own text: a "?1" the caller wrote
    // can never pass for a bind.
    markers.clear();
    std::string out;
    out.reserve(sql.size());
    size_t i = 0, n = sql.size();
    auto addBind = [&](std::string_view name) {
        const std::string upper = UpperCase(name);
        auto it = std::find(names.begin(), names.end(), upper);
        markers.push_back(it == names.end() ? -1 : static_cast<int>(it - names.begin()));
        out += '?';
    };
    while (i < n) {
        char c = sql[i];
        size_t j = i + 1;
        if (c == '\'' || c == '"') {
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote is part of the literal, so the scan goes on; a :NAME within
                    // quotes stays plain text.
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    ++j;
                    break;
                }
                ++j;
            }
        } else if (c == '-' && j < n && sql[j] == '-') {
            size_t e = sql.find('\n', i);
            j = e == std::string_view::npos ? n : e;
        } else if (c == '/' && j < n && sql[j] == '*') {
            size_t e = sql.find("*/", i + 2);
            j = e == std::string_view::npos ? n : e + 2;
        } else if (c == ':' && j < n && sql[j] == ':') {
            // Two colons stand for one literal colon. Both are skipped together so the second
            // cannot start a bind.
            out += ':';
            i += 2;
            continue;
        } else if (c == ':' && i + 2 < n && sql[j] == '"' && sql.find('"', i + 2) != std::string_view::npos &&
                   sql.find('"', i + 2) > i + 2) {
            size_t close = sql.find('"', i + 2);
            addBind(sql.substr(i + 2, close - i - 2));
            i = close + 1;
            continue;
        } else if (c == ':' && j < n && IsBindNameChar(sql[j])) {
            while (j < n && IsBindNameChar(sql[j])) ++j;
            addBind(sql.substr(i + 1, j - i - 1));
            i = j;
            continue;
        }
        out.append(sql.substr(i, std::min(j, n) - i));
        i = std::min(j, n);
    }
    return out;
}

namespace {

// Decimal text into `out` in place: every numeric cell of a result comes through here.
void readDecimal(std::string_view text, core::Variant& out) {
    // The narrowest exact type wins: no fraction gives int64, up to four decimals give Currency,
    // the rest a double. "3.000" becomes 3; "12.5" has units 12 and fraction 5, scaled to 5000, so
    // raw 125000 at a scale of 10000; "0.12345" has five decimals and falls to the double.
    std::int64_t units = 0, fraction = 0;
    int fractionDigits = 0, digits = 0;
    bool negative = false, inFraction = false, plain = true;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    for (; i < text.size() && plain; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            if (inFraction) {
                // Trailing zeros add nothing; other digits beyond four leave the exact path.
                if (c == '0') { ++fractionDigits; fraction = fractionDigits <= 4 ? fraction * 10 : fraction; continue; }
                // "1.25000" stays exact, because zeros past the fourth place are counted without
                // scaling fraction; "1.25001" stops here.
                if (++fractionDigits > 4) { plain = false; break; }
                fraction = fraction * 10 + (c - '0');
                continue;
            }
            // Eighteen digits always fit an int64; a nineteenth might not, so such numbers leave
            // the exact path. Leading zeros count too.
            if (++digits > 18) { plain = false; break; }
            units = units * 10 + (c - '0');
        } else if ((c == '.' || c == ',') && !inFraction) {
            // A server whose session writes decimals with a comma has no thousands marks in
            // its conversions.
            inFraction = true;
        } else if (c == ' ') {
            break;
        } else {
            plain = false;
        }
    }
    if (plain && (digits > 0 || fractionDigits > 0)) {
        if (fraction == 0) {
            out.emplace<std::int64_t>(negative ? -units : units);
            return;
        }
        for (int k = std::min(fractionDigits, 4); k < 4; ++k) fraction *= 10;
        // Keeps units * kScale + fraction inside int64; a larger amount goes on to the double.
        if (units <= INT64_MAX / core::Currency::kScale - 1) {
            std::int64_t raw = units * core::Currency::kScale + fraction;
            out.emplace<core::Currency>(core::Currency::fromRaw(negative ? -raw : raw));
            return;
        }
    }
    std::string copy(text);
    for (char& c : copy)
        if (c == ',') c = '.';
    // Exponents and over-long numbers end here with a double's precision, so "1.5E3" is 1500; text
    // that strtod cannot read gives 0.
    out.emplace<double>(std::strtod(copy.c_str(), nullptr));
}

// Columns of these types are fetched as text and parsed by readDecimal, so a FLOAT column whose
// text is "2.5" comes out as Currency, not Double.
bool isNumeric(short sqlType) {
    return sqlType == SQL_NUMERIC || sqlType == SQL_DECIMAL || sqlType == SQL_REAL || sqlType == SQL_FLOAT || sqlType == SQL_DOUBLE;
}

// A date that cannot be encoded reads as Null, not as an error. ODBC gives the fraction in
// nanoseconds: 123456789 becomes 123 milliseconds.
void readStamp(const SQL_TIMESTAMP_STRUCT& ts, core::Variant& out) {
    core::DateTime date;
    if (!core::TryEncodeDate(ts.year, ts.month, ts.day, date)) {
        out.emplace<core::NullValue>();
        return;
    }
    out.emplace<core::DateTime>(date.value + core::EncodeTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000u)).value);
}

}  // namespace

core::Variant OdbcDecimal(std::string_view text) {
    core::Variant out;
    readDecimal(text, out);
    return out;
}

// ---- connection ----

OdbcConnection::OdbcConnection(const std::string& connectionString, std::chrono::seconds loginLimit) {
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment(), &dbc)))
        throw core::DatabaseError(0, "ODBC: sem memória para a conexão");
    dbc_ = dbc;
    // Has to be set before connecting. A negative limit is passed as 0, which ODBC takes as no
    // limit.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max<long long>(loginLimit.count(), 0))), 0);
    SQLSMALLINT outLength = 0;
    // The socket this connect opens is the one the watchdog may cut: connects of this driver
    // take turns so each tells its own.
    static std::mutex connecting;
    // Held from the first socket list to the watch() call at the end: a second connect of this
    // driver in between would add its own socket to the difference.
    std::unique_lock turn(connecting);
    const std::vector<OpenSocket> before = OpenSockets();
    const auto started = std::chrono::steady_clock::now();
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
                                    SQL_NTS, nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        turn.unlock();
        // The refusal's own text; the connection string (with its password) is never shown.
        core::DatabaseError e = error(SQL_HANDLE_DBC, dbc);
        // The destructor does not run when a constructor throws, so the handle is released here,
        // after its diagnostics have been read.
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        dbc_ = nullptr;
        if (loginLimit.count() > 0 && std::chrono::steady_clock::now() - started >= loginLimit)
            throw oraError(12170, "o servidor de banco de dados não respondeu à conexão em " +
                                      std::to_string(loginLimit.count()) + " s (" + e.what() + ")");
        throw e;
    }
    watchdog_.watch(before, OpenSockets());
}

OdbcConnection::~OdbcConnection() {
    // Cached statements go first, while the connection can still free their handles. Then *alive_
    // turns false, and a statement that outlives the connection skips freeing a handle that
    // SQLDisconnect has already dropped.
    clearStatementCache();
    *alive_ = false;
    if (!dbc_) return;
    SQLHDBC dbc = static_cast<SQLHDBC>(dbc_);
    // A transaction left open is the server's to discard: closing rolls it back.
    if (inTransaction_ && !lost_) {
        // SQLDisconnect refuses to close while a manual transaction is open, hence the rollback
        // before it; the wait has the same limit as a commit.
        startWaiting(commitWait_, "rollback");
        SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
        stopWaiting();
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

// Turns the diagnostics of handle into an exception that the caller throws, and records what they
// say about the connection: lost_ and inTransaction_ may change here. The order of the tests
// matters: a cut by the watchdog first, then a dead connection, then a cancel or time limit, and
// last the server's own message.
core::DatabaseError OdbcConnection::error(short handleType, void* handle) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::string text;
    std::string firstState;
    SQLINTEGER firstNative = 0;
    for (SQLSMALLINT record = 1; record <= 4; ++record) {
        SQLCHAR message[2048];
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRec(handleType, handle, record, state, &native, message, sizeof message, &length);
        if (!SQL_SUCCEEDED(rc)) break;
        // length is that of the full message, which may exceed the buffer, so it is held to 2047,
        // the characters that fit beside the terminator.
        std::string part = withoutLayers(std::string(reinterpret_cast<char*>(message),
                                                     std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)), sizeof message - 1)));
        if (record == 1) {
            firstState = reinterpret_cast<char*>(state);
            firstNative = native;
            text = part;
        }
    }
    if (text.empty()) text = "erro sem descrição do driver ODBC";
    // The flag serves one error only. After a cut the driver's own text may speak just of a broken
    // link, so the limit is reported instead.
    if (timedOut_ && dbc_) {
        // The watchdog cut the connection: the call's limit passed with no answer.
        timedOut_ = false;
        lost_ = true;
        // waitingFor_ tells which call was cut: an unanswered commit may or may not have taken
        // effect, so its message says only that it was not confirmed.
        const bool commit = std::strcmp(waitingFor_, "commit") == 0;
        inTransaction_ = false;
        // Rounded up to whole seconds: 1500 ms reads as 2.
        const std::string seconds = std::to_string((waitingLimit_.count() + 999) / 1000);
        if (commit)
            return oraError(3156, "o servidor de banco de dados não confirmou o commit em " + seconds +
                                      " s; a conexão foi encerrada e a gravação não foi confirmada");
        return oraError(3156, "o servidor de banco de dados não respondeu em " + seconds +
                                  " s; a conexão foi encerrada e nada foi gravado desde o último commit");
    }

    bool dead = firstState.rfind("08", 0) == 0 || firstState == "57P01" || firstState == "57P02" || firstState == "57P03";
    if (!dead && dbc_ && handleType != SQL_HANDLE_ENV) {
        SQLUINTEGER state = SQL_CD_FALSE;
        if (SQL_SUCCEEDED(SQLGetConnectAttr(static_cast<SQLHDBC>(dbc_), SQL_ATTR_CONNECTION_DEAD, &state, 0, nullptr)))
            dead = state == SQL_CD_TRUE;
    }
    size_t at = 0;
    int ora = oraCode(text, at);
    if (ora == 3113 || ora == 3114 || ora == 3135 || ora == 28) dead = true;
    if (dead && dbc_) {
        lost_ = true;
        inTransaction_ = false;
        return oraError(3113, "conexão com o servidor de banco de dados perdida; nada foi gravado desde o último commit (" + text + ")");
    }
    const bool interrupted = firstState == "HY008" || firstState == "HYT00" || firstState == "HYT01" || firstState == "57014";
    // A cancel is told from the time limit by cancelled_, which stays set until the next
    // startRunning; when both could apply, the cancel wins.
    if (interrupted && cancelled_.load()) return oraError(1013, "user requested cancel of current operation");
    if (interrupted && timeLimit_.count() > 0) return oraError(2393, "exceeded call limit on CPU usage");
    if (ora) return core::DatabaseError(ora, text.substr(at));
    if (!firstState.empty() && firstState != "HY000") text += " (SQLSTATE " + firstState + ")";
    return core::DatabaseError(firstNative, text);
}

void OdbcConnection::checkAlive() const {
    if (lost_) throw oraError(3113, "conexão com o servidor de banco de dados perdida; conecte de novo");
}

void OdbcConnection::setAutoCommit(bool on) {
    SQLRETURN rc = SQLSetConnectAttr(static_cast<SQLHDBC>(dbc_), SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0);
    if (!SQL_SUCCEEDED(rc)) throw error(SQL_HANDLE_DBC, dbc_);
}

void OdbcConnection::begin() {
    checkAlive();
    if (inTransaction_) throw core::DatabaseError(0, "Transaction already active");
    // ODBC has no call that begins a transaction: with autocommit off, the next statement opens
    // one. The flag follows only if the driver agreed.
    setAutoCommit(false);
    inTransaction_ = true;
}

void OdbcConnection::commit() {
    checkAlive();
    if (!inTransaction_) return;
    // error() compares this word with "commit" to choose its message, so the spelling matters.
    startWaiting(commitWait_, "commit");
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_), SQL_COMMIT);
    stopWaiting();
    if (!SQL_SUCCEEDED(rc)) {
        // Read before the rollback below, which would replace the diagnostics on this handle.
        core::DatabaseError e = error(SQL_HANDLE_DBC, dbc_);
        // A commit the server refused took the transaction with it.
        if (!lost_) {
            // Ends the failed transaction and returns to autocommit, so the connection can be used
            // again; a lost one has had its flag cleared by error().
            SQLEndTran(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_), SQL_ROLLBACK);
            inTransaction_ = false;
            setAutoCommit(true);
        }
        throw e;
    }
    inTransaction_ = false;
    setAutoCommit(true);
}

void OdbcConnection::rollback() {
    // On a lost connection the server has discarded the transaction already.
    if (!inTransaction_ || lost_) {
        inTransaction_ = false;
        return;
    }
    startWaiting(commitWait_, "rollback");
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_), SQL_ROLLBACK);
    stopWaiting();
    if (!SQL_SUCCEEDED(rc)) {
        core::DatabaseError e = error(SQL_HANDLE_DBC, dbc_);
        // A link lost during the rollback has the effect asked for, so it is not an error. On a
        // live connection the error is thrown with inTransaction_ still set.
        if (lost_) return;
        throw e;
    }
    inTransaction_ = false;
    setAutoCommit(true);
}

// Must be paired with stopRunning. running_ is what cancel() may reach from another thread, hence
// the lock, and cancelled_ is cleared so an earlier cancel cannot colour this call's error.
void OdbcConnection::startRunning(void* stmt) {
    {
        std::lock_guard lock(runningMutex_);
        running_ = stmt;
        cancelled_ = false;
    }
    startWaiting(statementWait(), "statement");
}

// Has to come before error() when the call failed, since stopWaiting sets the timedOut_ that
// error() reads.
void OdbcConnection::stopRunning() {
    stopWaiting();
    std::lock_guard lock(runningMutex_);
    running_ = nullptr;
}

std::chrono::milliseconds OdbcConnection::statementWait() const {
    // The server's own limit answers first on a server that still runs.
    if (timeLimit_.count() > 0) return timeLimit_ + std::chrono::seconds(2);
    return statementWait_;
}

void OdbcConnection::startWaiting(std::chrono::milliseconds limit, const char* what) {
    waitingLimit_ = limit;
    waitingFor_ = what;
    timedOut_ = false;
    watchdog_.start(limit);
}

void OdbcConnection::stopWaiting() {
    if (watchdog_.end()) timedOut_ = true;
}

void OdbcConnection::cancel() {
    // The lock is held across SQLCancel, so stopRunning waits and the statement cannot finish its
    // call and be freed in the meantime. With nothing running the request is dropped.
    std::lock_guard lock(runningMutex_);
    if (!running_) return;
    cancelled_ = true;
    SQLCancel(static_cast<SQLHSTMT>(running_));
}

std::string OdbcConnection::serverName() const {
    char name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(static_cast<SQLHDBC>(dbc_), SQL_DBMS_NAME, name, sizeof name, &length))) return "";
    return name;
}

unsigned OdbcConnection::getDataExtensions() {
    // Asked once per connection; a negative value means not asked yet. A failed query is kept as
    // 0, which grants no extension and leads bindColumns and loadRow to their careful paths.
    if (getDataExtensions_ < 0) {
        SQLUINTEGER value = 0;
        if (!SQL_SUCCEEDED(SQLGetInfo(static_cast<SQLHDBC>(dbc_), SQL_GETDATA_EXTENSIONS, &value, sizeof value, nullptr))) value = 0;
        getDataExtensions_ = static_cast<long>(value);
    }
    return static_cast<unsigned>(getDataExtensions_);
}

std::unique_ptr<Statement> OdbcConnection::createStatement(const std::string& sql) {
    checkAlive();
    return std::make_unique<OdbcStatement>(*this, sql);
}

// ---- statement ----

OdbcStatement::OdbcStatement(OdbcConnection& connection, std::string sql)
    : Statement(std::move(sql)), connection_(&connection), connectionAlive_(connection.alive_) {
    names_ = ParseSqlParams(this->sql()).names;
    serverSql_ = OdbcMarkers(this->sql(), names_, markers_);
    for (int m : markers_)
        if (m < 0) throw core::DatabaseError(0, "ODBC: parâmetro não reconhecido em " + this->sql());
    values_.resize(names_.size());
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(connection.handle()), &stmt)))
        throw connection.error(SQL_HANDLE_DBC, connection.handle());
    stmt_ = stmt;
    // A driver may send the text to the server at prepare time, so this is timed like a run;
    // running_ is not set, so cancel() does not reach it.
    connection.startWaiting(connection.statementWait(), "statement");
    SQLRETURN rc = SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(serverSql_.data()), static_cast<SQLINTEGER>(serverSql_.size()));
    connection.stopWaiting();
    if (!SQL_SUCCEEDED(rc)) {
        core::DatabaseError e = connection.error(SQL_HANDLE_STMT, stmt);
        freeStatement(stmt);
        stmt_ = nullptr;
        throw e;
    }
}

OdbcStatement::~OdbcStatement() {
    if (*connectionAlive_) freeStatement(static_cast<SQLHSTMT>(stmt_));
}

// Takes the name with or without its ':' and throws for an unknown one, so callers may index
// values_ with the result directly.
int OdbcStatement::indexOf(std::string_view name) const {
    std::string_view bare = (!name.empty() && name[0] == ':') ? name.substr(1) : name;
    for (size_t i = 0; i < names_.size(); ++i)
        if (SameText(names_[i], bare)) return static_cast<int>(i);
    throw core::Exception("Parameter '" + std::string(bare) + "' not found in statement");
}

void OdbcStatement::bind(std::string_view name, const core::Variant& value) {
    Value& v = values_[indexOf(name)];
    // Starts from a blank value, which also drops an output direction, so bindOutput has to come
    // after bind and not before.
    v = Value{};
    v.set = true;
    using core::VarType;
    switch (value.type()) {
    case VarType::Empty:
    case VarType::Null:
        // Null still needs some type and a size above 0, though no data is sent: the length mark
        // alone says it is Null.
        v.cType = SQL_C_CHAR;
        v.sqlType = SQL_VARCHAR;
        v.size = 1;
        v.length = SQL_NULL_DATA;
        break;
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Int64:
        v.cType = SQL_C_SBIGINT;
        v.sqlType = SQL_BIGINT;
        v.integer = value.type() == VarType::Boolean ? (value.toBool() ? 1 : 0) : value.toInt64();
        v.size = 19;
        v.length = sizeof v.integer;
        break;
    case VarType::Double:
        v.cType = SQL_C_DOUBLE;
        v.sqlType = SQL_DOUBLE;
        v.real = value.toDouble();
        v.size = 15;
        v.length = sizeof v.real;
        break;
    case VarType::Currency:
        // Exact: the decimal text, never a double.
        v.cType = SQL_C_CHAR;
        v.sqlType = SQL_DECIMAL;
        v.bytes = decimalText(std::get<core::Currency>(value.raw()));
        // Nineteen digits, four of them decimals, cover any int64 amount at a scale of 10000.
        v.size = 19;
        v.scale = 4;
        v.length = static_cast<long>(v.bytes.size());
        break;
    case VarType::Date: {
        core::DateTime d = value.toDateTime();
        core::DateParts date = core::DecodeDate(d);
        core::TimeParts time = core::DecodeTime(d);
        SQL_TIMESTAMP_STRUCT ts{};
        ts.year = static_cast<SQLSMALLINT>(date.year);
        ts.month = static_cast<SQLUSMALLINT>(date.month);
        ts.day = static_cast<SQLUSMALLINT>(date.day);
        ts.hour = static_cast<SQLUSMALLINT>(time.hour);
        ts.minute = static_cast<SQLUSMALLINT>(time.minute);
        ts.second = static_cast<SQLUSMALLINT>(time.second);
        // Milliseconds to nanoseconds: 250 becomes 250000000. Size 23 below is the length of
        // "yyyy-mm-dd hh:mm:ss.fff".
        ts.fraction = static_cast<SQLUINTEGER>(time.millisecond) * 1000000u;
        std::memcpy(v.stamp, &ts, sizeof ts);
        v.cType = SQL_C_TYPE_TIMESTAMP;
        v.sqlType = SQL_TYPE_TIMESTAMP;
        v.size = 23;
        v.scale = 3;
        v.length = sizeof ts;
        break;
    }
    case VarType::String:
        v.cType = SQL_C_CHAR;
        v.bytes = std::get<std::string>(value.raw());
        v.sqlType = v.bytes.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
        v.size = std::max<std::uint64_t>(1, v.bytes.size());
        v.length = static_cast<long>(v.bytes.size());
        break;
    }
}

void OdbcStatement::bindBlob(std::string_view name, std::string_view bytes) {
    Value& v = values_[indexOf(name)];
    v = Value{};
    v.set = true;
    v.cType = SQL_C_BINARY;
    v.sqlType = SQL_LONGVARBINARY;
    v.bytes.assign(bytes);
    v.size = std::max<std::uint64_t>(1, v.bytes.size());
    v.length = static_cast<long>(v.bytes.size());
}

// The names and their slots stay, so the statement can run again; a value not bound by then is
// sent as Null.
void OdbcStatement::clearBindings() {
    closeCursor();
    for (Value& v : values_) v = Value{};
    for (auto& out : outs_) out.reset();
}

namespace {
// PL/SQL's longest VARCHAR2, and the room for a NUMBER's text.
constexpr std::size_t kOutputText = 32767 + 1;
constexpr std::size_t kOutputNumber = 64;

std::string numberText(const OdbcStatement::Value& v) {
    if (v.cType == SQL_C_SBIGINT) return std::to_string(v.integer);
    if (v.cType == SQL_C_DOUBLE) {
        // The shortest text that reads back as the same double: no digits a double does not
        // hold, and no exponent a NUMBER's text would not take.
        char text[400];
        auto [end, ec] = std::to_chars(text, text + sizeof text, v.real, std::chars_format::fixed);
        return ec == std::errc{} ? std::string(text, end) : std::string("0");
    }
    return v.bytes;
}
}  // namespace

void OdbcStatement::bindOutput(std::string_view name, FieldType type, bool input) {
    Value& v = values_[indexOf(name)];
    // Taken before set and the types are overwritten, because the cases below need to know whether
    // a value came in.
    const bool null = !v.set || v.length == SQL_NULL_DATA;
    // Without a declared type the bound value decides: a timestamp gives DateTime, a number that
    // is not Null gives Float, and anything else String.
    if (type == FieldType::Unknown) {
        if (v.cType == SQL_C_TYPE_TIMESTAMP) type = FieldType::DateTime;
        else if (!null && (v.cType == SQL_C_SBIGINT || v.cType == SQL_C_DOUBLE || v.sqlType == SQL_DECIMAL)) type = FieldType::Float;
        else type = FieldType::String;
    }
    v.set = true;
    v.direction = input ? SQL_PARAM_INPUT_OUTPUT : SQL_PARAM_OUTPUT;
    switch (type) {
    case FieldType::DateTime:
        if (v.cType != SQL_C_TYPE_TIMESTAMP) std::memset(v.stamp, 0, sizeof v.stamp);
        v.cType = SQL_C_TYPE_TIMESTAMP;
        v.sqlType = SQL_TYPE_TIMESTAMP;
        v.size = 23;
        v.scale = 3;
        v.length = null || !input ? SQL_NULL_DATA : static_cast<long>(sizeof(SQL_TIMESTAMP_STRUCT));
        return;
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Boolean: {
        // In and out as decimal text: the server's NUMBER never passes through a double here.
        std::string text = null || !input ? std::string() : numberText(v);
        const size_t point = text.find('.');
        v.cType = SQL_C_CHAR;
        v.sqlType = SQL_DECIMAL;
        v.size = 38;
        // An input of "12.5000" is declared with scale 4; a pure output or a whole number gets 0.
        v.scale = static_cast<short>(point == std::string::npos ? 0 : text.size() - point - 1);
        v.length = text.empty() ? SQL_NULL_DATA : static_cast<long>(text.size());
        v.bytes = std::move(text);
        // Room for the server's answer. The length was taken above, before this padding, so the
        // zeros are not sent.
        v.bytes.resize(std::max(kOutputNumber, v.bytes.size() + 1), '\0');
        return;
    }
    default: {
        if (null || !input || v.cType != SQL_C_CHAR) {
            v.bytes.clear();
            v.length = SQL_NULL_DATA;
        }
        v.cType = SQL_C_CHAR;
        v.sqlType = SQL_VARCHAR;
        // Input text stays at the front, with its length as bound, and the rest is space for the
        // answer; size leaves out the last byte, the terminator.
        v.bytes.resize(std::max(kOutputText, v.bytes.size() + 1), '\0');
        v.size = v.bytes.size() - 1;
        return;
    }
    }
}

// nullopt means the name is unknown or has no output from a run; an output the server left Null
// comes back as a Null variant.
std::optional<core::Variant> OdbcStatement::outValue(std::string_view name) const {
    const std::string_view bare = (!name.empty() && name[0] == ':') ? name.substr(1) : name;
    for (size_t i = 0; i < names_.size() && i < outs_.size(); ++i)
        if (SameText(names_[i], bare)) return outs_[i];
    return std::nullopt;
}

// The driver has written its answers over the input buffers and lengths, so an in-out value must
// be bound again if the first input is to be sent once more.
void OdbcStatement::readOutputs() {
    if (std::none_of(values_.begin(), values_.end(), [](const Value& v) { return v.direction != SQL_PARAM_INPUT; })) {
        outs_.clear();
        return;
    }
    outs_.assign(values_.size(), std::nullopt);
    for (size_t i = 0; i < values_.size(); ++i) {
        const Value& v = values_[i];
        if (v.direction == SQL_PARAM_INPUT) continue;
        if (v.length == SQL_NULL_DATA) {
            outs_[i] = core::Variant(core::Null);
            continue;
        }
        if (v.cType == SQL_C_TYPE_TIMESTAMP) {
            SQL_TIMESTAMP_STRUCT ts;
            std::memcpy(&ts, v.stamp, sizeof ts);
            core::DateTime date;
            if (!core::TryEncodeDate(ts.year, ts.month, ts.day, date)) {
                outs_[i] = core::Variant(core::Null);
                continue;
            }
            outs_[i] = core::Variant(core::DateTime{date.value + core::EncodeTime(ts.hour, ts.minute, ts.second,
                                                                                  static_cast<int>(ts.fraction / 1000000u)).value});
            continue;
        }
        const size_t room = v.bytes.empty() ? 0 : v.bytes.size() - 1;
        // A negative length other than Null means the driver did not tell it, so the whole buffer
        // is taken; a length beyond the buffer is held to it.
        const size_t length = v.length < 0 ? room : std::min(static_cast<size_t>(v.length), room);
        std::string_view text(v.bytes.data(), length);
        core::Variant value;
        if (v.sqlType == SQL_DECIMAL) readDecimal(text, value);
        else value.emplace<std::string>(text);
        outs_[i] = std::move(value);
    }
}

void OdbcStatement::closeCursor() {
    if (cursorOpen_) SQLFreeStmt(static_cast<SQLHSTMT>(stmt_), SQL_CLOSE);
    cursorOpen_ = false;
}

// Never returns. The error is read before SQL_CLOSE can clear it, and a lost connection gets no
// further call.
void OdbcStatement::fail(const char*) {
    core::DatabaseError e = connection_->error(SQL_HANDLE_STMT, stmt_);
    if (!connection_->lost()) SQLFreeStmt(static_cast<SQLHSTMT>(stmt_), SQL_CLOSE);
    cursorOpen_ = false;
    throw e;
}

void OdbcStatement::execute() {
    connection_->checkAlive();
    closeCursor();
    rowsAffected_ = 0;
    position_ = 0;
    fetched_ = 0;
    rowError_.reset();
    SQLHSTMT stmt = static_cast<SQLHSTMT>(stmt_);
    // Stands in for names never bound, which go as Null. It is static because the driver keeps the
    // address of its length until SQLExecute.
    static Value unbound = [] {
        Value v;
        v.cType = SQL_C_CHAR;
        v.sqlType = SQL_VARCHAR;
        v.size = 1;
        v.length = SQL_NULL_DATA;
        return v;
    }();
    for (size_t p = 0; p < markers_.size(); ++p) {
        // The driver stores these addresses and reads them at SQLExecute, so values_ must not be
        // resized in between. A name used at two markers is bound twice from the same value.
        Value& v = values_[markers_[p]].set ? values_[markers_[p]] : unbound;
        SQLPOINTER data = nullptr;
        SQLLEN capacity = 0;
        switch (v.cType) {
        case SQL_C_SBIGINT: data = &v.integer; capacity = sizeof v.integer; break;
        case SQL_C_DOUBLE: data = &v.real; capacity = sizeof v.real; break;
        case SQL_C_TYPE_TIMESTAMP: data = v.stamp; capacity = sizeof(SQL_TIMESTAMP_STRUCT); break;
        default: data = v.bytes.data(); capacity = static_cast<SQLLEN>(v.bytes.size()); break;
        }
        SQLRETURN rc = SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(p + 1), v.direction, v.cType, v.sqlType,
                                        v.size, v.scale, data, capacity, reinterpret_cast<SQLLEN*>(&v.length));
        if (!SQL_SUCCEEDED(rc)) fail("bind");
    }
    auto limit = connection_->timeLimit();
    // Rounded up, so a limit under one second does not become 0, which means no limit.
    long seconds = limit.count() > 0 ? static_cast<long>((limit.count() + 999) / 1000) : 0;
    if (seconds != timeoutSet_) {
        SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)), 0);
        timeoutSet_ = seconds;
    }
    connection_->startRunning(stmt);
    SQLRETURN rc = SQLExecute(stmt);
    connection_->stopRunning();
    // An UPDATE or DELETE that matches no row answers SQL_NO_DATA, which is not a failure.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) fail("execute");
    readOutputs();
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &count))) fail("describe");
    if (count > 0) {
        // Description and buffers are reused from run to run while the number of columns is the
        // same.
        if (!described_ || static_cast<int>(columns_.size()) != count) describe();
        cursorOpen_ = true;
        return;
    }
    SQLLEN changed = 0;
    // A count of -1, given when the driver does not know, leaves rowsAffected_ at 0.
    if (SQL_SUCCEEDED(SQLRowCount(stmt, &changed)) && changed > 0) rowsAffected_ = changed;
    SQLFreeStmt(stmt, SQL_CLOSE);
}

// Writes an Oracle-style declaration for each column and lets FieldTypeFromDecl derive the field
// type from it. readAs then fixes how the value is fetched, which bindColumns, convert and
// readLate have to agree on.
void OdbcStatement::describe() {
    SQLHSTMT stmt = static_cast<SQLHSTMT>(stmt_);
    SQLSMALLINT count = 0;
    SQLNumResultCols(stmt, &count);
    columns_.assign(static_cast<size_t>(count), Column{});
    row_.assign(static_cast<size_t>(count), core::Variant(core::Null));
    for (SQLSMALLINT i = 0; i < count; ++i) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(stmt, static_cast<SQLUSMALLINT>(i + 1), name, sizeof name, &nameLength, &type, &size, &digits, &nullable)))
            fail("describe");
        Column& c = columns_[static_cast<size_t>(i)];
        c.name = reinterpret_cast<char*>(name);
        c.sqlType = type;
        c.size = size;
        c.scale = digits;
        const std::string length = "(" + std::to_string(size) + ")";
        switch (type) {
        case SQL_CHAR:
        case SQL_WCHAR: c.decl = "CHAR" + length; c.readAs = SQL_C_CHAR; break;
        case SQL_VARCHAR:
        case SQL_WVARCHAR: c.decl = "VARCHAR2" + length; c.readAs = SQL_C_CHAR; break;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR: c.decl = "CLOB"; c.readAs = SQL_C_CHAR; break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            // Precision 0 gives plain NUMBER, 10 with scale 0 gives NUMBER(10), and 12 with scale
            // 2 gives NUMBER(12,2).
            if (size == 0) c.decl = "NUMBER";
            else if (digits <= 0) c.decl = "NUMBER" + length;
            else c.decl = "NUMBER(" + std::to_string(size) + "," + std::to_string(digits) + ")";
            // As text, so readDecimal sees each digit; a double would round long values.
            c.readAs = SQL_C_CHAR;
            c.type = FieldTypeFromDecl(c.decl);
            break;
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: c.decl = "INTEGER"; c.readAs = SQL_C_SBIGINT; break;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: c.decl = "FLOAT"; c.readAs = SQL_C_CHAR; break;
        case SQL_TYPE_DATE:
        case SQL_DATE: c.decl = "DATE"; c.readAs = SQL_C_TYPE_TIMESTAMP; break;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP: c.decl = "TIMESTAMP"; c.readAs = SQL_C_TYPE_TIMESTAMP; break;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY: c.decl = "BLOB"; c.readAs = SQL_C_BINARY; break;
        case SQL_BIT: c.decl = "BOOLEAN"; c.readAs = SQL_C_SBIGINT; break;
        default: c.decl = "VARCHAR2" + length; c.readAs = SQL_C_CHAR; break;
        }
        c.type = FieldTypeFromDecl(c.decl);
    }
    described_ = true;
    bindColumns();
}

namespace {
// Rows asked for per fetch. A VARCHAR2(100) column takes 408 bytes a row, so 104448 bytes for a
// block.
constexpr SQLULEN kBlockRows = 256;
}

// Splits the columns into bound ones, filled by SQLFetch into a buffer per column, and late ones,
// read by SQLGetData after the fetch. Late columns have width 0 and no buffer.
void OdbcStatement::bindColumns() {
    SQLHSTMT stmt = static_cast<SQLHSTMT>(stmt_);
    SQLFreeStmt(stmt, SQL_UNBIND);
    const unsigned extensions = connection_->getDataExtensions();
    late_ = false;
    for (Column& c : columns_) {
        switch (c.readAs) {
        case SQL_C_SBIGINT: c.width = sizeof(std::int64_t); break;
        case SQL_C_TYPE_TIMESTAMP: c.width = sizeof(SQL_TIMESTAMP_STRUCT); break;
        case SQL_C_CHAR:
            // Room for the widest UTF-8 text of the declared length; long or unsized columns
            // are read in pieces instead.
            c.width = c.sqlType == SQL_LONGVARCHAR || c.sqlType == SQL_WLONGVARCHAR || c.size == 0 || c.size > 1000
                          ? 0
                          : static_cast<std::size_t>(c.size) * 4 + 8;
            break;
        default: c.width = 0; break;
        }
        // Rounded up to a multiple of 8, so that each row's slot is aligned: three characters need
        // 20 bytes and get 24.
        c.width = (c.width + 7) / 8 * 8;
        // Without SQL_GD_ANY_COLUMN a driver reads unbound columns only past the last bound one.
        c.late = c.width == 0 || (late_ && !(extensions & SQL_GD_ANY_COLUMN));
        if (c.late) c.width = 0;
        late_ = late_ || c.late;
    }
    // The columns read row by row are read from any row of a block only with SQL_GD_BLOCK.
    blockRows_ = !late_ || (extensions & SQL_GD_BLOCK) ? kBlockRows : 1;
    fromRow_.assign(columns_.size(), 0);
    overflowed_ = false;
    status_.assign(blockRows_, SQL_ROW_SUCCESS);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_BIND_BY_COLUMN)), 0);
    // The driver keeps this address and that of status_ below and writes to both on each fetch;
    // status_ must therefore keep its size afterwards.
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, status_.data(), 0);
    rowset_ = 0;
    setRowset(1);
    for (size_t i = 0; i < columns_.size(); ++i) {
        Column& c = columns_[i];
        fromRow_[i] = c.late;
        if (c.late) {
            c.data.clear();
            c.indicators.clear();
            continue;
        }
        // Sized for blockRows_ although the fetch starts with one row: next() may raise the rowset
        // up to that later without binding again.
        c.data.assign(c.width * blockRows_, 0);
        c.indicators.assign(blockRows_, 0);
        if (!SQL_SUCCEEDED(SQLBindCol(stmt, static_cast<SQLUSMALLINT>(i + 1), c.readAs, c.data.data(),
                                      static_cast<SQLLEN>(c.width), reinterpret_cast<SQLLEN*>(c.indicators.data()))))
            fail("bind");
    }
}

void OdbcStatement::setRowset(unsigned long rows) {
    if (rows == rowset_) return;
    SQLHSTMT stmt = static_cast<SQLHSTMT>(stmt_);
    // A driver may refuse blocks or take fewer rows than asked (01S02): what it took is what
    // a fetch brings, and this result shape asks no more than that.
    SQLULEN taken = 0;
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows)), 0)) ||
        !SQL_SUCCEEDED(SQLGetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, &taken, 0, nullptr)) || taken < 1 || taken > rows) {
        taken = 1;
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(1)), 0);
    }
    // Asked for 256 and given 100, the result asks for 100 from then on; buffers sized for the
    // larger block still serve.
    if (taken < rows) blockRows_ = std::max<unsigned long>(1, taken);
    rowset_ = taken;
}

void OdbcStatement::convert(const Column& c, const char* data, long indicator, core::Variant& out) const {
    if (indicator == SQL_NULL_DATA) {
        out.emplace<core::NullValue>();
        return;
    }
    switch (c.readAs) {
    case SQL_C_SBIGINT: {
        std::int64_t value;
        std::memcpy(&value, data, sizeof value);
        if (c.sqlType == SQL_BIT) out.emplace<bool>(value != 0);
        else out.emplace<std::int64_t>(value);
        return;
    }
    case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT ts;
        std::memcpy(&ts, data, sizeof ts);
        readStamp(ts, out);
        return;
    }
    default: break;
    }
    // A cut value reports its full length, and SQL_NO_TOTAL becomes a huge number in the cast;
    // both are held to the buffer less its terminator.
    std::string_view text(data, std::min<std::size_t>(static_cast<std::size_t>(indicator), c.width ? c.width - 1 : 0));
    if (isNumeric(c.sqlType)) readDecimal(text, out);
    else out.emplace<std::string>(text);
}

void OdbcStatement::readColumn(int index, core::Variant& out) const {
    const size_t i = static_cast<size_t>(index);
    const Column& c = columns_.at(i);
    // Values fetched singly, late or cut, are in row_; the others are converted from their buffers
    // at each call.
    if (fromRow_[i]) {
        out = row_[i];
        return;
    }
    convert(c, c.data.data() + c.width * position_, c.indicators[position_], out);
}

core::Variant OdbcStatement::column(int index) const {
    core::Variant v;
    readColumn(index, v);
    return v;
}

bool OdbcStatement::columnIsNull(int index) const {
    const size_t i = static_cast<size_t>(index);
    const Column& c = columns_.at(i);
    if (fromRow_[i]) return row_[i].isNull();
    return c.indicators[position_] == SQL_NULL_DATA;
}

bool OdbcStatement::next() {
    if (!cursorOpen_) return false;
    // Rows left in the block need no new fetch; with 256 fetched, positions 1 to 255 are served
    // here.
    if (position_ + 1 < fetched_) {
        ++position_;
        loadRow();
        return true;
    }
    // Cleared first, so a failed fetch leaves no rows behind from the block before.
    position_ = 0;
    fetched_ = 0;
    rowError_.reset();
    // A result with columns read row by row comes a block at a time once the driver is known
    // to position on a block's rows; until then, and with a driver that does not, row by row.
    const bool blocks = !late_ || connection_->positioning() == OdbcConnection::Positioning::Yes;
    setRowset(blocks ? blockRows_ : 1);
    SQLHSTMT stmt = static_cast<SQLHSTMT>(stmt_);
    connection_->startRunning(stmt);
    SQLRETURN rc = SQLFetch(stmt);
    connection_->stopRunning();
    if (rc == SQL_NO_DATA) {
        closeCursor();
        return false;
    }
    if (!SQL_SUCCEEDED(rc)) fail("fetch");
    if (fetched_ == 0 && rowset_ == 1) fetched_ = 1;  // a driver that leaves the count alone
    if (fetched_ == 0) {
        closeCursor();
        return false;
    }
    withInfo_ = rc == SQL_SUCCESS_WITH_INFO;
    if (withInfo_) {
        // A row the driver could not give fails when the walk reaches it, with the driver's
        // own words taken now (the rows before it are whole).
        for (unsigned long r = 0; r < fetched_; ++r) {
            if (status_[r] != SQL_ROW_ERROR) continue;
            errorRow_ = r;
            rowError_ = connection_->error(SQL_HANDLE_STMT, stmt_);
            break;
        }
    }
    // The rowset is still 1 here, because an Unknown answer keeps blocks off, so trying SQLSetPos
    // on row 1 moves nothing. The answer is kept on the connection for its other statements.
    if (late_ && blockRows_ > 1 && connection_->positioning() == OdbcConnection::Positioning::Unknown) {
        // The first result that needs it finds whether the driver positions on a forward-only
        // cursor's rows; later fetches of this result bring blocks when it does.
        const bool positions = SQL_SUCCEEDED(SQLSetPos(stmt, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
        connection_->setPositioning(positions ? OdbcConnection::Positioning::Yes : OdbcConnection::Positioning::No);
    }
    loadRow();
    return true;
}

void OdbcStatement::loadRow() {
    if (!late_ && !withInfo_ && !overflowed_) return;
    if (rowError_ && position_ >= errorRow_) {
        core::DatabaseError e = *rowError_;
        // Cleared before the throw, with the cursor closed, so the error is raised once and the
        // walk is over.
        rowError_.reset();
        closeCursor();
        throw e;
    }
    if (overflowed_) {
        // Undoes the marks the previous row set for cut columns, so this row reads its buffers
        // again.
        for (size_t i = 0; i < columns_.size(); ++i) fromRow_[i] = columns_[i].late;
        overflowed_ = false;
    }
    SQLHSTMT stmt = static_cast<SQLHSTMT>(stmt_);
    bool positioned = rowset_ == 1;
    bool running = false;
    // On the current row of the block, under the connection's watch: false when the driver
    // does not position.
    auto reach = [&] {
        // Started only when something is really read, and stopped once, at the end or on failure.
        if (!running) {
            connection_->startRunning(stmt);
            running = true;
        }
        if (!positioned)
            positioned = SQL_SUCCEEDED(SQLSetPos(stmt, static_cast<SQLSETPOSIROW>(position_ + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE));
        return positioned;
    };
    // Ascending order, which a driver without SQL_GD_ANY_ORDER requires of SQLGetData.
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        if (!c.late) {
            // Text longer than the server described (a varchar without a length, a NUMBER's
            // long text) was cut in its buffer: the whole of it is read again, never kept cut.
            if (!withInfo_ || c.readAs != SQL_C_CHAR) continue;
            const long indicator = c.indicators[position_];
            // A text as long as the buffer was cut, since the terminator takes a byte: with width
            // 48, 47 bytes fit and 48 do not.
            if (indicator == SQL_NULL_DATA || (indicator != SQL_NO_TOTAL && static_cast<std::size_t>(indicator) < c.width)) continue;
            // Reading a bound column a second time needs SQL_GD_BOUND and a position on its row;
            // without both, an error is raised rather than a cut text returned.
            if (!(connection_->getDataExtensions() & SQL_GD_BOUND) || !reach()) {
                if (running) connection_->stopRunning();
                closeCursor();
                throw core::DatabaseError(0, "ODBC: o valor da coluna " + c.name + " passa do tamanho que o servidor informou (" +
                                                 std::to_string(c.size) + ") e o driver não permite lê-lo inteiro");
            }
            fromRow_[i] = 1;
            overflowed_ = true;
        } else if (!reach()) {
            // Ends the call first, so that error() sees whether the watchdog cut it.
            connection_->stopRunning();
            fail("position");
        }
        readLate(i);
    }
    if (running) connection_->stopRunning();
}

void OdbcStatement::readLate(size_t index) {
    // Called between startRunning and stopRunning: a failure ends the call first.
    SQLHSTMT stmt = static_cast<SQLHSTMT>(stmt_);
    const Column& c = columns_[index];
    core::Variant& out = row_[index];
    const SQLUSMALLINT number = static_cast<SQLUSMALLINT>(index + 1);
    SQLLEN indicator = 0;
    auto check = [&](SQLRETURN rc) {
        if (SQL_SUCCEEDED(rc)) return;
        connection_->stopRunning();
        fail("fetch");
    };
    switch (c.readAs) {
    case SQL_C_SBIGINT: {
        std::int64_t value = 0;
        check(SQLGetData(stmt, number, SQL_C_SBIGINT, &value, sizeof value, &indicator));
        if (indicator == SQL_NULL_DATA) out.emplace<core::NullValue>();
        else if (c.sqlType == SQL_BIT) out.emplace<bool>(value != 0);
        else out.emplace<std::int64_t>(value);
        return;
    }
    case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT ts{};
        check(SQLGetData(stmt, number, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator));
        if (indicator == SQL_NULL_DATA) out.emplace<core::NullValue>();
        else readStamp(ts, out);
        return;
    }
    default: break;
    }
    // Text, decimal text and bytes, in pieces when longer than the buffer.
    const bool binary = c.readAs == SQL_C_BINARY;
    if (buffer_.size() < 8192) buffer_.resize(8192);
    std::string* text = nullptr;
    for (;;) {
        SQLRETURN rc = SQLGetData(stmt, number, c.readAs, buffer_.data(), static_cast<SQLLEN>(buffer_.size()), &indicator);
        if (rc == SQL_NO_DATA) break;
        check(rc);
        if (indicator == SQL_NULL_DATA) break;
        // Made on the first piece, so an empty text stays an empty string and is not taken for
        // Null.
        if (!text) {
            out.emplace<std::string>();
            text = &const_cast<std::string&>(std::get<std::string>(out.raw()));
        }
        const size_t room = buffer_.size() - (binary ? 0 : 1);
        // indicator is what was left before this call. For 20000 bytes of text and room for 8191,
        // it reads 20000, 11809, then 3618, and the third piece is the last.
        const bool whole = indicator != SQL_NO_TOTAL && static_cast<size_t>(indicator) <= room;
        text->append(buffer_.data(), whole ? static_cast<size_t>(indicator) : room);
        if (whole) break;
    }
    if (!text) {
        out.emplace<core::NullValue>();
        return;
    }
    if (isNumeric(c.sqlType)) {
        // Moved out first, because readDecimal writes its result over the variant the text lives
        // in.
        const std::string whole = std::move(*text);
        readDecimal(whole, out);
    }
}

void OdbcStatement::readRow(core::Variant* out) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (fromRow_[i]) {
            out[i] = row_[i];
            continue;
        }
        const Column& c = columns_[i];
        convert(c, c.data.data() + c.width * position_, c.indicators[position_], out[i]);
    }
}

// ---- driver ----

namespace {

// A limit in whole seconds from the parameters: the default when missing or not a number.
std::chrono::seconds SecondsParam(const ParamList& params, const char* name, std::chrono::seconds fallback) {
    auto text = FindParam(params, name);
    if (!text) return fallback;
    int seconds = 0;
    const char* end = text->data() + text->size();
    // The whole text must be a number: "30" gives 30, while "30s", " 30" and "-1" give the
    // fallback. 0 is accepted.
    auto [at, ec] = std::from_chars(text->data(), end, seconds);
    if (ec != std::errc() || at != end || seconds < 0) return fallback;
    return std::chrono::seconds(seconds);
}

}  // namespace

std::shared_ptr<Connection> OdbcDriver::connect(const ParamList& params) {
    auto c = std::make_shared<OdbcConnection>(OdbcConnectionString(params),
                                              SecondsParam(params, "LOGIN TIMEOUT", std::chrono::seconds(15)));
    if (auto user = FindParam(params, "USER NAME")) c->setAttribute("USER NAME", UpperCase(*user));
    if (auto timeout = FindParam(params, "QUERY TIMEOUT")) {
        // atoi takes leading digits, so "30s" is 30; text without a number gives 0 and sets no
        // limit.
        int seconds = std::atoi(timeout->c_str());
        if (seconds > 0) c->setTimeLimit(std::chrono::seconds(seconds));
    }
    c->setWaitLimits(std::chrono::seconds(300), SecondsParam(params, "COMMIT TIMEOUT", std::chrono::seconds(30)));
    return c;
}

}  // namespace db
