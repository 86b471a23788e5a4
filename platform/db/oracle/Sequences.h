// Sequence numbers that no rollback takes back, as Oracle's: the counters live in a file of
// their own beside the database ("<database>-seq"), written in a transaction of their own, so
// a number once handed out is never handed out again, whatever becomes of the transaction that
// drew it, and two processes drawing at once each get their own. The sequence's definition
// (start, increment, limits, CYCLE) stays in the database's ORA_SEQUENCE.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace db::oracle {

struct SequenceDef {
    std::int64_t lastValue = 0;  // as defined (START WITH less one INCREMENT), or as last drawn
    std::int64_t increment = 1;
    std::optional<std::int64_t> minValue, maxValue;
    bool cycle = false;
};

class SequenceStore {
public:
    // The store of the database `db` is open on; null for a database without a file (the
    // counters then stay in ORA_SEQUENCE).
    static std::shared_ptr<SequenceStore> For(sqlite3* db);
    // Removes the counter files of the database at `path`.
    static void RemoveFiles(const std::string& path);

    explicit SequenceStore(std::string path);
    ~SequenceStore();
    SequenceStore(const SequenceStore&) = delete;
    SequenceStore& operator=(const SequenceStore&) = delete;

    // Draws the next value of `name` (ORA-08004 past a limit without CYCLE).
    std::int64_t next(const std::string& name, const SequenceDef& def);
    // A sequence created or dropped starts over from its definition.
    void forget(const std::string& name);

private:
    void open();
    std::string path_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    unsigned long inode_ = 0;
};

// The value after `last` by the definition; ORA-08004 past a limit without CYCLE.
std::int64_t NextSequenceValue(const std::string& name, std::int64_t last, const SequenceDef& def);

}  // namespace db::oracle
