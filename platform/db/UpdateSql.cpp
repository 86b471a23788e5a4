#include "platform/db/UpdateSql.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

namespace db {
namespace {

// An UPDATE or DELETE statement (a block's count says nothing about the row).
bool isPlainDml(const std::string& sql) {
    std::size_t i = 0;
    for (;;) {
        while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
        if (sql.compare(i, 2, "/*") == 0) {
            auto end = sql.find("*/", i + 2);
            if (end == std::string::npos) return false;
            i = end + 2;
        } else if (sql.compare(i, 2, "--") == 0) {
            auto end = sql.find('\n', i);
            if (end == std::string::npos) return false;
            i = end + 1;
        } else {
            break;
        }
    }
    std::string word;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
    return word == "UPDATE" || word == "DELETE";
}

// Where each top-level word of an UPDATE starts: quotes, comments and parentheses are skipped.
struct Piece {
    std::size_t begin, end;
};

std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// Splits `sql` at top level: the positions of the words SET, WHERE and RETURNING and of the
// commas between SET and WHERE. False for text this reading does not understand.
bool scanUpdate(const std::string& sql, std::size_t& set, std::size_t& where, std::size_t& end, std::vector<std::size_t>& commas) {
    set = where = std::string::npos;
    end = sql.size();
    int depth = 0;
    for (std::size_t i = 0; i < sql.size();) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            auto close = sql.find(c, i + 1);
            if (close == std::string::npos) return false;
            i = close + 1;
        } else if (sql.compare(i, 2, "--") == 0) {
            auto nl = sql.find('\n', i);
            i = nl == std::string::npos ? sql.size() : nl + 1;
        } else if (sql.compare(i, 2, "/*") == 0) {
            auto close = sql.find("*/", i + 2);
            if (close == std::string::npos) return false;
            i = close + 2;
        } else if (c == '(') {
            ++depth, ++i;
        } else if (c == ')') {
            --depth, ++i;
        } else if (c == ',' && depth == 0) {
            if (set != std::string::npos && where == std::string::npos) commas.push_back(i);
            ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':') {
            std::size_t j = i + 1;
            while (j < sql.size() && IsBindNameChar(sql[j])) ++j;
            if (depth == 0 && c != ':') {
                std::string word = UpperCase(std::string_view(sql).substr(i, j - i));
                if (word == "SET" && set == std::string::npos) set = i;
                else if (word == "WHERE" && set != std::string::npos && where == std::string::npos) where = i;
                else if (word == "RETURNING" && where != std::string::npos) {
                    end = i;
                    break;
                }
            }
            i = j;
        } else {
            ++i;
        }
    }
    return set != std::string::npos && where != std::string::npos;
}

// Two readings of one column agree. A query may read NULL as zero or empty (NVL), and money
// fields hold four decimals of what the column keeps.
bool sameValue(const Field& field, const core::Variant& read, const core::Variant& now) {
    if (read.isNullOrEmpty() || now.isNullOrEmpty()) {
        auto blank = [](const core::Variant& v) {
            if (v.isNullOrEmpty()) return true;
            if (v.isString()) return std::get<std::string>(v.raw()).empty();
            try {
                return v.isNumeric() && v.toDouble() == 0;
            } catch (const core::ConvertError&) {
                return false;
            }
        };
        return blank(read) && blank(now);
    }
    try {
        if (read.isNumeric() || field.DataType() == FieldType::DateTime || read.type() == core::VarType::Date) {
            if (now.isString() && !read.isString() && field.DataType() != FieldType::DateTime) return now.toString() == read.toString();
            double a = field.DataType() == FieldType::DateTime ? read.toDateTime().value : read.toDouble();
            double b = field.DataType() == FieldType::DateTime ? now.toDateTime().value : now.toDouble();
            if (field.DataType() == FieldType::Currency) return std::llround(a * 10000) == std::llround(b * 10000);
            if (field.DataType() == FieldType::DateTime) return std::fabs(a - b) < 0.5 / 86400;
            return a == b || std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
        }
    } catch (const core::ConvertError&) {
    }
    return read.toString() == now.toString();
}

// The binds a guarded modify adds for the values read ("CHECK_READ_n"), never a field's name.
constexpr std::string_view kReadBind = "CHECK_READ_";

// The field a bind takes its value from: OLD_ first, as the original reads it; a field really
// named OLD_X still binds.
const Field* FieldOfBind(DataSet& dataSet, const std::string& name, bool& old) {
    const Field* field = nullptr;
    old = false;
    if (name.size() > 4 && name.compare(0, 4, "OLD_") == 0) {
        field = dataSet.FindField(std::string_view(name).substr(4));
        old = field != nullptr;
    }
    return field ? field : &dataSet.FieldByName(name);
}

void bindRow(Statement& s, DataSet& dataSet) {
    for (const std::string& name : s.paramNames()) {
        bool old = false;
        const Field* field = FieldOfBind(dataSet, name, old);
        const core::Variant& v = old ? field->OldValue() : field->NewValue();
        if (v.isString() && std::get<std::string>(v.raw()).empty())
            s.bind(name, core::Variant(core::Null));
        else if (field->DataType() == FieldType::Blob && v.isString())
            s.bindBlob(name, std::get<std::string>(v.raw()));
        else
            s.bind(name, v);
    }
}

// A modify statement taken apart: "UPDATE table SET column = value, ... WHERE condition".
struct ModifyParts {
    struct Assignment {
        std::string column;
        std::string value;  // "NVL(:FIELD, default)" given as ":FIELD"
        bool withDefault;
    };
    std::string table;  // without its comments (the program tag)
    std::string condition;
    std::size_t conditionBegin = 0, conditionEnd = 0;
    std::vector<Assignment> assignments;  // a plain column on the left; other assignments left out
};

bool SplitModify(const std::string& sql, ModifyParts& out) {
    std::size_t set, where, end;
    std::vector<std::size_t> commas;
    if (!scanUpdate(sql, set, where, end, commas)) return false;
    std::size_t update = UpperCase(sql).find("UPDATE");
    if (update == std::string::npos || update + 6 > set) return false;
    std::string table = std::string(std::string_view(sql).substr(update + 6, set - update - 6));
    for (auto open = table.find("/*"); open != std::string::npos; open = table.find("/*")) {
        auto close = table.find("*/", open + 2);
        table.erase(open, close == std::string::npos ? std::string::npos : close + 2 - open);
    }
    out.table = trimmed(table);
    out.condition = trimmed(std::string_view(sql).substr(where + 5, end - where - 5));
    out.conditionBegin = where + 5;
    out.conditionEnd = end;
    out.assignments.clear();
    commas.push_back(where);
    std::size_t from = set + 3;
    for (std::size_t comma : commas) {
        std::string assignment = trimmed(std::string_view(sql).substr(from, comma - from));
        from = comma + 1;
        auto eq = assignment.find('=');
        if (eq == std::string::npos) continue;
        std::string column = trimmed(std::string_view(assignment).substr(0, eq));
        std::string value = trimmed(std::string_view(assignment).substr(eq + 1));
        if (column.empty() || column.find_first_of("(), ") != std::string::npos) continue;
        // "NVL(:FIELD, default)" writes the field too (its default only where the field is empty).
        bool withDefault = false;
        if (UpperCase(std::string_view(value).substr(0, 4)) == "NVL(") {
            std::string inner = trimmed(std::string_view(value).substr(4));
            auto c = inner.find(',');
            if (c == std::string::npos || value.back() != ')') continue;
            value = trimmed(std::string_view(inner).substr(0, c));
            withDefault = true;
        }
        out.assignments.push_back({std::move(column), std::move(value), withDefault});
    }
    return true;
}

}  // namespace

std::string UpdateSql::describe(DataSet& dataSet, const std::string& table, const std::string& where) const {
    if (RecordName) {
        std::string name = RecordName(dataSet);
        if (!name.empty()) return name;
    }
    // The key as the statement finds the row: "ORVEK_VEN.PEDIDO (NUMERO = 1010)".
    std::string keys;
    ParsedSql binds = ParseSqlParams(where);
    for (const std::string& name : binds.names) {
        const Field* field = nullptr;
        if (name.size() > 4 && name.compare(0, 4, "OLD_") == 0) field = dataSet.FindField(std::string_view(name).substr(4));
        if (!field) field = dataSet.FindField(name);
        if (!field) continue;
        core::Variant v = field->OldValue();
        if (!keys.empty()) keys += ", ";
        keys += field->FieldName() + " = " + (v.isNullOrEmpty() ? std::string("NULL") : v.toString());
    }
    return "O registro " + table + (keys.empty() ? "" : " (" + keys + ")");
}

bool UpdateSql::checkedColumns(DataSet& dataSet, const std::string& sql, Checked& out) {
    // The statement is read and its fields found once for all the rows of a save; a reopened
    // dataset that made its fields anew, another text or other unchecked columns read it again.
    // The NVL defaults depend on the row.
    if (parsedSql_ != sql || parsedFor_ != &dataSet || parsedUnchecked_ != UncheckedColumns ||
        parsed_.fieldsVersion != dataSet.FieldsVersion()) {
        parsed_ = Parsed{};
        parsedSql_ = sql;
        parsedFor_ = &dataSet;
        parsedUnchecked_ = UncheckedColumns;
        parseChecked(dataSet, sql);
    }
    if (!parsed_.valid) return false;
    out.parsed = &parsed_;
    const std::size_t count = parsed_.columns.size();
    out.compared.assign(count, '0');
    out.columns.clear();
    out.fields.clear();
    out.read.resize(count);
    out.written.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Parsed::Column& c = parsed_.columns[i];
        const core::Variant& read = c.field->OldValue();
        const core::Variant& written = c.field->NewValue();
        out.read[i] = &read;
        out.written[i] = &written;
        if (c.withDefault && read.isNullOrEmpty()) continue;  // read empty: the column holds the default
        out.compared[i] = read.type() == written.type() && read.raw() == written.raw() ? '2' : '1';
        out.columns.push_back(&c.name);
        out.fields.push_back(c.field);
    }
    return !out.columns.empty();
}

void UpdateSql::parseChecked(DataSet& dataSet, const std::string& sql) {
    parsed_.fieldsVersion = dataSet.FieldsVersion();
    ModifyParts parts;
    if (!SplitModify(sql, parts)) return;
    parsed_.valid = true;
    parsed_.table = parts.table;
    parsed_.condition = parts.condition;
    parsed_.conditionBegin = parts.conditionBegin;
    parsed_.conditionEnd = parts.conditionEnd;
    // Each "COLUMN = :FIELD" the statement writes is compared with what the row was read with;
    // other assignments (expressions, old values) write what they compute.
    for (const ModifyParts::Assignment& a : parts.assignments) {
        const std::string& value = a.value;
        if (value.size() < 2 || value[0] != ':' || value[1] == ':') continue;
        std::string bind = UpperCase(std::string_view(value).substr(1));
        if (!std::all_of(bind.begin(), bind.end(), [](char c) { return IsBindNameChar(c); })) continue;
        if (bind.size() > 4 && bind.compare(0, 4, "OLD_") == 0 && dataSet.FindField(std::string_view(bind).substr(4))) continue;
        const Field* field = dataSet.FindField(bind);
        if (!field || field->Kind() != FieldKind::Data || field->DataType() == FieldType::Blob) continue;
        if (std::any_of(UncheckedColumns.begin(), UncheckedColumns.end(),
                        [&](const std::string& c) { return UpperCase(c) == UpperCase(a.column); }))
            continue;
        parsed_.columns.push_back({a.column, field, a.withDefault});
        parsed_.binds.push_back(value);
    }
}

void UpdateSql::checkUnchanged(DataSet& dataSet, Database& db, const std::string& sql) {
    Checked& checked = checked_;  // kept: a save's rows reuse its room
    if (!checkedColumns(dataSet, sql, checked)) return;
    const std::vector<const std::string*>& columns = checked.columns;
    const std::vector<const Field*>& fields = checked.fields;
    const std::string& table = checked.parsed->table;
    const std::string& condition = checked.parsed->condition;
    std::string select = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) select += (i ? ", " : "") + *columns[i];
    // FOR UPDATE holds the row until the save ends, so nobody writes it between this reading
    // and the modify (the wait is the database's lock wait, not a failure at first sight).
    select += " FROM " + table + " WHERE " + condition + db.Handle()->lockRowsClause();
    StatementPtr s = db.Handle()->prepare(select);
    bindRow(*s, dataSet);
    s->execute();
    // Read to the end before deciding: a statement left in the middle of its rows would keep the
    // session's reading where it was, and its next write could not move on to the last commit.
    std::vector<std::vector<core::Variant>> rows;
    while (s->next()) {
        std::vector<core::Variant>& row = rows.emplace_back();
        for (std::size_t i = 0; i < columns.size(); ++i) row.push_back(s->column(static_cast<int>(i)));
    }
    const bool found = !rows.empty();
    for (const std::vector<core::Variant>& row : rows) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const core::Variant& now = row[i];
            // Unchanged since read, or already what this modify writes: nothing is lost.
            if (sameValue(*fields[i], fields[i]->OldValue(), now) || sameValue(*fields[i], fields[i]->NewValue(), now)) continue;
            // The field as the screen names it; a column's name means nothing to the user.
            const std::string& caption = fields[i]->DisplayLabel;
            throw core::DatabaseError(
                kRowChanged, describe(dataSet, table, condition) + " foi alterado por outro usuário depois de lido" +
                                 (caption.empty() ? std::string() : " (" + caption + ")") +
                                 ". Nada foi gravado; as suas alterações continuam na tela.");
        }
    }
    if (!found) throw core::DatabaseError(kNoRowAffected, RowGoneMessage(dataSet));
}

bool UpdateSql::guardedModify(DataSet& dataSet, Database& db, const std::string& sql) {
    Checked& checked = checked_;  // kept: a save's rows reuse its room
    if (!checkedColumns(dataSet, sql, checked)) return false;
    // Rows of one save compare the same columns but for the odd one read empty: the text is
    // made once per set of columns, so each row finds its statement prepared.
    Parsed::Guarded& g = parsed_.guarded[checked.compared];
    if (g.text.empty()) {
        // A column whose field was not changed is compared with its own bind: no value more.
        std::string guard;
        for (std::size_t i = 0, n = 0; i < checked.compared.size(); ++i) {
            if (checked.compared[i] == '0') continue;
            const std::string& c = parsed_.columns[i].name;
            const std::string bind = checked.compared[i] == '2' ? parsed_.binds[i] : ":" + std::string(kReadBind) + std::to_string(n);
            guard += " AND (" + c + " = " + bind + " OR (" + c + " IS NULL AND " + bind + " IS NULL))";
            ++n;
        }
        const std::size_t begin = parsed_.conditionBegin, end = parsed_.conditionEnd;
        g.text = sql.substr(0, begin) + " (" + sql.substr(begin, end - begin) + ")" + guard + " " + sql.substr(end);
        g.hash = std::hash<std::string>{}(g.text);
    }
    StatementPtr s = db.Handle()->prepare(g.text, g.hash);
    const std::vector<std::string>& names = s->paramNames();
    if (!g.planned || g.binds.size() != names.size()) {
        // Which field and which of its values each bind takes, found once by its name (as
        // bindRow finds it); the values read of the compared columns are "CHECK_READ_n".
        g.planned = false;
        g.binds.clear();
        for (const std::string& name : names) {
            if (name.compare(0, kReadBind.size(), kReadBind) == 0) {
                std::size_t n = 0;
                for (std::size_t k = kReadBind.size(); k < name.size(); ++k) n = n * 10 + static_cast<std::size_t>(name[k] - '0');
                g.binds.push_back({checked.fields.at(n), true});
                continue;
            }
            bool old = false;
            const Field* field = FieldOfBind(dataSet, name, old);
            g.binds.push_back({field, old});
        }
        for (Parsed::Bind& b : g.binds) {
            for (std::size_t i = 0; i < parsed_.columns.size(); ++i)
                if (parsed_.columns[i].field == b.field) b.column = static_cast<int>(i);
        }
        g.planned = true;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Parsed::Bind& b = g.binds[i];
        const core::Variant& v = b.column >= 0 ? *(b.old ? checked.read : checked.written)[static_cast<std::size_t>(b.column)]
                                               : b.old ? b.field->OldValue() : b.field->NewValue();
        if (v.isString() && std::get<std::string>(v.raw()).empty())
            s->bindIndex(i, core::Variant(core::Null));
        else if (b.field->DataType() == FieldType::Blob && v.isString())
            s->bindBlob(names[i], std::get<std::string>(v.raw()));
        else
            s->bindIndex(i, v);
    }
    s->execute();
    return s->rowsAffected() > 0;
}

std::vector<std::string> UpdateSql::KeyFields(const DataSet& dataSet) const {
    std::vector<std::string> keys;
    std::string sql = ModifySQL.joined();
    std::size_t set, where, end;
    std::vector<std::size_t> commas;
    if (!scanUpdate(sql, set, where, end, commas)) return keys;
    for (const std::string& name : ParseSqlParams(sql.substr(where, end - where)).names) {
        const Field* field = nullptr;
        if (name.size() > 4 && name.compare(0, 4, "OLD_") == 0) field = dataSet.FindField(std::string_view(name).substr(4));
        if (!field) field = dataSet.FindField(name);
        if (field && std::find(keys.begin(), keys.end(), field->FieldName()) == keys.end()) keys.push_back(field->FieldName());
    }
    return keys;
}

std::string UpdateSql::FetchRowStatement(bool fromModify) const {
    if (!fromModify && !FetchRowSQL.empty()) return FetchRowSQL.joined();
    const std::string sql = ModifySQL.joined();
    ModifyParts parts;
    if (!isPlainDml(sql) || !SplitModify(sql, parts)) return {};
    // Each "COLUMN = :FIELD" (or NVL(:FIELD, default)) is read back as the field it is written from.
    std::string columns;
    for (const ModifyParts::Assignment& a : parts.assignments) {
        const std::string& value = a.value;
        if (value.size() < 2 || value[0] != ':' || value[1] == ':') continue;
        std::string field = value.substr(1);
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
        else if (!std::all_of(field.begin(), field.end(), [](char c) { return IsBindNameChar(c); })) continue;
        if (field.empty() || field.find('"') != std::string::npos) continue;
        if (UpperCase(field).compare(0, 4, "OLD_") == 0) continue;
        columns += (columns.empty() ? "" : ", ") + a.column + " \"" + field + "\"";
    }
    if (columns.empty()) return {};
    return "SELECT " + columns + " FROM " + parts.table + " WHERE " + parts.condition;
}

std::string UpdateSql::RowGoneMessage(DataSet& dataSet) const {
    ModifyParts parts;
    SplitModify(ModifySQL.joined(), parts);
    return describe(dataSet, parts.table, parts.condition) + " foi excluído por outro usuário depois de lido. Nada foi gravado.";
}

bool UpdateSql::Stores(const Field& field) const {
    const std::string from = ModifySQL.joined() + "\n;\n" + InsertSQL.joined();
    if (from != storedFrom_) {
        storedFrom_ = from;
        stored_.clear();
        for (const std::string& name : ParseSqlParams(ModifySQL.joined()).names)
            if (name.compare(0, 4, "OLD_") != 0) stored_.push_back(name);
        for (const std::string& name : ParseSqlParams(InsertSQL.joined()).names)
            if (name.compare(0, 4, "OLD_") != 0) stored_.push_back(name);
    }
    if (stored_.empty()) return true;
    const std::string name = UpperCase(field.FieldName());
    return std::find(stored_.begin(), stored_.end(), name) != stored_.end();
}

Lines& UpdateSql::SQL(UpdateKind kind) {
    switch (kind) {
    case UpdateKind::Modify: return ModifySQL;
    case UpdateKind::Insert: return InsertSQL;
    case UpdateKind::Delete: return DeleteSQL;
    }
    return ModifySQL;
}

void UpdateSql::Apply(UpdateKind kind) {
    if (!dataSet_) throw core::Exception("Update object has no dataset");
    Apply(kind, *dataSet_);
}

void UpdateSql::Apply(UpdateKind kind, DataSet& dataSet) {
    dataSet_ = &dataSet;
    std::string sql = SQL(kind).joined();
    auto* query = dynamic_cast<Query*>(&dataSet);
    if (!query) dataSet.Error("Update object needs a query on a database");
    Database& db = query->GetDatabase();
    db.Open();
    bool dml = isPlainDml(sql);
    if (kind == UpdateKind::Modify && dml && CheckChanges) {
        // On the embedded engine the check rides in the modify's own WHERE: one statement per row.
        // Only when it finds no row are the row's columns locked and compared, to tell another
        // desk's change from a deletion, or from a reading that differs only in form (NULL read
        // as 0), which the comparison lets through to the plain modify below.
        if (db.Handle()->driverName() == "embedded" && guardedModify(dataSet, db, sql)) return;
        checkUnchanged(dataSet, db, sql);
    }
    StatementPtr s = db.Handle()->prepare(sql);
    bindRow(*s, dataSet);
    s->execute();
    // A modify or delete that found no row lost the edit (another session deleted or changed
    // the key meanwhile): that is a failure, so the save rolls back instead of reporting it done.
    if ((kind == UpdateKind::Modify || kind == UpdateKind::Delete) && s->rowsAffected() == 0 && dml)
        throw core::DatabaseError(kNoRowAffected, "Registro alterado ou excluído por outro usuário: nenhuma linha foi gravada.");
}

}  // namespace db
