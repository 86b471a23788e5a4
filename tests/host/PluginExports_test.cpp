// Each plug-in library shows the host only its entry points.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// Lists the dynamic symbols of each plug-in library with nm and fails on any that is not an entry
// point, taking the name before the first space and the type letter after it.
std::set<std::string> DefinedDynamicSymbols(const std::string& library) {
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only --format=posix '" + library + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return names;
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        std::string s(line);
        const auto space = s.find(' ');
        if (space == std::string::npos) continue;
        // Version nodes (the map's own name) are absolute symbols, not code the host can call.
        if (s.compare(space + 1, 1, "A") == 0) continue;
        names.insert(s.substr(0, space));
    }
    pclose(pipe);
    return names;
}

// Exact names for the two fixed entry points, prefixes for the rest; only these two spellings of
// the prefix pass.
bool IsEntryPoint(const std::string& name) {
    return name == "DBSync" || name == "LibExit" || name.rfind("Ex_", 0) == 0 || name.rfind("ex_", 0) == 0;
}

TEST(PluginExports, OnlyTheEntryPointsAreExported) {
    struct Caso {
        const char* library;
        const char* mustHave;
    };
    // Each library must also export one form of its own, which shows that the right library was
    // read.
    for (const Caso& c : {Caso{"DiziviRador", "Ex_F_DigitacaoPedido"}, Caso{"DazuzovAdizo", "Ex_F_ConsultaEstoqueVendas"}}) {
        SCOPED_TRACE(c.library);
        const auto names = DefinedDynamicSymbols(std::string(CORVANTA_BINARY_DIR) + "/libs/lib" + c.library + ".so");
        // A failed nm gives an empty set, which would pass the final loop unchecked.
        ASSERT_FALSE(names.empty()) << "nm read nothing";
        EXPECT_TRUE(names.count("DBSync"));
        EXPECT_TRUE(names.count("LibExit"));
        EXPECT_TRUE(names.count(c.mustHave));
        for (const std::string& n : names) EXPECT_TRUE(IsEntryPoint(n)) << n << " is exported";
    }
}

}  // namespace
