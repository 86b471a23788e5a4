// Every generated message type, filled from a sample answer that sets every property, read,
// written back and compared; run under AddressSanitizer this also checks that each tree is
// freed exactly once.
#include <gtest/gtest.h>

#include "platform/soap/Codec.h"
#include "platform/soap/Registry.h"
#include "support/XmlCanon.h"
#include "tms/generated/CargasService.h"

namespace {

using testsupport::XmlCanon;

constexpr const char* kFirm = "Acme";
constexpr size_t kMaxNesting = 3;  // nested objects deeper than this are sent as nil

std::string Ns(const soap::TypeInfo& t) { return soap::WithFirm(t.ns, kFirm); }

void Open(std::string& out, const std::string& ns, std::string_view name) {
    out += "<";
    out += name;
    out += " xmlns=\"" + ns + "\"";
}

void Nil(std::string& out, const std::string& ns, std::string_view name) {
    Open(out, ns, name);
    out += " xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:nil=\"true\"/>";
}

void Leaf(std::string& out, const std::string& ns, std::string_view name, const std::string& text) {
    Open(out, ns, name);
    out += ">" + text + "</" + std::string(name) + ">";
}

std::string EnumSample(const soap::TypeInfo& e) {
    return soap::WithFirm(e.enumInfo.members.back(), kFirm);
}

void Object(std::string& out, const soap::TypeInfo& type, size_t depth);

// One sample element per property, every kind with a value that survives a round trip exactly.
void Property(std::string& out, const soap::PropInfo& p, const std::string& ns, size_t depth) {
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

void Object(std::string& out, const soap::TypeInfo& type, size_t depth) {
    for (const soap::PropInfo& p : type.props) Property(out, p, Ns(type), depth);
}

TEST(CargasRoundTrip, EveryTypeReadsAndWritesBackUnchanged) {
    soap::Options options;
    options.firm = kFirm;
    size_t classes = 0;
    for (const soap::TypeInfo* type : soap::Registry::Instance().types()) {
        if (type->form != soap::TypeInfo::Form::Class) continue;
        ++classes;
        std::string sample;
        Open(sample, "urn:t", "M");
        sample += ">";
        Object(sample, *type, 0);
        sample += "</M>";
        std::unique_ptr<soap::Remotable> object = soap::ReadElement(sample, *type, options);
        ASSERT_TRUE(object) << type->name;
        for (const soap::PropInfo& p : type->props)
            EXPECT_TRUE(soap::Specified(p, *object)) << type->name << "." << p.name << " was not read";
        std::string written = soap::WriteElement(*type, object.get(), "urn:t", "M", options);
        ASSERT_EQ(XmlCanon::Of(written), XmlCanon::Of(sample)) << type->name;
        // The same tree read again from what was written gives the same text.
        auto again = soap::ReadElement(written, *type, options);
        EXPECT_EQ(soap::WriteElement(*type, again.get(), "urn:t", "M", options), written) << type->name;
    }
    EXPECT_EQ(classes, 468u) << "content and element classes";
}

}  // namespace
