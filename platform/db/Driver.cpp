#include "platform/db/Driver.h"

#include <cctype>
#include <list>
#include <mutex>
#include "platform/core/Exceptions.h"
#include "platform/db/SqlText.h"

namespace db {

// Idle statements by SQL text. A handful per text is plenty: one per query open at once. When
// full, the statement idle the longest goes: texts run once (literals in them) must not keep
// the statements run over and over from being kept.
struct StatementCache {
    static constexpr size_t kMaxIdle = 256;
    std::list<std::unique_ptr<Statement>> recent;  // most recently returned first
    // By the hash of the text, which each statement made once; the text itself decides.
    std::unordered_multimap<std::size_t, std::list<std::unique_ptr<Statement>>::iterator> idle;

    void put(std::unique_ptr<Statement> s) {
        recent.push_front(std::move(s));
        idle.emplace(recent.front()->sqlHash(), recent.begin());
        if (recent.size() > kMaxIdle) {
            auto oldest = std::prev(recent.end());
            auto range = idle.equal_range((*oldest)->sqlHash());
            for (auto it = range.first; it != range.second; ++it)
                if (it->second == oldest) {
                    idle.erase(it);
                    break;
                }
            recent.erase(oldest);
        }
    }
    std::unique_ptr<Statement> take(const std::string& sql, std::size_t hash) {
        auto range = idle.equal_range(hash);
        for (auto it = range.first; it != range.second; ++it) {
            if ((*it->second)->sql() != sql) continue;
            std::unique_ptr<Statement> s = std::move(*it->second);
            recent.erase(it->second);
            idle.erase(it);
            return s;
        }
        return nullptr;
    }
    void clear() {
        idle.clear();
        recent.clear();
    }
};

const char* FieldTypeName(FieldType t) {
    switch (t) {
    case FieldType::Unknown: return "Unknown";
    case FieldType::String: return "String";
    case FieldType::Integer: return "Integer";
    case FieldType::Float: return "Float";
    case FieldType::Currency: return "Currency";
    case FieldType::DateTime: return "DateTime";
    case FieldType::Blob: return "Blob";
    case FieldType::Memo: return "Memo";
    case FieldType::Boolean: return "Boolean";
    }
    return "?";
}

FieldType FieldTypeFromDecl(std::string_view declaredType) {
    std::string d = UpperCase(declaredType);
    if (d.empty()) return FieldType::Unknown;
    auto has = [&](std::string_view w) { return d.find(w) != std::string::npos; };
    if (has("DATE") || has("TIME")) return FieldType::DateTime;
    if (has("BLOB") || has("RAW") || has("BINARY")) return FieldType::Blob;
    if (has("CLOB") || d == "LONG" || d == "TEXT") return FieldType::Memo;
    if (has("CHAR") || has("STRING")) return FieldType::String;
    if (has("BOOL")) return FieldType::Boolean;
    if (has("INT")) return FieldType::Integer;
    if (has("NUMBER") || has("NUMERIC") || has("DECIMAL")) {
        // NUMBER(p) and NUMBER(p,0) hold integers; NUMBER and NUMBER(p,s) may hold fractions.
        size_t open = d.find('(');
        if (open == std::string::npos) return FieldType::Float;
        size_t comma = d.find(',', open);
        if (comma == std::string::npos) return FieldType::Integer;
        size_t k = comma + 1;
        while (k < d.size() && d[k] == ' ') ++k;
        return (k < d.size() && d[k] == '0' && (k + 1 >= d.size() || !isdigit(static_cast<unsigned char>(d[k + 1]))))
                   ? FieldType::Integer
                   : FieldType::Float;
    }
    if (has("REAL") || has("FLOA") || has("DOUB")) return FieldType::Float;
    return FieldType::String;
}

int FieldSizeFromDecl(std::string_view declaredType) {
    size_t open = declaredType.find('(');
    if (open == std::string_view::npos) return 0;
    int size = 0;
    for (size_t i = open + 1; i < declaredType.size() && std::isdigit(static_cast<unsigned char>(declaredType[i])); ++i)
        size = size * 10 + (declaredType[i] - '0');
    return size;
}

std::optional<std::string> FindParam(const ParamList& params, std::string_view name) {
    for (const auto& [n, v] : params)
        if (SameText(n, name)) return v;
    return std::nullopt;
}

void StatementRelease::operator()(Statement* s) const {
    std::unique_ptr<Statement> owned(s);
    auto cache = cache_.lock();
    if (!cache) return;
    cache->put(std::move(owned));
}

Connection::Connection() : cache_(std::make_shared<StatementCache>()) {}

Connection::~Connection() = default;

StatementPtr Connection::prepare(const std::string& sql) { return prepare(sql, std::hash<std::string>{}(sql)); }

StatementPtr Connection::prepare(const std::string& sql, std::size_t sqlHash) {
    if (std::unique_ptr<Statement> s = cache_->take(sql, sqlHash)) {
        s->clearBindings();
        return StatementPtr(s.release(), StatementRelease(cache_));
    }
    return StatementPtr(createStatement(sql).release(), StatementRelease(cache_));
}

void Connection::clearStatementCache() { cache_->clear(); }

core::Variant Connection::attribute(std::string_view name) const {
    auto it = attributes_.find(UpperCase(name));
    return it == attributes_.end() ? core::Variant() : it->second;
}

void Connection::setAttribute(std::string_view name, core::Variant value) {
    attributes_[UpperCase(name)] = std::move(value);
}

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<Driver>> drivers;
};

Registry& registry() {
    static Registry r;
    return r;
}

std::shared_ptr<Driver> find(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto& d : r.drivers)
        if (SameText(d->name(), name)) return d;
    return nullptr;
}

}  // namespace

void RegisterDriver(std::shared_ptr<Driver> driver) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto& d : r.drivers) {
        if (SameText(d->name(), driver->name())) {
            d = std::move(driver);
            return;
        }
    }
    r.drivers.push_back(std::move(driver));
}

std::shared_ptr<Driver> FindDriver(std::string_view name) {
    auto d = find(name);
    if (!d) throw core::Exception("Driver not found: " + std::string(name));
    return d;
}

bool HasDriver(std::string_view name) { return find(name) != nullptr; }

std::string DefaultDriverName() { return HasDriver("embedded") ? "embedded" : "sqlite"; }

}  // namespace db
