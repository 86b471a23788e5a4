/*
 * Applies the user's criteria to a list query by trial first. The new statement is built from the
 * list's current SQL and fields and opened on a second query with an extra condition; the list
 * gets it only when that succeeds. Each SQL change is followed by putting back the saved parameter
 * values and then binding those of the criteria. KeepParameters has to run before Apply, or the
 * statement's own parameters have nothing to be restored from.
 */
#include "framework/CriteriaFilter.h"

#include "platform/core/Exceptions.h"

namespace framework {

namespace {

// Names the statement does not have are skipped.
void BindValues(db::Params& params, const std::vector<BoundValue>& values) {
    for (const auto& v : values)
        if (db::Param* p = params.FindParam(v.name)) p->SetValue(v.value);
}

}  // namespace

KeptParams::KeptParams(const db::Params& params) {
    // Parameters never given a value are left out, so Restore does not touch them.
    for (const auto& p : params)
        if (p->Bound()) values_.push_back({p->Name(), p->DataType, p->Value()});
}

void KeptParams::Restore(db::Params& params) const {
    for (const auto& k : values_) {
        db::Param* p = params.FindParam(k.name);
        if (!p) continue;
        // The type is set after the value, so the kept type is the one that stands even if
        // SetValue chooses another.
        p->SetValue(k.value);
        p->DataType = k.type;
    }
}

std::vector<FilterField> FilterFieldsOf(const db::DataSet& list) {
    std::vector<FilterField> fields;
    for (int i = 0; i < list.FieldCount(); ++i) {
        const db::Field& f = list.Fields(i);
        FieldKind kind = FieldKind::Other;
        if (f.DataType() == db::FieldType::DateTime) kind = FieldKind::Date;
        // A column whose type no value told (no rows, all NULL) compares as text: Oracle reads
        // a text value as a number where the column is one, never the other way round.
        if (f.DataType() == db::FieldType::String || f.DataType() == db::FieldType::Unknown) kind = FieldKind::Text;
        fields.push_back({f.FieldName(), kind});
    }
    return fields;
}

CriteriaFilter::CriteriaFilter(db::Query& list, db::Query& probe) : list_(list), probe_(probe) {}

FilterOutcome CriteriaFilter::Apply(const std::vector<Criterion>& criteria) {
    FilterStatement rebuilt;
    try {
        rebuilt = RebuildWhere(list_.SQL(), criteria, FilterFieldsOf(list_));
    } catch (const InvalidFilterDate&) {
        return FilterOutcome::InvalidDate;
    } catch (const InvalidCriterion&) {
        return FilterOutcome::BadCriterion;
    }
    if (!TestaCriterio(rebuilt.lines, rebuilt.values, !criteria.empty()))
        return FilterOutcome::BadCriterion;

    // The ORDER BY lines return only now: the probe had to do without them, because its extra
    // condition must directly follow the WHERE block.
    SqlLines sql = rebuilt.lines;
    for (const auto& line : rebuilt.orderBy) sql.add(line);
    list_.SQL() = sql;
    // The order matters where a name is in both sets, such as CRIT1_1 kept from an earlier filter:
    // the newly typed value must win.
    kept_.Restore(list_.Params());
    BindValues(list_.Params(), rebuilt.values);
    list_.Open();
    return FilterOutcome::Applied;
}

bool CriteriaFilter::TestaCriterio(const SqlLines& rebuilt, const std::vector<BoundValue>& values,
                                   bool hasCriteria) {
    probe_.Close();
    probe_.SQL() = ProbeLines(rebuilt, hasCriteria);
    kept_.Restore(probe_.Params());
    BindValues(probe_.Params(), values);
    bool opened = false;
    try {
        probe_.Open();
        opened = probe_.Active();
    } catch (const std::exception&) {
        // A statement that does not open is the answer the probe is for.
        opened = false;
    }
    // Reached after success and failure alike, so the probe does not stay open.
    probe_.Close();
    return opened;
}

}  // namespace framework
