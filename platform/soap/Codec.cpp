#include "platform/soap/Codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include "platform/soap/Base64.h"
#include "platform/soap/Registry.h"
#include "platform/soap/XmlInput.h"
#include "platform/soap/XmlWriter.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace soap {

std::string NamespaceOf(const TypeInfo& type, const Options& options) {
    if (!HasFirm(type.ns)) return type.ns;
    if (options.firm.empty())
        throw MessageError(std::string("The type ") + type.name +
                           " needs the client-firm namespace segment, and none was set");
    return WithFirm(type.ns, options.firm);
}

namespace {

// ---------------------------------------------------------------- scalars as text

std::string IntText(long long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string DoubleText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view TrimEnds(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
        t.remove_suffix(1);
    return t;
}

// Values mostly come without blanks around them.
inline std::string_view Trim(std::string_view t) {
    if (t.empty() || (!IsBlank(t.front()) && !IsBlank(t.back()))) return t;
    return TrimEnds(t);
}

// At most the first 64 bytes of a value in a message, cut at a character's start.
std::string Excerpt(std::string_view text) {
    if (text.size() <= 64) return std::string(text);
    size_t cut = 64;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

[[noreturn]] void Bad(std::string_view what, std::string_view element, std::string_view text) {
    throw MessageError("'" + Excerpt(text) + "' is not a valid " + std::string(what) + " in element " +
                       std::string(element));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <class I>
I ParseInt(std::string_view element, std::string_view raw) {
    std::string_view t = Trim(raw);
    // Most values are a few digits: nine can neither overflow nor need from_chars.
    if (!t.empty() && t.size() <= 9) {
        const bool minus = t[0] == '-';
        size_t k = minus ? 1 : 0;
        I v = 0;
        for (; k < t.size(); ++k) {
            const unsigned digit = static_cast<unsigned char>(t[k]) - static_cast<unsigned>('0');
            if (digit > 9) break;
            v = static_cast<I>(v * 10 + static_cast<I>(digit));
        }
        if (k == t.size() && t.size() > (minus ? 1u : 0u)) return minus ? static_cast<I>(-v) : v;
    }
    // from_chars takes a minus sign of its own: after a plus only digits may follow.
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (t.empty() || !IsDigit(t.front())) Bad("integer", element, raw);
    }
    I v{};
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) Bad("integer", element, raw);
    return v;
}

// XML Schema's spellings only: from_chars would also take "inf", "infinity" and "nan".
double ParseDouble(std::string_view element, std::string_view raw) {
    std::string_view t = Trim(raw);
    if (t == "INF") return HUGE_VAL;
    if (t == "-INF") return -HUGE_VAL;
    if (t == "NaN") return NAN;
    std::string_view digits = t;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1), digits = t;
    else if (!t.empty() && t.front() == '-') digits = t.substr(1);
    if (digits.empty() || !(IsDigit(digits.front()) || digits.front() == '.')) Bad("double", element, raw);
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) Bad("double", element, raw);
    return v;
}

bool ParseBool(std::string_view element, std::string_view raw) {
    std::string_view t = Trim(raw);
    if (t == "true" || t == "1") return true;
    if (t == "false" || t == "0") return false;
    Bad("boolean", element, raw);
}

std::string EnumText(const TypeInfo& e, std::int32_t v, const Options& o) {
    if (v < 0 || static_cast<size_t>(v) >= e.enumInfo.members.size())
        throw MessageError("Ordinal " + std::to_string(v) + " is not a member of " + e.name);
    const char* m = e.enumInfo.members[v];
    if (!HasFirm(m)) return m;
    if (o.firm.empty())
        throw MessageError(std::string("The member ") + m + " of " + e.name + " needs the client-firm segment");
    return WithFirm(m, o.firm);
}

std::int32_t EnumValue(const TypeInfo& e, std::string_view raw, const Options& o) {
    std::string_view t = Trim(raw);
    for (size_t i = 0; i < e.enumInfo.members.size(); ++i) {
        const char* m = e.enumInfo.members[i];
        if (HasFirm(m) ? (!o.firm.empty() && WithFirm(m, o.firm) == t) : t == m)
            return static_cast<std::int32_t>(i);
    }
    throw MessageError("Unknown value '" + std::string(raw) + "' for enumeration " + e.xmlName);
}

// A registered name against a name of the answer, without measuring the registered one first.
bool SameName(const char* registered, std::string_view name) {
    // Inline: most candidates differ within a few letters, and the registered terminator
    // stops the loop on a shorter name.
    for (size_t k = 0; k < name.size(); ++k)
        if (registered[k] != name[k]) return false;
    return registered[name.size()] == 0;
}

// The namespace of a type: the registered text itself unless it needs the firm segment.
class Namespaces {
public:
    explicit Namespaces(const Options& o) : o_(o) {}
    std::string_view of(const TypeInfo& type) {
        if (std::strchr(type.ns, '{') == nullptr) return type.ns;
        for (const auto& [t, ns] : firm_)
            if (t == &type) return ns;
        firm_.emplace_back(&type, NamespaceOf(type, o_));
        return firm_.back().second;
    }

private:
    const Options& o_;
    std::deque<std::pair<const TypeInfo*, std::string>> firm_;  // deque: views stay valid
};

// ---------------------------------------------------------------- writing

class Writer {
public:
    Writer(XmlWriter& w, const Options& o, bool encoded) : w_(w), o_(o), encoded_(encoded), ns_(o) {}

    void objectContent(const TypeInfo& type, const Remotable& obj, std::string_view ns) {
        for (const PropInfo& p : type.props) {
            bool always = type.always || (p.flags & kAlways);
            if (!always && !Specified(p, obj)) continue;
            prop(p, obj, encoded_ ? std::string_view() : ns);
        }
    }

    void nil(std::string_view ns, std::string_view name) {
        w_.open(ns, name);
        w_.attribute(w_.declare(kXsiNs) + ":nil", "true");
        w_.close();
    }

    // xsi:type naming a type of the XML Schema namespace, whatever prefixes are in scope.
    void xsdType(std::string_view xsdType) {
        std::string xsd = w_.declare(kXsdNs);
        w_.attribute(w_.declare(kXsiNs) + ":type", xsd + ":" + std::string(xsdType));
    }
    void xsiType(const std::string& prefix, std::string_view local) {
        w_.attribute(w_.declare(kXsiNs) + ":type", prefix + ":" + std::string(local));
    }

    void simple(std::string_view ns, std::string_view name, std::string_view xsdType, std::string_view text) {
        w_.open(ns, name);
        if (encoded_) this->xsdType(xsdType);
        w_.text(text);
        w_.close();
    }

    void object(std::string_view ns, std::string_view name, const TypeInfo& type, const Remotable* obj) {
        if (!obj) return nil(ns, name);
        std::string_view typeNs = ns_.of(type);
        w_.open(ns, name);
        if (encoded_) {
            xsiType(w_.declare(typeNs), type.xmlName);
        } else {
            w_.declare(typeNs);
        }
        objectContent(type, *obj, typeNs);
        w_.close();
    }

    void variant(std::string_view ns, std::string_view name, const core::Variant& v) {
        using core::VarType;
        switch (v.type()) {
            case VarType::Empty:
            case VarType::Null: return nil(ns, name);
            case VarType::Boolean: return typed(ns, name, "boolean", v.toBool() ? "true" : "false");
            case VarType::Integer: return typed(ns, name, "int", IntText(v.toInt64()));
            case VarType::Int64: return typed(ns, name, "long", IntText(v.toInt64()));
            case VarType::Double: return typed(ns, name, "double", DoubleText(v.toDouble()));
            case VarType::Currency:
                return typed(ns, name, "decimal", XsDecimal::FromCurrency(v.toCurrency()).text());
            case VarType::Date:
                return typed(ns, name, "dateTime", XsDateTime::FromDateTime(v.toDateTime()).text());
            case VarType::String: return typed(ns, name, "string", std::get<std::string>(v.raw()));
        }
    }

    // A value of anyType always says its type, in either style.
    void typed(std::string_view ns, std::string_view name, std::string_view xsdType, std::string_view text) {
        w_.open(ns, name);
        this->xsdType(xsdType);
        w_.text(text);
        w_.close();
    }

    template <class V, class F>
    void items(std::string_view ns, std::string_view name, const V& values, std::string_view itemNs,
               std::string_view itemName, std::string_view arrayType, F each) {
        if (values.empty()) return nil(ns, name);
        w_.open(ns, name);
        if (encoded_) {
            std::string prefix = w_.declare(kSoapEncNs);
            xsiType(prefix, "Array");
            w_.attribute(prefix + ":arrayType", std::string(arrayType) + "[" + std::to_string(values.size()) + "]");
        } else {
            w_.declare(itemNs);
        }
        for (size_t i = 0; i < values.size(); ++i) each(encoded_ ? std::string_view() : itemNs,
                                                        encoded_ ? std::string_view("item") : itemName, i);
        w_.close();
    }

    template <class T>
    static const T& Get(const PropInfo& p, const Remotable& obj) {
        return FieldOf<T>(p, obj).get();
    }

    void prop(const PropInfo& p, const Remotable& obj, std::string_view ns) {
        const Accessor& a = *p.access;
        value(p.kind, p.type, p.itemName, p.flags, ns, p.name, [&](Kind k) -> const void* {
            switch (k) {
                case Kind::Enum: enumScratch_ = a.getEnum(obj); return &enumScratch_;
                case Kind::Object: return a.getObject(obj);
                default: return a.field(const_cast<Remotable&>(obj));
            }
        }, &obj, &a);
    }

    // Writes one value of any kind. `fetch` hands the value as WriteRequest's arguments are
    // addressed, or as a Prop<...> when the value is a property (obj and access set).
    template <class Fetch>
    void value(Kind kind, const TypeInfo* type, const char* itemName, std::uint8_t flags, std::string_view ns,
               std::string_view name, Fetch fetch, const Remotable* obj, const Accessor* a) {
        const bool isProp = obj != nullptr;
        const void* raw = fetch(kind);
        // The tag names the type without building a value of it.
        auto val = [&](auto tag) -> const auto& {
            using T = typename decltype(tag)::type;
            if (isProp) return static_cast<const Prop<T>*>(raw)->get();
            return *static_cast<const T*>(raw);
        };
        switch (kind) {
            case Kind::String: return simple(ns, name, "string", val(std::type_identity<std::string>{}));
            case Kind::Int: return simple(ns, name, "int", IntText(val(std::type_identity<std::int32_t>{})));
            case Kind::Long: return simple(ns, name, "long", IntText(val(std::type_identity<std::int64_t>{})));
            case Kind::Double: return simple(ns, name, "double", DoubleText(val(std::type_identity<double>{})));
            case Kind::Bool: return simple(ns, name, "boolean", val(std::type_identity<bool>{}) ? "true" : "false");
            case Kind::Decimal: {
                const auto& d = val(std::type_identity<std::optional<XsDecimal>>{});
                if (!d) return nil(ns, name);
                return simple(ns, name, "decimal", d->text());
            }
            case Kind::DateTime: {
                const auto& d = val(std::type_identity<std::optional<XsDateTime>>{});
                // An unset date-time that must be written carries the peer's default value.
                if (!d && (flags & kAlways)) return simple(ns, name, "dateTime", XsDateTime().text());
                if (!d) return nil(ns, name);
                return simple(ns, name, "dateTime", d->text());
            }
            case Kind::Enum: {
                std::int32_t v = *static_cast<const std::int32_t*>(raw);
                std::string text = EnumText(*type, v, o_);
                w_.open(ns, name);
                if (encoded_) {
                    xsiType(w_.declare(ns_.of(*type)), type->xmlName);
                }
                w_.text(text);
                return w_.close();
            }
            case Kind::Variant: return variant(ns, name, val(std::type_identity<core::Variant>{}));
            case Kind::Bytes: {
                const auto& b = val(std::type_identity<std::vector<std::uint8_t>>{});
                return simple(ns, name, "base64Binary", Base64Encode(b));
            }
            case Kind::Object: return object(ns, name, *type, static_cast<const Remotable*>(raw));
            case Kind::StringArray: {
                const auto& v = val(std::type_identity<std::vector<std::string>>{});
                return items(ns, name, v, kArraysNs, itemName, "xsd:string", [&](auto ins, auto iname, size_t i) {
                    simple(ins, iname, "string", v[i]);
                });
            }
            case Kind::IntArray: {
                const auto& v = val(std::type_identity<std::vector<std::int32_t>>{});
                return items(ns, name, v, kArraysNs, itemName, "xsd:int", [&](auto ins, auto iname, size_t i) {
                    simple(ins, iname, "int", IntText(v[i]));
                });
            }
            case Kind::VariantArray: {
                const auto& v = val(std::type_identity<std::vector<core::Variant>>{});
                return items(ns, name, v, kArraysNs, itemName, "xsd:anyType", [&](auto ins, auto iname, size_t i) {
                    variant(ins, iname, v[i]);
                });
            }
            case Kind::EnumArray: {
                std::string_view itemNs = ns_.of(*type);
                if (isProp) {
                    std::vector<std::int32_t> v(a->enumCount(*obj));
                    for (size_t i = 0; i < v.size(); ++i) v[i] = a->enumItem(*obj, i);
                    return enumItems(ns, name, v, itemNs, itemName, *type);
                }
                return enumItems(ns, name, *static_cast<const std::vector<std::int32_t>*>(raw), itemNs, itemName, *type);
            }
            case Kind::ObjectArray: {
                std::string_view itemNs = ns_.of(*type);
                // Parameters of this kind are written by WriteRequest through ParamInfo.
                std::vector<const Remotable*> v(isProp ? a->objectCount(*obj) : 0);
                for (size_t i = 0; i < v.size(); ++i) v[i] = a->objectItem(*obj, i);
                return objectItems(ns, name, v, itemNs, itemName, *type);
            }
        }
    }

    void enumItems(std::string_view ns, std::string_view name, const std::vector<std::int32_t>& v,
                   std::string_view itemNs, std::string_view itemName, const TypeInfo& type) {
        items(ns, name, v, itemNs, itemName, "", [&](auto ins, auto iname, size_t i) {
            w_.open(ins, iname);
            w_.text(EnumText(type, v[i], o_));
            w_.close();
        });
    }

    void objectItems(std::string_view ns, std::string_view name, const std::vector<const Remotable*>& v,
                     std::string_view itemNs, std::string_view itemName, const TypeInfo& type) {
        items(ns, name, v, itemNs, itemName, "", [&](auto ins, auto iname, size_t i) {
            if (!v[i]) return nil(ins, iname);
            w_.open(ins, iname);
            if (encoded_) {
                xsiType(w_.declare(itemNs), type.xmlName);
            }
            objectContent(type, *v[i], itemNs);
            w_.close();
        });
    }

    XmlWriter& w_;
    const Options& o_;
    bool encoded_;
    Namespaces ns_;
    std::int32_t enumScratch_ = 0;
};

// ---------------------------------------------------------------- reading

// Where the prefix of a name ends; names are short, so a plain loop beats a library call.
inline size_t Colon(std::string_view qname) {
    for (size_t k = 0; k < qname.size(); ++k)
        if (qname[k] == ':') return k;
    return std::string_view::npos;
}

// Equality of two short texts without a library call.
[[gnu::always_inline]] inline bool Same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
}

// The namespace declarations in scope: each prefix maps to the stack of its bindings, so a
// name resolves in constant time however many declarations an answer makes.
class Scopes {
public:
    void push(std::string_view prefix, std::string_view uri) {
        auto& stack = map_[prefix];
        stack.push_back(uri);
        order_.push_back(&stack);  // mapped values of an unordered_map never move
    }
    void pop(size_t n) {
        for (; n > 0; --n) {
            order_.back()->pop_back();
            order_.pop_back();
        }
    }
    [[gnu::always_inline]] const std::string_view* find(std::string_view prefix) const {
        // Most names of an answer use the prefix of the name before them.
        if (!(last_ && Same(prefix, lastPrefix_)) && !look(prefix)) return nullptr;
        return last_->empty() ? nullptr : &last_->back();
    }
    [[gnu::noinline]] bool look(std::string_view prefix) const {
        auto it = map_.find(prefix);
        if (it == map_.end()) return false;
        last_ = &it->second;
        lastPrefix_ = it->first;
        return true;
    }

private:
    std::unordered_map<std::string_view, std::vector<std::string_view>> map_;
    std::vector<std::vector<std::string_view>*> order_;
    mutable const std::vector<std::string_view>* last_ = nullptr;  // the stack of lastPrefix_
    mutable std::string_view lastPrefix_;
};

std::string_view LocalName(std::string_view qname) {
    size_t colon = Colon(qname);
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// The properties of a class by name: an open-addressed table of their positions, made once
// per class and reading, so a name costs one probe or two however many properties there are.
struct PropIndex {
    // A slot holds a tag of the name's hash (high half) and its position + 1 (low half); 0 is
    // free. Four slots a name keep probes short, and the tag spares most comparisons.
    std::vector<std::uint32_t> slots;
    size_t mask = 0;
    size_t room = 0;  // what the values of the last object of the class took
    std::string_view ns;  // of the class, once known
    bool nsKnown = false;

    // The names again, each in 32 bytes padded with zeros: a name of the answer with 32 bytes
    // to read after its start compares with two loads and no test of its length.
    struct Padded {
        alignas(16) char bytes[32];
    };
    std::vector<Padded> padded;
    bool same(std::span<const PropInfo> props, size_t i, std::string_view local, bool room32) const {
        if (props[i].name.size() != local.size()) return false;
#if defined(__SSE2__)
        if (room32 && local.size() <= 32) {
            const __m128i* r = reinterpret_cast<const __m128i*>(padded[i].bytes);
            const unsigned low = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_load_si128(r), _mm_loadu_si128(reinterpret_cast<const __m128i*>(local.data())))));
            const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
                _mm_load_si128(r + 1), _mm_loadu_si128(reinterpret_cast<const __m128i*>(local.data() + 16)))));
            const std::uint64_t differ = ~(static_cast<std::uint64_t>(high) << 16 | low);
            return (differ & ((std::uint64_t{1} << local.size()) - 1)) == 0;
        }
#endif
        return SameBytes(props[i].name.data(), local.data(), local.size());
    }

    // The first and last eight bytes and the length: names of a class differ in them.
    static size_t Hash(std::string_view n) {
        const char* p = n.data();
        const size_t s = n.size();
        std::uint64_t w;
        if (s >= 8) {
            std::uint64_t head, tail;
            std::memcpy(&head, p, 8);
            std::memcpy(&tail, p + s - 8, 8);
            w = head ^ (tail * 0x100000001B3ull);
        } else if (s >= 4) {
            std::uint32_t head, tail;
            std::memcpy(&head, p, 4);
            std::memcpy(&tail, p + s - 4, 4);
            w = head | static_cast<std::uint64_t>(tail) << 32;
        } else {
            w = s == 0 ? 0
                       : static_cast<unsigned char>(p[0]) | static_cast<unsigned>(static_cast<unsigned char>(p[s / 2])) << 8 |
                             static_cast<unsigned>(static_cast<unsigned char>(p[s - 1])) << 16;
        }
        return static_cast<size_t>(((w ^ s) * 0x9E3779B97F4A7C15ull) >> 32);
    }
    static std::uint32_t Tag(size_t hash) { return static_cast<std::uint32_t>(hash >> 16) << 16; }
    explicit PropIndex(std::span<const PropInfo> props) {
        size_t size = 16;
        while (size < props.size() * 4) size *= 2;
        slots.assign(size, 0);
        mask = size - 1;
        padded.assign(props.size(), Padded{});
        for (size_t i = 0; i < props.size(); ++i)
            if (props[i].name.size() <= 32) std::memcpy(padded[i].bytes, props[i].name.data(), props[i].name.size());
        for (size_t i = 0; i < props.size(); ++i) {
            const size_t hash = Hash(props[i].name);
            size_t h = hash & mask;
            bool taken = false;  // a name given twice keeps its first position
            for (; slots[h] != 0; h = (h + 1) & mask)
                if (props[(slots[h] & 0xFFFF) - 1].name == props[i].name) taken = true;
            if (!taken) slots[h] = Tag(hash) | static_cast<std::uint32_t>(i + 1);
        }
    }
    // The k-th child element of the last object of the class, when it had no attributes and
    // stood in the class's namespace: the objects of an array mostly start their children as
    // the one before did, and the same start tag is the same property.
    struct Step {
        std::string_view qname;  // in the answer's text; empty: not known
        size_t colon;
        size_t prop;  // its position, or props.size() for an element that is not one
    };
    std::vector<Step> trail;
    const Step* step(size_t k) const { return k < trail.size() && !trail[k].qname.empty() ? &trail[k] : nullptr; }
    void record(size_t k, std::string_view qname, size_t colon, size_t prop) {
        if (k >= kTrail) return;
        if (k >= trail.size()) trail.resize(k + 1);
        trail[k] = Step{qname, colon, prop};
    }
    static constexpr size_t kTrail = 256;
    size_t find(std::span<const PropInfo> props, std::string_view local, bool room32) const {
        const size_t hash = Hash(local);
        const std::uint32_t tag = Tag(hash);
        for (size_t h = hash & mask; slots[h] != 0; h = (h + 1) & mask) {
            const std::uint32_t slot = slots[h];
            if ((slot & 0xFFFF0000u) == tag && same(props, (slot & 0xFFFF) - 1, local, room32)) return (slot & 0xFFFF) - 1;
        }
        return props.size();
    }
};

class Reader {
public:
    Reader(XmlPull& x, const Options& o, bool encoded) : x_(x), o_(o), encoded_(encoded), ns_(o) {}

    // Pushes the namespace declarations of the start tag read last; returns how many to pop
    // afterwards.
    size_t push() {
        size_t added = 0;
        for (const XmlPull::Attribute& a : x_.attributes()) {
            std::string_view an = a.name;
            if (an.size() < 5 || an[0] != 'x' || an.substr(0, 5) != "xmlns") continue;
            if (an.size() > 5 && an[5] != ':') continue;
            std::string_view uri = XmlPull::Expand(a.raw, attrScratch_);
            if (uri.data() == attrScratch_.data()) uri = uris_.emplace_back(uri);
            scopes_.push(an.size() == 5 ? std::string_view() : an.substr(6), uri);
            ++added;
        }
        return added;
    }
    void pop(size_t n) { scopes_.pop(n); }

    [[gnu::always_inline]] std::string_view resolve(std::string_view prefix) const {
        if (const std::string_view* uri = scopes_.find(prefix)) return *uri;
        return unbound(prefix);
    }
    [[gnu::noinline]] std::string_view unbound(std::string_view prefix) const {
        if (prefix.empty()) return {};
        if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
        throw MessageError("The answer uses the prefix '" + Excerpt(prefix) + "', which it does not declare");
    }

    // The namespace URI and local name of the start tag read last.
    [[gnu::always_inline]] std::pair<std::string_view, std::string_view> startName() const {
        const std::string_view q = x_.name();
        const size_t colon = x_.colon();
        if (colon == std::string_view::npos) return {resolve({}), q};
        return {resolve(q.substr(0, colon)), q.substr(colon + 1)};
    }

    // Splits a qualified name into namespace URI and local name.
    std::pair<std::string_view, std::string_view> name(std::string_view q) const {
        size_t colon = Colon(q);
        if (colon == std::string_view::npos) return {resolve({}), q};
        return {resolve(q.substr(0, colon)), q.substr(colon + 1)};
    }

    // Unprefixed attributes are in no namespace, whatever the default one is; the local name
    // is looked at first, so other attributes cost no resolution.
    bool isXsiAttribute(std::string_view qname, std::string_view local) const {
        size_t colon = Colon(qname);
        if (colon == std::string_view::npos || qname.substr(colon + 1) != local) return false;
        return resolve(qname.substr(0, colon)) == kXsiNs;
    }

    // Of the start tag read last.
    bool isNil() {
        for (const XmlPull::Attribute& a : x_.attributes())
            if (isXsiAttribute(a.name, "nil")) return ParseBoolQuiet(XmlPull::Expand(a.raw, attrScratch_));
        return false;
    }
    static bool ParseBoolQuiet(std::string_view t) { return Trim(t) == "true" || Trim(t) == "1"; }

    std::string_view xsiType(std::string_view& typeNs) {
        for (const XmlPull::Attribute& a : x_.attributes()) {
            if (!isXsiAttribute(a.name, "type")) continue;
            auto [tns, tlocal] = name(XmlPull::Expand(a.raw, attrScratch_));
            typeNs = tns;
            return tlocal;
        }
        return {};
    }

    // The text of a simple value, the element `qname` whose start tag was read last: every text
    // and CDATA part joined (comments and processing instructions between them are dropped).
    // The view lasts until the next call.
    std::string_view text(std::string_view qname) { return textOf(qname); }
    [[gnu::always_inline]] std::string_view textOf(std::string_view qname) {
        bool element;
        const std::string_view out = x_.text(scratch_, element);
        if (element) [[unlikely]]
            HoldsElement(qname);
        return out;
    }
    [[noreturn, gnu::noinline]] static void HoldsElement(std::string_view qname) {
        throw MessageError("The element " + std::string(LocalName(qname)) +
                           " holds an element where a simple value is expected");
    }

    void depth(size_t d, std::string_view qname) const {
        if (d > o_.maxDepth) [[unlikely]]
            TooDeep(qname);
    }
    [[noreturn, gnu::noinline]] void TooDeep(std::string_view qname) const {
        throw MessageError("The answer nests deeper than " + std::to_string(o_.maxDepth) + " levels at element " +
                           std::string(qname));
    }

    // Counts an object or array item about to be made against the answer's limit.
    void made() {
        if (++made_ > o_.maxObjects) [[unlikely]]
            TooMany();
    }
    [[noreturn, gnu::noinline]] void TooMany() const {
        throw MessageError("The answer holds more than " + std::to_string(o_.maxObjects) +
                           " objects and array items, the limit of one answer");
    }

    // The children of the element whose start tag was read last fill obj; past its end tag.
    void objectContent(std::string_view qname, const TypeInfo& type, PropIndex& index, Remotable& obj,
                       Room& room, size_t d) {
        depth(d, qname);
        if (!index.nsKnown) {
            index.ns = ns_.of(type);
            index.nsKnown = true;
        }
        const std::string_view typeNs = index.ns;
        const size_t count = type.props.size();
        for (size_t k = 0;; ++k) {
            // Children stand in the type's namespace; anything else is not ours and is skipped.
            size_t i = count;
            bool attributes = false;
            size_t pushed = 0;
            if (const PropIndex::Step* step = index.step(k); step && x_.startTagIs(step->qname, step->colon)) {
                // The start tag of the last object's k-th child again: its prefix is resolved
                // anew (declarations may have changed), its local name is the same property.
                if (encoded_ || SameNs(startName().first, typeNs)) i = step->prop;
            } else {
                if (!x_.child()) break;
                attributes = !x_.attributes().empty();
                pushed = attributes ? push() : 0;
                auto [ns, local] = startName();
                if (encoded_ || SameNs(ns, typeNs)) {
                    i = index.find(type.props, local, x_.textEnd() - local.data() >= 32);
                    if (!attributes) index.record(k, x_.name(), x_.colon(), i);
                    else index.record(k, {}, 0, 0);
                } else {
                    index.record(k, {}, 0, 0);
                }
            }
            if (i < count) {
                const PropInfo& p = type.props[i];
                // Most elements of an answer are simple values without attributes (so not nil).
                if (!attributes && p.kind <= Kind::Enum) {
                    const std::string_view qname = x_.name();
                    depth(d + 1, qname);
                    value(p, obj, room, textOf(qname));
                } else {
                    prop(p, obj, room, d + 1, attributes);
                }
            } else {
                x_.skip();
            }
            pop(pushed);
        }
    }

    std::unique_ptr<Remotable> object(const TypeInfo& type, size_t d) {
        made();
        return fill(type, d);
    }
    // An array item's object, counted as the item.
    std::unique_ptr<Remotable> fill(const TypeInfo& type, size_t d) {
        std::string_view qname = x_.name();
        // The object is made with the room its values took in the last object of its class.
        PropIndex& index = indexOf(type);
        Room room;
        room.want = index.room;
        auto obj = type.create(&room);
        objectContent(qname, type, index, *obj, room, d);
        index.room = room.want - static_cast<size_t>(room.end - room.next) + room.spill;
        return obj;
    }

    core::Variant variant() {
        std::string_view qname = x_.name();
        if (isNil()) {
            x_.skip();
            return core::Null;
        }
        std::string_view tns;
        std::string_view t = xsiType(tns);
        std::string_view text = this->text(qname);
        std::string_view el = LocalName(qname);
        if (t.empty() || tns != kXsdNs || t == "string") return core::Variant(std::string(text));
        if (t == "int" || t == "short" || t == "byte") return core::Variant(ParseInt<std::int32_t>(el, text));
        if (t == "long") return core::Variant(ParseInt<std::int64_t>(el, text));
        if (t == "boolean") return core::Variant(ParseBool(el, text));
        if (t == "double" || t == "float") return core::Variant(ParseDouble(el, text));
        if (t == "decimal") {
            std::string_view s = Trim(text);
            if (!XsDecimal::IsValid(s)) Bad("decimal", el, text);
            return DecimalVariant(s);
        }
        if (t == "dateTime") {
            std::string_view s = Trim(text);
            if (!XsDateTime::IsValid(s)) Bad("date-time", el, text);
            return core::Variant(XsDateTime::Trusted(s).toDateTime());
        }
        return core::Variant(std::string(text));
    }

    // A Currency when it holds the value exactly (four decimals, in range); the text otherwise.
    static core::Variant DecimalVariant(std::string_view s) {
        size_t dot = s.find('.');
        std::string_view decimals = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
        while (!decimals.empty() && decimals.back() == '0') decimals.remove_suffix(1);
        if (decimals.size() <= 4) {
            try {
                return core::Variant(core::Currency::fromString(std::string(s)));
            } catch (const core::ConvertError&) {
                // out of the currency's range: kept as text below
            }
        }
        return core::Variant(std::string(s));
    }

    template <class T>
    static Prop<T>& Field(const PropInfo& p, Remotable& obj) {
        return *static_cast<Prop<T>*>(p.access->field(obj));
    }

    // Calls each() at every item element of the element whose start tag was read last; each
    // reads its item through its end tag. Past the element's end tag.
    template <class F>
    void eachItem(std::string_view itemNs, const char* itemName, F each) {
        while (x_.child()) {
            size_t pushed = push();
            auto [ns, local] = startName();
            if (encoded_ || (SameName(itemName, local) && SameNs(ns, itemNs))) {
                made();
                each();
            } else {
                x_.skip();
            }
            pop(pushed);
        }
    }

    // Namespace URIs of an answer come from a few declarations: remember the last pair found
    // equal by where they are stored, and compare the text only for others.
    bool SameNs(std::string_view answer, std::string_view expected) {
        if (answer.data() == lastAnswer_ && expected.data() == lastExpected_ && answer.size() == expected.size())
            return true;
        if (answer != expected) return false;
        lastAnswer_ = answer.data();
        lastExpected_ = expected.data();
        return true;
    }

    PropIndex& indexOf(const TypeInfo& type) {
        if (&type == lastType_) return *lastIndex_;
        auto it = indexes_.find(&type);
        if (it == indexes_.end()) it = indexes_.emplace(&type, PropIndex(type.props)).first;
        lastType_ = &type;
        lastIndex_ = &it->second;
        return it->second;
    }

    // The text of a simple property's element as its value (kinds up to Enum).
    void value(const PropInfo& p, Remotable& obj, Room& room, std::string_view raw) {
        const std::string_view el = p.name;
        switch (p.kind) {
            // Built in place: the property's own string takes the text, with no temporary.
            case Kind::String: Field<std::string>(p, obj).emplaceIn(room, raw); return;
            case Kind::Int: Field<std::int32_t>(p, obj).set(ParseInt<std::int32_t>(el, raw)); return;
            case Kind::Long: Field<std::int64_t>(p, obj).set(ParseInt<std::int64_t>(el, raw)); return;
            case Kind::Double: Field<double>(p, obj).set(ParseDouble(el, raw)); return;
            case Kind::Bool: Field<bool>(p, obj).set(ParseBool(el, raw)); return;
            case Kind::Enum: p.access->setEnum(obj, EnumValue(*p.type, raw, o_)); return;
            case Kind::Decimal: {
                const std::string_view t = Trim(raw);
                if (!XsDecimal::IsValid(t)) Bad("decimal", el, raw);
                Field<std::optional<XsDecimal>>(p, obj).emplaceIn(room, std::in_place, XsDecimal::TrustedText{}, t);
                return;
            }
            case Kind::DateTime: {
                const std::string_view t = Trim(raw);
                if (!XsDateTime::IsValid(t)) Bad("date-time", el, raw);
                Field<std::optional<XsDateTime>>(p, obj).emplaceIn(room, std::in_place, XsDateTime::TrustedText{}, t);
                return;
            }
            default: return;  // not reached: the other kinds are not simple
        }
    }

    // The property element whose start tag was read last, through its end tag.
    void prop(const PropInfo& p, Remotable& obj, Room& room, size_t d, bool attributes) {
        const std::string_view qname = x_.name();
        depth(d, qname);
        const Accessor& a = *p.access;
        const bool nil = attributes && isNil();
        std::string_view el = p.name;
        if (nil && p.kind != Kind::Variant) x_.skip();  // a nil element's content is not read
        if (p.kind <= Kind::Enum) {
            if (!nil) return value(p, obj, room, text(qname));
            // A nil string is empty and a nil decimal or date-time none; a nil value type holds
            // no value: its flag stays down.
            if (p.kind == Kind::String) Field<std::string>(p, obj).emplaceIn(room);
            else if (p.kind == Kind::Decimal) Field<std::optional<XsDecimal>>(p, obj).emplaceIn(room);
            else if (p.kind == Kind::DateTime) Field<std::optional<XsDateTime>>(p, obj).emplaceIn(room);
            return;
        }
        switch (p.kind) {
            case Kind::Variant: return Field<core::Variant>(p, obj).set(variant());
            case Kind::Bytes: {
                auto& f = Field<std::vector<std::uint8_t>>(p, obj);
                if (nil) return f.set({});
                std::vector<std::uint8_t> bytes;
                if (!Base64Decode(text(qname), bytes)) Bad("base64 value", el, "...");
                return f.set(std::move(bytes));
            }
            case Kind::Object:
                if (nil) return a.setObject(obj, nullptr);
                return a.setObject(obj, object(*p.type, d));
            default: break;
        }
        // Arrays: an element, even an empty or nil one, raises the flag.
        a.setEmpty(obj);  // filled for every array kind
        if (nil) return;
        switch (p.kind) {
            case Kind::StringArray: {
                auto& v = Field<std::vector<std::string>>(p, obj).edit();
                return eachItem(kArraysNs, p.itemName, [&] { v.emplace_back(text(x_.name())); });
            }
            case Kind::IntArray: {
                auto& v = Field<std::vector<std::int32_t>>(p, obj).edit();
                return eachItem(kArraysNs, p.itemName,
                                [&] { v.push_back(ParseInt<std::int32_t>(p.itemName, text(x_.name()))); });
            }
            case Kind::VariantArray: {
                auto& v = Field<std::vector<core::Variant>>(p, obj).edit();
                return eachItem(kArraysNs, p.itemName, [&] { v.push_back(variant()); });
            }
            case Kind::EnumArray: {
                std::string_view ins = ns_.of(*p.type);
                return eachItem(ins, p.itemName, [&] { a.appendEnum(obj, EnumValue(*p.type, text(x_.name()), o_)); });
            }
            case Kind::ObjectArray: {
                std::string_view ins = ns_.of(*p.type);
                return eachItem(ins, p.itemName, [&] {
                    depth(d + 1, x_.name());
                    if (isNil()) {
                        x_.skip();
                        return a.appendObject(obj, nullptr);
                    }
                    a.appendObject(obj, fill(*p.type, d + 1));
                });
            }
            default: x_.skip(); return;  // not reached: every array kind is above
        }
    }

    XmlPull& x_;
    const Options& o_;
    bool encoded_;
    Namespaces ns_;
    Scopes scopes_;
    std::string scratch_;      // joined text of the last simple value
    std::string attrScratch_;  // the last attribute value with its references expanded
    std::deque<std::string> uris_;  // declared namespace URIs that needed expanding
    std::unordered_map<const TypeInfo*, PropIndex> indexes_;
    const TypeInfo* lastType_ = nullptr;
    PropIndex* lastIndex_ = nullptr;  // of lastType_ (values of an unordered_map never move)
    size_t made_ = 0;
    const char* lastAnswer_ = nullptr;
    const char* lastExpected_ = nullptr;
};

// The answer as checked UTF-8 (into `converted` when it came in another encoding), refused
// when larger than the limit.
std::string_view Checked(std::string_view xml, const Options& o, std::string& converted) {
    if (xml.size() > o.maxAnswerBytes)
        throw MessageError("The answer has " + std::to_string(xml.size()) + " bytes, more than the limit of " +
                           std::to_string(o.maxAnswerBytes));
    return CheckedUtf8(xml, converted);
}

// Runs read() over an answer, then checks the rest of it; when read() fails for a reason of its
// own, a fault of XML later in the answer is reported first, as a reader that parses the whole
// answer before reading it would.
template <class F>
auto Pulling(XmlPull& x, F read) -> decltype(read()) {
    try {
        auto result = read();
        x.drain();
        return result;
    } catch (...) {
        if (!x.broken()) x.drain();
        throw;
    }
}

}  // namespace

std::string WriteElement(const TypeInfo& type, const Remotable* object, std::string_view ns,
                         std::string_view element, const Options& options) {
    std::string out;
    XmlWriter w(out);
    Writer writer(w, options, false);
    w.bind("xsi", kXsiNs);
    w.bind("", ns);
    if (!object) {
        writer.nil(ns, element);
        return out;
    }
    std::string typeNs = NamespaceOf(type, options);
    w.open(ns, element);
    w.declare(typeNs);
    writer.objectContent(type, *object, typeNs);
    w.close();
    return out;
}

namespace {

// What a value class or a core conversion raises while an answer is read is the answer's fault:
// callers catch MessageError.
template <class F>
auto Reading(F read) -> decltype(read()) {
    try {
        return read();
    } catch (const core::ConvertError& e) {
        throw MessageError(e.what());
    }
}

std::unique_ptr<Remotable> ReadElementIn(std::string_view xml, const TypeInfo& type, const Options& options) {
    std::string converted;
    XmlPull x(Checked(xml, options, converted), options);
    return Pulling(x, [&]() -> std::unique_ptr<Remotable> {
        x.root();
        Reader reader(x, options, false);
        reader.push();
        if (reader.isNil()) {
            x.skip();
            return nullptr;
        }
        return reader.object(type, 1);
    });
}

}  // namespace

std::unique_ptr<Remotable> ReadElement(std::string_view xml, const TypeInfo& type, const Options& options) {
    return Reading([&] { return ReadElementIn(xml, type, options); });
}

std::string WriteRequest(const ServiceInfo& service, const OperationInfo& op, std::span<const void* const> args,
                         const Options& options) {
    const bool encoded = service.style == Style::RpcEncoded;
    std::string out;
    out.reserve(1024);
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    XmlWriter w(out);
    Writer writer(w, options, encoded);
    w.bind("soap", kSoapEnvNs);
    w.bind("xsi", kXsiNs);
    w.bind("xsd", kXsdNs);
    w.open(kSoapEnvNs, "Envelope");
    w.open(kSoapEnvNs, "Body");
    if (encoded) {
        w.bind("ns1", service.ns);
        w.open(service.ns, op.name);
        w.attribute("soap:encodingStyle", kSoapEncNs);
    } else {
        w.bind("", service.ns);
        w.open(service.ns, op.name);
    }
    const std::string_view paramNs = encoded ? std::string_view() : std::string_view(service.ns);
    for (size_t i = 0; i < op.params.size(); ++i) {
        const ParamInfo& p = op.params[i];
        const void* arg = i < args.size() ? args[i] : nullptr;
        if (p.kind == Kind::ObjectArray) {
            const TypeInfo& item = *p.type;
            std::vector<const Remotable*> v(arg ? p.count(arg) : 0);
            for (size_t k = 0; k < v.size(); ++k) v[k] = p.item(arg, k);
            writer.objectItems(paramNs, p.name, v, NamespaceOf(item, options), p.itemName, item);
            continue;
        }
        if (p.kind != Kind::Object && p.kind != Kind::Decimal && p.kind != Kind::DateTime && !arg)
            throw MessageError(std::string("No argument for parameter ") + p.name + " of " + op.name);
        writer.value(p.kind, p.type, p.itemName, p.flags, paramNs, p.name, [&](Kind) { return arg; }, nullptr,
                     nullptr);
    }
    w.close();
    w.close();
    w.close();
    return out;
}

namespace {

Result ReadResponseIn(std::string_view xml, const ServiceInfo& service, const OperationInfo& op,
                      const Options& options) {
    const bool encoded = service.style == Style::RpcEncoded;
    std::string converted;
    XmlPull x(Checked(xml, options, converted), options);
    return Pulling(x, [&] {
        x.root();
        Reader r(x, options, encoded);
        r.push();
        auto [envNs, envLocal] = r.name(x.name());
        if (envLocal != "Envelope" || envNs != kSoapEnvNs) throw MessageError("The answer is not a SOAP 1.1 envelope");
        bool body = false;
        while (!body && x.child()) {
            // The Header's declarations end with it: the Body sees only its own and the Envelope's.
            size_t pushed = r.push();
            auto [ns, local] = r.name(x.name());
            if (local == "Body" && ns == kSoapEnvNs) {
                body = true;
            } else {
                x.skip();
                r.pop(pushed);
            }
        }
        if (!body) throw MessageError("The SOAP answer has no Body");
        Result result;
        if (!x.child()) return result;
        r.push();
        auto [fns, flocal] = r.name(x.name());
        if (flocal == "Fault" && fns == kSoapEnvNs) {
            // Fault children are unqualified in SOAP 1.1; the detail is kept as its text.
            std::string code, text, detail;
            while (x.child()) {
                std::string_view n = LocalName(x.name());
                if (n == "faultcode") code = Trim(r.text(x.name()));
                else if (n == "faultstring") text = r.text(x.name());
                else if (n == "detail") detail = x.firstText();
                else x.skip();
            }
            throw Fault(code, text, detail);
        }
        // The result element: by name in document style, the first child in rpc style.
        bool res = false;
        while (!res && x.child()) {
            size_t pushed = r.push();
            auto [ns, local] = r.name(x.name());
            if (encoded || (local == op.resultName && ns == service.ns)) {
                res = true;
            } else {
                x.skip();
                r.pop(pushed);
            }
        }
        if (!res || r.isNil()) return result;
        result.present = true;
        switch (op.resultKind) {
            case Kind::Object: result.object = r.object(*op.resultType, 2); break;
            case Kind::ObjectArray: {
                std::string ins = NamespaceOf(*op.resultType, options);
                const char* itemName = op.resultType->xmlName;
                r.eachItem(ins, itemName, [&] {
                    if (r.isNil()) {
                        x.skip();
                        result.objects.push_back(nullptr);
                    } else {
                        result.objects.push_back(r.fill(*op.resultType, 3));
                    }
                });
                break;
            }
            default: result.text = r.text(x.name()); break;
        }
        return result;
    });
}

}  // namespace

Result ReadResponse(std::string_view xml, const ServiceInfo& service, const OperationInfo& op,
                    const Options& options) {
    return Reading([&] { return ReadResponseIn(xml, service, op, options); });
}

namespace {
// Element names (lower case, prefix included) whose contents never reach a log: passwords,
// tokens and authorization headers.
bool HoldsSecret(const std::string& lowerName) {
    for (const char* word : {"senha", "password", "token", "authorization"})
        if (lowerName.find(word) != std::string::npos) return true;
    return false;
}
}  // namespace

std::string RedactForLog(std::string_view xml) {
    std::string out;
    out.reserve(xml.size());
    size_t i = 0;
    while (i < xml.size()) {
        size_t lt = xml.find('<', i);
        if (lt == std::string_view::npos) {
            out.append(xml.substr(i));
            break;
        }
        size_t gt = xml.find('>', lt);
        if (gt == std::string_view::npos) {
            out.append(xml.substr(i));
            break;
        }
        out.append(xml.substr(i, gt + 1 - i));
        i = gt + 1;
        std::string_view tag = xml.substr(lt + 1, gt - lt - 1);
        if (tag.empty() || tag[0] == '/' || tag[0] == '?' || tag[0] == '!' || tag.back() == '/') continue;
        std::string name(tag.substr(0, tag.find_first_of(" \t\r\n")));
        std::string lower;
        for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (!HoldsSecret(lower)) continue;
        size_t end = xml.find("</" + name, i);
        if (end == std::string_view::npos) continue;
        out += "***";
        i = end;
    }
    return out;
}

bool Specified(const PropInfo& p, const Remotable& obj) {
    switch (p.kind) {
        case Kind::String: return FieldOf<std::string>(p, obj).specified();
        case Kind::Int: return FieldOf<std::int32_t>(p, obj).specified();
        case Kind::Long: return FieldOf<std::int64_t>(p, obj).specified();
        case Kind::Double: return FieldOf<double>(p, obj).specified();
        case Kind::Bool: return FieldOf<bool>(p, obj).specified();
        case Kind::Decimal: return FieldOf<std::optional<XsDecimal>>(p, obj).specified();
        case Kind::DateTime: return FieldOf<std::optional<XsDateTime>>(p, obj).specified();
        case Kind::Variant: return FieldOf<core::Variant>(p, obj).specified();
        case Kind::Bytes: return FieldOf<std::vector<std::uint8_t>>(p, obj).specified();
        case Kind::StringArray: return FieldOf<std::vector<std::string>>(p, obj).specified();
        case Kind::IntArray: return FieldOf<std::vector<std::int32_t>>(p, obj).specified();
        case Kind::VariantArray: return FieldOf<std::vector<core::Variant>>(p, obj).specified();
        default: return p.access->specified(obj);
    }
}

}  // namespace soap
