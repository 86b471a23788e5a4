// The server's SQL scripts (server/sql), compiled in: DDL by schema and the demo data.
#pragma once
#include <string>
#include <vector>

namespace server {

struct Script {
    std::string path;  // "ORVEK_VEN/tables.sql", "demo/10_companies.sql"
    std::string text;
};

// Sorted by path.
const std::vector<Script>& Scripts();

}  // namespace server
