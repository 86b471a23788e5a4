/*
 * Holds the values and types given to a statement's parameters and turns each into what is bound.
 * Setters store a value as it came, with a type beside it, and conversion waits until BindValue,
 * so a bad value raises there and not where it was set. The list owns its parameters through
 * pointers, finds them by name without regard to case, and can be rebuilt for new names while
 * keeping the parameters that still match. Creating a parameter or rebuilding the list moves the
 * version on; changing values does not.
 */
#include "platform/db/Params.h"

#include <unordered_map>

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/SqlText.h"

namespace db {

// Leaves DataType alone, so text given to an Integer parameter stays text until BindValue converts
// it.
void Param::SetValue(const core::Variant& value) {
    value_ = value;
    bound_ = true;
}

// Counts as giving a value, so BindValue returns Null afterwards even when the type is Unknown.
void Param::Clear() {
    value_ = core::Null;
    bound_ = true;
}

void Param::SetAsString(std::string_view v) {
    DataType = FieldType::String;
    SetValue(core::Variant(v));
}

void Param::SetAsInteger(std::int64_t v) {
    DataType = FieldType::Integer;
    SetValue(core::Variant(v));
}

void Param::SetAsFloat(double v) {
    DataType = FieldType::Float;
    SetValue(core::Variant(v));
}

void Param::SetAsCurrency(core::Currency v) {
    DataType = FieldType::Currency;
    SetValue(core::Variant(v));
}

void Param::SetAsDateTime(core::DateTime v) {
    DataType = FieldType::DateTime;
    SetValue(core::Variant(v));
}

void Param::SetAsBoolean(bool v) {
    DataType = FieldType::Boolean;
    SetValue(core::Variant(v));
}

void Param::SetAsBlob(std::string_view bytes) {
    DataType = FieldType::Blob;
    SetValue(core::Variant(bytes));
}

void Param::SetAsMemo(std::string_view text) {
    DataType = FieldType::Memo;
    SetValue(core::Variant(text));
}

void Param::AssignField(const Field& field) {
    DataType = field.DataType();
    SetValue(field.Value());
}

// Writes value_ directly because SetValue would set bound_; the flag keeps whatever state it had.
void Param::LinkField(const Field& field) {
    DataType = field.DataType();
    value_ = field.Value();
}

core::Variant Param::BindValue() const {
    bool input = Direction == ParamType::Unknown || Direction == ParamType::Input || Direction == ParamType::InputOutput;
    // All three must hold: a parameter with a type but no value passes this test and binds as Null
    // below.
    if (!bound_ && value_.isEmpty() && DataType == FieldType::Unknown) {
        if (input) throw core::Exception("No value for parameter '" + name_ + "'");
        return core::Null;
    }
    if (value_.isNullOrEmpty()) return core::Null;
    // Tested before the conversion, so an empty string in an Integer or DateTime parameter gives
    // Null and not a conversion error.
    if (value_.isString() && std::get<std::string>(value_.raw()).empty()) return core::Null;
    try {
        switch (DataType) {
        case FieldType::Unknown: return value_;
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::Blob: {
            std::string s = value_.toString();
            if (s.empty()) return core::Null;
            return core::Variant(std::move(s));
        }
        case FieldType::Integer: return core::Variant(value_.toInt64());
        case FieldType::Float: return core::Variant(value_.toDouble());
        case FieldType::Currency: return core::Variant(value_.toCurrency());
        case FieldType::DateTime: return core::Variant(value_.toDateTime());
        case FieldType::Boolean: return core::Variant(value_.toBool());
        }
    } catch (const core::ConvertError&) {
        // Float and Currency share the last wording.
        const char* kind = DataType == FieldType::Integer    ? "integer"
                           : DataType == FieldType::DateTime ? "date and time"
                           : DataType == FieldType::Boolean  ? "boolean"
                                                             : "floating point";
        throw core::ConvertError("'" + value_.toString() + "' is not a valid " + kind + " value for parameter '" + name_ + "'");
    }
    return value_;
}

Param& Params::Items(int index) const {
    if (index < 0 || index >= Count()) throw core::Exception("Parameter index out of range (" + std::to_string(index) + ")");
    return *items_[index];
}

// Drops one leading colon from the name sought, so ":ID" and "ID" find the same parameter. The
// first match wins; nullptr when there is none.
Param* Params::FindParam(std::string_view name) const {
    if (!name.empty() && name[0] == ':') name.remove_prefix(1);
    for (const auto& p : items_)
        if (SameText(p->name_, name)) return p.get();
    return nullptr;
}

std::vector<Param*> Params::FindParams(const std::vector<std::string>& names) const {
    std::vector<Param*> found;
    found.reserve(names.size());
    // Short lists are scanned directly: 16 names against 16 parameters make 256 comparisons at
    // most and stay here, while 17 against 16 make 272 and build the map. Either way the result
    // has one entry per name, in order, nullptr where nothing matched.
    if (names.size() * items_.size() <= 256) {
        for (const std::string& n : names) found.push_back(FindParam(n));
        return found;
    }
    // Keyed as SameText compares: ASCII letters in one case.
    auto key = [](std::string_view name) {
        if (!name.empty() && name[0] == ':') name.remove_prefix(1);
        return UpperCase(name);
    };
    std::unordered_map<std::string, Param*> byName;
    byName.reserve(items_.size());
    for (const auto& p : items_) byName.try_emplace(key(p->name_), p.get());  // the first of a name, as FindParam
    for (const std::string& n : names) {
        auto it = byName.find(key(n));
        found.push_back(it == byName.end() ? nullptr : it->second);
    }
    return found;
}

Param& Params::ParamByName(std::string_view name) const {
    Param* p = FindParam(name);
    if (!p) throw core::Exception("Parameter '" + std::string(name) + "' not found");
    return *p;
}

// Does not look for an existing parameter of that name. The reference stays good as the list
// grows, since only the pointers move, but ends when Clear or Reset drops the parameter.
Param& Params::CreateParam(std::string name, FieldType type, ParamType direction) {
    items_.push_back(std::make_unique<Param>(std::move(name)));
    ++version_;
    items_.back()->DataType = type;
    items_.back()->Direction = direction;
    return *items_.back();
}

void Params::Reset(const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<Param>> next;
    for (const auto& n : names) {
        std::unique_ptr<Param> kept;
        // A parameter moved out leaves a null pointer behind, hence the test of p; a name repeated
        // in the list gets a new parameter the second time.
        for (auto& p : items_)
            if (p && SameText(p->name_, n)) kept = std::move(p);
        next.push_back(kept ? std::move(kept) : std::make_unique<Param>(n));
    }
    // Destroys the old parameters no name claimed: going from A, B to B, C keeps the B object,
    // creates C and frees A, so pointers to A dangle.
    items_ = std::move(next);
    ++version_;
}

// Copies the bound state too, so an unbound source makes its match unbound. Direction stays, as do
// parameters with no match.
void Params::AssignValues(const Params& other) {
    for (const auto& p : items_) {
        Param* o = other.FindParam(p->name_);
        if (!o) continue;
        p->DataType = o->DataType;
        p->value_ = o->value_;
        p->bound_ = o->bound_;
    }
}

}  // namespace db
