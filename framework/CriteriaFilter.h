// The data side of the criteria filter: what the dialog does with a list query once the user
// confirmed the criteria. Keeps the list's parameter values, rebuilds its WHERE block, tries the
// statement on a probe query, and only then changes and reopens the list.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "framework/FilterWhere.h"
#include "platform/db/Query.h"

namespace framework {

// The values a query's parameters had (those given one), to give back after a SQL change.
class KeptParams {
public:
    KeptParams() = default;
    explicit KeptParams(const db::Params& params);
    void Restore(db::Params& params) const;
    void Clear() { values_.clear(); }

private:
    struct Kept {
        std::string name;
        db::FieldType type;
        core::Variant value;
    };
    std::vector<Kept> values_;
};

// The list's fields as the filter compares them (date, text, other).
std::vector<FilterField> FilterFieldsOf(const db::DataSet& list);

enum class FilterOutcome { Applied, InvalidDate, BadCriterion };

class CriteriaFilter {
public:
    // `probe` is the dialog's test query (QryTeste); it is closed again afterwards.
    CriteriaFilter(db::Query& list, db::Query& probe);

    // The parameter values are kept from here on (call before the dialog runs).
    void KeepParameters() { kept_ = KeptParams(list_.Params()); }
    void ForgetParameters() { kept_.Clear(); }

    // Rebuilds, probes and reopens the list. A bad date or criterion, or a statement that does
    // not open, changes nothing.
    FilterOutcome Apply(const std::vector<Criterion>& criteria);

    // `TestaCriterio`: true when the probe's statement (with its no-row condition) opens.
    bool TestaCriterio(const SqlLines& rebuilt, const std::vector<BoundValue>& values,
                       bool hasCriteria);

private:
    db::Query& list_;
    db::Query& probe_;
    KeptParams kept_;
};

}  // namespace framework
