// The document units' message types on the wire: every type read and written back, the writer's
// exact output for the cases the services care about, and the reader refusing bad answers.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/soap/Codec.h"
#include "support/SoapSample.h"
#include "support/XmlCanon.h"
#include "tms/generated/CTeService.h"
#include "tms/generated/MDFeService.h"
#include "tms/generated/NFeService.h"

namespace {

using testsupport::XmlCanon;
namespace sample = testsupport::soapsample;

const std::string kDc = "http://schemas.datacontract.org/2004/07/";

// Uses the firm constant of the sample helper, because the texts from Sample() are read back with
// these options and the namespaces have to agree.
soap::Options Firm() {
    soap::Options o;
    o.firm = sample::kFirm;
    return o;
}

// Canonical on both sides, so that neither the choice of prefixes nor the two spellings of an
// empty element decides the result.
std::string Written(const soap::TypeInfo& type, const soap::Remotable& obj) {
    return XmlCanon::Of(soap::WriteElement(type, &obj, "urn:t", "M", Firm()));
}
// clr follows kDc and becomes the default namespace of the children; a case that nests a type from
// another namespace declares its own prefix.
std::string Expected(const std::string& clr, const std::string& children) {
    return XmlCanon::Of("<t:M xmlns:t=\"urn:t\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns=\"" +
                        kDc + clr + "\">" + children + "</t:M>");
}

TEST(DocumentRoundTrip, EveryRegisteredTypeReadsAndWritesBackUnchanged) {
    const soap::Options options = Firm();
    // classes is the number of class entries the unit must list, so a change to the tables has to
    // be matched here.
    struct Unit {
        const char* name;
        std::span<const tms::TypeEntry> entries;
        size_t classes;
    } units[] = {{"INFe", tms::nfe::NFeTypes(), 174}, {"ICTe", tms::cte::CTeTypes(), 238},
                 {"IMDFe", tms::mdfe::MDFeTypes(), 94}};
    for (const Unit& u : units) {
        size_t classes = 0;
        // Walks the unit's own entries instead of the global registry, so a type listed by two
        // units is checked in both.
        for (const tms::TypeEntry& e : u.entries) {
            const soap::TypeInfo& type = *e.type;
            // Enumerations and arrays are not messages of their own here; they are exercised as
            // properties of the classes.
            if (type.form != soap::TypeInfo::Form::Class) continue;
            ++classes;
            const std::string text = sample::Sample(type);
            std::unique_ptr<soap::Remotable> object = soap::ReadElement(text, type, options);
            ASSERT_TRUE(object) << u.name << " " << type.name;
            // The sample sets every property, so a flag still down means the reader missed an
            // element. Checked before the text comparison, this names the property instead of
            // showing two long documents.
            for (const soap::PropInfo& p : type.props)
                EXPECT_TRUE(soap::Specified(p, *object)) << type.name << "." << p.name << " was not read";
            std::string written = soap::WriteElement(type, object.get(), "urn:t", "M", options);
            // The sample and the writer may choose different prefixes, hence the canonical form.
            // The comparison further down is between two outputs of the writer and can demand
            // identical text.
            ASSERT_EQ(XmlCanon::Of(written), XmlCanon::Of(text)) << u.name << " " << type.name;
            auto again = soap::ReadElement(written, type, options);
            EXPECT_EQ(soap::WriteElement(type, again.get(), "urn:t", "M", options), written) << type.name;
        }
        // Without the count, an empty or shortened table would pass the loop with nothing checked.
        EXPECT_EQ(classes, u.classes) << u.name;
    }
}

TEST(DocumentWriter, MessagesFollowTheirTables) {
    struct Case {
        std::function<std::string()> write;
        std::string expected;
        const char* why;
    };
    const std::string mdfeNs = "Dominio.ObjetosDeValor.MDFe";
    const std::string cteNs = "Dominio.ObjetosDeValor.Embarcador.CTe";
    std::vector<Case> cases = {
        {[] {
             tms::nfe::ValePedagio2 v;
             return Written(tms::nfe::types::ValePedagio2, v);
         },
         Expected(mdfeNs, ""), "a new object writes no property"},
        {[] {
             tms::nfe::ValePedagio2 v;
             // Set first but expected second: CNPJResponsavel comes before CodigoAgendamentoPorto
             // because capital N sorts before small o when letters are compared by code.
             v.CodigoAgendamentoPorto.set("P1");
             v.CNPJResponsavel.set("");
             v.QuantidadeEixos.set(0);
             v.TipoCompra.set(tms::nfe::TipoCompraValePedagio::Tag);
             return Written(tms::nfe::types::ValePedagio2, v);
         },
         Expected(mdfeNs, "<CNPJResponsavel></CNPJResponsavel><CodigoAgendamentoPorto>P1</CodigoAgendamentoPorto>"
                          "<QuantidadeEixos>0</QuantidadeEixos><TipoCompra>Tag</TipoCompra>"),
         "set empty text and zero are written, capitals before small letters, no amount when unset"},
        {[] {
             tms::mdfe::MDFeManual2 m;
             // A list of plain numbers needs no item objects; its items are written as a:int in
             // the arrays namespace.
             m.ProtocolosDasCargas.set({3, 7});
             m.ListaCIOT.edit().push_back(std::make_unique<tms::mdfe::CIOT2>());
             // get() gives the list for reading, but its items are reached through pointers, so
             // the object behind one can still be changed.
             m.ListaCIOT.get().back()->Numero.set("C1");
             // The item is left empty on purpose: it still has to appear, as an element without
             // children. Its class comes from the invoice unit although the message belongs to the
             // manifest unit.
             m.ListaValePedagio.edit().push_back(std::make_unique<tms::nfe::ValePedagio2>());
             m.Motoristas.edit().push_back(std::make_unique<tms::Motorista6>());
             return Written(tms::mdfe::types::MDFeManual2, m);
         },
         Expected("Dominio.ObjetosDeValor.WebService.MDFe",
                  "<ListaCIOT xmlns:c=\"" + kDc + mdfeNs + "\"><c:CIOT><c:Numero>C1</c:Numero></c:CIOT></ListaCIOT>"
                  "<ListaValePedagio xmlns:c=\"" + kDc + mdfeNs + "\"><c:ValePedagio/></ListaValePedagio>"
                  "<Motoristas xmlns:c=\"" + kDc + "Dominio.ObjetosDeValor.Embarcador.Carga\"><c:Motorista/></Motoristas>"
                  "<ProtocolosDasCargas xmlns:a=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\">"
                  "<a:int>3</a:int><a:int>7</a:int></ProtocolosDasCargas>"),
         "items named CIOT, ValePedagio, Motorista and int, each in its array's namespace"},
        {[] {
             // Built from the inside out: each object is filled first and then moved into its
             // parent, since the local pointer is null after the move.
             tms::cte::DadosAverbacao2 d;
             auto apolice = std::make_unique<tms::cte::ApoliceSeguro2>();
             auto seguradora = std::make_unique<tms::cte::Seguradora2>();
             auto pessoa = std::make_unique<tms::Pessoa2>();
             pessoa->RazaoSocial.set("Seguros SA");
             seguradora->ClienteSeguradora.set(std::move(pessoa));
             apolice->Seguradora.set(std::move(seguradora));
             d.ApoliceSeguroAverbacao.set(std::move(apolice));
             d.NummeroBooking.set("BK");
             d.SeguradoraAverbacao.set(tms::cte::IntegradoraAverbacao::PortoSeguro);
             // The small first letter puts this member after those that begin with a capital.
             d.tentativasIntegracao.set(2);
             return Written(tms::cte::types::DadosAverbacao2, d);
         },
         Expected(cteNs, "<ApoliceSeguroAverbacao><Seguradora><ClienteSeguradora xmlns:p=\"" + kDc +
                             "Dominio.ObjetosDeValor.Embarcador.Pessoas\"><p:RazaoSocial>Seguros SA</p:RazaoSocial>"
                             "</ClienteSeguradora></Seguradora></ApoliceSeguroAverbacao><NummeroBooking>BK"
                             "</NummeroBooking><SeguradoraAverbacao>PortoSeguro</SeguradoraAverbacao>"
                             "<tentativasIntegracao>2</tentativasIntegracao>"),
         "three levels deep, each with what was set; the spellings of the service"},
        {[] {
             tms::cte::Faturas2 f;
             f.SituacaoFatura.set(tms::cte::SituacaoFatura::EmAntamento);
             // Passing an empty optional still raises the flag, so the element is written as nil;
             // without this call it would be missing altogether.
             f.DataEmissaoFatura.set(std::nullopt);
             return Written(tms::cte::types::Faturas2, f);
         },
         Expected("Dominio.ObjetosDeValor.WebService.CTe",
                  "<DataEmissaoFatura i:nil=\"true\"/><SituacaoFatura>EmAntamento</SituacaoFatura>"),
         "a set date-time with no value is nil"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.write(), c.expected) << c.why;
}

// The manifest unit's own registration of a shared type, found by its XML identity.
const soap::TypeInfo& ManifestType(std::string_view name) {
    // Compares the table's own name, the one with the number at its end such as DadosBancarios2,
    // and passes over entries marked as elements.
    for (const tms::TypeEntry& e : tms::mdfe::MDFeTypes())
        if (!e.element && name == e.type->name) return *e.type;
    // Throwing makes a mistyped name fail the test at once, as there is no object a reference
    // could be bound to.
    throw std::runtime_error("no type " + std::string(name));
}

TEST(DocumentWriter, EnumerationMembersTravelByTheirDeclaredNames) {
    const soap::TypeInfo& type = ManifestType("DadosBancarios2");
    tms::DadosBancarios2 conta;
    conta.TipoContaBanco.set(tms::TipoContaBanco::Poupanca);
    // The two escapes are the UTF-8 bytes of the letter c with cedilla. The literal is split after
    // them because a hex escape takes in all hex digits that follow, and the next letter, a, is
    // one.
    EXPECT_EQ(Written(type, conta), Expected("Dominio.ObjetosDeValor.Embarcador.Pessoas",
                                              "<TipoContaBanco>Poupan\xc3\xa7" "a</TipoContaBanco>"))
        << "a member with a non-ASCII letter";
    // No options are needed, since this type's namespace has no firm segment.
    auto read = soap::ReadElement("<M xmlns:p=\"" + kDc + "Dominio.ObjetosDeValor.Embarcador.Pessoas\">"
                                  "<p:TipoContaBanco>Poupan\xc3\xa7" "a</p:TipoContaBanco></M>", type);
    EXPECT_EQ(static_cast<tms::DadosBancarios2&>(*read).TipoContaBanco.get(), tms::TipoContaBanco::Poupanca);
    // The text refused here is the C++ identifier itself, which differs from the declared name
    // just by the missing accent.
    EXPECT_THROW(soap::ReadElement("<M xmlns:p=\"" + kDc + "Dominio.ObjetosDeValor.Embarcador.Pessoas\">"
                                   "<p:TipoContaBanco>Poupanca</p:TipoContaBanco></M>", type),
                 soap::MessageError)
        << "the accent is part of the name";
}

TEST(DocumentReader, WrapperAnswersFillOnlyWhatArrived) {
    const std::string viz = kDc + "VIZ.WebService";
    // The middle item is an empty element. It must still become an object, so the list has three
    // entries and the third keeps its place.
    std::string xml = "<R xmlns:a=\"" + viz + "\" xmlns:c=\"" + kDc + "Dominio.ObjetosDeValor.Embarcador.CTe\">"
                      "<a:Objeto><c:DadosAverbacao><c:NummeroBooking>1</c:NummeroBooking></c:DadosAverbacao>"
                      "<c:DadosAverbacao/><c:DadosAverbacao><c:Tipo>Cancelamento</c:Tipo></c:DadosAverbacao>"
                      "</a:Objeto><a:Status>false</a:Status></R>";
    // The type comes from the argument, which is why the root can be called R here and M
    // elsewhere.
    auto read = soap::ReadElement(xml, tms::cte::types::RetornoOfArrayOfDadosAverbacao_S2VakUsz2);
    // The plain pointer looks into read, which remains the owner.
    auto* r = static_cast<tms::cte::RetornoOfArrayOfDadosAverbacao_S2VakUsz2*>(read.get());
    ASSERT_EQ(r->Objeto.get().size(), 3u);
    EXPECT_EQ(r->Objeto.get()[0]->NummeroBooking.get(), "1");
    EXPECT_FALSE(r->Objeto.get()[1]->NummeroBooking.specified());
    EXPECT_EQ(r->Objeto.get()[2]->Tipo.get(), tms::TipoAverbacaoCTe::Cancelamento);
    // A value of false that arrived and a value that did not arrive read the same through get();
    // the flag is what separates them from each other.
    EXPECT_TRUE(r->Status.specified());
    EXPECT_FALSE(r->Status.get());
    EXPECT_FALSE(r->Mensagem.specified());
    EXPECT_FALSE(r->CodigoMensagem.specified());

    // An enumeration as the object of a status answer; no Objeto leaves it unset.
    auto status = soap::ReadElement("<R xmlns:a=\"" + viz + "\"><a:Objeto>Encerrado</a:Objeto></R>",
                                    tms::mdfe::types::RetornoOfStatusMDFeCgwIm_SdB2);
    EXPECT_EQ(static_cast<tms::mdfe::RetornoOfStatusMDFeCgwIm_SdB2&>(*status).Objeto.get(), tms::StatusMDFe::Encerrado);
    // A root without children is a valid answer and yields an object whose Objeto is unset, not an
    // error.
    auto empty = soap::ReadElement("<R/>", tms::mdfe::types::RetornoOfMDFeUBGeyIFJ2);
    EXPECT_FALSE(static_cast<tms::mdfe::RetornoOfMDFeUBGeyIFJ2&>(*empty).Objeto.specified());
}

TEST(DocumentReader, MalformedAnswersAreRefused) {
    const std::string viz = kDc + "VIZ.WebService";
    const std::string cte = kDc + "Dominio.ObjetosDeValor.WebService.CTe";
    // A vehicle's trailers are vehicles: twenty levels of them.
    std::string deep = "<R xmlns:m=\"" + kDc + "Dominio.ObjetosDeValor.WebService.MDFe\" xmlns:f=\"" + kDc +
                       "Dominio.ObjetosDeValor.Embarcador.Frota\"><m:Veiculo>";
    // Each round opens two elements, so with R and the outer m:Veiculo the text is 2 + 2 * 20 = 42
    // elements deep. The closing loop has to mirror this order, Veiculo before Reboques, to keep
    // the text well-formed.
    for (int i = 0; i < 20; ++i) deep += "<f:Reboques><f:Veiculo>";
    for (int i = 0; i < 20; ++i) deep += "</f:Veiculo></f:Reboques>";
    deep += "</m:Veiculo></R>";
    // The type is held by reference to its static table. The cases range from broken markup to
    // single values that do not fit their property.
    struct Case {
        std::string xml;
        const soap::TypeInfo& type;
        const char* why;
    } cases[] = {
        {"<R", tms::nfe::types::RetornoOfCanhotoNotaFiscal6G1AQy_Sx2, "not well-formed"},
        {"<!DOCTYPE R [<!ENTITY x \"boom\">]><R>&x;</R>", tms::nfe::types::RetornoOfCanhotoNotaFiscal6G1AQy_Sx2,
         "a DTD is refused before any entity"},
        {"<R xmlns:a=\"" + viz + "\"><a:CodigoMensagem>1e3</a:CodigoMensagem></R>",
         tms::nfe::types::RetornoOfCanhotoNotaFiscal6G1AQy_Sx2, "not an integer"},
        {"<R xmlns:a=\"" + viz + "\"><a:Status>sim</a:Status></R>", tms::nfe::types::RetornoOfCanhotoNotaFiscal6G1AQy_Sx2,
         "not a boolean"},
        {"<R xmlns:c=\"" + cte + "\"><c:SituacaoFatura>EmAndamento</c:SituacaoFatura></R>", tms::cte::types::Faturas2,
         "the member is spelt EmAntamento: other text is not a member"},
        {"<R xmlns:c=\"" + cte + "\"><c:ValorAgrupado>1,50</c:ValorAgrupado></R>", tms::cte::types::Faturas2,
         "a decimal with a comma"},
        {"<R xmlns:c=\"" + cte + "\"><c:DataEmissaoFatura>29/02/2024</c:DataEmissaoFatura></R>",
         tms::cte::types::Faturas2, "not an XML Schema date-time"},
        {"<R xmlns:a=\"" + viz + "\"><a:Objeto>Finalizado</a:Objeto></R>",
         tms::mdfe::types::RetornoOfStatusMDFeCgwIm_SdB2, "unknown manifest status"},
    };
    // One exception type covers these failures, so a caller can catch MessageError without knowing
    // which rule was broken.
    for (const auto& c : cases) EXPECT_THROW(soap::ReadElement(c.xml, c.type), soap::MessageError) << c.why;

    soap::Options small;
    small.maxAnswerBytes = 16;
    // The markup is exactly 16 bytes, 3 + 9 + 4, and the two trailing spaces make 18. The limit
    // therefore applies to the whole text, not just to the elements in it.
    EXPECT_THROW(soap::ReadElement("<R><Objeto/></R>  ", tms::mdfe::types::RetornoOfMDFeUBGeyIFJ2, small),
                 soap::MessageError);
    soap::Options shallow;
    shallow.maxDepth = 8;
    // The same text is read twice: it fits the default depth and breaks the limit of 8, so the
    // refusal comes from the option and not from the content.
    EXPECT_NO_THROW(soap::ReadElement(deep, tms::mdfe::types::MDFeManual2));
    EXPECT_THROW(soap::ReadElement(deep, tms::mdfe::types::MDFeManual2, shallow), soap::MessageError);
}

}  // namespace
