// The server's packages and functions as the embedded engine serves them: C++ routines
// registered under their Oracle names ("ORVEK.PKG_ORVEK.GET_EMPRESA"). Functions can be used in
// any expression, procedures are called from PL/SQL blocks, pipelined functions are queried
// with TABLE(...). The embedded server (server/) registers its packages here at start-up.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>
#include "platform/core/Variant.h"
#include "platform/db/oracle/Translator.h"

namespace db::oracle {

class Engine;
using Args = std::vector<core::Variant>;
using Rows = std::vector<std::vector<core::Variant>>;

struct Routine {
    std::string name;  // upper case, dot-separated
    RoutineKind kind = RoutineKind::Function;
    int minArgs = 0;
    int maxArgs = 0;
    // A function's declared result type ("NUMBER", "NUMBER(10)", "VARCHAR2", "DATE"): the type
    // of a result column that calls it.
    std::string returns;
    // Function or procedure body; a procedure writes its OUT arguments into `args`.
    std::function<core::Variant(Engine&, Args&)> call;
    // Pipelined: the result columns and the rows for the arguments.
    std::vector<std::string> columns;
    std::function<Rows(Engine&, const Args&)> rows;
    // Optional, for a pipelined function a query calls once per row of another table: the
    // rows for every value of the first argument at once (the others as given, the first
    // Null), each value's under RowsKey(value). A statement that calls it for a second value
    // takes them all this way, once, instead of one query per value.
    std::function<std::unordered_map<std::string, Rows>(Engine&, const Args&)> rowsByFirst;
};

// The key of a first argument's value in Routine::rowsByFirst: numbers by value, whatever
// their kind.
std::string RowsKey(const core::Variant& value);

class Routines : public Catalog {
public:
    static Routines& Instance();

    void add(Routine routine);  // replaces one of the same name
    // Declares a function's result type, as its package declares it.
    void declareReturns(const std::string& qualified, const std::string& type);
    std::shared_ptr<const Routine> find(const std::string& qualified) const;
    std::vector<std::shared_ptr<const Routine>> all() const;
    RoutineKind routineKind(const std::string& qualified) const override;
    std::string routineReturnType(const std::string& storedName) const override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const Routine>> routines_;
    std::map<std::string, std::string> returnsByStoredName_;
};

}  // namespace db::oracle
