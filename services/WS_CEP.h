// WS_CEP: the client of the maker's postal-code SOAP service IKLWCep (rpc style, section-5
// encoding, namespace "urn:U_KLW-IKLWCep"), registered while the library loads. The system calls
// only ConsultaCep and ConsultaEndereco; the service's generic data-provider operations
// (AS_ApplyUpdates ... AS_Execute) are registered with it but have no proxy here.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/soap/Client.h"
#include "platform/soap/Types.h"

// One address.
struct CepStruct : soap::Remotable {
    soap::Prop<std::string> cod_munic;
    soap::Prop<std::string> cep;
    soap::Prop<std::string> endereco;
    soap::Prop<std::string> uf;
    soap::Prop<std::string> nome_munic;
    soap::Prop<std::string> bairro;
};
using CepStructArray = std::vector<std::unique_ptr<CepStruct>>;

// {FBC15975-7967-BAC4-3087-4AD43087F34B}
class IKLWCep {
public:
    virtual ~IKLWCep() = default;
    // Throw net::HttpError (transport), soap::Fault or soap::MessageError (bad answer).
    virtual CepStructArray ConsultaCep(const std::string& pHashAut, const std::string& cep, const std::string& pInfo) = 0;
    virtual CepStructArray ConsultaEndereco(const std::string& pHashAut, const std::string& endereco,
                                            const std::string& bairro, const std::string& nome_munic,
                                            const std::string& uf, std::int32_t limit, const std::string& pInfo) = 0;
};

// The interface over a SOAP HTTP client. Without a description the calls go to `Addr` (the
// setting's SOAP address when empty). With one, `Addr` names the service description; the
// calls go to the SOAP address beside it (".../wsdl/IKLWCep" becomes ".../soap/IKLWCep").
// Time-outs and trust anchors come from the services' settings.
std::unique_ptr<IKLWCep> GetIKLWCep(bool UseWSDL = false, const std::string& Addr = {});

// The descriptors registered at load.
const soap::ServiceInfo& IKLWCepService();
const soap::TypeInfo& CepStructType();
const soap::TypeInfo& CepStructArrayType();
