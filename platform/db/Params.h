// Named parameters of a statement (the original's TParams): ":NAME" in the SQL, one Param per
// distinct name, typed binds. Values follow Oracle's rule that an empty string is NULL.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "platform/core/Variant.h"
#include "platform/db/Driver.h"

namespace db {

class Field;

enum class ParamType { Unknown, Input, Output, InputOutput, Result };

class Param {
public:
    explicit Param(std::string name) : name_(std::move(name)) {}

    Param& operator=(const core::Variant& value) {
        SetValue(value);
        return *this;
    }

    const std::string& Name() const { return name_; }
    FieldType DataType = FieldType::Unknown;
    ParamType Direction = ParamType::Unknown;

    const core::Variant& Value() const { return value_; }
    void SetValue(const core::Variant& value);
    bool IsNull() const { return value_.isNullOrEmpty(); }
    // Set once a value (even Null) was given; a parameter never given one cannot be bound.
    bool Bound() const { return bound_; }
    void Clear();  // Null, keeping the type

    std::string AsString() const { return value_.toString(); }
    std::int64_t AsInteger() const { return value_.toInt64(); }
    double AsFloat() const { return value_.toDouble(); }
    core::Currency AsCurrency() const { return value_.toCurrency(); }
    core::DateTime AsDateTime() const { return value_.toDateTime(); }
    bool AsBoolean() const { return value_.toBool(); }

    // Typed setters also set DataType, as the original's do.
    void SetAsString(std::string_view v);
    void SetAsInteger(std::int64_t v);
    void SetAsFloat(double v);
    void SetAsCurrency(core::Currency v);
    void SetAsDateTime(core::DateTime v);
    void SetAsBoolean(bool v);
    void SetAsBlob(std::string_view bytes);
    void SetAsMemo(std::string_view text);
    // A field's value and type (copying rows).
    void AssignField(const Field& field);
    // The same, for a value taken from a master row: the parameter stays unbound, so the next
    // master row gives it again.
    void LinkField(const Field& field);

    // The value to bind: converted to DataType, an empty string as Null. Raises
    // "No value for parameter 'X'" when nothing was given to an input parameter, and
    // "'abc' is not a valid integer value for parameter 'X'" when the value does not convert.
    core::Variant BindValue() const;

private:
    friend class Params;
    std::string name_;
    core::Variant value_;
    bool bound_ = false;
};

class Params {
public:
    Params() = default;
    Params(const Params&) = delete;
    Params& operator=(const Params&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    Param& Items(int index) const;
    Param& operator[](int index) const { return Items(index); }
    Param& ParamByName(std::string_view name) const;  // raises "Parameter 'X' not found"
    Param* FindParam(std::string_view name) const;
    // What FindParam finds for each name, in one pass over the list however long both are (a
    // batch statement binds hundreds).
    std::vector<Param*> FindParams(const std::vector<std::string>& names) const;
    Param& CreateParam(std::string name, FieldType type = FieldType::Unknown, ParamType direction = ParamType::Unknown);
    void Clear() {
        items_.clear();
        ++version_;
    }
    // Rebuilds the list for these names (a changed SQL), keeping the value and type of every
    // parameter whose name is still there.
    void Reset(const std::vector<std::string>& names);
    // Copies values and types of same-named parameters from `other`.
    void AssignValues(const Params& other);

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    // Changes whenever a parameter is added or removed, so a lookup kept by a caller knows when
    // it no longer holds.
    std::uint64_t Version() const { return version_; }

private:
    std::vector<std::unique_ptr<Param>> items_;
    std::uint64_t version_ = 0;
};

}  // namespace db
