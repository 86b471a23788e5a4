/*
 * Exercises the SOAP runtime from single values up to whole envelopes, using a few message types
 * defined here. The structs hold their data in flagged properties, and the descriptor tables tie
 * each property to an XML name, a kind and a namespace; the writer and the reader get an object's
 * layout from those tables. Reader tests wrap a fragment with Fixture, read it as an Item and
 * often reduce the outcome to one string with ReadName. Registry tests work on a process-wide
 * instance, so they withdraw the types they add.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "support/XmlCanon.h"
#include "platform/soap/Access.h"
#include "platform/soap/Base64.h"
#include "platform/soap/Codec.h"
#include "platform/soap/Registry.h"
#include "platform/soap/XmlWriter.h"

namespace {

using testsupport::XmlCanon;

// A small message family that uses every kind the runtime knows.
enum class Colour : std::int32_t { Red, Green, Azul };

// A struct cannot contain itself by value, so Inner is an owning pointer. The nesting also lets
// the reader's depth limit be tested.
struct Part : soap::Remotable {
    soap::Prop<std::string> Code;
    soap::Prop<std::unique_ptr<Part>> Inner;  // recursive
};

// A Prop keeps a flag beside its value, so a property never set differs from one set to zero or to
// an empty string. Date and Price wrap an optional, which gives them a third state: set, but to no
// value, written as nil.
struct Item : soap::Remotable {
    soap::Prop<bool> Active;
    soap::Prop<std::vector<std::uint8_t>> Blob;
    soap::Prop<std::vector<std::unique_ptr<Part>>> Children;
    soap::Prop<Colour> Cor;
    soap::Prop<std::vector<Colour>> Cores;
    soap::Prop<std::optional<soap::XsDateTime>> Date;
    soap::Prop<std::optional<soap::XsDecimal>> Price;
    soap::Prop<std::int32_t> Qty;
    soap::Prop<std::int64_t> Big;
    soap::Prop<double> Ratio;
    soap::Prop<std::string> Name;
    soap::Prop<std::vector<std::int32_t>> Numbers;
    soap::Prop<std::unique_ptr<Part>> Piece;
    soap::Prop<std::string> SenhaCertificado;
    soap::Prop<std::vector<std::string>> Tags;
    soap::Prop<core::Variant> Value;
};

// Its descriptor marks all four properties as kAlways, the opposite of Item, whose unset
// properties are left out.
struct Booking : soap::Remotable {
    soap::Prop<std::string> Name;
    soap::Prop<std::int32_t> Number;
    soap::Prop<std::optional<soap::XsDateTime>> When;
    soap::Prop<std::unique_ptr<Part>> Piece;
};

constexpr const char* kNsA = "http://example.com/a";
constexpr const char* kNsB = "http://example.com/b";
// The names are in the order of the enumerators, so Red is entry 0 and Azul entry 2; reordering
// one side alone would write wrong names. The {firm} part is replaced by Options::firm, which
// turns the last one into AcmeAzul when the firm is Acme.
constexpr const char* kColourMembers[] = {"Red", "Green", "{firm}Azul"};

// kPartProps points to kPart for the recursive Inner, and kPart in turn points to kPartProps. The
// extern declaration breaks that circle, since a plain const line would already be a definition.
extern const soap::TypeInfo kPart;
const soap::TypeInfo kColour{soap::TypeInfo::Form::Enum, "Colour", "Colour", kNsB, {}, nullptr, {kColourMembers}};
const soap::PropInfo kPartProps[] = {
    {"Code", soap::Kind::String, soap::kOptional | soap::kNillable, nullptr, nullptr, soap::Access<&Part::Code>()},
    {"Inner", soap::Kind::Object, soap::kOptional | soap::kNillable, &kPart, nullptr, soap::Access<&Part::Inner>()},
};
// The class name Part2 and the XML name Part differ on purpose of lookup: findType answers to Part
// and not to Part2.
const soap::TypeInfo kPart{soap::TypeInfo::Form::Class, "Part2", "Part", kNsB, kPartProps, &soap::Create<Part>, {}};

// Properties with O are written only when set. ON adds kNillable, used here for strings, bytes,
// arrays, objects, variants and the Date. Price carries O alone, yet still writes nil when it is
// set to nullopt.
constexpr auto O = soap::kOptional;
constexpr auto ON = soap::kOptional | soap::kNillable;
// The order of this table is the order of the elements in the output, whatever order a caller sets
// them in. The fifth field names the items of an array, such as Part or int, and the fourth points
// to the descriptor of an object or enumeration.
const soap::PropInfo kItemProps[] = {
    {"Active", soap::Kind::Bool, O, nullptr, nullptr, soap::Access<&Item::Active>()},
    {"Blob", soap::Kind::Bytes, ON, nullptr, nullptr, soap::Access<&Item::Blob>()},
    {"Children", soap::Kind::ObjectArray, ON, &kPart, "Part", soap::Access<&Item::Children>()},
    {"Cor", soap::Kind::Enum, O, &kColour, nullptr, soap::Access<&Item::Cor>()},
    {"Cores", soap::Kind::EnumArray, ON, &kColour, "Colour", soap::Access<&Item::Cores>()},
    {"Date", soap::Kind::DateTime, ON, nullptr, nullptr, soap::Access<&Item::Date>()},
    {"Price", soap::Kind::Decimal, O, nullptr, nullptr, soap::Access<&Item::Price>()},
    {"Qty", soap::Kind::Int, O, nullptr, nullptr, soap::Access<&Item::Qty>()},
    {"Big", soap::Kind::Long, O, nullptr, nullptr, soap::Access<&Item::Big>()},
    {"Ratio", soap::Kind::Double, O, nullptr, nullptr, soap::Access<&Item::Ratio>()},
    {"Name", soap::Kind::String, ON, nullptr, nullptr, soap::Access<&Item::Name>()},
    {"Numbers", soap::Kind::IntArray, ON, nullptr, "int", soap::Access<&Item::Numbers>()},
    {"Piece", soap::Kind::Object, ON, &kPart, nullptr, soap::Access<&Item::Piece>()},
    {"SenhaCertificado", soap::Kind::String, ON, nullptr, nullptr, soap::Access<&Item::SenhaCertificado>()},
    {"Tags", soap::Kind::StringArray, ON, nullptr, "string", soap::Access<&Item::Tags>()},
    {"Value", soap::Kind::Variant, ON, nullptr, nullptr, soap::Access<&Item::Value>()},
};
const soap::TypeInfo kItem{soap::TypeInfo::Form::Class, "Item2", "Item", kNsA, kItemProps, &soap::Create<Item>, {}};

const soap::PropInfo kBookingProps[] = {
    {"Name", soap::Kind::String, soap::kAlways | soap::kNillable, nullptr, nullptr, soap::Access<&Booking::Name>()},
    {"Number", soap::Kind::Int, soap::kAlways, nullptr, nullptr, soap::Access<&Booking::Number>()},
    {"When", soap::Kind::DateTime, soap::kAlways, nullptr, nullptr, soap::Access<&Booking::When>()},
    {"Piece", soap::Kind::Object, soap::kAlways | soap::kNillable, &kPart, nullptr, soap::Access<&Booking::Piece>()},
};
const soap::TypeInfo kBooking{soap::TypeInfo::Form::Class, "Booking2", "Booking", kNsA, kBookingProps,
                              &soap::Create<Booking>, {}, nullptr, nullptr, true};

soap::Options Firm() {
    soap::Options o;
    o.firm = "Acme";
    return o;
}

// The firm is filled in by default so that Colour::Azul can be written; one test passes plain
// options to see that fail.
std::string Write(const Item& item, const soap::Options& o = Firm()) {
    return soap::WriteElement(kItem, &item, kNsA, "Item", o);
}

// A fixture: the element Item of namespace A with the given children, in A unless they say.
std::string Fixture(const std::string& children) {
    // The limits test counts on exactly five namespace declarations here. Adding or removing one
    // means adjusting its numbers.
    return "<a:Item xmlns:a=\"http://example.com/a\" xmlns:b=\"http://example.com/b\""
           " xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:x=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:arr=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\">" +
           children + "</a:Item>";
}

TEST(SoapValues, DecimalsAndDateTimesKeepTheirExactText) {
    struct Case {
        const char* text;
        bool decimal, dateTime;
        const char* why;
    } cases[] = {
        {"0", true, false, "zero"},
        {"-12345678901234567890.123456789", true, false, "beyond double precision"},
        {"+1.50", true, false, "sign and trailing zero kept"},
        {".5", true, false, "no integer digits"},
        {"1,5", false, false, "Portuguese comma is not xsd"},
        {"1e3", false, false, "no exponent in xsd:decimal"},
        {"", false, false, "empty"},
        {"2024-02-29T23:59:59", false, true, "leap day"},
        {"2024-02-29T23:59:59.123-03:00", false, true, "fraction and zone"},
        {"0001-01-01T00:00:00", false, true, "the peer's default"},
        {"2024-13-01T00:00:00", false, false, "month 13"},
        {"2024-01-01", false, false, "date only"},
        {"2024-01-01T10:00:00+25:00", false, false, "zone out of range"},
    };
    // Each text goes to both types, which also shows that neither accepts the other's form. Where
    // a decimal is valid its text must come back unchanged, so +1.50 keeps both its sign and its
    // zero.
    for (const auto& c : cases) {
        EXPECT_EQ(soap::XsDecimal::IsValid(c.text), c.decimal) << c.why;
        EXPECT_EQ(soap::XsDateTime::IsValid(c.text), c.dateTime) << c.why;
        if (c.decimal) {
            EXPECT_EQ(soap::XsDecimal(c.text).text(), c.text) << c.why;
        }
    }
    EXPECT_THROW(soap::XsDecimal("1,5"), core::ConvertError);
    // A raw currency counts ten-thousandths: -12345 is -1.2345. Whole units are written without a
    // decimal point.
    EXPECT_EQ(soap::XsDecimal::FromCurrency(core::Currency::fromRaw(-12345)).text(), "-1.2345");
    EXPECT_EQ(soap::XsDecimal::FromCurrency(core::Currency::fromUnits(7)).text(), "7");
    EXPECT_EQ(soap::XsDateTime::FromDateTime(core::EncodeDateTime(2025, 3, 4, 5, 6, 7, 8)).text(),
              "2025-03-04T05:06:07.008");
    // The fraction .5 means 500 milliseconds, and the clock fields are taken as written with no
    // shift for the zone.
    EXPECT_EQ(soap::XsDateTime("2025-03-04T05:06:07.5Z").toDateTime(),
              core::EncodeDateTime(2025, 3, 4, 5, 6, 7, 500));
}

TEST(SoapValues, Base64RoundTrips) {
    // Lengths zero to four walk through the padding cases: one byte needs two padding signs, two
    // bytes need one, three need none, and a fourth starts a new group.
    for (std::string s : {"", "a", "ab", "abc", "abcd", "\xff\x00\x10"}) {
        std::vector<std::uint8_t> bytes(s.begin(), s.end()), back;
        ASSERT_TRUE(soap::Base64Decode(soap::Base64Encode(bytes), back));
        EXPECT_EQ(back, bytes) << s;
    }
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(soap::Base64Decode("ab$c", out));
}

// Each case fills a fresh Item and names the children expected inside Fixture. The number
// 9007199254740993 is 2^53 + 1, the first positive integer a double cannot hold, so it would
// change if Big went through one. The currency raw value 15000 is 1.5 in ten-thousandths.
TEST(SoapWriter, WritesSetPropertiesInOrderWithTheirNamespaces) {
    struct Case {
        std::function<void(Item&)> fill;
        std::string expected;
        const char* why;
    } cases[] = {
        {[](Item&) {}, "", "nothing set: an empty element"},
        {[](Item& i) { i.Name.set(""); }, "<a:Name/>", "an empty string raises the flag"},
        {[](Item& i) { i.Qty.set(0); i.Active.set(false); },
         "<a:Active>false</a:Active><a:Qty>0</a:Qty>", "zero and false are written, in declared order"},
        {[](Item& i) { i.Piece.set(nullptr); }, "<a:Piece i:nil=\"true\"/>", "no object writes nil"},
        {[](Item& i) { i.Tags.set({}); i.Children.set({}); },
         "<a:Children i:nil=\"true\"/><a:Tags i:nil=\"true\"/>", "an empty array writes nil"},
        {[](Item& i) { i.Tags.set({"x", "<&>"}); },
         "<a:Tags><arr:string>x</arr:string><arr:string>&lt;&amp;&gt;</arr:string></a:Tags>",
         "string items in the arrays namespace, escaped"},
        {[](Item& i) { i.Numbers.set({0, -7}); },
         "<a:Numbers><arr:int>0</arr:int><arr:int>-7</arr:int></a:Numbers>", "int items"},
        {[](Item& i) {
             // Piece belongs to Item and stays in namespace A, while Code and Inner are described
             // by kPart and move to namespace B at each level below it.
             auto p = std::make_unique<Part>();
             p->Code.set("P1");
             auto q = std::make_unique<Part>();
             q->Code.set("P2");
             p->Inner.set(std::move(q));
             i.Piece.set(std::move(p));
         },
         "<a:Piece><b:Code>P1</b:Code><b:Inner><b:Code>P2</b:Code></b:Inner></a:Piece>",
         "a nested object's children stand in its own type's namespace"},
        {[](Item& i) {
             std::vector<std::unique_ptr<Part>> v;
             v.push_back(std::make_unique<Part>());
             // The null entry still takes its place in the array, so the number and positions of
             // the items survive.
             v.push_back(nullptr);
             i.Children.set(std::move(v));
         },
         "<a:Children><b:Part/><b:Part i:nil=\"true\"/></a:Children>", "object items, a missing one as nil"},
        {[](Item& i) { i.Cor.set(Colour::Red); }, "<a:Cor>Red</a:Cor>", "first member by name, never a number"},
        {[](Item& i) { i.Cores.set({Colour::Green, Colour::Azul}); },
         "<a:Cores><b:Colour>Green</b:Colour><b:Colour>AcmeAzul</b:Colour></a:Cores>",
         "enum items in the enumeration's namespace; the firm member"},
        {[](Item& i) { i.Price.set(soap::XsDecimal("1234567890.0000000001")); },
         "<a:Price>1234567890.0000000001</a:Price>", "decimal exact"},
        {[](Item& i) { i.Price.set(std::nullopt); }, "<a:Price i:nil=\"true\"/>", "decimal set to no object"},
        {[](Item& i) { i.Date.set(soap::XsDateTime("2024-05-06T07:08:09")); },
         "<a:Date>2024-05-06T07:08:09</a:Date>", "date-time text"},
        {[](Item& i) { i.Big.set(9007199254740993LL); i.Ratio.set(0.1); },
         "<a:Big>9007199254740993</a:Big><a:Ratio>0.1</a:Ratio>", "64-bit and shortest double"},
        {[](Item& i) { i.Value.set(core::Variant(42)); },
         "<a:Value i:type=\"x:int\">42</a:Value>", "a variant says its type"},
        {[](Item& i) { i.Value.set(core::Variant(std::string("t"))); },
         "<a:Value i:type=\"x:string\">t</a:Value>", "variant text"},
        {[](Item& i) { i.Value.set(core::Variant(core::Currency::fromRaw(15000))); },
         "<a:Value i:type=\"x:decimal\">1.5</a:Value>", "variant currency as decimal, no locale"},
        {[](Item& i) { i.Value.set(core::Variant(core::Null)); }, "<a:Value i:nil=\"true\"/>", "variant null"},
        {[](Item& i) { i.Blob.set({'h', 'i'}); }, "<a:Blob>aGk=</a:Blob>", "bytes as base64"},
    };
    for (const auto& c : cases) {
        Item item;
        c.fill(item);
        std::string xml = Write(item);
        EXPECT_EQ(XmlCanon::Of(xml), XmlCanon::Of(Fixture(c.expected))) << c.why << "\n" << xml;
        // The second write must match the first byte for byte, which shows that writing leaves
        // neither the object nor its flags changed.
        EXPECT_EQ(Write(item), xml) << "writing twice gives the same XML: " << c.why;
    }
}

// Nothing is set on b, yet all four elements appear. An empty Name is written as an empty element
// rather than nil although it is nillable, a missing date becomes the first day of year 1, and
// only the missing object is nil.
TEST(SoapWriter, AlwaysWrittenTypesWriteEveryPropertyWithDefaults) {
    Booking b;
    std::string xml = soap::WriteElement(kBooking, &b, kNsA, "Booking");
    EXPECT_EQ(XmlCanon::Of(xml),
              XmlCanon::Of("<a:Booking xmlns:a=\"http://example.com/a\" "
                           "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
                           "<a:Name/><a:Number>0</a:Number><a:When>0001-01-01T00:00:00</a:When>"
                           "<a:Piece i:nil=\"true\"/></a:Booking>"))
        << xml;
}

// Without a firm the member name cannot be completed. The error has to quote it in its raw form,
// so the reader of the message can tell which member was meant.
TEST(SoapWriter, FirmMembersNeedTheSegment) {
    Item item;
    item.Cor.set(Colour::Azul);
    try {
        Write(item, soap::Options{});
        FAIL() << "no error";
    } catch (const soap::MessageError& e) {
        EXPECT_NE(std::string(e.what()).find("{firm}Azul"), std::string::npos) << e.what();
    }
}

// Sets a mix of kinds, reads the XML back and writes it again. Equal XML covers values and flags
// together; the checks after it look at single properties, since an error made alike by writer and
// reader could cancel out.
TEST(SoapReader, ReadsBackWhatWasWritten) {
    Item item;
    item.Name.set("Ação & cia");
    item.Qty.set(-3);
    item.Active.set(true);
    item.Price.set(soap::XsDecimal("-0.001"));
    item.Cores.set({Colour::Azul, Colour::Red});
    item.Tags.set({"a", ""});
    item.Numbers.set({1, 2});
    item.Blob.set({0, 255});
    // The value 2^40 does not fit 32 bits, so the variant must come back as Int64.
    item.Value.set(core::Variant(std::int64_t(1) << 40));
    auto p = std::make_unique<Part>();
    p->Code.set("c");
    item.Piece.set(std::move(p));
    std::string xml = Write(item);
    auto back = soap::ReadElement(xml, kItem, Firm());
    ASSERT_TRUE(back);
    // The cast is valid because kItem creates its objects with soap::Create<Item>.
    EXPECT_EQ(Write(static_cast<Item&>(*back)), xml);
    const auto& b = static_cast<Item&>(*back);
    EXPECT_EQ(b.Name.get(), "Ação & cia");
    EXPECT_EQ(b.Price.get()->text(), "-0.001");
    EXPECT_FALSE(b.Date.specified()) << "an absent element leaves the flag down";
    EXPECT_FALSE(b.Children.specified());
    EXPECT_EQ(b.Value.get().type(), core::VarType::Int64);
}

// The reader takes an array item's children quickest when they repeat the item before's start
// tags; what they mean is decided anew for each item all the same.
TEST(SoapReader, ArrayItemsReadAloneWhateverTheItemBefore) {
    std::string xml = Fixture(
        "<a:Children>"
        "<b:Part><b:Code>1</b:Code><b:Inner><b:Code>i</b:Code></b:Inner></b:Part>"
        // The same start tag, its prefix bound to another namespace: not a property of Part.
        "<c:Part xmlns:c=\"http://example.com/b\" xmlns:b=\"urn:other\"><b:Code>2</b:Code><c:Code>two</c:Code></c:Part>"
        "<b:Part/>"
        // Other order, blanks between, a nil and an attribute on the same names.
        "<b:Part>\n <b:Inner i:nil=\"true\"/>\n <b:Code>3</b:Code>\n</b:Part>"
        "<b:Part><b:Code>4</b:Code><b:Inner><b:Code>j</b:Code><b:Code>k</b:Code></b:Inner></b:Part>"
        "<b:Part><b:Code xmlns:b=\"urn:other\">5</b:Code><b:Codex>6</b:Codex></b:Part>"
        "</a:Children>");
    auto obj = soap::ReadElement(xml, kItem, Firm());
    const auto& parts = static_cast<Item&>(*obj).Children.get();
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_EQ(parts[0]->Code.get(), "1");
    ASSERT_TRUE(parts[0]->Inner.get());
    EXPECT_EQ(parts[0]->Inner.get()->Code.get(), "i");
    // In the second item b is bound to urn:other, so its b:Code with 2 is no property of Part. The
    // c prefix stands for namespace B there and supplies the text two.
    EXPECT_EQ(parts[1]->Code.get(), "two");
    EXPECT_FALSE(parts[1]->Inner.specified());
    // The empty item must not inherit anything from the item before it.
    EXPECT_FALSE(parts[2]->Code.specified());
    // The fourth item gives Inner before Code with blanks between them, so neither order nor
    // whitespace matters. Its Inner is flagged as set although nil leaves it without an object.
    EXPECT_EQ(parts[3]->Code.get(), "3");
    EXPECT_TRUE(parts[3]->Inner.specified());
    EXPECT_EQ(parts[3]->Inner.get(), nullptr);
    EXPECT_EQ(parts[4]->Code.get(), "4");
    EXPECT_EQ(parts[4]->Inner.get()->Code.get(), "k") << "a property given twice keeps the last";
    // The last item rebinds b on the Code element itself. Codex only begins with a known name, so
    // it is ignored as well.
    EXPECT_FALSE(parts[5]->Code.specified()) << "the prefix means another namespace there";
    // The same start tag again, holding an element: refused as where it comes first.
    try {
        // The first item is sound and the second repeats its start tags, so this checks that the
        // quicker path for repeated tags still refuses a nested element with the usual message.
        soap::ReadElement(Fixture("<a:Children><b:Part><b:Code>1</b:Code></b:Part>"
                                  "<b:Part><b:Code><b:x/></b:Code></b:Part></a:Children>"),
                          kItem, Firm());
        ADD_FAILURE() << "no error";
    } catch (const soap::MessageError& e) {
        EXPECT_STREQ(e.what(), "The element Code holds an element where a simple value is expected");
    }
}

TEST(SoapReader, NilUnknownAndAbsentElements) {
    // Unknown is skipped together with its child. The b:Name has a known local name but the wrong
    // namespace, so it must not reach the Name property.
    std::string xml = Fixture(
        "<a:Unknown><a:Deep/></a:Unknown>"
        "<b:Name>other namespace, ignored</b:Name>"
        "<a:Piece i:nil=\"true\"/><a:Qty i:nil=\"true\"/><a:Tags i:nil=\"true\"/>"
        "<a:Name>n</a:Name>");
    auto obj = soap::ReadElement(xml, kItem, Firm());
    const auto& item = static_cast<Item&>(*obj);
    EXPECT_EQ(item.Name.get(), "n");
    // A nil element that can be without a value raises the flag: Piece becomes a null pointer and
    // Tags an empty list. An int has no such state, so Qty stays unset instead of turning into
    // zero.
    EXPECT_TRUE(item.Piece.specified());
    EXPECT_EQ(item.Piece.get(), nullptr);
    EXPECT_FALSE(item.Qty.specified()) << "a nil value type holds no value";
    EXPECT_TRUE(item.Tags.specified());
    EXPECT_TRUE(item.Tags.get().empty());
}

TEST(SoapReader, RefusesBadAnswers) {
    std::string deep = "<a:Piece>";
    std::string close = "</a:Piece>";
    // Each turn appends an opening tag to one string and puts a closing tag in front of the other.
    // The 80 levels below Piece are therefore well-formed, and the only thing to refuse is a depth
    // beyond 64.
    for (int i = 0; i < 80; ++i) deep += "<b:Inner>", close = "</b:Inner>" + close;
    struct Case {
        std::string xml;
        const char* expectedText;
        const char* why;
    } cases[] = {
        {Fixture("<a:Cor>Blue</a:Cor>"), "Unknown value 'Blue' for enumeration Colour", "unknown enumeration text"},
        {Fixture("<a:Qty>1.5</a:Qty>"), "'1.5' is not a valid integer in element Qty", "bad integer"},
        {Fixture("<a:Price>1,5</a:Price>"), "'1,5' is not a valid decimal in element Price", "Portuguese decimal"},
        {Fixture(deep + close), "nests deeper than 64 levels", "depth limit"},
        {"<!DOCTYPE a [<!ENTITY e \"boom\">]>" + Fixture("<a:Name>&e;</a:Name>"), "DTD", "DTD refused"},
        {Fixture("<a:Name>"), "not well-formed", "broken XML"},
    };
    for (const auto& c : cases) {
        try {
            soap::ReadElement(c.xml, kItem, Firm());
            ADD_FAILURE() << "no error: " << c.why;
        } catch (const soap::MessageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expectedText), std::string::npos) << c.why << ": " << e.what();
        }
    }
    // The wrapper and 200 blanks exceed 100 bytes. Blanks between elements are harmless otherwise,
    // so the size limit is what raises the error.
    soap::Options small = Firm();
    small.maxAnswerBytes = 100;
    EXPECT_THROW(soap::ReadElement(Fixture(std::string(200, ' ')), kItem, small), soap::MessageError);
}

// A service of one operation, to check envelopes in both styles.
const soap::ParamInfo kEchoParams[] = {
    {"texto", soap::Kind::String, soap::kNillable, nullptr, nullptr},
    {"numero", soap::Kind::Int, 0, nullptr, nullptr},
    {"item", soap::Kind::Object, soap::kNillable, &kPart, nullptr},
    {"valor", soap::Kind::Decimal, soap::kNillable, nullptr, nullptr},
};
// Both services below use this one operation, so the two envelope styles are compared with the
// same parameters and result.
const soap::OperationInfo kEcho[] = {{"Echo", "EchoResult", soap::Kind::Object, &kPart, kEchoParams}};
const soap::ServiceInfo kDocService{"IEcho", "http://tempuri.org/", "http://tempuri.org/IEcho/%operationName%",
                                    soap::Style::Document, kEcho};
const soap::ServiceInfo kRpcService{"IEcho", "urn:echo", "urn:echo#%operationName%", soap::Style::RpcEncoded, kEcho};

TEST(SoapEnvelope, DocumentAndRpcRequests) {
    std::string text = "t";
    std::int32_t number = 0;
    std::optional<soap::XsDecimal> value;
    // The pointers stand in the order of kEchoParams. A null pointer for the object and a pointer
    // to an empty optional for the decimal both end up as nil.
    const void* args[] = {&text, &number, nullptr, &value};
    std::string doc = soap::WriteRequest(kDocService, kEcho[0], args);
    EXPECT_EQ(XmlCanon::Of(doc),
              XmlCanon::Of("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                           "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>"
                           "<Echo xmlns=\"http://tempuri.org/\"><texto>t</texto><numero>0</numero>"
                           "<item i:nil=\"true\"/><valor i:nil=\"true\"/></Echo></s:Body></s:Envelope>"))
        << doc;
    Part part;
    part.Code.set("c");
    value = soap::XsDecimal("2.50");
    const void* args2[] = {&text, &number, &part, &value};
    // In this style the operation element stands in the service's namespace, but the parameters
    // and the object's own children have none. Each of those values states its type in i:type, and
    // the object's type name is qualified by namespace B.
    std::string rpc = soap::WriteRequest(kRpcService, kEcho[0], args2);
    EXPECT_EQ(XmlCanon::Of(rpc),
              XmlCanon::Of("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                           "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xmlns:x=\"http://www.w3.org/2001/XMLSchema\" xmlns:b=\"http://example.com/b\"><s:Body>"
                           "<e:Echo xmlns:e=\"urn:echo\" "
                           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                           "<texto i:type=\"x:string\">t</texto><numero i:type=\"x:int\">0</numero>"
                           "<item i:type=\"b:Part\"><Code i:type=\"x:string\">c</Code></item>"
                           "<valor i:type=\"x:decimal\">2.50</valor></e:Echo></s:Body></s:Envelope>"))
        << rpc;
}

// The prefix i is declared here so that a body can use i:nil without declaring it.
std::string Envelope(const std::string& body) {
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>" + body + "</s:Body></s:Envelope>";
}

TEST(SoapEnvelope, ReadsResultsNilAndFaults) {
    // Extra is not a property of Part and is passed over, so a service that adds elements to its
    // answer does not break the reader.
    auto result = soap::ReadResponse(
        Envelope("<EchoResponse xmlns=\"http://tempuri.org/\"><EchoResult xmlns:b=\"http://example.com/b\">"
                 "<b:Code>x</b:Code><b:Extra>ignored</b:Extra></EchoResult></EchoResponse>"),
        kDocService, kEcho[0]);
    ASSERT_TRUE(result.object);
    EXPECT_EQ(static_cast<Part&>(*result.object).Code.get(), "x");

    // A nil result and a missing result element both leave the object null without raising an
    // error. Only the nil case checks the present flag as well.
    auto nil = soap::ReadResponse(
        Envelope("<EchoResponse xmlns=\"http://tempuri.org/\"><EchoResult i:nil=\"true\"/></EchoResponse>"),
        kDocService, kEcho[0]);
    EXPECT_FALSE(nil.present);
    EXPECT_FALSE(nil.object);
    auto absent = soap::ReadResponse(Envelope("<EchoResponse xmlns=\"http://tempuri.org/\"/>"), kDocService, kEcho[0]);
    EXPECT_FALSE(absent.object);

    try {
        // A fault arrives as an exception of its own type and not as a result. Its what() is the
        // fault string alone, without the code or the detail.
        soap::ReadResponse(Envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>Protocolo inválido"
                                    "</faultstring><detail>d</detail></s:Fault>"),
                           kDocService, kEcho[0]);
        FAIL() << "no fault";
    } catch (const soap::Fault& f) {
        EXPECT_EQ(f.faultCode(), "s:Client");
        EXPECT_EQ(f.faultString(), "Protocolo inválido");
        EXPECT_STREQ(f.what(), "Protocolo inválido");
    }
    // This element has the right local name but no namespace, so it does not count as a SOAP
    // envelope.
    EXPECT_THROW(soap::ReadResponse("<Envelope/>", kDocService, kEcho[0]), soap::MessageError);
}

// The result is called return here, not EchoResult, and is found by its position. Its Code child
// has no namespace although the descriptor names one, which matches how requests are written in
// this style.
TEST(SoapEnvelope, RpcResultIsTheFirstChild) {
    auto r = soap::ReadResponse(
        Envelope("<e:EchoResponse xmlns:e=\"urn:echo\"><return><Code>r</Code></return></e:EchoResponse>"),
        kRpcService, kEcho[0]);
    ASSERT_TRUE(r.object);
    EXPECT_EQ(static_cast<Part&>(*r.object).Code.get(), "r");
}

// The property is recognised by its element name, SenhaCertificado. The text turns into *** while
// the value of Name stays in the log.
TEST(SoapLog, PasswordsAreBlankedOut) {
    Item item;
    item.SenhaCertificado.set("s3cret");
    item.Name.set("visible");
    std::string log = soap::RedactForLog(Write(item));
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    EXPECT_NE(log.find("***"), std::string::npos) << log;
    EXPECT_NE(log.find("visible"), std::string::npos) << log;
}

TEST(SoapRegistry, FindsTypesByNamespaceAndXmlName) {
    // The registry outlives the test and answers with the addresses of descriptors it was given.
    // The local firmType must therefore be removed before it goes out of scope, or a dangling
    // pointer would stay behind.
    auto& r = soap::Registry::Instance();
    const soap::TypeInfo firmType{soap::TypeInfo::Form::Class, "FirmPart", "Part",
                                  "http://example.com/{firm}", kPartProps, &soap::Create<Part>, {}};
    EXPECT_TRUE(r.addType(kPart));
    EXPECT_TRUE(r.addType(kPart)) << "the same descriptor again changes nothing";
    r.addType(firmType);
    EXPECT_EQ(r.findType(kNsB, "Part"), &kPart);
    EXPECT_EQ(r.findType(kNsA, "Part"), nullptr);
    EXPECT_EQ(r.findType(kNsB, "Part2"), nullptr) << "the class name is not the XML name";
    // The registered namespace ends in {firm}. It matches the real one once the third argument,
    // Acme, takes that place.
    EXPECT_EQ(r.findType("http://example.com/Acme", "Part", "Acme"), &firmType);
    r.removeType(firmType);
    EXPECT_EQ(r.findType("http://example.com/Acme", "Part", "Acme"), nullptr);
    r.removeType(kPart);
}

TEST(SoapRegistry, AnUnloadedLibraryLeavesTheOtherOnesTypes) {
    // Two plug-ins carry the same type; the one loaded first is unloaded first.
    auto& r = soap::Registry::Instance();
    // The two descriptors are equal in content and differ only by address, which is what the
    // lookups below compare.
    const soap::TypeInfo first{soap::TypeInfo::Form::Class, "Shared2", "Shared", kNsA, kPartProps,
                               &soap::Create<Part>, {}};
    const soap::TypeInfo second{soap::TypeInfo::Form::Class, "Shared2", "Shared", kNsA, kPartProps,
                                &soap::Create<Part>, {}};
    EXPECT_TRUE(r.addType(first));
    // The result false means that the newcomer does not answer lookups yet, not that it was
    // dropped: once the first is removed, the second takes over by XML name and by class name.
    EXPECT_FALSE(r.addType(second)) << "the first keeps answering";
    r.addItemName(first, "Code", "x");
    EXPECT_EQ(r.findType(kNsA, "Shared"), &first);
    r.removeType(first);
    EXPECT_EQ(r.findType(kNsA, "Shared"), &second);
    EXPECT_EQ(r.findByName("Shared2"), &second);
    // Item names belong to the descriptor they were added for, so they go away with it and do not
    // pass to the second one.
    EXPECT_EQ(r.itemName(first, "Code"), "") << "withdrawn with its class";
    r.removeType(second);
    EXPECT_EQ(r.findType(kNsA, "Shared"), nullptr);
}

// ---------------------------------------------------------------- the reader against outside input

// What ReadElement made of an answer, or the text of the MessageError it raised ("!" first).
std::string ReadName(const std::string& xml, const soap::Options& o = Firm()) {
    // An Item whose Name was never read gives an empty string, so tests on other properties take
    // an empty result as success. Only MessageError becomes text; another exception type leaves
    // the function and fails the test.
    try {
        auto obj = soap::ReadElement(xml, kItem, o);
        return static_cast<Item&>(*obj).Name.get();
    } catch (const soap::MessageError& e) {
        return std::string("!") + e.what();
    }
}

TEST(SoapReader, ManyNamespaceDeclarationsAndAttributesReadInLinearTime) {
    // Every name resolved against 90,000 prefixes in scope, every element with attributes.
    std::string xml = "<a:Item xmlns:a=\"http://example.com/a\" xmlns:b=\"http://example.com/b\""
                      " xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"";
    // The root carries 90,003 declarations in all. A reader that walked through the list for each
    // name would take time proportional to names times prefixes.
    for (int k = 0; k < 90000; ++k) xml += " xmlns:p" + std::to_string(k) + "=\"urn:p" + std::to_string(k) + "\"";
    xml += "><a:Children>";
    // The attributes p1, p2 and p3 mean nothing to Part, but their prefixes still have to be
    // resolved. The nil attribute says false, so the item's content must be read.
    for (int k = 0; k < 40000; ++k) xml += "<b:Part p1:x=\"1\" p2:y=\"2\" p3:z=\"3\" i:nil=\"false\"><b:Code>c</b:Code></b:Part>";
    xml += "</a:Children><a:Name>fim</a:Name></a:Item>";
    // The clock starts after the text has been built, so only the reading is measured.
    auto start = std::chrono::steady_clock::now();
    auto obj = soap::ReadElement(xml, kItem, Firm());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto& item = static_cast<Item&>(*obj);
    EXPECT_EQ(item.Children.get().size(), 40000u);
    EXPECT_EQ(item.Name.get(), "fim");
    // Linear work takes a fraction of a second even under the sanitizers; the square took half a
    // minute.
    EXPECT_LT(seconds, 5.0);
}

TEST(SoapReader, LimitsOfAnAnswerAreSettings) {
    // The numbers add up as follows: 5 + 3 = 8 declarations against a limit of 7; 5 declarations
    // and 3 attributes, also 8 against 7, as declarations count as attributes; the item and 5
    // parts, 6 objects against 4; the item and 3 strings, 4 against 3.
    std::string parts;
    for (int k = 0; k < 5; ++k) parts += "<b:Part/>";
    std::string decls = "<a:Name xmlns:p1=\"u1\" xmlns:p2=\"u2\" xmlns:p3=\"u3\">n</a:Name>";
    std::string attrs = "<a:Name x=\"1\" y=\"2\" z=\"3\">n</a:Name>";
    struct Case {
        std::string xml;
        std::function<void(soap::Options&)> limit;
        const char* expectedText;
        const char* why;
    } cases[] = {
        {Fixture(decls), [](soap::Options& o) { o.maxNamespaceDeclarations = 7; }, "namespace declarations",
         "the fixture's five and three more"},
        {Fixture(attrs), [](soap::Options& o) { o.maxAttributes = 7; }, "attributes", "five declarations and three"},
        {Fixture("<a:Children>" + parts + "</a:Children>"), [](soap::Options& o) { o.maxObjects = 4; }, "objects",
         "the item and five parts"},
        {Fixture("<a:Tags><arr:string/><arr:string/><arr:string/></a:Tags>"),
         [](soap::Options& o) { o.maxObjects = 3; }, "objects", "the item and three string items"},
    };
    for (const auto& c : cases) {
        // Only the first character is compared. It is n where the case has a Name, nothing where
        // it has none, and would be ! if the default limits refused the answer.
        EXPECT_EQ(ReadName(c.xml).substr(0, 1), c.xml.find("<a:Name") != std::string::npos ? "n" : "")
            << "within the default limits: " << c.why;
        soap::Options o = Firm();
        // The case lowers a single limit on otherwise normal options, so the error can be tied to
        // it.
        c.limit(o);
        std::string got = ReadName(c.xml, o);
        EXPECT_EQ(got.substr(0, 1), "!") << c.why;
        EXPECT_NE(got.find(c.expectedText), std::string::npos) << c.why << ": " << got;
    }
}

TEST(SoapReader, SimpleValuesJoinAllTheirText) {
    struct Case {
        std::string children;
        std::string expected;  // the Name read, or "!" and part of the error
        const char* why;
    } cases[] = {
        {"<a:Name>ab<!-- c -->cd<![CDATA[<e>]]>f</a:Name>", "abcd<e>f", "text, comment, CDATA and text"},
        {"<a:Name>x<?pi y?>y</a:Name>", "xy", "a processing instruction does not cut the text"},
        {"<a:Name>   </a:Name>", "   ", "whitespace-only text is kept"},
        {"<a:Name>\n\t</a:Name>", "\n\t", "line ends and tabs too"},
        {"<a:Name><![CDATA[]]></a:Name>", "", "an empty CDATA"},
        {"<a:Name>x<b:Code/>y</a:Name>", "!element Name", "an element inside a simple value"},
        {"<a:Name>a&#0;b</a:Name>", "!", "NUL as a character reference"},
        {std::string("<a:Name>a") + '\0' + "b</a:Name>", "!", "a raw NUL"},
    };
    for (const auto& c : cases) {
        std::string got = ReadName(Fixture(c.children));
        // The text after the ! must occur in the error. A lone ! accepts whatever message comes,
        // as searching for nothing succeeds at position 0.
        if (c.expected.starts_with("!")) {
            EXPECT_EQ(got.substr(0, 1), "!") << c.why << ": " << got;
            EXPECT_NE(got.find(c.expected.substr(1)), std::string::npos) << c.why << ": " << got;
        } else {
            EXPECT_EQ(got, c.expected) << c.why;
        }
    }
    // The same joining applies to the other kinds: 1 and 2 around a comment give the int 12, 3 and
    // 4 across a CDATA section give the variant 34. A string item made of one blank keeps it.
    auto obj = soap::ReadElement(Fixture("<a:Qty>1<!---->2</a:Qty><a:Tags><arr:string> </arr:string>"
                                         "<arr:string>a<!--x-->b</arr:string></a:Tags>"
                                         "<a:Value i:type=\"x:int\">3<![CDATA[4]]></a:Value>"),
                                 kItem, Firm());
    const auto& item = static_cast<Item&>(*obj);
    EXPECT_EQ(item.Qty.get(), 12);
    EXPECT_EQ(item.Tags.get(), (std::vector<std::string>{" ", "ab"}));
    EXPECT_EQ(item.Value.get(), core::Variant(34));
    // An element inside a number is refused even though it has the name of the property it stands
    // in.
    EXPECT_THROW(soap::ReadElement(Fixture("<a:Qty><a:Qty>1</a:Qty></a:Qty>"), kItem, Firm()), soap::MessageError);
}

// The byte cases follow the UTF-8 rules: c0 af would be a two-byte form of a slash, ed a0 80
// encodes U+D800, and f4 90 80 80 encodes U+110000, one past the last code point. The other cases
// break references, attributes, names, the nesting of tags or the layout of the document.
TEST(SoapReader, RefusesInputThatIsNotWellFormed) {
    struct Case {
        std::string xml;
        const char* why;
    } cases[] = {
        {Fixture("<a:Name>\x01</a:Name>"), "a raw control character"},
        {Fixture("<a:Name>\x1b[2J</a:Name>"), "a terminal escape"},
        {Fixture("<a:Name>\xff</a:Name>"), "a byte that is never UTF-8"},
        {Fixture("<a:Name>\xc3</a:Name>"), "a cut sequence"},
        {Fixture("<a:Name>\xc0\xaf</a:Name>"), "an overlong form"},
        {Fixture("<a:Name>\xed\xa0\x80</a:Name>"), "a surrogate"},
        {Fixture("<a:Name>\xf4\x90\x80\x80</a:Name>"), "beyond U+10FFFF"},
        {Fixture("<a:Name>\xef\xbf\xbe</a:Name>"), "U+FFFE"},
        {Fixture("<!-- \x02 -->"), "a control character inside a comment"},
        {Fixture("<a:Name>&nbsp;</a:Name>"), "an undeclared entity"},
        {Fixture("<a:Name>&amp</a:Name>"), "a reference without its semicolon"},
        {Fixture("<a:Name>a & b</a:Name>"), "a bare ampersand"},
        {Fixture("<a:Name>&#xD800;</a:Name>"), "a reference to a surrogate"},
        {Fixture("<a:Name>&#x110000;</a:Name>"), "a reference beyond U+10FFFF"},
        {Fixture("<a:Name>&#1;</a:Name>"), "a reference to a control character"},
        {Fixture("<a:Name>&#;</a:Name>"), "an empty reference"},
        {Fixture("<a:Name>&#99999999999999999999;</a:Name>"), "a reference too large to count"},
        {Fixture("<a:Name x=\"<\">n</a:Name>"), "'<' inside an attribute value"},
        {Fixture("<a:Name x=\"&bogus;\">n</a:Name>"), "an undeclared entity in an attribute"},
        {Fixture("<a:Name x=\"1\" x=\"2\">n</a:Name>"), "the same attribute twice"},
        {Fixture("<a:Name xmlns:=\"http://example.com/a\">n</a:Name>"), "a declaration without its prefix"},
        {Fixture("<a:Name>]]></a:Name>"), "']]>' in text"},
        {Fixture("") + "<a:Item/>", "two document elements"},
        {"text" + Fixture(""), "text before the document element"},
        {Fixture("") + "text", "text after it"},
        {Fixture("<a:Name>n</a:Name><p:Name>n</p:Name>"), "an undeclared prefix"},
        {Fixture("<a:Name>n</a:Nome>"), "an end tag that does not match its start"},
        {Fixture("<a:Name>n</a:Name"), "an end tag cut short"},
        {Fixture("<a:Name>n"), "an element left open"},
        {Fixture("<1a>n</1a>"), "a name starting with a digit"},
        {Fixture("<a:Name*x>n</a:Name*x>"), "a character no name may hold"},
        {Fixture("<a:Name 1x=\"1\">n</a:Name>"), "an attribute name starting with a digit"},
        {Fixture("<a:Name>n<? pi?></a:Name>"), "a processing instruction without its target"},
        {Fixture("<a:Name>n<?pi</a:Name>"), "an unclosed processing instruction"},
        {Fixture("<a:Name><![CDATA[n</a:Name>"), "an unclosed CDATA section"},
        {Fixture("<a:Name>n</a:Name><!-- x"), "an unclosed comment"},
        {Fixture("<a:Name>n</a:Name>") + "</a:Item>", "an end tag after the document element"},
        {"<!DOCTYPE a:Item>" + Fixture(""), "a DTD"},
        {"", "no element at all"},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + Fixture("<a:Name>n</a:Name>"), "an unknown encoding"},
        {"<?xml version=\"1.0\" encoding=\"US-ASCII\"?>" + Fixture("<a:Name>\xc3\xa7</a:Name>"),
         "bytes beyond ASCII in an ASCII answer"},
    };
    for (const auto& c : cases) {
        try {
            soap::ReadElement(c.xml, kItem, Firm());
            ADD_FAILURE() << "no error: " << c.why;
        } catch (const soap::MessageError& e) {
            std::string text = e.what();
            // The message may quote the input, so control characters and DEL must not pass into
            // it. The loop uses unsigned char because bytes above 0x7f could be negative as plain
            // char and would then fail the test for 0x20.
            for (unsigned char ch : text)
                EXPECT_TRUE(ch >= 0x20 && ch != 0x7f) << c.why << ": the error carries a raw byte: " << text;
        } catch (const std::exception& e) {
            // Refusing is not enough: the error must be of the one type that callers of the reader
            // are told to expect by these tests.
            ADD_FAILURE() << c.why << ": not a MessageError: " << e.what();
        }
    }
}

TEST(SoapReader, AFaultOfXmlLaterInTheAnswerIsReportedFirst) {
    // The reader meets the undeclared prefix, then the rest of the answer is still checked.
    struct Case {
        std::string xml;
        const char* expected;
        const char* why;
    } cases[] = {
        {Fixture("<p:Name>n</p:Name><a:Qty>1</a:Qty>"), "prefix 'p'", "the reader's own finding when the rest is sound"},
        {Fixture("<p:Name>n</p:Name><a:Qty>1</a:Qty>") + "x", "not well-formed", "text after the document element"},
        {Fixture("<a:Name>x<b:Code/>y</a:Name><a:Qty>1</a:Qtd>"), "not well-formed", "a mismatched tag after it"},
        {Fixture("<a:Qty>z</a:Qty><a:Name>&bogus;</a:Name>"), "not well-formed", "an undeclared entity after a bad value"},
    };
    for (const auto& c : cases) {
        // When the rest of the answer is sound the reader's own finding is reported. In the last
        // case z is not an integer, but the undeclared entity behind it takes precedence, so a
        // broken answer is not blamed on one value.
        std::string got = ReadName(c.xml);
        EXPECT_EQ(got.substr(0, 1), "!") << c.why;
        EXPECT_NE(got.find(c.expected), std::string::npos) << c.why << ": " << got;
    }
}

// Line ends are normalised before references are expanded. A raw carriage return therefore becomes
// a line feed, alone or before one, while &#13; survives as a carriage return. CDATA gets the
// first step but not the second.
TEST(SoapReader, TextsExpandReferencesAndLineEnds) {
    struct Case {
        std::string children;
        std::string expected;
        const char* why;
    } cases[] = {
        {"<a:Name>a&lt;b&gt;c&amp;d&apos;e&quot;f</a:Name>", "a<b>c&d'e\"f", "the five predefined entities"},
        {"<a:Name>&#65;&#x42;&#xe7;&#x1F600;</a:Name>", "AB\xc3\xa7\xf0\x9f\x98\x80", "character references"},
        {"<a:Name>a\r\nb\rc</a:Name>", "a\nb\nc", "line ends become line feeds"},
        {"<a:Name>a&#13;b</a:Name>", "a\rb", "a referenced carriage return stays"},
        {"<a:Name><![CDATA[&amp;\r\n]]></a:Name>", "&amp;\n", "CDATA keeps its references as text"},
        {"<a:Name/>", "", "an empty element"},
        {"<a:Name i:nil=\"true\"><a:Whatever/></a:Name>", "", "a nil element's content is not read"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadName(Fixture(c.children)), c.expected) << c.why;
}

TEST(SoapReader, OtherEncodingsAreConverted) {
    const std::string body = Fixture("<a:Name>Ação</a:Name>");
    // The escapes put single bytes into the text, e7 and e3 for the two accented letters, while
    // the body above holds the same letters as UTF-8 pairs.
    std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Fixture("<a:Name>A\xe7\xe3o</a:Name>");
    // Byte 80 is the euro sign in windows-1252 and a control character in ISO-8859-1, so this case
    // tells the two encodings apart.
    std::string cp1252 = "<?xml version='1.0' encoding='windows-1252'?>" + Fixture("<a:Name>\x80 A\xe7\xe3o</a:Name>");
    std::string utf16le = "\xff\xfe", utf16be = "\xfe\xff";
    const std::string ascii = "<?xml version=\"1.0\" encoding=\"utf-16\"?>" + Fixture("<a:Name>NAME</a:Name>");
    // Copying char by char into 16-bit units is right only for ASCII. That is why the text starts
    // with the placeholder NAME and gets its accented letters afterwards.
    std::u16string wide(ascii.begin(), ascii.end());
    // The last character lies beyond U+FFFF and takes two units, so surrogate pairs are covered as
    // well.
    wide.replace(wide.find(u"NAME"), 4, u"A\u00e7\u00e3o\U0001F600");
    // Each unit is split into its two bytes, low byte first for one string and high byte first for
    // the other. Both already start with their byte-order mark.
    for (char16_t ch : wide) {
        utf16le += static_cast<char>(ch & 0xff), utf16le += static_cast<char>(ch >> 8);
        utf16be += static_cast<char>(ch >> 8), utf16be += static_cast<char>(ch & 0xff);
    }
    EXPECT_EQ(ReadName("\xef\xbb\xbf" + body), "Ação") << "UTF-8 with its byte-order mark";
    EXPECT_EQ(ReadName(latin1), "Ação");
    EXPECT_EQ(ReadName(cp1252), "€ Ação");
    EXPECT_EQ(ReadName(utf16le), "Ação\xf0\x9f\x98\x80");
    EXPECT_EQ(ReadName(utf16be), "Ação\xf0\x9f\x98\x80");
    // The inserted bytes are U+D800 in little-endian order, with no low surrogate after them.
    // Offset 40 is the mark plus 19 whole units, so the rest stays aligned. The length 2 is given
    // because the literal begins with a NUL.
    EXPECT_EQ(ReadName(utf16le.substr(0, 40) + std::string("\x00\xd8", 2) + utf16le.substr(40)).substr(0, 1), "!")
        << "a lone surrogate in UTF-16";
}

TEST(SoapEnvelope, HeaderNamespacesEndWithTheHeader) {
    const std::string open = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                             "xmlns:b=\"http://example.com/b\">";
    const std::string result = "<EchoResponse xmlns=\"http://tempuri.org/\"><EchoResult><b:Code>x</b:Code>"
                               "</EchoResult></EchoResponse>";
    // If the Header's binding of b stayed in force, b:Code in the Body would belong to urn:other,
    // be skipped as unknown, and leave Code unset.
    auto r = soap::ReadResponse(open + "<s:Header xmlns:b=\"urn:other\"/><s:Body>" + result + "</s:Body></s:Envelope>",
                                kDocService, kEcho[0]);
    ASSERT_TRUE(r.object);
    EXPECT_EQ(static_cast<Part&>(*r.object).Code.get(), "x") << "the Header's b is not the Body's";
    // Here t is declared on the Header alone, so its scope has ended when the Body uses it and the
    // answer must be refused.
    EXPECT_THROW(soap::ReadResponse("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                    "<s:Header xmlns:t=\"http://tempuri.org/\"/><s:Body><t:EchoResponse>"
                                    "<t:EchoResult/></t:EchoResponse></s:Body></s:Envelope>",
                                    kDocService, kEcho[0]),
                 soap::MessageError)
        << "a prefix declared on the Header is undeclared in the Body";
}

// A currency is a 64-bit count of ten-thousandths, at most 922337203685477.5807. The positive
// .5808 is one step too far, while its negative is exactly INT64_MIN. What does not fit exactly,
// by size or by a fifth decimal, is kept as text and not rounded; trailing zeros do not count as
// decimals.
TEST(SoapReader, DecimalsInVariantsStayExact) {
    struct Case {
        const char* text;
        core::Variant expected;
        const char* why;
    } cases[] = {
        {"12345678901234.5678", core::Variant(core::Currency::fromRaw(123456789012345678LL)), "18 digits"},
        {"-922337203685477.5808", core::Variant(core::Currency::fromRaw(INT64_MIN)), "the smallest currency"},
        {"922337203685477.5808", core::Variant(std::string("922337203685477.5808")), "beyond currency: the text"},
        {"0.12345", core::Variant(std::string("0.12345")), "five decimals: the text"},
        {"+1.50000", core::Variant(core::Currency::fromRaw(15000)), "trailing zeros fit"},
        {" 7 ", core::Variant(core::Currency::fromUnits(7)), "whitespace around"},
    };
    for (const auto& c : cases) {
        auto obj = soap::ReadElement(Fixture(std::string("<a:Value i:type=\"x:decimal\">") + c.text + "</a:Value>"),
                                     kItem, Firm());
        const core::Variant& v = static_cast<Item&>(*obj).Value.get();
        // Type and raw payload are compared one by one, so a text that merely looks like the
        // amount does not pass for a currency.
        EXPECT_EQ(v.type(), c.expected.type()) << c.why;
        EXPECT_EQ(v.raw(), c.expected.raw()) << c.why;
    }
}

// The special values have exactly three spellings here: INF, -INF and NaN. General parsers such as
// strtod also take inf, infinity and nan in any case, so their verdict alone would accept too
// much.
TEST(SoapReader, NumbersFollowXmlSchema) {
    struct Case {
        std::string children;
        bool ok;
        const char* why;
    } cases[] = {
        {"<a:Qty>+-12</a:Qty>", false, "two signs, int"},
        {"<a:Big>+-12</a:Big>", false, "two signs, long"},
        {"<a:Ratio>+-1.5</a:Ratio>", false, "two signs, double"},
        {"<a:Ratio>-+1.5</a:Ratio>", false, "two signs the other way"},
        {"<a:Qty>+12</a:Qty>", true, "one plus sign"},
        {"<a:Ratio>+1.5E3</a:Ratio>", true, "sign and exponent"},
        {"<a:Ratio>INF</a:Ratio>", true, "INF"},
        {"<a:Ratio>-INF</a:Ratio>", true, "-INF"},
        {"<a:Ratio>NaN</a:Ratio>", true, "NaN"},
        {"<a:Ratio>inf</a:Ratio>", false, "lower-case inf"},
        {"<a:Ratio>+INF</a:Ratio>", false, "+INF"},
        {"<a:Ratio>Infinity</a:Ratio>", false, "Infinity"},
        {"<a:Ratio>nan</a:Ratio>", false, "nan"},
        {"<a:Ratio>-NaN</a:Ratio>", false, "-NaN"},
        {"<a:Value i:type=\"x:double\">infinity</a:Value>", false, "a variant double"},
        {"<a:Value i:type=\"x:int\">+-1</a:Value>", false, "a variant int"},
    };
    for (const auto& c : cases) {
        std::string got = ReadName(Fixture(c.children));
        // These cases contain no Name, so an accepted value gives an empty string and a refused
        // one gives the error text.
        EXPECT_EQ(got.empty(), c.ok) << c.why << ": " << got;
    }
}

TEST(SoapValues, DateTimesFollowTheCalendar) {
    struct Case {
        const char* text;
        bool valid;
        // Below zero the whole part counts days and the size of the fraction is the time of day.
        // The day before the epoch is -1 and 06:00 is a quarter, which makes -1.25 and not -0.75.
        // Rows marked invalid do not use this field.
        core::DateTime expected;
        const char* why;
    } cases[] = {
        {"2024-01-31T24:00:00", true, core::EncodeDate(2024, 2, 1), "24:00 is the next day's midnight"},
        {"2024-12-31T24:00:00.000Z", true, core::EncodeDate(2025, 1, 1), "into the next year"},
        {"1899-12-29T06:00:00", true, core::DateTime(-1.25), "before the epoch the fraction counts forward"},
        {"1800-06-15T18:00:00", true, core::DateTime(core::EncodeDate(1800, 6, 15).value - 0.75), "long before"},
        {"2023-02-29T00:00:00", false, {}, "Feb 29 of a common year"},
        {"2024-04-31T00:00:00", false, {}, "April 31"},
        {"2024-01-01T24:30:00", false, {}, "24:30"},
        {"2024-01-01T24:00:01", false, {}, "past 24:00"},
        {"2024-01-01T24:00:00.5", false, {}, "a fraction past 24:00"},
        {"2024-01-01T10:00:60", false, {}, "second 60"},
        {"2024-01-01T10:00:00+14:30", false, {}, "a zone beyond +14:00"},
        {"2024-01-01T10:00:00-15:00", false, {}, "a zone beyond -14:00"},
        {"2024-01-01T10:00:00+14:00", true, core::EncodeDateTime(2024, 1, 1, 10, 0, 0), "+14:00 itself"},
        {"0000-01-01T00:00:00", false, {}, "year 0000"},
        {"-0001-01-01T00:00:00", false, {}, "before the first year the date type holds"},
        {"10000-01-01T00:00:00", false, {}, "after the last"},
        {"9999-12-31T24:00:00", false, {}, "midnight after the last day"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(soap::XsDateTime::IsValid(c.text), c.valid) << c.why;
        if (!c.valid) {
            // A bad text is tried by three ways in: the constructor throws ConvertError, while the
            // reader must turn the failure into a MessageError both for a declared date property
            // and for a variant that calls itself a dateTime.
            EXPECT_THROW(soap::XsDateTime{c.text}, core::ConvertError) << c.why;
            std::string got = ReadName(Fixture(std::string("<a:Date>") + c.text + "</a:Date>"));
            EXPECT_EQ(got.substr(0, 1), "!") << c.why;
            got = ReadName(Fixture(std::string("<a:Value i:type=\"x:dateTime\">") + c.text + "</a:Value>"));
            EXPECT_EQ(got.substr(0, 1), "!") << c.why;
            continue;
        }
        // The doubles are compared exactly. A zone does not move the clock: 10:00 at +14:00 comes
        // out as 10:00.
        EXPECT_EQ(soap::XsDateTime(c.text).toDateTime().value, c.expected.value) << c.why;
    }
    // The way back has to undo the same rule for negative values: a fraction of 0.75 is 18:00 of
    // that day, not 06:00. The milliseconds are written with three digits even when they are zero.
    core::DateTime old(core::EncodeDate(1800, 6, 15).value - 0.75);
    EXPECT_EQ(soap::XsDateTime::FromDateTime(old).text(), "1800-06-15T18:00:00.000");
}

TEST(SoapReader, EveryFailureIsAMessageError) {
    // XsDecimal and XsDateTime throw core::ConvertError when built from bad text, so the reader
    // has to translate it. The long value has 20 digits and is past the 64-bit range, which makes
    // overflow one of the failures covered.
    const char* cases[] = {
        "<a:Value i:type=\"x:decimal\">abc</a:Value>",
        "<a:Value i:type=\"x:dateTime\">yesterday</a:Value>",
        "<a:Value i:type=\"x:dateTime\">2023-02-29T00:00:00</a:Value>",
        "<a:Value i:type=\"x:long\">99999999999999999999</a:Value>",
        "<a:Blob>@@@</a:Blob>",
        "<a:Value i:type=\"x:boolean\">yes</a:Value>",
    };
    for (const char* c : cases) {
        try {
            soap::ReadElement(Fixture(c), kItem, Firm());
            ADD_FAILURE() << "no error: " << c;
        } catch (const soap::MessageError&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << c << ": not a MessageError: " << e.what();
        }
    }
}

TEST(SoapWriter, EscapesOrRefusesWhatXmlCannotCarry) {
    std::string out;
    // The writer appends to out, so the result can be checked after close().
    soap::XmlWriter w(out);
    w.open("", "e");
    w.attribute("v", "a\tb\nc\rd\"<&>");
    w.text("x\ty\nz\r<&>");
    w.close();
    // A parser turns raw tabs and line ends in an attribute into blanks, so all three are written
    // as references there. In element text only the carriage return needs one, as a parser would
    // make it a line feed. The quote is escaped only inside the attribute.
    EXPECT_EQ(out, "<e v=\"a&#9;b&#10;c&#13;d&quot;&lt;&amp;&gt;\">x\ty\nz&#13;&lt;&amp;&gt;</e>");
    struct Case {
        std::string text;
        const char* why;
    } refused[] = {
        {"a\x01", "a control character"},
        {std::string("a") + '\0', "NUL"},
        {"\xff", "not UTF-8"},
        {"\xc3", "a cut sequence"},
        {"\xed\xa0\x80", "a surrogate"},
        {"\xef\xbf\xbf", "U+FFFF"},
    };
    // Every text is tried as a plain property and as an array item, so both writing paths have to
    // refuse it. The NUL is added as a character because a literal would end there.
    for (const auto& c : refused) {
        Item item;
        item.Name.set(c.text);
        EXPECT_THROW(Write(item), soap::MessageError) << c.why;
        Item tagged;
        tagged.Tags.set({c.text});
        EXPECT_THROW(Write(tagged), soap::MessageError) << c.why;
    }
    Item fine;
    // Tab and DEL are legal in XML 1.0, so the check must not refuse them along with other control
    // characters. Two-, three- and four-byte UTF-8 sequences make the same round trip.
    fine.Name.set("Ação\t€ \xf0\x9f\x98\x80\x7f");
    EXPECT_EQ(static_cast<Item&>(*soap::ReadElement(Write(fine), kItem, Firm())).Name.get(), fine.Name.get());
}

}  // namespace
