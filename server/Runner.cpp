/*
 * Turns a script into console text in one pass over its statements. RunScript splits the script,
 * sorts out transaction boundaries when asked to, runs each statement and picks the
 * acknowledgement by statement kind; query results go through printRows, which formats the cells
 * first and lays them out afterwards. Database errors and other standard exceptions become text
 * and a count instead of leaving the loop. The session's DBMS_OUTPUT attribute is emptied after
 * each statement.
 */
#include "server/Runner.h"

#include <algorithm>
#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/NlsFormat.h"
#include "platform/db/oracle/Script.h"

namespace server {
namespace {

using db::oracle::Engine;
using db::oracle::Result;

// Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped, so "São" takes 4
// bytes but counts 3.
std::size_t width(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::string padded(const std::string& s, std::size_t w, bool right) {
    // The comparison comes first because the subtraction is unsigned and would wrap to a huge size
    // for text wider than w.
    std::string fill(w > width(s) ? w - width(s) : 0, ' ');
    return right ? fill + s : s + fill;
}

std::string cell(const core::Variant& v, bool date, const db::oracle::Nls& nls) {
    if (v.isNull()) return "";
    // The column's date flag counts as well as the value's own type, so a date held in another
    // type still prints in the session's date format.
    if (date || v.type() == core::VarType::Date) return db::oracle::FormatDate(v.toDateTime(), nls.dateFormat, nls);
    return db::oracle::ToText(v, nls);
}

void printRows(const Result& r, const db::oracle::Nls& nls, std::ostream& out) {
    std::size_t n = r.columns.size();
    std::vector<std::vector<std::string>> text;
    std::vector<std::size_t> w(n);
    // A column is right-aligned until a non-null, non-numeric value shows up; nulls don't decide.
    // Headings are left-aligned either way.
    std::vector<bool> numeric(n, true);
    for (std::size_t c = 0; c < n; ++c) w[c] = width(r.columns[c]);
    for (const auto& row : r.rows) {
        std::vector<std::string> line;
        for (std::size_t c = 0; c < n; ++c) {
            line.push_back(cell(row[c], r.dateColumns[c], nls));
            w[c] = std::max(w[c], width(line.back()));
            if (!row[c].isNull() && !row[c].isNumeric()) numeric[c] = false;
        }
        text.push_back(std::move(line));
    }
    std::string head, rule;
    for (std::size_t c = 0; c < n; ++c) {
        head += (c ? " " : "") + padded(r.columns[c], w[c], false);
        rule += (c ? " " : "") + std::string(w[c], '-');
    }
    while (!head.empty() && head.back() == ' ') head.pop_back();
    out << head << "\n" << rule << "\n";
    for (const auto& line : text) {
        std::string s;
        for (std::size_t c = 0; c < n; ++c) s += (c ? " " : "") + padded(line[c], w[c], numeric[c]);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        out << s << "\n";
    }
    out << "\n" << r.rows.size() << (r.rows.size() == 1 ? " row selected." : " rows selected.") << "\n\n";
}

}  // namespace

int RunScript(Engine& engine, std::string_view script, std::ostream& out, const std::atomic<bool>* stop, bool transactional) {
    int failures = 0;
    std::vector<db::oracle::ScriptStatement> statements;
    try {
        statements = db::oracle::SplitScript(script);
    } catch (const core::DatabaseError& e) {
        out << e.message() << "\n\n";
        return 1;
    }
    for (const auto& st : statements) {
        // Looked at between statements only; the failures counted so far are still returned.
        if (stop && stop->load()) break;
        try {
            if (transactional) {
                using Kind = db::oracle::StatementKind;
                // Translated inside the try, so a statement that does not parse is reported as its
                // own failure. Queries neither commit nor open a transaction.
                Kind k = engine.translate(st.text)->kind;
                if (k == Kind::Ddl || k == Kind::CreateSequence) engine.commit();
                else if (k == Kind::Dml || k == Kind::Merge || k == Kind::Block) engine.begin();
            }
            Result r = engine.run(st.text);
            auto kind = engine.translate(st.text)->kind;
            if (r.isQuery) printRows(r, engine.session().nls, out);
            else if (kind == db::oracle::StatementKind::Block) out << "PL/SQL procedure successfully completed.\n\n";
            else if (kind == db::oracle::StatementKind::Commit) out << "Commit complete.\n\n";
            else if (kind == db::oracle::StatementKind::Rollback) out << "Rollback complete.\n\n";
            else if (kind == db::oracle::StatementKind::Savepoint) out << "Savepoint created.\n\n";
            else if (kind == db::oracle::StatementKind::Dml || kind == db::oracle::StatementKind::Merge)
                out << r.rowsAffected << (r.rowsAffected == 1 ? " row affected.\n\n" : " rows affected.\n\n");
            else out << "Statement processed.\n\n";
        } catch (const core::DatabaseError& e) {
            ++failures;
            out << e.message() << "\n\n";
        } catch (const std::exception& e) {
            // Whatever failed, the script goes on with the next statement.
            ++failures;
            out << "ORA-00600: internal error code, arguments: [" << e.what() << "]\n\n";
        }
        // Done after the catches, so text a block left in the session before failing is printed
        // too. Erasing it keeps it from showing again after the next statement.
        auto& attrs = engine.session().attributes;
        auto it = attrs.find("DBMS_OUTPUT");
        if (it != attrs.end()) {
            out << it->second.toString() << "\n";
            attrs.erase(it);
        }
    }
    return failures;
}

}  // namespace server
