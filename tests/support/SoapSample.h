// A sample answer element for any registered message type, every property present with a value
// that survives a round trip exactly: read it, write it back and compare. Nested objects deeper
// than kMaxNesting are sent as nil, so recursive types stay finite.
// Header-only: a test that includes it links pugixml itself (through XmlCanon).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/soap/Codec.h"
#include "platform/soap/Registry.h"

namespace testsupport::soapsample {

inline constexpr const char* kFirm = "Acme";
inline constexpr size_t kMaxNesting = 3;  // nested objects deeper than this are sent as nil

inline std::string Ns(const soap::TypeInfo& t) { return soap::WithFirm(t.ns, kFirm); }

inline void Open(std::string& out, const std::string& ns, std::string_view name) {
    out += "<";
    out += name;
    out += " xmlns=\"" + ns + "\"";
}

inline void Nil(std::string& out, const std::string& ns, std::string_view name) {
    Open(out, ns, name);
    out += " xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:nil=\"true\"/>";
}

inline void Leaf(std::string& out, const std::string& ns, std::string_view name, const std::string& text) {
    Open(out, ns, name);
    out += ">" + text + "</" + std::string(name) + ">";
}

inline std::string EnumSample(const soap::TypeInfo& e) {
    return soap::WithFirm(e.enumInfo.members.back(), kFirm);
}

inline void Object(std::string& out, const soap::TypeInfo& type, size_t depth);

// One sample element per property, every kind with a value that survives a round trip exactly.
inline void Property(std::string& out, const soap::PropInfo& p, const std::string& ns, size_t depth) {
    const std::string arrays = soap::kArraysNs;
    switch (p.kind) {
        case soap::Kind::String: return Leaf(out, ns, p.name, "texto &amp; mais");
        case soap::Kind::Int: return Leaf(out, ns, p.name, "-2147483648");
        case soap::Kind::Long: return Leaf(out, ns, p.name, "9007199254740993");
        case soap::Kind::Double: return Leaf(out, ns, p.name, "-1.25");
        case soap::Kind::Bool: return Leaf(out, ns, p.name, "true");
        case soap::Kind::Decimal: return Leaf(out, ns, p.name, "12345678901234567890.123456789");
        case soap::Kind::DateTime: return Leaf(out, ns, p.name, "2024-02-29T23:59:59.123-03:00");
        case soap::Kind::Enum: return Leaf(out, ns, p.name, EnumSample(*p.type));
        case soap::Kind::Bytes: return Leaf(out, ns, p.name, "AAEC");
        case soap::Kind::Variant:
            Open(out, ns, p.name);
            out += " xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" "
                   "xmlns:x=\"http://www.w3.org/2001/XMLSchema\" i:type=\"x:int\">5</" + std::string(p.name) + ">";
            return;
        case soap::Kind::Object:
            if (depth >= kMaxNesting) return Nil(out, ns, p.name);
            Open(out, ns, p.name);
            out += ">";
            Object(out, *p.type, depth + 1);
            out += "</" + std::string(p.name) + ">";
            return;
        default: break;
    }
    Open(out, ns, p.name);
    out += ">";
    for (int i = 0; i < 2; ++i) {
        switch (p.kind) {
            case soap::Kind::StringArray: Leaf(out, arrays, p.itemName, i ? "" : "um"); break;
            case soap::Kind::IntArray: Leaf(out, arrays, p.itemName, i ? "0" : "2147483647"); break;
            case soap::Kind::VariantArray:
                Open(out, arrays, p.itemName);
                out += " xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:x=\"http://www.w3.org/2001/XMLSchema\" i:type=\"x:" +
                       std::string(i ? "boolean\">false" : "string\">sem tipo") + "</" + p.itemName + ">";
                break;
            case soap::Kind::EnumArray: Leaf(out, Ns(*p.type), p.itemName, EnumSample(*p.type)); break;
            case soap::Kind::ObjectArray:
                if (i == 1 || depth >= kMaxNesting) {
                    Nil(out, Ns(*p.type), p.itemName);
                } else {
                    Open(out, Ns(*p.type), p.itemName);
                    out += ">";
                    Object(out, *p.type, depth + 1);
                    out += "</" + std::string(p.itemName) + ">";
                }
                break;
            default: ADD_FAILURE() << "kind of " << p.name;
        }
    }
    out += "</" + std::string(p.name) + ">";
}

inline void Object(std::string& out, const soap::TypeInfo& type, size_t depth) {
    for (const soap::PropInfo& p : type.props) Property(out, p, Ns(type), depth);
}

// The sample element "M" of namespace urn:t for a message type.
inline std::string Sample(const soap::TypeInfo& type) {
    std::string sample;
    Open(sample, "urn:t", "M");
    sample += ">";
    Object(sample, type, 0);
    sample += "</M>";
    return sample;
}

}  // namespace testsupport::soapsample
