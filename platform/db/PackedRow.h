// The compact form a dataset keeps the rows it read in: a byte string per row, a one-byte tag
// per value with the value's bytes after it (whole numbers, amounts and short decimals in as
// few bytes as hold them, dates with their time in five, short text with its length in the
// tag). A row of 170 columns, most of them short, takes about a tenth of its values as
// Variants. An index every eight values (2 bytes an entry in a row of up to 64 KB) keeps
// reading one value short.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "platform/core/Variant.h"

namespace db::packed {

// Texts that many rows of a column repeat (the company's name, a category, a product) are
// kept once for all the rows packed with this table, which must outlive them. A column whose
// texts mostly differ stops being looked up, so unique texts cost nothing more.
class SharedTexts {
public:
    explicit SharedTexts(std::pmr::memory_resource* memory) : memory_(memory) {}
    // The number of the text in column `column`, added when there is room; -1 when not kept.
    std::int64_t Share(std::size_t column, std::string_view text);
    std::string_view Text(std::uint32_t id) const { return texts_[id]; }
    // Forgets every text (their memory goes with the rows').
    void Clear();

private:
    struct Column {
        std::uint32_t tries = 0, found = 0;
        bool given_up = false;
    };
    std::pmr::memory_resource* memory_;
    std::unordered_map<std::string_view, std::uint32_t> ids_;
    std::vector<std::string_view> texts_;
    std::vector<Column> columns_;
};

// Bytes the packed form of `count` values takes, none of them shared.
std::size_t Size(const core::Variant* values, std::size_t count);
// Writes them to `out`, which holds Size(values, count) bytes.
void Write(const core::Variant* values, std::size_t count, std::byte* out);
// Packs them into the start of `buffer` (grown as needed), texts worth sharing through
// `texts`; gives the bytes used.
std::size_t Pack(const core::Variant* values, std::size_t count, std::vector<std::byte>& buffer, SharedTexts& texts);
// The value at `index` (below the count written), of the same kind as the one written.
void Read(const std::byte* row, std::size_t index, core::Variant& out, const SharedTexts* texts = nullptr);
// Every value, in order.
void ReadAll(const std::byte* row, std::size_t count, core::Variant* out, const SharedTexts* texts = nullptr);

// The values of a result's first row, kept packed: most columns of a wide result repeat from
// row to row (the company, flags, empty columns), so a row packed against them keeps a bit per
// value and only the values that differ.
class Reference {
public:
    bool Empty() const { return at_.empty(); }
    std::size_t Count() const { return values_.size(); }
    // Takes these values as the reference, texts worth sharing through `texts`.
    void Set(const core::Variant* values, std::size_t count, SharedTexts& texts);
    void Clear();

private:
    friend std::size_t PackAgainst(const core::Variant*, std::size_t, const Reference&, std::vector<std::byte>&, SharedTexts&);
    friend void ReadAgainst(const std::byte*, std::size_t, core::Variant&, const Reference&, const SharedTexts*);
    friend void ReadAllAgainst(const std::byte*, std::size_t, core::Variant*, const Reference&, const SharedTexts*);
    std::vector<core::Variant> values_;  // to compare with, before packing
    std::vector<std::byte> bytes_;        // the values packed one after another
    std::vector<std::uint32_t> at_;       // where each starts in bytes_
};

// Packs `count` values (as many as the reference's) into the start of `buffer` against the
// reference: a bit per value, set where the value is the reference's (same kind and bits),
// then the others packed as Pack does; gives the bytes used.
std::size_t PackAgainst(const core::Variant* values, std::size_t count, const Reference& reference,
                        std::vector<std::byte>& buffer, SharedTexts& texts);
// The value at `index` of a row packed against `reference`.
void ReadAgainst(const std::byte* row, std::size_t index, core::Variant& out, const Reference& reference,
                 const SharedTexts* texts = nullptr);
// Every value of such a row, in order.
void ReadAllAgainst(const std::byte* row, std::size_t count, core::Variant* out, const Reference& reference,
                    const SharedTexts* texts = nullptr);

}  // namespace db::packed
