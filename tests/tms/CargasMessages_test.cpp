/*
 * Checks the message tables of the loads service at four points: who owns nested values, what is
 * registered at load, the exact XML that is written, and how answers fill result wrappers. Writer
 * cases build an object, pass it through Written and compare it with Expected, which supplies the
 * same root and namespaces, so a case states just the child elements. Reader cases go the other
 * way, from the text built by Wrapper to an object cast to its concrete type. Some namespaces hold
 * a firm segment, which is why the helpers and the reader calls pass the options from Firm().
 */
#include <gtest/gtest.h>

#include "platform/soap/Codec.h"
#include "platform/soap/Registry.h"
#include "support/XmlCanon.h"
#include "tms/generated/CargasService.h"

namespace {

using namespace tms;
using testsupport::XmlCanon;

// The CLR namespace is appended directly to this prefix, so the final slash has to stay.
const std::string kDc = "http://schemas.datacontract.org/2004/07/";

// Supplies the segment that replaces {firm} in client-firm namespaces. Types without that segment
// are written the same way with it.
soap::Options Firm() {
    soap::Options o;
    o.firm = "Acme";
    return o;
}

// The object written as element "M" of namespace urn:t, canonical.
std::string Written(const soap::TypeInfo& type, const soap::Remotable& obj) {
    // Canonical form removes differences that carry no meaning, such as the prefix: the writer
    // spells nil as xsi:nil while Expected spells it i:nil, and the two still compare equal.
    return XmlCanon::Of(soap::WriteElement(type, &obj, "urn:t", "M", Firm()));
}
// clr is the part of the namespace after kDc. It becomes the default namespace, so children are
// given without a prefix, while the root M stays in urn:t as Written produces it.
std::string Expected(const std::string& clr, const std::string& children) {
    return XmlCanon::Of("<t:M xmlns:t=\"urn:t\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns=\"" +
                        kDc + clr + "\">" + children + "</t:M>");
}

// A message owns what it holds: nested objects cannot be shared or copied into a second owner.
static_assert(!std::is_copy_constructible_v<Veiculo4>);
static_assert(!std::is_copy_assignable_v<soap::Prop<std::unique_ptr<Veiculo4>>>);

TEST(CargasMessages, ReassigningFreesTheOldValueAndFlagsOnlyRise) {
    Modelo2 modelo;
    EXPECT_FALSE(modelo.Marca.specified());
    auto first = std::make_unique<Marca2>();
    first->Descricao.set("Antiga");
    modelo.Marca.set(std::move(first));
    auto second = std::make_unique<Marca2>();
    second->Descricao.set("Nova");
    modelo.Marca.set(std::move(second));  // the first is freed here (checked under ASan)
    EXPECT_EQ(modelo.Marca.get()->Descricao.get(), "Nova");
    // The flag records that set was called, not that an object exists. This keeps "absent" and
    // "present but null" apart, a difference the reader test below relies on for Remetente and
    // Destinatario.
    modelo.Marca.set(nullptr);
    EXPECT_TRUE(modelo.Marca.specified()) << "no object still counts as set";
}

TEST(CargasRegistration, EveryTypeAndTheServiceAreRegisteredAtLoad) {
    auto counts = soap::Registry::Instance().counts();
    // The totals are exact, so adding or dropping a registered type means changing them here. The
    // 468 classes are the same number the round-trip test reaches by walking the registry.
    EXPECT_EQ(counts.classes, 468u);
    EXPECT_EQ(counts.enums, 91u);
    EXPECT_EQ(counts.arrays, 89u);
    EXPECT_EQ(counts.itemNames, 117u);
    const soap::ServiceInfo* service = soap::Registry::Instance().findService("ICargas");
    // Compares addresses: the registry must hand back the very object CargasService() returns. It
    // is an ASSERT because the pointer is dereferenced next.
    ASSERT_EQ(service, &CargasService());
    EXPECT_EQ(service->operations.size(), 101u);
    size_t declared = 0;
    for (const auto& op : service->operations) {
        EXPECT_EQ(std::string(op.resultName), std::string(op.name) + "Result");
        // The || yields 0 or 1, so a parameter that is both nillable and an enumeration counts
        // once.
        for (const auto& p : op.params) declared += (p.flags & soap::kNillable) || p.kind == soap::Kind::Enum;
    }
    // One result element per operation is added to the counted parameters: 187 - 101 leaves 86
    // parameters that are nillable or enumerations.
    EXPECT_EQ(declared + service->operations.size(), 187u) << "parameter entries, result elements included";
    // The item element is named Veiculo although the type is Veiculo4, which is why the nested
    // trailers below appear as Reboques/Veiculo.
    EXPECT_EQ(soap::Registry::Instance().itemName(types::Veiculo4, "Reboques"), "[ArrayItemName=\"Veiculo\"]");
}

TEST(CargasRegistration, TypesAreFoundByNamespaceAndXmlName) {
    auto& r = soap::Registry::Instance();
    struct Case {
        std::string ns, xml;
        // A null pointer here means the lookup must find nothing.
        const soap::TypeInfo* expected;
        const char* why;
    } cases[] = {
        {kDc + "Dominio.ObjetosDeValor.Embarcador.Frota", "Veiculo", &types::Veiculo4, "fleet vehicle"},
        {kDc + "Dominio.ObjetosDeValor.WebService.Rest", "Veiculo", &types::Veiculo3, "rest vehicle"},
        {kDc + "Dominio.Enumeradores", "UnidadeMedida", &types::UnidadeMedida2, "external name of an enumeration"},
        {kDc + "Dominio.Enumeradores", "UnidadeMedida2", nullptr, "the system's name is not on the wire"},
        {kDc + "Dominio.ObjetosDeValor.WebService.Rest.Acme", "Pedido", &types::Pedido5, "client-firm namespace"},
        {kDc + "VIZ.WebService", "RetornoOfboolean", &types::RetornoOfboolean2, "result wrapper"},
    };
    // The third argument is the firm. With it, a namespace ending in the real segment finds a type
    // registered under the {firm} placeholder.
    for (const auto& c : cases) EXPECT_EQ(r.findType(c.ns, c.xml, "Acme"), c.expected) << c.why;
    // The placeholder spelling itself is also accepted, and then no firm is passed.
    const soap::TypeInfo* arr = r.findType(kDc + "Dominio.ObjetosDeValor.WebService.Rest.{firm}", "ArrayOfPedido");
    ASSERT_NE(arr, nullptr);
    EXPECT_STREQ(arr->name, "ArrayOfPedido2");
}

TEST(CargasWriter, MessagesFollowTheirTables) {
    struct Case {
        // Each object is built inside its lambda when the loop calls it, because messages cannot
        // be copied into a table.
        std::function<std::string()> write;
        std::string expected;
        const char* why;
    };
    const std::string frota = "Dominio.ObjetosDeValor.Embarcador.Frota";
    std::vector<Case> cases = {
        {[] { Veiculo4 v; return Written(types::Veiculo4, v); }, Expected(frota, ""), "nothing set, no child"},
        {[] {
             Veiculo4 v;
             v.Placa.set("ABC1D23");
             return Written(types::Veiculo4, v);
         },
         Expected(frota, "<Placa>ABC1D23</Placa>"), "only the plate"},
        {[] {
             Veiculo4 v;
             // The capacity is set last yet expected first: the writer follows the type's table,
             // not the order of the set calls.
             v.TipoTagValePedagio.set(ModoCompraValePedagioTarget::CartaoTarget);
             v.TipoVeiculo.set(TipoVeiculo::Tracao);
             v.CapacidadeMaximaTanque.set(soap::XsDecimal("1500.125"));
             return Written(types::Veiculo4, v);
         },
         Expected(frota, "<CapacidadeMaximaTanque>1500.125</CapacidadeMaximaTanque>"
                         "<TipoTagValePedagio>CartaoTarget</TipoTagValePedagio><TipoVeiculo>Tracao</TipoVeiculo>"),
         "enumerations by name, decimal exact, table order"},
        {[] {
             Veiculo4 v;
             auto t1 = std::make_unique<Veiculo4>();
             t1->Placa.set("T1");
             auto t2 = std::make_unique<Veiculo4>();
             t2->Placa.set("T2");
             auto t3 = std::make_unique<Veiculo4>();
             t3->Placa.set("T3");
             // t3 has to go into t2 before t2 is moved into v, since a moved-from unique_ptr is
             // null. Filling the list through edit() is enough to have it written; no set call is
             // needed.
             t2->Reboques.edit().push_back(std::move(t3));
             v.Reboques.edit().push_back(std::move(t1));
             v.Reboques.edit().push_back(std::move(t2));
             return Written(types::Veiculo4, v);
         },
         Expected(frota, "<Reboques><Veiculo><Placa>T1</Placa></Veiculo><Veiculo><Placa>T2</Placa>"
                         "<Reboques><Veiculo><Placa>T3</Placa></Veiculo></Reboques></Veiculo></Reboques>"),
         "trailers nested three levels deep"},
        {[] { Booking2 b; return Written(types::Booking2, b); },
         Expected("Dominio.ObjetosDeValor.WebService.Carga",
                  "<ProtocolReferenceIntegration/><ClientReference/><Reference/><ModeOfTransport>0</ModeOfTransport>"
                  "<TypeOfTransport>0</TypeOfTransport><Status i:nil=\"true\"/><Portage i:nil=\"true\"/>"
                  "<Container i:nil=\"true\"/>"),
         "a booking never filled writes all eight, in the service's order"},
        {[] {
             Navio2 n;
             n.TipoEmbarcacao.set(TipoEmbarcacao::Nenhum);
             return Written(types::Navio2, n);
         },
         Expected("Dominio.ObjetosDeValor.Embarcador.Carga", "<TipoEmbarcacao>Nenhum</TipoEmbarcacao>"),
         "the first member is written by name"},
        {[] {
             Protocolos3 p;
             // This is 2^33, which would become 0 if the value passed through 32 bits anywhere on
             // its way to the text.
             p.Protocolo.set(8589934592LL);
             return Written(types::Protocolos3, p);
         },
         Expected("Dominio.ObjetosDeValor.Embarcador.Documentos", "<Protocolo>8589934592</Protocolo>"),
         "64-bit protocol"},
        {[] {
             Stage2 s;
             s.TipoPercurso.set(Vazio::Ida);
             s.Distancia.set(soap::XsDecimal("0"));
             return Written(types::Stage2, s);
         },
         Expected("Dominio.ObjetosDeValor.WebService.Rest.Acme", "<Distancia>0</Distancia><TipoPercurso>Ida</TipoPercurso>"),
         "client-firm namespace, decimal zero"},
        {[] {
             CargaIntegracao2 c;
             // These four values look like those of an untouched object, so the raised flags are
             // what gets them written. The empty array comes out as nil, not as an empty element.
             c.Observacao.set("");
             c.CFOP.set(0);
             c.CargaPaletizada.set(false);
             c.Produtos.set({});
             return Written(types::CargaIntegracao2, c);
         },
         Expected("Dominio.ObjetosDeValor.WebService.Carga",
                  "<CFOP>0</CFOP><CargaPaletizada>false</CargaPaletizada><Observacao/><Produtos i:nil=\"true\"/>"),
         "empty, zero, false and an empty array are set values"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.write(), c.expected) << c.why;

    BookingPortage2 portage;
    portage.Freight.set(std::make_unique<BookingPortageFreight2>());
    std::string xml = soap::WriteElement(types::BookingPortage2, &portage, "urn:t", "M", Firm());
    // A missing RoutingInformation gives npos, the largest size_t, and fails the second
    // comparison. A missing CargoDetails would pass both comparisons and is caught by the nil
    // search further down.
    size_t freight = xml.find(":Freight"), routing = xml.find(":RoutingInformation"), cargo = xml.find(":CargoDetails");
    ASSERT_NE(freight, std::string::npos) << xml;
    EXPECT_LT(freight, routing) << xml;
    EXPECT_LT(routing, cargo) << xml;
    EXPECT_NE(xml.find("RoutingInformation xsi:nil=\"true\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("CargoDetails xsi:nil=\"true\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("BookingDate>0001-01-01T00:00:00<"), std::string::npos)
        << "an unset date-time of a booking type writes the peer's default\n" << xml;
}

TEST(CargasWriter, FirmNamespaceNeedsTheSegment) {
    Stage2 s;
    s.NumeroStage.set("1");
    // The default options hold no firm, so the namespace of Stage2 cannot be completed and writing
    // stops with an error instead of sending the placeholder.
    EXPECT_THROW(soap::WriteElement(types::Stage2, &s, "urn:t", "M", soap::Options{}), soap::MessageError);
    Empresa4 p;
    p.SenhaCertificado.set("segredo");
    // Searches the redacted text, where the certificate password must not appear.
    EXPECT_EQ(soap::RedactForLog(soap::WriteElement(types::Empresa4, &p, "urn:t", "M")).find("segredo"),
              std::string::npos);
}

// objeto is placed between DataRetorno and Status, and an empty string leaves the element out.
// Novo is part of the text each time, so all the reads below also cover skipping an unknown
// element.
std::string Wrapper(const std::string& objeto) {
    return "<M xmlns=\"" + kDc + "VIZ.WebService\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<CodigoMensagem>200</CodigoMensagem><DataRetorno>17/12/2026 10:00:00</DataRetorno>" + objeto +
           "<Status>true</Status><Novo>unknown elements are skipped</Novo></M>";
}

TEST(CargasReader, WrappersAndTheirObjects) {
    auto r = soap::ReadElement(Wrapper(""), types::RetornoOfboolean2, Firm());
    // The cast fits because ReadElement was given this type's table. The reference points into r,
    // which keeps ownership.
    auto& b = static_cast<RetornoOfboolean2&>(*r);
    EXPECT_TRUE(b.Status.get());
    EXPECT_EQ(b.DataRetorno.get(), "17/12/2026 10:00:00") << "kept as text";
    EXPECT_FALSE(b.Objeto.specified()) << "an absent Objeto keeps its flag down";
    EXPECT_FALSE(b.Mensagem.specified());

    auto c = soap::ReadElement(Wrapper("<Objeto>AguardandoAprovacao</Objeto>"),
                               types::RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2, Firm());
    EXPECT_EQ(static_cast<RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2&>(*c).Objeto.get(),
              RetornoSolicitacaoCancelamento::AguardandoAprovacao);

    // The message text matters here, so the exception is caught by hand. It names the rejected
    // value and the enumeration's external name.
    try {
        soap::ReadElement(Wrapper("<Objeto>Talvez</Objeto>"), types::RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2,
                          Firm());
        FAIL() << "no error";
    } catch (const soap::MessageError& e) {
        EXPECT_STREQ(e.what(), "Unknown value 'Talvez' for enumeration RetornoSolicitacaoCancelamento");
    }

    // Objeto belongs to the wrapper's namespace but its children to the namespace of their own
    // type, hence the second prefix.
    auto p = soap::ReadElement(
        Wrapper("<Objeto xmlns:a=\"" + kDc + "Dominio.ObjetosDeValor.WebService.Carga\">"
                "<a:protocoloIntegracaoCarga>12</a:protocoloIntegracaoCarga><a:Remetente i:nil=\"true\"/></Objeto>"),
        types::RetornoOfProtocolosVQbIXuKl2, Firm());
    const auto& protocolos = *static_cast<RetornoOfProtocolosVQbIXuKl2&>(*p).Objeto.get();
    EXPECT_EQ(protocolos.protocoloIntegracaoCarga.get(), 12);
    // Remetente arrived as nil: flag up, no object. Destinatario did not arrive at all: flag down.
    EXPECT_TRUE(protocolos.Remetente.specified());
    EXPECT_EQ(protocolos.Remetente.get(), nullptr);
    EXPECT_FALSE(protocolos.Destinatario.specified());
}

}  // namespace
