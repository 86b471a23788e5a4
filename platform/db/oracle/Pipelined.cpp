#include "platform/db/oracle/Pipelined.h"

#include <sqlite3.h>
#include <cstring>
#include <string>
#include <unordered_map>
#include "platform/db/oracle/Functions.h"

namespace db::oracle {
namespace {

struct Module {
    sqlite3_module module{};
    Engine* engine;
    std::shared_ptr<const Routine> routine;
};

struct Table {
    sqlite3_vtab base{};
    Module* owner;
};

struct Cursor {
    sqlite3_vtab_cursor base{};
    Rows own;
    const Rows* rows = &own;
    Args args;
    std::size_t at = 0;
    // One statement's calls (the cursor lives as long as one run of it): after the first,
    // every value's rows at once when the routine gives them so (Routine::rowsByFirst).
    int calls = 0;
    std::string batchFor;  // the other arguments `batch` was made for
    bool batched = false;
    std::unordered_map<std::string, Rows> batch;
};

const Rows kNoRows;

// The other arguments than the first, as one text.
std::string OtherArgs(const Args& args) {
    std::string out;
    for (std::size_t i = 1; i < args.size(); ++i) {
        out += RowsKey(args[i]);
        out += '\0';
    }
    return out;
}

int xConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** err) {
    auto* m = static_cast<Module*>(aux);
    std::string ddl = "CREATE TABLE x(";
    for (std::size_t i = 0; i < m->routine->columns.size(); ++i) ddl += (i ? ", " : "") + m->routine->columns[i];
    for (int i = 0; i < m->routine->maxArgs; ++i) ddl += ", ARG" + std::to_string(i + 1) + " HIDDEN";
    ddl += ")";
    int rc = sqlite3_declare_vtab(db, ddl.c_str());
    if (rc != SQLITE_OK) {
        *err = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    auto* t = new Table();
    t->owner = m;
    *out = &t->base;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* v) {
    delete reinterpret_cast<Table*>(v);
    return SQLITE_OK;
}

// Every argument must be given as an equality on its hidden column.
int xBestIndex(sqlite3_vtab* v, sqlite3_index_info* info) {
    auto* t = reinterpret_cast<Table*>(v);
    int ncols = static_cast<int>(t->owner->routine->columns.size());
    int found = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn < ncols || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (!c.usable) return SQLITE_CONSTRAINT;
        info->aConstraintUsage[i].argvIndex = c.iColumn - ncols + 1;
        info->aConstraintUsage[i].omit = 1;
        found |= 1 << (c.iColumn - ncols);
    }
    int need = (1 << t->owner->routine->minArgs) - 1;
    if ((found & need) != need) return SQLITE_CONSTRAINT;
    info->idxNum = found;
    info->estimatedCost = 1000;
    info->estimatedRows = 100;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = &(new Cursor())->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* c) {
    delete reinterpret_cast<Cursor*>(c);
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor* cur, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* c = reinterpret_cast<Cursor*>(cur);
    auto* t = reinterpret_cast<Table*>(cur->pVtab);
    const auto& r = *t->owner->routine;
    c->args.assign(static_cast<std::size_t>(r.maxArgs), core::Variant(core::Null));
    int k = 0;
    for (int i = 0; i < r.maxArgs && k < argc; ++i)
        if (idxNum & (1 << i)) c->args[static_cast<std::size_t>(i)] = FromSqlite(argv[k++]);
    c->at = 0;
    try {
        if (r.rowsByFirst && ++c->calls > 1) {
            const std::string others = OtherArgs(c->args);
            if (!c->batched || c->batchFor != others) {
                Args all = c->args;
                all[0] = core::Variant(core::Null);
                c->batch = r.rowsByFirst(*t->owner->engine, all);
                c->batchFor = others;
                c->batched = true;
            }
            auto it = c->batch.find(RowsKey(c->args[0]));
            c->rows = it == c->batch.end() ? &kNoRows : &it->second;
        } else {
            c->own = r.rows(*t->owner->engine, c->args);
            c->rows = &c->own;
        }
    } catch (const std::exception& e) {
        sqlite3_free(cur->pVtab->zErrMsg);
        cur->pVtab->zErrMsg = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* cur) {
    ++reinterpret_cast<Cursor*>(cur)->at;
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* cur) {
    auto* c = reinterpret_cast<Cursor*>(cur);
    return c->at >= c->rows->size();
}

int xColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int col) {
    auto* c = reinterpret_cast<Cursor*>(cur);
    auto* t = reinterpret_cast<Table*>(cur->pVtab);
    std::size_t ncols = t->owner->routine->columns.size();
    if (static_cast<std::size_t>(col) >= ncols) {
        SetResult(ctx, c->args[static_cast<std::size_t>(col) - ncols]);
        return SQLITE_OK;
    }
    const auto& row = (*c->rows)[c->at];
    SetResult(ctx, static_cast<std::size_t>(col) < row.size() ? row[static_cast<std::size_t>(col)] : core::Variant(core::Null));
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<Cursor*>(cur)->at);
    return SQLITE_OK;
}

void destroyModule(void* p) { delete static_cast<Module*>(p); }

}  // namespace

void RegisterPipelined(sqlite3* db, Engine* engine, std::shared_ptr<const Routine> routine) {
    auto* m = new Module();
    m->engine = engine;
    m->routine = std::move(routine);
    m->module.iVersion = 0;
    m->module.xConnect = xConnect;
    m->module.xBestIndex = xBestIndex;
    m->module.xDisconnect = xDisconnect;
    m->module.xOpen = xOpen;
    m->module.xClose = xClose;
    m->module.xFilter = xFilter;
    m->module.xNext = xNext;
    m->module.xEof = xEof;
    m->module.xColumn = xColumn;
    m->module.xRowid = xRowid;
    std::string name = StoredRoutineName(m->routine->name);
    sqlite3_create_module_v2(db, name.c_str(), &m->module, m, destroyModule);
}

}  // namespace db::oracle
