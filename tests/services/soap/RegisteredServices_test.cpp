// The SOAP interfaces that the libraries only register at load (trip monitoring, freight
// payment and five other outside services): interfaces, operations, types and item names, and
// the messages the runtime would write from those registrations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/soap/Codec.h"
#include "platform/soap/Registry.h"
#include "services/generated/ATMService.h"
#include "services/generated/InvoiceCareService.h"
#include "services/generated/MDEService.h"
#include "services/generated/PamCardService.h"
#include "services/generated/RavexService.h"
#include "services/generated/SafeTraceService.h"
#include "services/generated/VisilogService.h"
#include "support/SoapSample.h"
#include "support/XmlCanon.h"

namespace {

using services::ws::InterfaceEntry;
using services::ws::TypeEntry;
using testsupport::XmlCanon;

// The order of the fields is the order of the braces in Units(): {31, 4, 16, 0, 6} means 31
// classes, 4 elements, 16 arrays, no scalars and 6 item names.
struct Counts {
    size_t classes = 0, elements = 0, arrays = 0, scalars = 0, itemNames = 0;
};
// Tallies a unit's registered types by form, and adds up the array item names attached to them.
Counts Count(std::span<const TypeEntry> entries) {
    Counts c;
    for (const TypeEntry& e : entries) {
        switch (e.type->form) {
            // Elements have the form Class too; the entry's own flag decides, and each one is
            // counted on one side only.
            case soap::TypeInfo::Form::Class: (e.element ? c.elements : c.classes)++; break;
            case soap::TypeInfo::Form::Array: ++c.arrays; break;
            case soap::TypeInfo::Form::Scalar: ++c.scalars; break;
            // Enums are left out of the tally, so a change in their number does not show in the
            // counts.
            case soap::TypeInfo::Form::Enum: break;
        }
        c.itemNames += e.items.size();
    }
    return c;
}

// What one interface must have been registered with. The namespace and the action are strings
// because some are put together from kRavex; the rest are literals.
struct Interface {
    const char* name;
    std::string ns, action;
    soap::Style style;
    const char* encoding;
    const char* guid;
    size_t operations;
};

// One library unit: the two functions that return its registration tables, and what those tables
// must hold.
struct Unit {
    const char* unit;
    std::span<const TypeEntry> (*types)();
    std::span<const InterfaceEntry> (*interfaces)();
    std::vector<Interface> expected;
    Counts counts;
};

// Namespace of the three Ravex interfaces and the stem of the SOAP action of the first.
const std::string kRavex = "http://ravex.invalid/sivirafull/Service.asmx";

// The interfaces of a unit must stand in the order of its own table, because they are compared by
// position. Empty braces for the counts mean zero throughout: the unit registers none of the
// counted forms.
std::vector<Unit> Units() {
    using soap::Style;
    // The %operationName% mark is part of the registered action and is compared as it stands, not
    // filled in.
    return {
        {"WSIntegracaoRavex", &services::ws::ravex::RavexTypes, &services::ws::ravex::RavexInterfaces,
         {{"SiviraFullWebServiceSoap", kRavex, kRavex + "/%operationName%", Style::Document, "utf-8",
           "{E24CA0A5-92F0-51BF-1AA6-0E95E3A55D99}", 27},
          {"SiviraFullWebServiceHttpGet", kRavex, "", Style::RpcEncoded, "utf-8", "{B967EE7D-5068-8102-A688-E873E4CF59D9}", 11},
          {"SiviraFullWebServiceHttpPost", kRavex, "", Style::RpcEncoded, "utf-8", "{6C49A10C-1583-6431-6EDC-3E776CC236E0}", 11}},
         {31, 4, 16, 0, 6}},
        {"WS_PamCard", &services::ws::pamcard::PamCardTypes, &services::ws::pamcard::PamCardInterfaces,
         {{"WSTransacional", "http://pamcard.invalid/", "", Style::Document, "", "{A6A849BF-5D18-B19D-674A-39B261FB9539}", 1}},
         {2, 0, 1, 0, 1}},
        {"WSIntegracaoSafeTrace", &services::ws::safetrace::SafeTraceTypes, &services::ws::safetrace::SafeTraceInterfaces,
         {{"LeitorCarnesWS", "http://safetrace.invalid/", "", Style::Document, "UTF-8", "{A48CE8A4-A109-2C0F-7C19-6F8A7CD753CD}", 1}},
         {}},
        {"InvoiceCareServices1", &services::ws::invoicecare::InvoiceCareTypes,
         &services::ws::invoicecare::InvoiceCareInterfaces,
         {{"InvoiceCareServicesSoap", "http://tempuri.org/", "http://tempuri.org/%operationName%", Style::Document, "utf-8",
           "{FD8528D2-28B5-6B58-DB7B-2B480F856475}", 2}},
         {0, 0, 0, 2, 0}},
        {"WS_MDE", &services::ws::mde::MDETypes, &services::ws::mde::MDEInterfaces,
         {{"IKLW", "urn:U_KLW-IKLW", "urn:U_KLW-IKLW#%operationName%", Style::RpcEncoded, "utf-8",
           "{6607CE3B-B9F4-6F4A-23F9-A2B5F01AC181}", 9}},
         {1, 0, 1, 0, 0}},
        {"U_RoterizacaoVisilogWS", &services::ws::visilog::VisilogTypes, &services::ws::visilog::VisilogInterfaces,
         {{"VisiLog_Rotas_PRO_WSSoap", "http://tempuri.org/", "http://tempuri.org/%operationName%", Style::Document,
           "utf-8", "{9077118E-58D1-808B-0617-66BCB229FBDB}", 3}},
         {}},
        {"U_AverbacaoSeguroATM", &services::ws::atm::ATMTypes, &services::ws::atm::ATMInterfaces,
         {{"ATMWebSvrPortType", "urn:ATMWebSvr", "urn:ATMWebSvr#%operationName%", Style::RpcEncoded, "ISO-8859-1",
           "{7B838219-78E4-EEC2-9CDB-E58C0CBE8435}", 7}},
         {}},
    };
}

TEST(RegisteredServices, EachUnitRegistersItsInterfacesAndTypesAtLoad) {
    // Nothing is registered by the test itself; what it finds here was put in the registry before
    // it ran.
    auto& r = soap::Registry::Instance();
    auto all = r.types();
    for (const Unit& u : Units()) {
        auto interfaces = u.interfaces();
        // This has to stop the test: the loop below uses the same index for both lists and would
        // read past the end of the shorter one.
        ASSERT_EQ(interfaces.size(), u.expected.size()) << u.unit;
        for (size_t i = 0; i < interfaces.size(); ++i) {
            const Interface& x = u.expected[i];
            const soap::ServiceInfo* s = r.findService(x.name);
            // Compares addresses: the lookup by name must give the very object in the unit's
            // table, not another service of the same name. It stops on failure because the pointer
            // is used next.
            ASSERT_EQ(s, interfaces[i].service) << x.name;
            EXPECT_EQ(std::string(s->ns), x.ns) << x.name;
            EXPECT_EQ(std::string(s->soapAction), x.action) << x.name;
            EXPECT_EQ(s->style, x.style) << x.name;
            EXPECT_EQ(s->operations.size(), x.operations) << x.name;
            EXPECT_STREQ(interfaces[i].encoding, x.encoding) << x.name;
            EXPECT_STREQ(interfaces[i].guid, x.guid) << x.name;
        }
        Counts c = Count(u.types());
        EXPECT_EQ(c.classes, u.counts.classes) << u.unit;
        EXPECT_EQ(c.elements, u.counts.elements) << u.unit;
        EXPECT_EQ(c.arrays, u.counts.arrays) << u.unit;
        EXPECT_EQ(c.scalars, u.counts.scalars) << u.unit;
        EXPECT_EQ(c.itemNames, u.counts.itemNames) << u.unit;
        for (const TypeEntry& e : u.types()) {
            // Again by address, so a different type that merely has the same name does not count.
            EXPECT_NE(std::find(all.begin(), all.end(), e.type), all.end()) << e.type->name;
            // The registry returns the item name wrapped as [ArrayItemName="..."], while the table
            // holds the bare name, so the expected text is built around it.
            for (const auto& i : e.items)
                EXPECT_EQ(r.itemName(*e.type, i.property), "[ArrayItemName=\"" + std::string(i.item) + "\"]");
        }
    }
}

// Operations are picked by their position, so one inserted or moved in a declaration makes these
// checks fail even when the names are unchanged.
TEST(RegisteredServices, OperationsAsDeclared) {
    const auto& ravex = services::ws::ravex::SiviraFullWebServiceSoapService().operations;
    EXPECT_STREQ(ravex[0].params[0].name, "Login");
    EXPECT_STREQ(ravex[0].params[1].name, "Senha");
    EXPECT_STREQ(ravex[12].name, "GravarLog");
    EXPECT_STREQ(ravex[12].resultName, "") << "no result";
    EXPECT_EQ(ravex[16].resultKind, soap::Kind::ObjectArray) << "RetornarViagemDevolucao answers a list";
    EXPECT_EQ(ravex[16].resultType, &services::ws::ravex::types::RetornoDevolucao);
    // The GET interface takes plain strings throughout; the loop names the operation and the
    // parameter that breaks this.
    for (const auto& op : services::ws::ravex::SiviraFullWebServiceHttpGetService().operations)
        for (const auto& p : op.params) EXPECT_EQ(p.kind, soap::Kind::String) << op.name << "." << p.name;

    const auto& execute = services::ws::pamcard::WSTransacionalService().operations[0];
    EXPECT_STREQ(execute.name, "execute");
    EXPECT_STREQ(execute.resultName, "return");
    EXPECT_STREQ(execute.params[0].name, "arg0");

    const auto& atm = services::ws::atm::ATMWebSvrPortTypeService().operations;
    EXPECT_STREQ(atm[6].name, "averbaATM");
    // 49 parameters, so index 48 in the next check is the last one; together they catch a
    // parameter lost or added along the way.
    EXPECT_EQ(atm[6].params.size(), 49u);
    EXPECT_STREQ(atm[6].params[48].name, "TipoDeViagem");
    const auto& iklw = services::ws::mde::IKLWService().operations;
    EXPECT_EQ(iklw[1].params.size(), 7u) << "AS_GetRecords with its in-out and out parameters";
    EXPECT_EQ(iklw[8].resultKind, soap::Kind::ObjectArray);
}

TEST(RegisteredServices, RequestsFollowTheRegistrations) {
    const std::string login = "u", senha = "p";
    // The writer gets untyped pointers, one for each parameter in declared order. The strings they
    // point to must outlive the call, and their types must fit the declaration, since the compiler
    // cannot check them.
    const void* args[] = {&login, &senha};
    const auto& soapSvc = services::ws::ravex::SiviraFullWebServiceSoapService();
    std::string doc = soap::WriteRequest(soapSvc, soapSvc.operations[5], args);
    // Both texts go through the same canonical form before they are compared. In document style
    // the parameters are plain children of an element that carries the interface's namespace.
    EXPECT_EQ(XmlCanon::Of(doc),
              XmlCanon::Of("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                           "<Autenticar xmlns=\"" + kRavex + "\"><Login>u</Login><Senha>p</Senha></Autenticar>"
                           "</s:Body></s:Envelope>"));

    const std::string codatm = "9";
    const void* atmArgs[] = {&login, &senha, &codatm};
    const auto& atm = services::ws::atm::ATMWebSvrPortTypeService();
    // This interface is registered as RpcEncoded, so its values carry their type, as in
    // xsi:type="xsd:string", which the document request above does not have. Fragments are looked
    // for here instead of comparing the whole message.
    std::string rpc = soap::WriteRequest(atm, atm.operations[4], atmArgs);
    EXPECT_NE(rpc.find("listaErros"), std::string::npos) << rpc;
    EXPECT_NE(rpc.find("encodingStyle"), std::string::npos) << "rpc/encoded";
    EXPECT_NE(rpc.find("<codatm xsi:type=\"xsd:string\">9</codatm>"), std::string::npos) << rpc;
}

// A sample text is read into an object and written out again; a member that the reader or the
// writer drops or renames makes the two texts differ.
TEST(RegisteredServices, EveryClassReadsAndWritesBackUnchanged) {
    size_t classes = 0;
    for (const Unit& u : Units()) {
        for (const TypeEntry& e : u.types()) {
            // Elements pass this test as well, since their form is Class.
            if (e.type->form != soap::TypeInfo::Form::Class) continue;
            ++classes;
            const std::string text = testsupport::soapsample::Sample(*e.type);
            auto object = soap::ReadElement(text, *e.type);
            // Stops here on failure because the object is handed to the writer next.
            ASSERT_TRUE(object) << e.type->name;
            // The name and the namespace given here have to agree with the sample's outer element
            // for the texts to match.
            std::string written = soap::WriteElement(*e.type, object.get(), "urn:t", "M");
            EXPECT_EQ(XmlCanon::Of(written), XmlCanon::Of(text)) << e.type->name;
        }
    }
    // The sum of classes and elements in Units(): 31 + 4 for Ravex, 2 for PamCard and 1 for MDE.
    // It also keeps the test from passing on empty tables.
    EXPECT_EQ(classes, 38u);
}

}  // namespace
