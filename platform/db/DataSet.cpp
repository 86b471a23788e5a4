/*
 * Holds a query's result rows in memory with a cursor over them, and lets them be edited, searched
 * and written back. Reading defines the fields first (BeginFields, DefineColumn, EndFields) and
 * then adds rows, kept as cells beside a small head, as packed bytes, or as full Records. Edits
 * work on a separate copy, edit_, which Post moves into the row list, written at once or marked
 * for ApplyUpdates. To run code for some other record, a method points calcRecord_ at it and puts
 * the old pointer back afterwards. The arena holds the rows until freeRows releases them together.
 */
#include "platform/db/DataSet.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/Driver.h"
#include "platform/db/SqlText.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/UserAction.h"

namespace db {
namespace {

// Checked for every row read, while it is in the cache.
inline bool anyOwnsMemory(const core::Variant* values, std::size_t count) {
    // There is no early exit: each value is looked at, and a count of 0 gives false.
    bool owns = false;
    for (std::size_t i = 0; i < count; ++i) owns |= HoldsMemory(values[i]);
    return owns;
}

// Splits on ';', trims spaces and drops empty names: " id ; ;name" gives {"id", "name"}, and an
// empty list gives no names.
std::vector<std::string> splitNames(std::string_view list) {
    std::vector<std::string> names;
    size_t start = 0;
    // The test is <= because the last piece ends at size(). For "a;b" start runs 0, 2, 4, and 4 >
    // 3 ends the loop.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view name = list.substr(start, end - start);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (!name.empty()) names.emplace_back(name);
        start = end + 1;
    }
    return names;
}

// QString decodes the UTF-8 text, so that ignoring case also works for letters beyond ASCII. With
// partialKey "Ann" finds "Anna"; without it the whole text must match.
bool textMatches(const std::string& value, const std::string& wanted, LocateOptions options) {
    QString v = QString::fromStdString(value), w = QString::fromStdString(wanted);
    Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return options.partialKey ? v.startsWith(w, cs) : v.compare(w, cs) == 0;
}

// The field's type picks the way to compare, not the kind of the values. Null and Empty match each
// other and nothing else.
bool valueMatches(const Field& field, const core::Variant& value, const core::Variant& wanted,
                  LocateOptions options) {
    if (value.isNullOrEmpty() || wanted.isNullOrEmpty()) return value.isNullOrEmpty() && wanted.isNullOrEmpty();
    switch (field.DataType()) {
    case FieldType::String:
    case FieldType::Memo:
        return textMatches(value.toString(), wanted.toString(), options);
    case FieldType::DateTime:
        try {
            return value.toDateTime() == wanted.toDateTime();
        } catch (const core::ConvertError&) {
            // Text that cannot be read as a date counts as no match, so one such value does not
            // end the whole search. The numeric case below does the same.
            return false;
        }
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Boolean:
        try {
            // Both sides go through double, so an integer key finds an equal value held as a
            // currency or a double.
            return value.toDouble() == wanted.toDouble();
        } catch (const core::ConvertError&) {
            return false;
        }
    default:
        if (value.isString() || wanted.isString())
            return textMatches(value.toString(), wanted.toString(), options);
        return value == wanted;
    }
}

}  // namespace

// The headOnly test must come first: such a row has no original, byUser or values behind its
// pointer, so only the head may be read.
inline bool DataSet::ownsMemory(const Record& r) const {
    if (r.headOnly) return r.cells && anyOwnsMemory(r.cells, cellCount_);
    if (r.original || r.byUser) return true;
    if (r.cells && anyOwnsMemory(r.cells, cellCount_)) return true;
    return anyOwnsMemory(r.values.data(), r.values.size());
}

// Rows of calculated fields stay unpacked: their values are written after the read. So do
// narrow rows: a few Variants take no more than the record itself, and reading them back
// from Variants is the quickest walk.
inline bool DataSet::packsRows() const { return computedCount_ == 0 && fields_.size() > kNarrowRow; }

// A row is handed out before its values are written, so it can be packed or examined only once the
// next row begins or reading ends. Once plainRows_ is false, unpacked rows need no further check,
// as freeRows will visit them all anyway.
inline void DataSet::checkLastRow() {
    if (lastRead_ && packsRows() && lastRead_->values.size() == fields_.size())
        pack(*lastRead_);
    else if (lastRead_ && plainRows_)
        plainRows_ = !ownsMemory(*lastRead_);
    // Cleared so that a second call does nothing.
    lastRead_ = nullptr;
}

// The first row packed becomes the reference that all packed rows of this result are stored
// against and read back with. It must therefore stay unchanged while any of them lives; freeRows
// clears it together with the rows.
DataSet::Record* DataSet::packedRow(const core::Variant* values, std::size_t count, std::uint64_t id) {
    if (reference_.Empty()) reference_.Set(values, count, sharedTexts_);
    // The size is known only after packing, so the bytes are built in packing_ first and then
    // copied into a piece of the arena that just fits.
    const std::size_t size = packed::PackAgainst(values, count, reference_, packing_, sharedTexts_);
    // The row is its head with its bytes just after.
    void* room = arena_.take(sizeof(Head) + size, alignof(Head));
    auto* head = new (room) Head;
    auto* bytes = static_cast<std::byte*>(room) + sizeof(Head);
    std::memcpy(bytes, packing_.data(), size);
    head->id = id;
    head->headOnly = true;
    // Only the Head exists behind this Record pointer. headOnly tells the other methods not to
    // touch the rest.
    return static_cast<Record*>(head);
}

// The packed row takes the last place in rows_, and the full Record becomes the buffer for the
// next NewRow. A long packed result thus needs no full Record per row.
void DataSet::pack(Record& r) {
    rows_.back() = packedRow(r.values.data(), r.values.size(), r.id);  // r is the last row read
    reading_ = &r;  // read into again
}

// Gives a row a Record of its own, which it needs before it can be changed. The entry in rows_ is
// replaced, so a pointer taken from rows_ earlier still names the old head. The values stay in
// their cells or packed bytes until unpack is called.
DataSet::Record& DataSet::fullRecord(int index) {
    static_assert(sizeof(Head) == 16, "a row never changed keeps two words");
    Record*& slot = rows_[static_cast<std::size_t>(index)];
    if (!slot->headOnly) return *slot;
    Record* r = makeRecord();
    static_cast<Head&>(*r) = *slot;
    // Packed bytes lie just after the old head, and the new Record is somewhere else, so it has to
    // keep a pointer to them.
    r->packed = packedOf(*slot);
    r->headOnly = false;
    // Whoever is working on this row through calcRecord_ must go on with the new Record.
    if (calcRecord_ == slot) calcRecord_ = r;
    slot = r;
    return *r;
}

// Makes a record that can be changed freely while the row in rows_ stays as it is, whatever form
// that row has.
DataSet::Record DataSet::editCopy(const Record& r) const {
    Record copy;
    if (r.headOnly) {
        // Only the Head part may be copied here, since there is no more of the source record than
        // that.
        static_cast<Head&>(copy) = r;
        copy.packed = packedOf(r);
    } else {
        copy = r;
    }
    // Must come before unpack, which returns at once for a head-only record.
    copy.headOnly = false;
    unpack(copy, true);  // the row itself stays as read until a change is posted
    return copy;
}

// Reads one column of a packed row into the cache u and marks it with the current turn. Going to
// another row only raises the turn, which outdates every mark without clearing them: with marks
// {3, 3, 0} and turn 4, no column counts as read. The reference returned points into the cache, so
// reading the same column of another row through it overwrites the value.
const core::Variant& DataSet::unpackValue(Unpacked& u, const Record& r, int index) const {
    if (u.of != &r) {
        u.of = &r;
        // The number of fields has changed, so the marks start again at 0, a turn that is never
        // current once the increment below has run.
        if (u.values.size() != fields_.size()) {
            u.values.resize(fields_.size());
            u.seen.assign(fields_.size(), 0);
            u.turn = 0;
        }
        if (++u.turn == 0) {  // the turns came round: start again
            std::fill(u.seen.begin(), u.seen.end(), 0);
            u.turn = 1;
        }
    }
    const auto i = static_cast<std::size_t>(index);
    packed::ReadAgainst(packedOf(r), i, u.values[i], reference_, &sharedTexts_);
    u.seen[i] = u.turn;
    return u.values[i];
}

// Returns a copy and leaves the unpacked caches alone, so a search through many rows does not
// overwrite values that were handed out by reference.
core::Variant DataSet::copyOf(const Record& r, int index) const {
    if (r.cells) return r.cells[index];
    if (!packedOf(r)) return r.values[static_cast<std::size_t>(index)];
    core::Variant v;
    packed::ReadAgainst(packedOf(r), static_cast<std::size_t>(index), v, reference_, &sharedTexts_);
    return v;
}

// The whole row as a copy, whichever of the three forms it is kept in; the row itself keeps its
// form.
DataSet::Values DataSet::valuesOf(const Record& r) const {
    if (r.cells) return Values(r.cells, r.cells + cellCount_);
    if (!packedOf(r)) return Values(r.values.begin(), r.values.end());
    Values values(fields_.size());
    packed::ReadAllAgainst(packedOf(r), values.size(), values.data(), reference_, &sharedTexts_);
    return values;
}

// Brings the values of a full Record into r.values, after which neither cells nor packed is set.
// `copy` must be true when r shares its cells with another record, as in editCopy; otherwise the
// cells are emptied and destroyed.
void DataSet::unpack(Record& r, bool copy) const {
    if (r.headOnly) return;  // see fullRecord
    if (r.cells) {
        if (copy) {
            r.values.assign(r.cells, r.cells + cellCount_);
        } else {
            r.values.assign(std::make_move_iterator(r.cells), std::make_move_iterator(r.cells + cellCount_));
            // The arena runs no destructors, so the moved-from cells are destroyed here. Clearing
            // r.cells below keeps destroy() from doing it a second time.
            std::destroy_n(r.cells, cellCount_);
        }
        r.cells = nullptr;
        return;
    }
    if (!r.packed) return;
    r.values.resize(fields_.size());
    packed::ReadAllAgainst(packedOf(r), r.values.size(), r.values.data(), reference_, &sharedTexts_);
    r.packed = nullptr;
}

inline DataSet::Record* DataSet::makeRecord() {
    // Room for records is taken from the arena a batch at a time.
    constexpr int kBatch = 256;
    // The count must fall to 0 whenever the arena is released, or records would be built in memory
    // that is gone; freeRows sees to that.
    if (spareRecords_ == 0) {
        nextRecord_ = static_cast<Record*>(arena_.allocate(sizeof(Record) * kBatch, alignof(Record)));
        spareRecords_ = kBatch;
    }
    --spareRecords_;
    // Built in place and handed the arena for its own use. It must not be deleted: destroy() runs
    // the destructor where one is needed, and the memory goes with the arena.
    return new (nextRecord_++) Record(&arena_);
}

DataSet::DataSet() = default;

// Sources outlive the data set, so their pointers to it are cleared. No Close runs here, hence no
// events and no notifications.
DataSet::~DataSet() {
    for (DataSource* s : sources_) s->dataSet_ = nullptr;
    freeRows();
}

// Always throws, and callers count on not getting control back. With Name "Orders" the text reads
// "Orders: Field 'x' not found".
void DataSet::Error(const std::string& message) const {
    throw core::Exception(Name.empty() ? message : Name + ": " + message);
}

// ---- opening ----

void DataSet::Open() {
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    freeRows();
    try {
        OpenCursor();
        // The last row has no successor whose reading would check it.
        checkLastRow();
        // Runs once all rows are in. With computed fields NewRowValues makes full Records, so the
        // results can be written straight into their values.
        if (hasComputedFields())
            for (Record* r : rows_) CalculateFields(*r);
    } catch (...) {
        // After a failed read nothing half-loaded remains, and the state was never changed, so the
        // data set is still closed.
        freeRows();
        CloseCursor();
        throw;
    }
    // Position and flags are set before anyone is notified, so listeners already find the first
    // row, or -1 for an empty result.
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    modified_ = false;
    setState(DataSetState::Browse);
    notify(DataEvent::LayoutChange);
    notify(DataEvent::DataSetChange);
    if (AfterOpen) AfterOpen(*this);
    if (!IsEmpty() && AfterScroll) AfterScroll(*this);
}

// An unposted edit and cached updates are dropped here: nothing is posted or applied on the way.
void DataSet::Close() {
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    CloseCursor();
    freeRows();
    edit_ = Record{};
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    setState(DataSetState::Inactive);
    notify(DataEvent::DataSetChange);
    if (AfterClose) AfterClose(*this);
}

void DataSet::checkActive() const {
    if (!Active()) Error("Cannot perform this operation on a closed dataset");
}

void DataSet::setState(DataSetState state) {
    if (state_ == state) {
        syncRow();  // the rows may have changed in the same state (a delete)
        return;
    }
    // Edited and inserted rows may take text and old values of their own.
    if (state == DataSetState::Edit || state == DataSetState::Insert) plainRows_ = false;
    // The state is set before syncRow because it decides which record is active: the edit copy in
    // Edit and Insert, else the row at the cursor.
    state_ = state;
    syncRow();
    notify(DataEvent::UpdateState);
}

// ---- fields ----

std::uint64_t DataSet::nextFieldsVersion() {
    // One counter serves all data sets, so two of them never get the same version. The first
    // number given out is 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// Starts a pass over the columns of a result. The Field objects stay, so a repeated query finds
// its fields again by name and references to them remain good.
void DataSet::BeginFields() {
    columnSlots_.clear();
    seen_.assign(fields_.size(), false);
}

// Ties the next result column to a field: one of that name not yet taken in this pass, or else a
// new one. If "id" comes three times, the fields are "id", "id_1" and "id_2". columnSlots_ records
// the field index for each column in result order.
void DataSet::DefineColumn(const std::string& name, FieldType type, int size) {
    // A name the result already used ("select a.id, b.id") gets a suffix, as the original does.
    std::string candidate = name;
    for (int n = 1;; ++n) {
        Field* f = FindField(candidate);
        if (!f) break;
        size_t i = static_cast<size_t>(f->index_);
        if (f->kind_ == FieldKind::Data && !seen_[i]) {
            // A declared field keeps its own type and size, whatever the result reports.
            if (!f->declared_) {
                if (f->type_ != type) fieldsVersion_ = nextFieldsVersion();
                f->type_ = type;
                f->Size = size;
            }
            seen_[i] = true;
            columnSlots_.push_back(static_cast<int>(i));
            return;
        }
        candidate = name + "_" + std::to_string(n);
    }
    fields_.push_back(std::make_unique<Field>(*this, candidate, type, FieldKind::Data));
    fieldsVersion_ = nextFieldsVersion();
    fields_.back()->index_ = static_cast<int>(fields_.size()) - 1;
    fields_.back()->Size = size;
    // seen_ and fields_ must stay the same length, since one index serves both.
    seen_.push_back(true);
    columnSlots_.push_back(static_cast<int>(fields_.size()) - 1);
}

void DataSet::EndFields() {
    // Fields made from the last result that this one lacks go; a declared data field that the
    // result lacks is an error.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]->declared_ && fields_[i]->kind_ == FieldKind::Data && !seen_[i])
            Error("Field '" + fields_[i]->name_ + "' not found");
    std::vector<std::unique_ptr<Field>> kept;
    // Maps old positions to new ones. If b of {a, b, c} goes, remap is {0, -1, 1}, and column
    // slots {2, 0} become {1, 0}. A slot never meets a -1, because only fields no column was tied
    // to are removed.
    std::vector<int> remap(fields_.size(), -1);
    for (size_t i = 0; i < fields_.size(); ++i) {
        // Calculated and lookup fields stay although no column fills them.
        if (fields_[i]->kind_ == FieldKind::Data && !fields_[i]->declared_ && !seen_[i]) continue;
        remap[i] = static_cast<int>(kept.size());
        kept.push_back(std::move(fields_[i]));
    }
    fields_ = std::move(kept);
    computedCount_ = 0;
    for (size_t i = 0; i < fields_.size(); ++i) {
        fields_[i]->index_ = static_cast<int>(i);
        if (fields_[i]->Calculated()) ++computedCount_;
    }
    for (int& slot : columnSlots_) slot = remap[slot];
    fieldsVersion_ = nextFieldsVersion();
}

// Declares a field ahead of opening; EndFields then insists that the result has it if it is a data
// field. Not allowed while open, because the rows already read were made for the present number of
// fields.
Field& DataSet::AddField(std::string name, FieldType type, FieldKind kind, int size) {
    if (Active()) Error("Cannot perform this operation on an open dataset");
    if (FindField(name)) Error("Duplicate field name '" + name + "'");
    fields_.push_back(std::make_unique<Field>(*this, std::move(name), type, kind));
    Field& f = *fields_.back();
    f.declared_ = true;
    f.Size = size;
    f.index_ = static_cast<int>(fields_.size()) - 1;
    if (f.Calculated()) ++computedCount_;
    fieldsVersion_ = nextFieldsVersion();
    return f;
}

Field& DataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount()) Error("Field index out of range (" + std::to_string(index) + ")");
    return *fields_[index];
}

// The first match in field order, or null; FieldByName is for callers to whom a missing field is
// an error.
Field* DataSet::FindField(std::string_view name) const {
    for (auto& f : fields_)
        if (SameText(f->name_, name)) return f.get();
    return nullptr;
}

Field& DataSet::FieldByName(std::string_view name) const {
    Field* f = FindField(name);
    if (!f) Error("Field '" + std::string(name) + "' not found");
    return *f;
}

void DataSet::freeRows() {
    // Records live in the arena. Their destructors only matter for memory of their own (long
    // text, old values): when no row has any, the arena goes without visiting the rows, which
    // for a large result is a walk through memory long out of the cache.
    checkLastRow();
    // After a row was packed this buffer is no longer in rows_, so the loops below would not reach
    // it.
    if (reading_) reading_->values.clear();  // its texts may own memory
    reading_ = nullptr;
    // Deleted and dropped records were taken out of rows_, so each list needs its own walk.
    if (!plainRows_) {
        for (Record* r : rows_) destroy(*r);
        for (Deleted& d : deleted_) destroy(*d.record);
        for (Record* r : dropped_) destroy(*r);
    }
    plainRows_ = true;
    rowCells_ = nullptr;
    rows_.clear();
    // clear() alone would keep the list's buffer; it is given back before the arena is released.
    rows_.shrink_to_fit();
    sharedTexts_.Clear();
    reference_.Clear();
    // The caches know a row by its address, and a new result may place another row at the same
    // one.
    unpackedCurrent_.of = unpackedBeside_.of = nullptr;
    deleted_.clear();
    dropped_.clear();
    arena_.release();
    // The unused slots belonged to a batch that went with the arena.
    spareRecords_ = 0;
}

// Adds an empty row for the caller to fill. The reference holds only until the next row begins, as
// the row may then be packed and its Record used again.
DataSet::Record& DataSet::NewRow() {
    checkLastRow();  // the previous row is complete, and still in the cache
    Record* r = reading_ ? std::exchange(reading_, nullptr) : makeRecord();
    r->values.clear();
    lastRead_ = r;
    rows_.push_back(r);
    r->values.reserve(fields_.size());
    // freeRows does not reset the counter, so a bookmark from an earlier result does not match a
    // row of the next one.
    r->id = nextId_++;
    return *r;
}

// Adds a row and returns room for one value per field, to be written before the next row begins.
core::Variant* DataSet::NewRowValues() {
    // Packing and calculating both work on a full Record; other rows take the compact form below.
    if (packsRows() || hasComputedFields()) [[unlikely]] {
        return [this]() __attribute__((noinline)) {
            Record& r = NewRow();
            r.values.resize(fields_.size());
            return r.values.data();
        }();
    }
    if (lastRead_ && lastRead_->cells) {
        // The previous row is complete, and still in the cache.
        if (plainRows_ && anyOwnsMemory(lastRead_->cells, cellCount_)) plainRows_ = false;
        lastRead_ = nullptr;
    } else {
        checkLastRow();
    }
    // The row's head and its values in one piece of the arena, side by side for the walk; the
    // rest of its record is made when it is first changed (see fullRecord).
    cellCount_ = fields_.size();
    void* room = arena_.take(kCellsAt + sizeof(core::Variant) * cellCount_, kCellRowAlign);
    auto* head = new (room) Head;
    head->cells = reinterpret_cast<core::Variant*>(static_cast<std::byte*>(room) + kCellsAt);
    // The cells must be real, Empty Variants before a reader fills them, since Variant::emplace
    // first looks at what is held.
    std::uninitialized_default_construct_n(head->cells, cellCount_);
    head->id = nextId_++;
    head->headOnly = true;
    auto* r = static_cast<Record*>(head);
    lastRead_ = r;
    rows_.push_back(r);
    return r->cells;
}

// Adds all remaining rows of the result. Plain results are read in blocks; those with computed
// fields go row by row, because each needs a full Record.
void DataSet::ReadRows(Statement& result) {
    if (hasComputedFields()) {
        while (result.next()) result.readRow(NewRowValues());
        return;
    }
    checkLastRow();
    // Heads and their values side by side, as NewRowValues lays them, a block of rows in one
    // piece of the arena; the driver fills the block's values in one call.
    cellCount_ = fields_.size();
    constexpr std::size_t kAlign = kCellRowAlign, kAt = kCellsAt;
    // Rounded up to a multiple of the alignment so that every row in the block starts aligned.
    // With an alignment of 64, 200 bytes become 256.
    const std::size_t stride = (kAt + sizeof(core::Variant) * cellCount_ + kAlign - 1) / kAlign * kAlign;
    // A wide result longer than UnpackedBytes is packed whole: the rows read so far too, so
    // that none keeps memory of its own and closing it needs no walk through its rows.
    const bool packs = packsRows();
    // How many rows may stay as cells: a limit of 1000 bytes and a stride of 300 give 3. It may be
    // 0, and then the loop packs from the first row on. Narrow rows have no limit.
    const std::size_t asCells = packs ? UnpackedBytes / stride : SIZE_MAX;
    const std::size_t first = rows_.size();
    const bool plainBefore = plainRows_;
    // Small results take little room; long ones soon read many rows a call.
    std::size_t block = 8;
    for (;;) {
        if (packs && rows_.size() - first >= asCells) {
            for (std::size_t i = first; i < rows_.size(); ++i) {
                Record* cells = rows_[i];
                // The packed row keeps the id of the cells it replaces.
                rows_[i] = packedRow(cells->cells, cellCount_, cells->id);
                std::destroy_n(cells->cells, cellCount_);
            }
            // The cells that may have lowered the flag are destroyed, so it goes back to what it
            // was before this call. From here on NewRowValues gives full Records, which
            // checkLastRow packs one by one.
            plainRows_ = plainBefore;
            while (result.next()) result.readRow(NewRowValues());
            return;
        }
        // Stops the block at the limit. It stays at least 1, because the test above has just found
        // room left.
        if (packs) block = std::min(block, first + asCells - rows_.size());
        auto* room = static_cast<std::byte*>(arena_.take(stride * block, kAlign));
        bool owns = false;
        // Unlike NewRowValues, this passes raw room in which no cell has been constructed. Heads
        // are built afterwards, for just the rows that were read.
        const std::size_t read = result.readRows(room + kAt, stride, block, owns);
        if (owns) plainRows_ = false;
        for (std::size_t k = 0; k < read; ++k) {
            auto* head = new (room + k * stride) Head;
            head->cells = reinterpret_cast<core::Variant*>(room + k * stride + kAt);
            head->id = nextId_++;
            head->headOnly = true;
            rows_.push_back(static_cast<Record*>(head));
        }
        if (read < block) return;  // the room left over holds nothing
        // Blocks grow 8, 16, 32 and so on up to 256.
        block = std::min<std::size_t>(block * 2, 256);
    }
}

// Runs destructors only; the memory stays in the arena. The cells go first, while r.cells can
// still be read.
void DataSet::destroy(Record& r) const {
    if (r.cells) std::destroy_n(r.cells, cellCount_);
    if (r.headOnly) return;  // nothing else of its own
    r.~Record();
}

// Fills the computed fields of one record, which must have its values unpacked. For that time the
// record is the active one and the state is CalcFields, so the handler's reads and writes go to
// it. Both are put back even if the handler throws.
void DataSet::CalculateFields(Record& record) {
    if (computedCount_ == 0) return;
    plainRows_ = false;  // calculated text may be long
    DataSetState saved = state_;
    Record* savedRecord = calcRecord_;
    state_ = DataSetState::CalcFields;
    calcRecord_ = &record;
    // Field reads must not take the current row's cells while calcRecord_ names another record;
    // syncRow sets the pointer up again at the end.
    rowCells_ = nullptr;
    try {
        for (auto& f : fields_) {
            // Cleared first, so a value from an earlier calculation does not remain when the
            // handler sets none.
            if (f->kind_ == FieldKind::Calculated) record.values[f->index_] = core::Null;
            // Without an open lookup data set the field keeps the value it had.
            if (f->kind_ != FieldKind::Lookup || !f->LookupDataSet || !f->LookupDataSet->Active()) continue;
            std::vector<core::Variant> keys;
            // Keys are read from the record being calculated. A key that is itself a lookup field
            // has its new value only if it stands earlier in the field list.
            for (const auto& k : splitNames(f->KeyFields)) keys.push_back(FieldByName(k).Value());
            record.values[f->index_] = f->LookupDataSet->Lookup(f->LookupKeyFields, keys, f->LookupResultField);
        }
        if (OnCalcFields) OnCalcFields(*this);
    } catch (...) {
        state_ = saved;
        calcRecord_ = savedRecord;
        syncRow();
        throw;
    }
    state_ = saved;
    calcRecord_ = savedRecord;
    syncRow();
}

// Decides which record field reads refer to: the one being calculated or applied, then the edit
// copy, then the row at the cursor. Null when there is none, as in an empty data set.
DataSet::Record* DataSet::activeRecord() const {
    auto* self = const_cast<DataSet*>(this);
    if (calcRecord_) return calcRecord_;
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return &self->edit_;
    if (current_ >= 0) return self->rows_[current_];
    return nullptr;
}

// Answers with a shared Null when there is no record or the record has no value at the field's
// position, so callers always get a valid reference.
const core::Variant& DataSet::fieldValueSlow(const Field& field) const {
    static const core::Variant null(core::Null);
    checkActive();
    Record* r = activeRecord();
    if (!r || field.index_ < 0) return null;
    if (r->cells || packedOf(*r)) return field.index_ < FieldCount() ? valueOf(*r, field.index_) : null;
    if (field.index_ >= static_cast<int>(r->values.size())) return null;
    return r->values[field.index_];
}

// The value as it was read from the database, and Null for a row that was not read from it.
const core::Variant& DataSet::oldFieldValue(const Field& field) const {
    static const core::Variant null(core::Null);
    checkActive();
    const Record* r = activeRecord();
    if (!calcRecord_ && state_ == DataSetState::Insert) return null;
    // The edit copy gets its old values only in Post, so until then the stored row is asked.
    if (!calcRecord_ && state_ == DataSetState::Edit) r = rows_[current_];
    if (!r) return null;
    if (r->status == UpdateStatus::Inserted) return null;
    // A row changed before has its read values in original; one never changed still holds them
    // itself.
    if (!r->headOnly && r->original) return (*r->original)[field.index_];
    return valueOf(*r, field.index_);
}

bool DataSet::blobModified(const Field& field) const {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return false;
    return field.index_ >= 0 && field.index_ < static_cast<int>(blobModified_.size()) && blobModified_[field.index_];
}

void DataSet::setFieldValue(Field& field, core::Variant value) {
    checkActive();
    // During calculation only computed fields may be written, and such a write raises no events
    // and does not mark the record as modified.
    if (state_ == DataSetState::CalcFields) {
        if (!field.Calculated()) Error("Field '" + field.name_ + "' cannot be modified");
        calcRecord_->values[field.index_] = field.Coerce(value);
        return;
    }
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) Error("Dataset not in edit or insert mode");
    if (field.ReadOnly || field.Calculated()) Error("Field '" + field.name_ + "' cannot be modified");
    // Only the field the user wrote is marked, not what its handlers derive from it.
    // A write inside the user's action (a handler run by a key or a click) is the user's too.
    const bool byUser = std::exchange(userWrite_, false) || UserAction::Active();
    // Converted before the slot is touched, so a value that cannot be converted leaves the record
    // as it was.
    core::Variant coerced = field.Coerce(value);
    core::Variant& slot = edit_.values[field.index_];
    // OnValidate sees the new value; refusing it puts the old one back.
    core::Variant previous = std::exchange(slot, std::move(coerced));
    if (field.OnValidate) {
        try {
            field.OnValidate(field);
        } catch (...) {
            edit_.values[field.index_] = std::move(previous);
            throw;
        }
    }
    // Set only after validation has passed, so a refused write does not turn an untouched edit
    // into one to be posted.
    modified_ = true;
    if (byUser) markByUser(field);
    if (field.type_ == FieldType::Blob || field.type_ == FieldType::Memo) {
        blobModified_.resize(fields_.size(), false);
        blobModified_[field.index_] = true;
    }
    // Comes before OnChange, so the handler already sees computed fields that match the new value.
    // Listeners are told last, after the handler's own writes.
    CalculateFields(edit_);
    if (field.OnChange) field.OnChange(field);
    notify(DataEvent::FieldChange, &field);
}

void DataSet::markByUser(const Field& field) {
    const auto i = static_cast<std::size_t>(field.index_);
    if (edit_.byUser && i < edit_.byUser->size() && (*edit_.byUser)[i]) return;
    // editCopy shares the marks with the stored row, so they are copied before one is added.
    // Otherwise Cancel would leave the mark on the row.
    auto marks = edit_.byUser ? std::make_shared<std::vector<bool>>(*edit_.byUser) : std::make_shared<std::vector<bool>>();
    if (marks->size() < fields_.size()) marks->resize(fields_.size(), false);
    (*marks)[i] = true;
    edit_.byUser = std::move(marks);
}

// Whether a field the user wrote holds another value than the one read (`read` null: a new row).
bool DataSet::userChanged(const Record& record, const Values* read) const {
    if (!record.byUser) return false;
    const std::vector<bool>& marks = *record.byUser;
    for (const auto& f : fields_) {
        auto i = static_cast<std::size_t>(f->index_);
        if (f->kind_ != FieldKind::Data || f->ViewState || i >= marks.size() || !marks[i]) continue;
        // A field no save writes is shown, not kept: leaving loses nothing of it.
        if (UpdateObject && !UpdateObject->Stores(*f)) continue;
        const core::Variant& now = record.values[i];
        if (!read) {
            if (!now.isNullOrEmpty()) return true;
            continue;
        }
        const core::Variant& before = (*read)[i];
        // Empty and Null count as the same. Otherwise the type must match too, because == compares
        // numbers across kinds: 5 as Integer and 5.0 as Double are equal, yet count as a change.
        if (before.isNullOrEmpty() && now.isNullOrEmpty()) continue;
        if (!(before == now) || before.type() != now.type()) return true;
    }
    return false;
}

bool DataSet::UserChanged() const {
    if (!Active()) return false;
    if (state_ == DataSetState::Insert && userChanged(edit_, nullptr)) return true;
    if (state_ == DataSetState::Edit && current_ >= 0) {
        const Record& row = *rows_[current_];
        // If the row was changed and posted before, its original holds the values read; otherwise
        // the row itself does. Those are copied out only if the edit has marks to check.
        if (!row.headOnly && row.original) {
            if (userChanged(edit_, row.original.get())) return true;
        } else if (edit_.byUser) {
            const Values read = valuesOf(row);
            if (userChanged(edit_, &read)) return true;
        }
    }
    // Then the posted but unsaved rows. A value the user changed and set back does not count.
    for (const Record* r : rows_) {
        if (r->headOnly) continue;  // never changed
        if (r->status == UpdateStatus::Modified && r->original && userChanged(*r, r->original.get())) return true;
        if (r->status == UpdateStatus::Inserted && userChanged(*r, nullptr)) return true;
    }
    return false;
}

// The changes stay pending with their status and old values; they only stop counting as the
// user's.
void DataSet::ForgetUserMarks() {
    edit_.byUser.reset();
    for (Record* r : rows_)
        if (!r->headOnly) r->byUser.reset();
}

// Takes values read back from the database into the current row, its old values and an open edit
// copy alike.
void DataSet::TakeStored(const std::vector<std::pair<const Field*, core::Variant>>& stored, bool keepChanges) {
    checkActive();
    if (current_ < 0 || current_ >= RecordCount()) return;
    const bool editing = state_ == DataSetState::Edit;
    Record& row = fullRecord(current_);
    unpack(row);
    // The row's values have moved out of its cells, so what was remembered about the current row
    // is renewed.
    syncRow();
    plainRows_ = false;  // the values read again own memory of their own
    auto same = [](const core::Variant& a, const core::Variant& b) {
        return (a.isNullOrEmpty() && b.isNullOrEmpty()) || (a == b && a.type() == b.type());
    };
    // The old values may be shared with the edit copy, so a fresh set is changed and then put in
    // place of the old one.
    std::shared_ptr<Values> original = row.original ? std::make_shared<Values>(*row.original) : nullptr;
    for (const auto& [field, value] : stored) {
        const auto i = static_cast<std::size_t>(field->index_);
        if (field->kind_ != FieldKind::Data || i >= row.values.size()) continue;
        core::Variant v;
        try {
            v = field->Coerce(value);
        } catch (const std::exception&) {
            v = value;
        }
        // What counts as read: the old value, or the row's own if it has none. Say 10 was read,
        // the edit holds 12 and the database now has 11. With keepChanges all stay as they are;
        // without it, row and edit both become 11.
        const core::Variant read = original ? (*original)[i] : row.values[i];
        // A field the screen changed keeps its change and the value it was read with, so a
        // change another session made to it meanwhile is still refused by the save.
        if (keepChanges && (!same(row.values[i], read) || (editing && !same(edit_.values[i], read)))) continue;
        row.values[i] = v;
        if (editing) edit_.values[i] = v;
        if (original) (*original)[i] = v;
    }
    if (original) row.original = original;
    if (editing) {
        // Post moves the edit copy over the row, so both must have the same old values.
        edit_.original = row.original;
        CalculateFields(edit_);
    }
    CalculateFields(row);
    notify(editing ? DataEvent::RecordChange : DataEvent::DataSetChange);
}

// ---- navigation ----

void DataSet::moveTo(int index) {
    // Out-of-range positions land on the nearest row, and an empty list gives -1. Callers run
    // BeforeScroll and set bof_ and eof_ beforehand.
    current_ = rows_.empty() ? -1 : std::clamp(index, 0, RecordCount() - 1);
    syncRow();
    notify(DataEvent::DataSetScroll);
    if (AfterScroll) AfterScroll(*this);
}

// Sets bof_ even if the cursor was on the first row already; eof_ is set too only when there are
// no rows.
void DataSet::First() {
    checkActive();
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    bof_ = true;
    eof_ = rows_.empty();
    moveTo(0);
}

void DataSet::Last() {
    checkActive();
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    eof_ = true;
    bof_ = rows_.empty();
    moveTo(RecordCount() - 1);
}

// Returns how far the cursor really went. On index 3 of 5 rows, MoveBy(1) reaches the last row
// with eof_ still false; a second MoveBy(1) aims at 5, sets eof_, stays on 4 and returns 0. That
// is what lets a loop visit the last row before it ends.
int DataSet::MoveBy(int distance) {
    checkActive();
    if (state_ != DataSetState::Browse) CheckBrowseMode();
    if ((distance > 0 && eof_) || (distance < 0 && bof_) || distance == 0) return 0;
    if (BeforeScroll) BeforeScroll(*this);
    bof_ = eof_ = false;
    long target = static_cast<long>(current_) + distance;
    if (target >= RecordCount()) {
        eof_ = true;
        target = RecordCount() - 1;
    } else if (target < 0) {
        bof_ = true;
        target = 0;
    }
    int moved = static_cast<int>(target - current_);
    moveTo(static_cast<int>(target));
    return moved;
}

// Counts from 1. A number beyond the last row ends on the last row, through the clamp in moveTo.
void DataSet::SetRecNo(int recNo) {
    checkActive();
    CheckBrowseMode();
    if (recNo == RecNo() || rows_.empty()) return;
    if (BeforeScroll) BeforeScroll(*this);
    bof_ = eof_ = false;
    moveTo(recNo - 1);
}

// ---- editing ----

void DataSet::CheckBrowseMode() {
    checkActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    // Lets listeners hand over input they still hold, which may set modified_, so it has to come
    // before the test. An edit without changes is cancelled rather than posted. If Post throws,
    // the caller's move does not happen.
    notify(DataEvent::UpdateRecord);
    if (modified_)
        Post();
    else
        Cancel();
}

void DataSet::beginInsert(bool append) {
    checkActive();
    CheckBrowseMode();
    if (!CanModify()) Error("Cannot modify a read-only dataset");
    if (BeforeInsert) BeforeInsert(*this);
    if (BeforeScroll) BeforeScroll(*this);
    edit_ = Record{};
    edit_.values.assign(fields_.size(), core::Variant(core::Null));
    edit_.id = nextId_++;
    // The place before the current row, or the end. The new row is not in rows_ until Post.
    insertAt_ = append || current_ < 0 ? RecordCount() : current_;
    blobModified_.assign(fields_.size(), false);
    bof_ = eof_ = false;
    // Entered before the handlers run, because they may write fields only in Insert or Edit.
    setState(DataSetState::Insert);
    try {
        CalculateFields(edit_);
        if (OnNewRecord) OnNewRecord(*this);
    } catch (...) {
        setState(DataSetState::Browse);
        notify(DataEvent::DataSetChange);
        throw;
    }
    // Values set by OnNewRecord do not count as a change, so leaving an untouched new row cancels
    // it.
    modified_ = false;
    notify(DataEvent::DataSetChange);
    if (AfterInsert) AfterInsert(*this);
    if (AfterScroll) AfterScroll(*this);
}

void DataSet::Insert() { beginInsert(false); }
void DataSet::Append() { beginInsert(true); }

void DataSet::Edit() {
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
    // With no row to edit, a new one is begun instead.
    if (rows_.empty()) {
        Insert();
        return;
    }
    if (!CanModify()) Error("Cannot modify a read-only dataset");
    if (BeforeEdit) BeforeEdit(*this);
    // Field writes go to this copy: Post moves it over the row, Cancel throws it away.
    edit_ = editCopy(*rows_[current_]);
    blobModified_.assign(fields_.size(), false);
    modified_ = false;
    setState(DataSetState::Edit);
    notify(DataEvent::RecordChange);
    if (AfterEdit) AfterEdit(*this);
}

void DataSet::Post() {
    checkActive();
    notify(DataEvent::UpdateRecord);
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    notify(DataEvent::CheckBrowseMode);
    if (BeforePost) BeforePost(*this);
    // A missing value throws before anything is stored, so the data set stays in Edit or Insert
    // and the value can still be entered.
    for (auto& f : fields_)
        if (f->Required && f->kind_ == FieldKind::Data && edit_.values[f->index_].isNullOrEmpty())
            Error("Field '" + f->DisplayName() + "' must have a value");
    if (state_ == DataSetState::Insert) {
        if (CachedUpdates) {
            edit_.status = UpdateStatus::Inserted;
            edit_.changeSeq = nextChange_++;
        } else {
            // Written before the row joins the list: if this throws, no row is added and the
            // insert is still open.
            applyNow(UpdateKind::Insert, edit_);
        }
        // The place was chosen when the insert began; the clamp keeps it valid if the list has
        // become shorter.
        insertAt_ = std::clamp(insertAt_, 0, RecordCount());
        Record* r = makeRecord();
        *r = std::move(edit_);
        rows_.insert(rows_.begin() + insertAt_, r);
        current_ = insertAt_;
    } else {
        Record& row = fullRecord(current_);
        unpack(row);  // compared with, and kept as the values read
        if (row.status == UpdateStatus::Unmodified && !edited(row, edit_)) {
            // Nothing the row is written with changed: it stays as read, and no save writes it.
            edit_.status = UpdateStatus::Unmodified;
            edit_.original.reset();
            edit_.changeSeq = 0;
            edit_.byUser.reset();
        } else {
            // Old values are kept at the first change only. A price going 10, 12, 15 in two edits
            // keeps 10 and remains one modification. A new row edited again stays Inserted.
            if (row.status == UpdateStatus::Unmodified) {
                edit_.original = std::make_shared<const Values>(row.values);
                edit_.status = UpdateStatus::Modified;
            }
            if (CachedUpdates) {
                // A row keeps the number of its first change, and with it its place in
                // ApplyUpdates; 0 means it has none yet.
                edit_.changeSeq = edit_.changeSeq ? edit_.changeSeq : nextChange_++;
            } else {
                // The old values are in place by now for the update to use. If it throws, the row
                // is untouched and the edit stays open.
                applyNow(UpdateKind::Modify, edit_);
            }
        }
        row = std::move(edit_);
    }
    edit_ = Record{};
    modified_ = false;
    setState(DataSetState::Browse);
    notify(DataEvent::DataSetChange);
    if (AfterPost) AfterPost(*this);
}

bool DataSet::edited(const Record& before, const Record& after) const {
    for (const auto& f : fields_) {
        if (f->kind_ != FieldKind::Data || f->ViewState) continue;
        auto i = static_cast<std::size_t>(f->index_);
        // A blob or memo that was written counts as changed without comparing its contents.
        if (i < blobModified_.size() && blobModified_[i]) return true;
        const core::Variant& a = before.values[i];
        const core::Variant& b = after.values[i];
        if (a.isNullOrEmpty() && b.isNullOrEmpty()) continue;
        if (!(a == b) || a.type() != b.type()) return true;
    }
    return false;
}

// Without cached updates a change is written at once; the row keeps no old values after.
void DataSet::applyNow(UpdateKind kind, Record& record) {
    if (!UpdateObject) Error("Cannot modify a read-only dataset");
    Record* saved = calcRecord_;
    // The update object gets only the data set, so this is how it reads the fields of the record
    // being written.
    calcRecord_ = &record;
    rowCells_ = nullptr;
    try {
        ApplyRecord(kind);
    } catch (...) {
        calcRecord_ = saved;
        syncRow();
        throw;
    }
    calcRecord_ = saved;
    syncRow();
    // The database now holds these values, so they become the new starting point for later
    // changes.
    record.status = UpdateStatus::Unmodified;
    record.original.reset();
    record.changeSeq = 0;
    record.byUser.reset();
}

void DataSet::Cancel() {
    checkActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    notify(DataEvent::CheckBrowseMode);
    if (BeforeCancel) BeforeCancel(*this);
    edit_ = Record{};
    modified_ = false;
    // The cursor did not move when the insert or edit began, so it is back on the row it was on.
    bof_ = eof_ = rows_.empty();
    setState(DataSetState::Browse);
    notify(DataEvent::DataSetChange);
    if (AfterCancel) AfterCancel(*this);
}

void DataSet::Delete() {
    checkActive();
    // The new row is not in the list yet, so dropping the edit is all there is to do.
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (rows_.empty()) Error("Cannot perform this operation on an empty dataset");
    if (!CanModify()) Error("Cannot modify a read-only dataset");
    notify(DataEvent::CheckBrowseMode);
    if (BeforeDelete) BeforeDelete(*this);
    if (BeforeScroll) BeforeScroll(*this);
    Record* row = &fullRecord(current_);
    if (!CachedUpdates) {
        applyNow(UpdateKind::Delete, *row);
        // The record stays in dropped_ so that freeRows can run its destructor.
        dropped_.push_back(row);
    } else if (row->status == UpdateStatus::Inserted) {
        // The database never had this row, so there is nothing to write for it.
        dropped_.push_back(row);
    } else {
        row->status = UpdateStatus::Deleted;
        row->changeSeq = nextChange_++;
        // The position lets CancelUpdates put the row back in its place.
        deleted_.push_back(Deleted{row, current_});
    }
    rows_.erase(rows_.begin() + current_);
    edit_ = Record{};
    modified_ = false;
    // The index now names the row after the deleted one. Deleting the last of 3 rows moves it from
    // 2 to 1, and deleting the only row gives -1.
    if (current_ >= RecordCount()) current_ = RecordCount() - 1;
    bof_ = eof_ = rows_.empty();
    setState(DataSetState::Browse);
    notify(DataEvent::DataSetChange);
    if (AfterDelete) AfterDelete(*this);
    if (AfterScroll) AfterScroll(*this);
}

// ---- searching ----

int DataSet::findMatch(std::string_view keyFields, const std::vector<core::Variant>& values,
                       LocateOptions options) const {
    // Scans from the first row and returns the first match, or -1. No keys with no values match
    // the first row.
    std::vector<std::string> names = splitNames(keyFields);
    if (names.size() != values.size())
        Error("Locate: " + std::to_string(names.size()) + " key fields but " + std::to_string(values.size()) + " values");
    std::vector<const Field*> keys;
    for (const auto& n : names) keys.push_back(&FieldByName(n));
    for (int i = 0; i < RecordCount(); ++i) {
        bool all = true;
        for (size_t k = 0; k < keys.size() && all; ++k)
            all = valueMatches(*keys[k], copyOf(*rows_[i], keys[k]->index_), values[k], options);
        if (all) return i;
    }
    return -1;
}

bool DataSet::Locate(std::string_view keyFields, const std::vector<core::Variant>& values, LocateOptions options) {
    checkActive();
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    // Searched only after the open edit is settled, since posting an insert shifts the rows. If
    // nothing is found the cursor stays, though BeforeScroll has run.
    int found = findMatch(keyFields, values, options);
    if (found < 0) return false;
    bof_ = eof_ = false;
    moveTo(found);
    return true;
}

// Reads a field of the first matching row without moving the cursor or ending an edit; changes not
// yet posted are not seen.
core::Variant DataSet::Lookup(std::string_view keyFields, const std::vector<core::Variant>& values,
                              std::string_view resultField) {
    checkActive();
    int found = findMatch(keyFields, values, {});
    // Resolved before the result is tested, so a wrong field name is an error even when no row
    // matches.
    const Field& result = FieldByName(resultField);
    if (found < 0) return core::Null;
    return copyOf(*rows_[found], result.index_);
}

// A bookmark holds the row's id, not its position, so it still finds the row after others are
// added or removed, or after the row itself is edited.
Bookmark DataSet::GetBookmark() const {
    if (!Active() || current_ < 0) return {};
    return {rows_[current_]->id};
}

int DataSet::findRow(std::uint64_t id) const {
    for (int i = 0; i < RecordCount(); ++i)
        if (rows_[i]->id == id) return i;
    return -1;
}

bool DataSet::BookmarkValid(Bookmark bookmark) const { return bookmark.valid() && Active() && findRow(bookmark.id) >= 0; }

void DataSet::GotoBookmark(Bookmark bookmark) {
    checkActive();
    CheckBrowseMode();
    int found = bookmark.valid() ? findRow(bookmark.id) : -1;
    if (found < 0) Error("Record not found");
    if (BeforeScroll) BeforeScroll(*this);
    bof_ = eof_ = false;
    moveTo(found);
}

// ---- cached updates ----

bool DataSet::UpdatesPending() const {
    if (!deleted_.empty()) return true;
    return std::any_of(rows_.begin(), rows_.end(), [](const Record* r) { return r->status != UpdateStatus::Unmodified; });
}

UpdateStatus DataSet::GetUpdateStatus() const {
    const Record* r = activeRecord();
    return r ? r->status : UpdateStatus::Unmodified;
}

// The caller must have pointed calcRecord_ at the record to write.
void DataSet::ApplyRecord(UpdateKind kind) {
    if (!UpdateObject) Error("No update object to apply the cached updates");
    UpdateObject->Apply(kind, *this);
}

// Writes the changes but does not forget them: status and old values stay until CommitUpdates, so
// after a failure partway everything is still marked as pending.
void DataSet::ApplyUpdates() {
    checkActive();
    CheckBrowseMode();
    std::vector<Record*> pending;
    for (Record* r : rows_)
        if (r->status != UpdateStatus::Unmodified) pending.push_back(r);
    for (Deleted& d : deleted_) pending.push_back(d.record);
    // Changes are written in the order they were first made. A row deleted as number 1 is thus
    // gone before number 2 inserts another with the same key.
    std::sort(pending.begin(), pending.end(), [](Record* a, Record* b) { return a->changeSeq < b->changeSeq; });
    Record* saved = calcRecord_;
    try {
        for (Record* r : pending) {
            calcRecord_ = r;
            rowCells_ = nullptr;
            UpdateKind kind = r->status == UpdateStatus::Inserted  ? UpdateKind::Insert
                              : r->status == UpdateStatus::Deleted ? UpdateKind::Delete
                                                                   : UpdateKind::Modify;
            ApplyRecord(kind);
        }
    } catch (...) {
        calcRecord_ = saved;
        syncRow();
        throw;
    }
    calcRecord_ = saved;
    syncRow();
}

void DataSet::CommitUpdates() {
    checkActive();
    for (Record* r : rows_) {
        if (r->headOnly) continue;  // never changed
        r->status = UpdateStatus::Unmodified;
        r->original.reset();
        r->changeSeq = 0;
        r->byUser.reset();
    }
    // They can no longer be restored, but their destructors still have to run in freeRows.
    for (Deleted& d : deleted_) dropped_.push_back(d.record);
    deleted_.clear();
}

void DataSet::CancelUpdates() {
    checkActive();
    Cancel();
    auto restore = [](Record& r) {
        if (r.headOnly) return;  // never changed
        // Only a row changed after reading has old values; any other keeps the values it holds.
        if (r.original) r.values.assign(r.original->begin(), r.original->end());
        r.original.reset();
        r.status = UpdateStatus::Unmodified;
        r.changeSeq = 0;
        r.byUser.reset();
    };
    std::pmr::vector<Record*> kept(&arena_);
    kept.reserve(rows_.size() + deleted_.size());
    for (Record* r : rows_) {
        if (r->status == UpdateStatus::Inserted) {
            dropped_.push_back(r);
            continue;
        }
        restore(*r);
        kept.push_back(r);
    }
    // Deleted rows go back where they were, the last deleted first.
    std::sort(deleted_.begin(), deleted_.end(),
              [](const Deleted& a, const Deleted& b) { return a.record->changeSeq > b.record->changeSeq; });
    // From A, B, C, deleting A and then B stores position 0 for both. B goes back first, giving B,
    // C, and then A, giving A, B, C.
    for (Deleted& d : deleted_) {
        restore(*d.record);
        // Positions were counted with inserted rows in the list. Those are gone now, so a position
        // may lie past the end.
        int at = std::clamp(d.position, 0, static_cast<int>(kept.size()));
        kept.insert(kept.begin() + at, d.record);
    }
    deleted_.clear();
    rows_ = std::move(kept);
    if (hasComputedFields())
        for (Record* r : rows_) CalculateFields(*r);
    current_ = rows_.empty() ? -1 : std::clamp(current_, 0, RecordCount() - 1);
    syncRow();
    bof_ = eof_ = rows_.empty();
    notify(DataEvent::DataSetChange);
}

// ---- notifications ----

void DataSet::DisableControls() { ++disableCount_; }

void DataSet::EnableControls() {
    // Calls nest, and one too many does nothing. Only the last one notifies, with a single refresh
    // in place of all that was held back.
    if (disableCount_ == 0) return;
    if (--disableCount_ > 0 || !pendingChange_) return;
    // Cleared first, so that a listener that disables and enables the controls again does not set
    // off another refresh.
    pendingChange_ = false;
    notify(DataEvent::UpdateState);
    notify(DataEvent::DataSetChange);
}

void DataSet::notify(DataEvent event, Field* field) {
    if (sources_.empty()) return;
    if (disableCount_ > 0) {
        // Only the fact that something changed is kept, not the event or the field.
        pendingChange_ = true;
        return;
    }
    std::vector<DataSource*> sources = sources_;  // a listener may detach a source
    for (DataSource* s : sources)
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->dataEvent(event, field);
}

void DataSet::attachSource(DataSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void DataSet::detachSource(DataSource* source) { std::erase(sources_, source); }

// Gives the stored value; an edit not yet posted does not show here.
core::Variant DataSet::ValueAt(int row, const Field& field) const {
    checkActive();
    if (row < 0 || row >= RecordCount()) Error("Row out of range (" + std::to_string(row) + ")");
    return copyOf(*rows_[row], field.index_);
}

std::string DataSet::DisplayTextAt(int row, const Field& field) const {
    checkActive();
    if (row < 0 || row >= RecordCount()) Error("Row out of range (" + std::to_string(row) + ")");
    auto* self = const_cast<DataSet*>(this);
    Record* saved = self->calcRecord_;
    // The field formats whatever record is active, so the row is made active for the call. The
    // cursor does not move and nobody is notified.
    self->calcRecord_ = self->rows_[row];
    self->rowCells_ = nullptr;
    std::string text;
    try {
        text = field.DisplayText();
    } catch (...) {
        self->calcRecord_ = saved;
        self->syncRow();
        throw;
    }
    self->calcRecord_ = saved;
    self->syncRow();
    return text;
}

}  // namespace db
