// What the invoice, transport-document and manifest units register at load: interfaces,
// operations, parameters, and every message type under the names each unit gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/soap/Registry.h"
#include "tms/generated/CTeService.h"
#include "tms/generated/MDFeService.h"
#include "tms/generated/NFeService.h"

namespace {

// Checks what the INFe, ICTe and IMDFe units have placed in the process-wide soap::Registry by the
// time the tests run. kUnits pairs each interface name with the functions that return its service
// description and type list, and the tests compare these with the registry and with fixed totals,
// positions and names. Types are reached in two ways: Named searches one unit's list by the name
// that unit uses, while the registry is asked by namespace and XML name. The registry is shared by
// the tests, so the one that withdraws the IMDFe unit must put it back before it ends.
const std::string kDc = "http://schemas.datacontract.org/2004/07/";

// Tally of one unit's type list. The first four fields count entries by form; itemNames counts
// properties, not entries.
struct Counts {
    size_t enums = 0, arrays = 0, streams = 0, classes = 0, itemNames = 0;
};

// Makes one pass over the list. Content and element entries both add to classes, so a message type
// listed in both roles counts twice there.
Counts Count(std::span<const tms::TypeEntry> entries) {
    Counts c;
    for (const tms::TypeEntry& e : entries) {
        switch (e.type->form) {
            case soap::TypeInfo::Form::Enum: ++c.enums; break;
            case soap::TypeInfo::Form::Array: ++c.arrays; break;
            case soap::TypeInfo::Form::Scalar: ++c.streams; break;
            case soap::TypeInfo::Form::Class:
                ++c.classes;
                // An element class can share its property table with its content class, as Pedido
                // and Pedido2 do in the NFe list. Item names are therefore taken from content
                // entries only; otherwise the same ones would be added again.
                if (!e.element)
                    for (const soap::PropInfo& p : e.type->props) c.itemNames += p.itemName != nullptr;
                break;
        }
    }
    return c;
}

// Parameter registrations as the interface registry keeps them: every registered parameter
// (nillable ones, enumerations, byte streams) and one result element per operation.
size_t ParameterEntries(const soap::ServiceInfo& s) {
    // Starts from one result element per operation, then adds the parameters that qualify. For
    // INFe the expected 82 is 34 results plus 48 parameters.
    size_t n = s.operations.size();
    for (const auto& op : s.operations)
        for (const auto& p : op.params)
            n += (p.flags & soap::kNillable) || p.kind == soap::Kind::Enum || p.kind == soap::Kind::Bytes;
    return n;
}

// Finds a descriptor by the unit's own name for it, which may differ from the XML name: Pedido2
// stands for the XML type Pedido. The element flag must match too, because content and element
// classes are numbered separately. The first match wins, and a name not in the list gives null.
const soap::TypeInfo* Named(std::span<const tms::TypeEntry> entries, std::string_view name, bool element = false) {
    for (const tms::TypeEntry& e : entries)
        if (e.element == element && name == e.type->name) return e.type;
    return nullptr;
}

// Expected figures for one unit. Types and service are held as functions, so the lists are fetched
// when a test asks for them. The parameters figure is the ParameterEntries total, which includes
// the results.
struct Unit {
    const char* name;
    std::span<const tms::TypeEntry> (*types)();
    const soap::ServiceInfo& (*service)();
    size_t operations, parameters, enums, arrays, classes, itemNames;
};

// The figures after the two functions follow the field order of Unit: operations, parameters,
// enums, arrays, classes, item names. For IMDFe, 28 registrations less 11 operations leaves 17
// registered parameters. A change to a unit's operations or types that alters these totals has to
// be matched here.
const Unit kUnits[] = {
    {"INFe", &tms::nfe::NFeTypes, &tms::nfe::INFeService, 34, 82, 50, 29, 174, 32},
    {"ICTe", &tms::cte::CTeTypes, &tms::cte::ICTeService, 42, 110, 62, 48, 238, 53},
    {"IMDFe", &tms::mdfe::MDFeTypes, &tms::mdfe::IMDFeService, 11, 28, 32, 16, 94, 21},
};

TEST(DocumentRegistration, EachUnitRegistersItsInterfaceAndTypesAtLoad) {
    auto& r = soap::Registry::Instance();
    auto all = r.types();
    for (const Unit& u : kUnits) {
        const soap::ServiceInfo* service = r.findService(u.name);
        // Compared by address: the registry must hand back the very object the unit's function
        // returns, not an equal one. The test stops here on a mismatch because the pointer is
        // dereferenced next.
        ASSERT_EQ(service, &u.service()) << u.name;
        EXPECT_EQ(std::string(service->ns), "http://tempuri.org/");
        EXPECT_EQ(std::string(service->soapAction), std::string("http://tempuri.org/") + u.name + "/%operationName%");
        EXPECT_EQ(service->style, soap::Style::Document);
        EXPECT_EQ(service->operations.size(), u.operations) << u.name;
        EXPECT_EQ(ParameterEntries(*service), u.parameters) << u.name;
        for (const auto& op : service->operations) {
            EXPECT_EQ(std::string(op.resultName), std::string(op.name) + "Result");
            EXPECT_EQ(op.resultKind, soap::Kind::Object);
            EXPECT_EQ(std::string(op.resultType->ns), kDc + "VIZ.WebService") << op.name;
        }
        Counts c = Count(u.types());
        EXPECT_EQ(c.enums, u.enums) << u.name;
        EXPECT_EQ(c.arrays, u.arrays) << u.name;
        EXPECT_EQ(c.streams, 1u) << u.name << ": StreamBody";
        EXPECT_EQ(c.classes, u.classes) << u.name << ": content and element classes";
        EXPECT_EQ(c.itemNames, u.itemNames) << u.name;
        for (const tms::TypeEntry& e : u.types()) {
            // The descriptor itself must be among the registered types, so this compares
            // addresses.
            EXPECT_NE(std::find(all.begin(), all.end(), e.type), all.end()) << u.name << " " << e.type->name;
            // Only a non-null answer is required here. Several units can register the same
            // namespace and XML name, so the descriptor returned need not be this unit's own.
            EXPECT_NE(r.findType(e.type->ns, e.type->xmlName), nullptr) << e.type->name;
            // Item names are checked on content classes alone, the same entries from which Count
            // takes them.
            if (e.element || e.type->form != soap::TypeInfo::Form::Class) continue;
            for (const soap::PropInfo& p : e.type->props) {
                if (!p.itemName) continue;
                // The registry answers with the name wrapped as an attribute: an item name of CTe
                // is expected as [ArrayItemName="CTe"].
                EXPECT_EQ(r.itemName(*e.type, p.name), "[ArrayItemName=\"" + std::string(p.itemName) + "\"]")
                    << u.name << " " << e.type->name << "." << p.name;
            }
        }
    }
}

TEST(DocumentRegistration, OnlyEnumerationsAndByteStreamsAreRegisteredWithoutNil) {
    for (const Unit& u : kUnits) {
        for (const auto& op : u.service().operations) {
            for (const auto& p : op.params) {
                const bool registered = (p.flags & soap::kNillable) || p.kind == soap::Kind::Enum ||
                                        p.kind == soap::Kind::Bytes;
                // Integers, decimals and date-times may be nillable or not, so the loop asserts
                // nothing about them; three particular cases are pinned after it.
                const bool value = p.kind == soap::Kind::Int || p.kind == soap::Kind::Decimal ||
                                   p.kind == soap::Kind::DateTime;
                if (p.kind == soap::Kind::Enum || p.kind == soap::Kind::Bytes) {
                    EXPECT_EQ(p.flags & soap::kNillable, 0) << op.name << "." << p.name;
                } else if (!value) {
                    // Enumerations and byte streams were taken by the branch above, so for the
                    // kinds that reach this line, registered comes down to having the nillable
                    // flag.
                    EXPECT_TRUE(registered) << op.name << "." << p.name;
                }
            }
        }
    }
    // The one nillable date-time parameter; the decimal beside it and the manifest's date are not.
    const auto& nfe = tms::nfe::INFeService().operations;
    // Equality with kNillable, rather than a bit test, also requires that no other flag is set.
    EXPECT_EQ(nfe[3].params[5].flags, soap::kNillable) << nfe[3].params[5].name;
    EXPECT_EQ(nfe[30].params[2].flags, 0) << nfe[30].params[2].name;
    EXPECT_EQ(tms::mdfe::IMDFeService().operations[10].params[3].flags, 0);
}

// The namespace a registered parameter carries: its type's (an array's items' for arrays of
// messages), the WCF arrays namespace for arrays of text.
std::string ParameterNamespace(const soap::ParamInfo& p) {
    // Integer arrays take the arrays namespace as well as text arrays. Of the remaining kinds, a
    // parameter without a type descriptor yields an empty string.
    if (p.kind == soap::Kind::StringArray || p.kind == soap::Kind::IntArray)
        return "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
    return p.type ? p.type->ns : "";
}

TEST(DocumentRegistration, ParametersCarryTheirRegisteredNamespacesAndItemNames) {
    // Each case addresses a parameter by zero-based operation and parameter position. A null item
    // means the parameter must carry no item name.
    struct Case {
        const soap::ServiceInfo& service;
        size_t op, param;
        const char* name;
        std::string ns;
        const char* item;
    } cases[] = {
        {tms::nfe::INFeService(), 5, 0, "protocolo", kDc + "Dominio.ObjetosDeValor.WebService.Carga", nullptr},
        {tms::nfe::INFeService(), 1, 0, "imagem", "http://schemas.microsoft.com/Message", nullptr},
        {tms::nfe::INFeService(), 8, 3, "ValePedagio", kDc + "Dominio.ObjetosDeValor.MDFe", nullptr},
        {tms::nfe::INFeService(), 8, 1, "TokensXMLNotasFiscais", kDc + "Dominio.ObjetosDeValor.Embarcador.NFe", "TokenNF"},
        {tms::nfe::INFeService(), 19, 0, "notasFiscais", kDc + "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscal"},
        {tms::nfe::INFeService(), 18, 0, "notaFiscal", kDc + "Dominio.ObjetosDeValor.WebService.Carga", nullptr},
        {tms::nfe::INFeService(), 31, 0, "numerosCarga", "http://schemas.microsoft.com/2003/10/Serialization/Arrays", "string"},
        {tms::cte::ICTeService(), 0, 1, "tipoDocumentoRetorno", kDc + "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr},
        {tms::cte::ICTeService(), 30, 1, "Ctes", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe", "CTe"},
        {tms::cte::ICTeService(), 33, 0, "retornoIntegracaoPagamento", kDc + "Dominio.ObjetosDeValor.Embarcador.Escrituracao", nullptr},
        {tms::cte::ICTeService(), 38, 0, "dadosDoMercante", kDc + "Dominio.ObjetosDeValor.WebService.CTe", nullptr},
        {tms::cte::ICTeService(), 28, 0, "arquivo", "http://schemas.microsoft.com/Message", nullptr},
        {tms::mdfe::IMDFeService(), 10, 1, "statusMDFe", kDc + "Dominio.Enumeradores", nullptr},
        {tms::mdfe::IMDFeService(), 7, 0, "mdfeManual", kDc + "Dominio.ObjetosDeValor.WebService.MDFe", nullptr},
    };
    for (const auto& c : cases) {
        const soap::ParamInfo& p = c.service.operations[c.op].params[c.param];
        // Confirms that the position still leads to the intended parameter. Inserting or
        // reordering operations shifts the indexes and shows up here first.
        EXPECT_STREQ(p.name, c.name);
        EXPECT_EQ(ParameterNamespace(p), c.ns) << c.name;
        if (c.item) {
            EXPECT_STREQ(p.itemName, c.item) << c.name;
        } else {
            EXPECT_EQ(p.itemName, nullptr) << c.name;
        }
    }
    // Every operation's result element lies in the namespace of the result wrappers.
    for (const Unit& u : kUnits)
        for (const auto& op : u.service().operations)
            EXPECT_EQ(std::string(op.resultType->ns), kDc + "VIZ.WebService") << op.name;
}

TEST(DocumentRegistration, SharedTypesKeepTheirXmlIdentityUnderEachUnitsNames) {
    // The name is the one this unit uses, while xml and ns are what the type is called in
    // messages; ns leaves out the kDc prefix, which is added when comparing.
    struct Case {
        std::span<const tms::TypeEntry> entries;
        const char* name;
        bool element;
        std::string xml, ns;
        const soap::TypeInfo* sameAs;  // the loads service's descriptor of that XML type
        const char* why;
    } cases[] = {
        {tms::nfe::NFeTypes(), "Pedido2", false, "Pedido", "Dominio.ObjetosDeValor.WebService.Carga",
         &tms::types::Pedido7, "the loads service's Pedido7"},
        {tms::nfe::NFeTypes(), "Pedido", true, "Pedido", "Dominio.ObjetosDeValor.WebService.Carga",
         &tms::types::Pedido7, "its element class"},
        {tms::nfe::NFeTypes(), "NotaFiscal4", false, "NotaFiscal", "Dominio.ObjetosDeValor.Embarcador.NFe",
         &tms::types::NotaFiscal5, "NotaFiscal4 here is the loads service's NotaFiscal5"},
        {tms::nfe::NFeTypes(), "NotaFiscal3", false, "NotaFiscal", "Dominio.ObjetosDeValor.WebService.Carga",
         &tms::types::NotaFiscal4, "and NotaFiscal3 its NotaFiscal4"},
        {tms::cte::CTeTypes(), "CentroResultado3", false, "CentroResultado",
         "Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil", &tms::types::CentroResultado4,
         "the reverse of the loads service's names"},
        {tms::cte::CTeTypes(), "CentroResultado4", false, "CentroResultado", "Dominio.ObjetosDeValor.Embarcador.Financeiro",
         &tms::types::CentroResultado3, "the reverse of the loads service's names"},
        {tms::cte::CTeTypes(), "Protocolos2", false, "Protocolos", "Dominio.ObjetosDeValor.WebService.Carga",
         &tms::types::Protocolos4, "the protocol parameter's type"},
        {tms::mdfe::MDFeTypes(), "Empresa3", false, "Empresa", "Dominio.ObjetosDeValor", &tms::types::Empresa4,
         "37 properties"},
        {tms::mdfe::MDFeTypes(), "Empresa4", false, "Empresa", "Dominio.ObjetosDeValor.Embarcador.Pessoas",
         &tms::types::Empresa3, "19 properties"},
        {tms::mdfe::MDFeTypes(), "Empresa2", true, "Empresa", "Dominio.ObjetosDeValor.Embarcador.Pessoas",
         &tms::types::Empresa3, "numbered element class"},
    };
    for (const auto& c : cases) {
        const soap::TypeInfo* t = Named(c.entries, c.name, c.element);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(std::string(t->xmlName), c.xml) << c.why;
        EXPECT_EQ(std::string(t->ns), kDc + c.ns) << c.why;
        // Comparing the addresses of the property tables proves that both descriptors use one
        // table, where equal contents could still come from two copies.
        EXPECT_EQ(t->props.data(), c.sameAs->props.data()) << c.why << ": one class per XML type";
        auto object = t->create();
        EXPECT_EQ(typeid(*object).name(), typeid(*c.sameAs->create()).name()) << c.why;
    }
    // The loop above has already asserted that both names exist, so the results can be
    // dereferenced directly. The differing sizes reveal a swap of the two Empresa types.
    EXPECT_EQ(Named(tms::mdfe::MDFeTypes(), "Empresa3")->props.size(), 37u);
    EXPECT_EQ(Named(tms::mdfe::MDFeTypes(), "Empresa4")->props.size(), 19u);

    const soap::TypeInfo* unidade = Named(tms::nfe::NFeTypes(), "UnidadeMedida");
    ASSERT_NE(unidade, nullptr);
    EXPECT_EQ(std::string(unidade->xmlName), "UnidadeMedida");
    EXPECT_EQ(std::string(unidade->enumInfo.members.back()), "M3_ST");
    const soap::TypeInfo* notas = Named(tms::nfe::NFeTypes(), "ArrayOfNotaFiscal");
    ASSERT_NE(notas, nullptr);
    EXPECT_EQ(std::string(notas->ns), kDc + "Dominio.ObjetosDeValor.Embarcador.NFe");
    // The array's items point at the loads service's descriptor itself, although this unit lists
    // the type under its own name, NotaFiscal4.
    EXPECT_EQ(notas->itemType, &tms::types::NotaFiscal5);
    const soap::TypeInfo* stream = Named(tms::cte::CTeTypes(), "StreamBody");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::string(stream->ns), "http://schemas.microsoft.com/Message");
}

// Pins names by position, odd spellings included. They are declared data, so tidying a spelling or
// reordering members changes what the descriptors say and fails here.
TEST(DocumentRegistration, OwnSpellingsAndMembersTravelAsDeclared) {
    struct Case {
        const soap::TypeInfo& e;
        size_t ordinal;
        const char* member;
    } cases[] = {
        {tms::cte::types::SituacaoFatura, 0, "EmAntamento"}, {tms::cte::types::StatusTitulo, 2, "Atrazada"},
        {tms::cte::types::IntegradoraAverbacao, 2, "Quorum"}, {tms::cte::types::SeguradoraAverbacao, 2, "Bradesco"},
        {tms::nfe::types::StatusNfe, 1, "Cancelado"}, {tms::mdfe::types::TipoModalMDFe, 2, "Aquaviario"},
        {tms::cte::types::TipoDocumentoRetorno, 3, "Todos"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.e.enumInfo.members[c.ordinal], c.member) << c.e.name;
    const auto& ops = tms::cte::ICTeService().operations;
    EXPECT_STREQ(ops[29].params[2].name, "valorCTeSustituicao");
    // Operations 30 and 39 are separate entries whose names differ by a single letter, so both are
    // pinned.
    EXPECT_STREQ(ops[30].name, "IntegrarDadosCTesAnteriores");
    EXPECT_STREQ(ops[39].name, "IntegrarDadosCTeAnteriores");
    EXPECT_STREQ(tms::cte::types::DadosAverbacao2.props[15].name.data(), "NummeroBooking");
    EXPECT_STREQ(tms::cte::types::RetornoIntegracaoPagamento2.props[2].name.data(), "ProtolocoIntegracao");
}

TEST(DocumentRegistration, UnloadingWithdrawsOneUnitAndLeavesTheOthers) {
    auto& r = soap::Registry::Instance();
    const soap::TypeInfo* pedidoNfe = Named(tms::nfe::NFeTypes(), "Pedido2");
    // From here until the unit is registered again the checks are EXPECT, not ASSERT: an early
    // return would leave the shared registry without IMDFe for later tests.
    tms::mdfe::UnregisterMDFe();
    EXPECT_EQ(r.findService("IMDFe"), nullptr);
    // Fetched after the withdrawal, so that it shows what remains.
    auto all = r.types();
    // The unit's own list can still be walked once withdrawn; only the registry lets go of its
    // descriptors.
    for (const tms::TypeEntry& e : tms::mdfe::MDFeTypes())
        EXPECT_EQ(std::find(all.begin(), all.end(), e.type), all.end()) << e.type->name;
    EXPECT_NE(r.findService("INFe"), nullptr);
    EXPECT_NE(std::find(all.begin(), all.end(), pedidoNfe), all.end());
    // Viagem2 is registered by the other units too: they keep answering for it.
    EXPECT_NE(r.findType(kDc + "Dominio.ObjetosDeValor.Embarcador.Carga", "Viagem"), nullptr);
    // As when the library is loaded again.
    r.addService(tms::mdfe::IMDFeService());
    // Service and types are registered by separate calls, so both are needed to restore the unit.
    tms::RegisterTypes(tms::mdfe::MDFeTypes());
    EXPECT_EQ(r.findService("IMDFe"), &tms::mdfe::IMDFeService());
}

}  // namespace
