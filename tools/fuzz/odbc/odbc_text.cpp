// Fuzz target: what the ODBC driver reads from text it does not control — a server's decimal
// text (OdbcDecimal) and SQL scanned for binds and turned into positional markers (OdbcMarkers).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/db/OdbcDriver.h"
#include "platform/db/SqlText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    core::Variant v = db::OdbcDecimal(text);
    (void)v;
    db::ParsedSql parsed = db::ParseSqlParams(text);
    std::vector<int> markers;
    std::string server = db::OdbcMarkers(text, parsed.names, markers);
    for (int m : markers)
        if (m < 0 || static_cast<std::size_t>(m) >= parsed.names.size()) __builtin_trap();
    (void)server;
    return 0;
}
