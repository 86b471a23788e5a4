// The compact form a dataset keeps the rows it read in: a byte string per row, a one-byte tag
// per value with the value's bytes after it (small whole numbers in one or two bytes, short
// text with its length in the tag). A row of 170 columns, most of them short, takes about a
// tenth of its values as Variants. An index every eight values keeps reading one value short.
#pragma once
#include <cstddef>
#include "platform/core/Variant.h"

namespace db::packed {

// Bytes the packed form of `count` values takes.
std::size_t Size(const core::Variant* values, std::size_t count);
// Writes them to `out`, which holds Size(values, count) bytes.
void Write(const core::Variant* values, std::size_t count, std::byte* out);
// The value at `index` (below the count written), of the same kind as the one written.
void Read(const std::byte* row, std::size_t index, core::Variant& out);
// Every value, in order.
void ReadAll(const std::byte* row, std::size_t count, core::Variant* out);

}  // namespace db::packed
