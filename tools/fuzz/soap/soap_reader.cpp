// libFuzzer target for the SOAP reader: an answer read as a load element, as the answer of each
// loads operation in both styles, and as the value texts; an element read successfully must be
// written and read back. Built and run by tools/fuzz/run.sh, not by the project's build.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/Currency.h"
#include "platform/soap/Codec.h"
#include "platform/soap/Values.h"
#include "tms/generated/CargasService.h"
#include "tms/generated/CargasTypes.h"

namespace {

soap::Options Limits() {
    soap::Options o;
    o.firm = "Acme";
    o.maxNamespaceDeclarations = 64;
    o.maxAttributes = 256;
    o.maxObjects = 256;
    return o;
}

void Values(std::string_view text) {
    if (soap::XsDateTime::IsValid(text)) (void)soap::XsDateTime(text).toDateTime();
    if (soap::XsDecimal::IsValid(text)) (void)soap::XsDecimal(text);
    try {
        (void)core::Currency::fromString(std::string(text));
    } catch (const core::ConvertError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const soap::Options options = Limits();
    const unsigned mode = data[0];
    std::string_view xml(reinterpret_cast<const char*>(data) + 1, size - 1);
    const soap::ServiceInfo& doc = tms::CargasService();
    const soap::ServiceInfo rpc{doc.name, doc.ns, doc.soapAction, soap::Style::RpcEncoded, doc.operations};
    try {
        if (mode % 4 == 0) {
            auto obj = soap::ReadElement(xml, tms::types::CargaIntegracao2, options);
            // What was read must write and read again.
            std::string again =
                soap::WriteElement(tms::types::CargaIntegracao2, obj.get(), "http://tempuri.org/", "c", options);
            try {
                soap::ReadElement(again, tms::types::CargaIntegracao2, options);
            } catch (const soap::MessageError&) {
                std::abort();
            }
        } else if (mode % 4 == 3) {
            Values(xml);
        } else {
            const soap::ServiceInfo& service = mode % 4 == 1 ? doc : rpc;
            const auto& op = service.operations[(mode / 4) % service.operations.size()];
            soap::ReadResponse(xml, service, op, options);
        }
    } catch (const soap::MessageError&) {
    } catch (const soap::Fault&) {
    }
    return 0;
}
