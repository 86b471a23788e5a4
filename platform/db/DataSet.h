// The row set behind a query (the original's TDataSet with the BDE's cached updates): rows
// read at open and held in memory, a current row, the browse/edit/insert states with their
// events, fields, locate and bookmarks, cached changes applied through an update object, and
// the change notifications that data sources pass to data-aware controls.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <utility>
#include <string_view>
#include <vector>
#include "platform/core/Variant.h"
#include "platform/db/Field.h"
#include "platform/db/PackedRow.h"
#include "platform/db/RowArena.h"

namespace db {

class DataSource;
class UpdateSql;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };
enum class UpdateStatus : std::uint8_t { Unmodified, Modified, Inserted, Deleted };
enum class UpdateKind { Modify, Insert, Delete };

// What a dataset tells its data sources (and they their controls).
enum class DataEvent {
    FieldChange,      // one field of the current row changed (the Field is given)
    RecordChange,     // the current row changed as a whole (edit began, post, cancel)
    DataSetChange,    // rows came or went: open, delete, insert, cancel of updates
    DataSetScroll,    // another row became current
    LayoutChange,     // the fields were rebuilt
    UpdateRecord,     // controls: write your pending text into the field now
    UpdateState,      // the state changed (browse, edit, insert, inactive)
    CheckBrowseMode,  // the dataset is about to leave edit or insert state
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

// Identifies a row for as long as it stays in the dataset (deleted rows and reopened datasets
// invalidate it).
struct Bookmark {
    std::uint64_t id = 0;
    bool valid() const { return id != 0; }
    friend bool operator==(Bookmark, Bookmark) = default;
};

class DataSet {
public:
    using Event = std::function<void(DataSet&)>;

    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // The component name, used in error texts ("MainTable: Field 'X' not found").
    std::string Name;
    // A result of wide rows is kept as read, each value in a cell of its own, while it takes no
    // more than this many bytes; a longer one is packed (see packedOf). A short result takes
    // little either way and is quicker to read and to walk as cells; a long one is held in a
    // fraction.
    std::size_t UnpackedBytes = 2 << 20;
    bool CachedUpdates = false;
    UpdateSql* UpdateObject = nullptr;

    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    Event BeforePost, AfterPost, BeforeCancel, AfterCancel;
    Event BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    Event OnNewRecord, OnCalcFields;

    // ---- opening ----
    void Open();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    DataSetState State() const { return state_; }

    // ---- navigation ----
    void First();
    void Last();
    void Next() {
        // A plain walk (nothing to tell, no scroll handlers) just steps; MoveBy does the rest.
        if (state_ == DataSetState::Browse && !eof_ && sources_.empty() && !BeforeScroll && !AfterScroll &&
            current_ + 1 < RecordCount()) {
            ++current_;
            syncRow();
            bof_ = false;
            return;
        }
        MoveBy(1);
    }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return rows_.empty(); }
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    int RecNo() const { return current_ + 1; }  // 1-based; 0 when empty
    void SetRecNo(int recNo);

    // ---- editing ----
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a changed row, cancels an unchanged one; nothing in browse state.
    void CheckBrowseMode();
    bool Modified() const { return modified_; }
    // A row holds a field the user changed (Field::SetValueByUser) that now differs from the
    // value read: the row being edited or inserted, or one posted and not yet applied.
    bool UserChanged() const;
    // What was written so far is no change of the user's (the screen wrote it while opening).
    void ForgetUserMarks();
    // The current row takes these stored values (read again from the database) as the values it
    // was read with. keepChanges: a field this screen changed keeps its change and the value it
    // was read with (a save still compares it with that); without it the row is exactly what is
    // stored.
    void TakeStored(const std::vector<std::pair<const Field*, core::Variant>>& stored, bool keepChanges);
    bool CanModify() const { return CachedUpdates || UpdateObject != nullptr; }

    // ---- fields ----
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    Field& Fields(int index) const;
    Field& FieldByName(std::string_view name) const;  // raises "Field 'X' not found"
    Field* FindField(std::string_view name) const;
    // Declares a field before opening: a data field binds to the result column of that name
    // and keeps its settings and handlers; calculated and lookup fields are filled for each
    // row (OnCalcFields, or the lookup).
    Field& AddField(std::string name, FieldType type, FieldKind kind = FieldKind::Data, int size = 0);
    // Changes whenever fields are made, dropped or retyped (an open, AddField) and is never the
    // same for two datasets: what keeps a dataset's fields may keep them while it stays.
    std::uint64_t FieldsVersion() const { return fieldsVersion_; }

    // ---- searching ----
    // Moves to the first row whose KeyFields (';'-separated) equal `values`; false, without
    // moving, when none does. Text compares by the options; other types by value.
    bool Locate(std::string_view keyFields, const std::vector<core::Variant>& values,
                LocateOptions options = {});
    bool Locate(std::string_view keyField, const core::Variant& value, LocateOptions options = {}) {
        return Locate(keyField, std::vector<core::Variant>{value}, options);
    }
    // The value of `resultField` in that row, without moving; Null when none matches.
    core::Variant Lookup(std::string_view keyFields, const std::vector<core::Variant>& values,
                         std::string_view resultField);

    Bookmark GetBookmark() const;
    void GotoBookmark(Bookmark bookmark);  // raises "Record not found" for a lost row
    bool BookmarkValid(Bookmark bookmark) const;

    // ---- cached updates ----
    bool UpdatesPending() const;
    // Writes every cached change through the update object, in the order the changes were
    // made. It neither commits nor forgets them: a failure raises and leaves them all pending.
    void ApplyUpdates();
    void CommitUpdates();  // the database took them: forget them
    void CancelUpdates();  // put every row back as it was read
    UpdateStatus GetUpdateStatus() const;  // of the current row

    // ---- notifications ----
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    void Resync() { notify(DataEvent::DataSetChange); }

    // Reading another row without moving (grids): the field's value or display text there.
    core::Variant ValueAt(int row, const Field& field) const;
    std::string DisplayTextAt(int row, const Field& field) const;

    // Error texts carry the component name, as the original's do.
    [[noreturn]] void Error(const std::string& message) const;

protected:
    // Rows read at open live in the dataset's arena: one allocation per many rows, all freed
    // together at close.
    using Values = std::pmr::vector<core::Variant>;
    // A shared_ptr kept out of line: nearly every record is never changed, and a large result
    // holds millions of them, so what only changed ones use takes one word instead of two.
    template <class T>
    class Shared {
    public:
        Shared() = default;
        Shared(std::nullptr_t) {}
        template <class U>
        Shared(std::shared_ptr<U> p) : p_(p ? new std::shared_ptr<T>(std::move(p)) : nullptr) {}
        Shared(const Shared& o) : p_(o.p_ ? new std::shared_ptr<T>(*o.p_) : nullptr) {}
        Shared(Shared&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
        Shared& operator=(Shared o) noexcept {
            std::swap(p_, o.p_);
            return *this;
        }
        ~Shared() { delete p_; }
        void reset() { Shared().swap(*this); }
        void swap(Shared& o) noexcept { std::swap(p_, o.p_); }
        T* get() const { return p_ ? p_->get() : nullptr; }
        T& operator*() const { return **p_; }
        T* operator->() const { return p_->get(); }
        explicit operator bool() const { return p_ && *p_; }

    private:
        std::shared_ptr<T>* p_ = nullptr;
    };
    // What every row has. A row read and never changed is only this, beside its values (a large
    // result holds millions of them); the rest of its record is made when it is first changed.
    struct Head {
        // A row read and not changed since keeps its values in the arena instead: as read, just
        // after the head (narrow rows), or packed (wide ones: see packedOf).
        core::Variant* cells = nullptr;
        std::uint64_t id : 48 = 0;
        UpdateStatus status = UpdateStatus::Unmodified;
        bool headOnly = false;  // no more than the head, its cells or packed bytes just after (see fullRecord)
    };
    struct Record : Head {
        Record() = default;
        explicit Record(std::pmr::memory_resource* arena) : values(arena) {}
        const std::byte* packed = nullptr;
        Values values;  // one per field, calculated ones included; empty while packed or in cells
        // The values as read, kept when the row is first changed in the cache.
        Shared<const Values> original;
        // The fields the user wrote since the row was read (shared by copies, copied to change).
        Shared<const std::vector<bool>> byUser;
        std::uint32_t changeSeq = 0;  // a large result holds millions of records: kept small
    };

    // Derived datasets open their cursor: define the fields (BeginFields / DefineColumn /
    // EndFields) and add the rows: NewRow gives a row with room for every field; fill its
    // values to FieldCount() (columns at their columnSlots(), Null elsewhere).
    virtual void OpenCursor() = 0;
    virtual void CloseCursor() {}
    // Writes one cached change, with the record current for field access. The default runs
    // the update object.
    virtual void ApplyRecord(UpdateKind kind);

    void BeginFields();
    // Binds the next result column to the field of that name (made when missing); after
    // EndFields, columnSlots()[column] is the column's slot in Record::values.
    void DefineColumn(const std::string& name, FieldType type, int size = 0);
    void EndFields();
    Record& NewRow();
    // A row whose values are the fields in order (every field a result column): room for them,
    // Empty, to fill. Such a row keeps its values in the arena as read until it is changed.
    core::Variant* NewRowValues();
    // Every row left in `result` as NewRowValues rows (its columns the fields in order), read
    // a block of rows at a time.
    void ReadRows(Statement& result);
    const std::vector<int>& columnSlots() const { return columnSlots_; }
    bool hasComputedFields() const { return computedCount_ > 0; }
    void CalculateFields(Record& record);

private:
    friend class Field;
    friend class DataSource;

    // (inline: the per-row steps of reading, defined in DataSet.cpp, the only user)
    inline Record* makeRecord();
    inline bool ownsMemory(const Record& record) const;
    // rowCells_ again, after the state, the current row or its values changed.
    void syncRow() {
        rowCells_ = state_ == DataSetState::Browse && !calcRecord_ && current_ >= 0 && current_ < RecordCount()
                        ? rows_[current_]->cells
                        : nullptr;
    }
    inline void checkLastRow();
    void freeRows();
    Record* activeRecord() const;
    // Reading a field of the current row while browsing is the hot path of every walk.
    const core::Variant& fieldValue(const Field& field) const {
        if (rowCells_) [[likely]] return rowCells_[field.index_];
        if (state_ == DataSetState::Browse && !calcRecord_ && current_ >= 0) {
            const Record& r = *rows_[current_];
            if (r.cells) return r.cells[field.index_];
            return packedOf(r) ? packedValue(unpackedCurrent_, r, field.index_) : r.values[field.index_];
        }
        return fieldValueSlow(field);
    }
    // A row's packed bytes, or null.
    static const std::byte* packedOf(const Record& r) {
        if (!r.headOnly) return r.packed;
        return r.cells ? nullptr : reinterpret_cast<const std::byte*>(&r) + sizeof(Head);
    }
    // What was decoded of one packed row (`of`): a value is there when its turn matches;
    // another row starts a new turn.
    struct Unpacked {
        Values values;
        std::vector<std::uint32_t> seen;
        std::uint32_t turn = 0;
        const Record* of = nullptr;
    };
    // A packed row's value, decoded once while that row is the one `u` holds.
    const core::Variant& packedValue(Unpacked& u, const Record& r, int index) const {
        const auto i = static_cast<std::size_t>(index);
        if (u.of == &r && u.seen[i] == u.turn) return u.values[i];
        return unpackValue(u, r, index);
    }
    const core::Variant& unpackValue(Unpacked& u, const Record& r, int index) const;
    // A row's value by reference. The current row's values and those of a row read beside it
    // (calcRecord_: a grid's cell, a change applied) are kept apart, so reading one leaves
    // what was read of the other in place.
    const core::Variant& valueOf(const Record& r, int index) const {
        if (r.cells) return r.cells[index];
        if (!packedOf(r)) return r.values[static_cast<std::size_t>(index)];
        return packedValue(calcRecord_ == &r ? unpackedBeside_ : unpackedCurrent_, r, index);
    }
    // A row's value as a copy, leaving what packedValue decoded alone.
    core::Variant copyOf(const Record& r, int index) const;
    // Every value of a row, unpacked, in memory of its own.
    Values valuesOf(const Record& r) const;
    // Gives a row values of its own (a row to edit or edited): decoded from its packed form, or
    // taken from its cells; a copy of a row (`copy`) leaves the cells to the row.
    void unpack(Record& r, bool copy = false) const;
    // Destroys a row, with what its cells hold.
    void destroy(Record& r) const;
    void pack(Record& r);
    Record* packedRow(const core::Variant* values, std::size_t count, std::uint64_t id);
    // The row at `index` with a whole record of its own, made from its head when it has no more.
    Record& fullRecord(int index);
    // A copy of a row to edit: its head and values of its own.
    Record editCopy(const Record& r) const;
    // A narrow row read: its head, then its values from kCellsAt.
    static constexpr std::size_t kCellRowAlign = std::max(alignof(Head), alignof(core::Variant));
    static constexpr std::size_t kCellsAt =
        (sizeof(Head) + alignof(core::Variant) - 1) / alignof(core::Variant) * alignof(core::Variant);
    static constexpr std::size_t kNarrowRow = 8;  // values a row may have and stay unpacked
    inline bool packsRows() const;
    const core::Variant& fieldValueSlow(const Field& field) const;
    const core::Variant& oldFieldValue(const Field& field) const;
    void setFieldValue(Field& field, core::Variant value);
    void markByUser(const Field& field);
    bool userChanged(const Record& record, const Values* read) const;
    bool blobModified(const Field& field) const;
    void checkActive() const;
    void setState(DataSetState state);
    void beginInsert(bool append);
    void moveTo(int index);
    int findRow(std::uint64_t id) const;
    int findMatch(std::string_view keyFields, const std::vector<core::Variant>& values,
                  LocateOptions options) const;
    void applyNow(UpdateKind kind, Record& record);
    // Whether a posted row differs from its stored one in a field that is written.
    bool edited(const Record& before, const Record& after) const;
    void notify(DataEvent event, Field* field = nullptr);
    void attachSource(DataSource* source);
    void detachSource(DataSource* source);

    RowArena arena_;  // before the rows: it must outlive them
    // The record a wide row is read into, kept for the next once that row is packed.
    Record* reading_ = nullptr;
    packed::SharedTexts sharedTexts_{&arena_};
    packed::Reference reference_;  // the first row packed: the others keep what differs from it
    std::vector<std::byte> packing_;
    mutable Unpacked unpackedCurrent_, unpackedBeside_;
    std::vector<std::unique_ptr<Field>> fields_;
    static std::uint64_t nextFieldsVersion();
    std::uint64_t fieldsVersion_ = nextFieldsVersion();
    std::vector<int> columnSlots_;
    std::vector<bool> seen_;
    int computedCount_ = 0;
    // In display order. The list itself is not in the arena: growing there would keep every
    // smaller copy of it until close (as much again as the list at a million rows).
    std::pmr::vector<Record*> rows_{RowListMemory()};
    struct Deleted {
        Record* record;
        int position;
    };
    std::vector<Deleted> deleted_;
    std::vector<Record*> dropped_;  // out of the dataset, destroyed at close
    Record* nextRecord_ = nullptr;
    int spareRecords_ = 0;
    std::size_t cellCount_ = 0;  // values in each row's cells
    // No row owns memory outside the arena (see freeRows): checked for each row read while
    // it is fresh (lastRead_ the one being filled), and given up once rows are edited or
    // calculated.
    bool plainRows_ = true;
    Record* lastRead_ = nullptr;
    Record edit_;             // the row being edited or inserted
    int insertAt_ = 0;        // where an inserted row goes on post
    std::vector<bool> blobModified_;
    Record* calcRecord_ = nullptr;  // the row being calculated or applied
    // The current row's cells while browsing one kept as read (else null): what a field reads
    // first. Kept by syncRow wherever the state, calcRecord_, current_ or the rows change.
    const core::Variant* rowCells_ = nullptr;
    int current_ = -1;
    bool bof_ = true, eof_ = true;
    bool modified_ = false;
    DataSetState state_ = DataSetState::Inactive;
    std::uint64_t nextId_ = 1;
    std::uint32_t nextChange_ = 1;
    int disableCount_ = 0;
    bool pendingChange_ = false;
    bool userWrite_ = false;  // the next field write is the user's (SetValueByUser)
    std::vector<DataSource*> sources_;
};

inline const core::Variant& Field::current() const { return dataSet_.fieldValue(*this); }

inline std::string Field::AsString() const {
    const core::Variant& v = current();
    if (auto s = std::get_if<std::string>(&v.raw())) return *s;
    return stringFrom(v);
}

inline std::int64_t Field::AsInteger() const {
    const core::Variant& v = current();
    if (auto i = std::get_if<std::int64_t>(&v.raw())) return *i;
    return integerFrom(v);
}

inline double Field::AsFloat() const {
    const core::Variant& v = current();
    if (auto d = std::get_if<double>(&v.raw())) return *d;
    if (auto i = std::get_if<std::int64_t>(&v.raw())) return static_cast<double>(*i);  // a whole decimal
    return floatFrom(v);
}

inline core::DateTime Field::AsDateTime() const {
    const core::Variant& v = current();
    if (auto d = std::get_if<core::DateTime>(&v.raw())) return *d;
    return dateTimeFrom(v);
}

}  // namespace db
