/*
 * Calls a SOAP postal code service and hands back its addresses as owned CepStruct objects.
 * Constant tables describe the types, parameters and operations; the client passes untyped
 * argument pointers alongside an operation's table entry, so the tables and the C++ signatures
 * have to agree in order and type. A static object enters the service and its types in the
 * platform's registry, and GetIKLWCep builds a client from the configured address and time-outs.
 */
#include "services/WS_CEP.h"

#include "platform/soap/Access.h"
#include "platform/soap/Registry.h"
#include "services/Configuracao.h"

namespace {

constexpr const char* kNsTipos = "urn:ActionWebService";
constexpr const char* kNsServico = "urn:U_KLW-IKLWCep";

extern const soap::TypeInfo kCepStruct;
// Ties each element name to the CepStruct member that holds it. The codes are declared as strings,
// so a postal code such as "01310100" keeps its leading zero.
const soap::PropInfo kCepStructProps[] = {
    {"cod_munic", soap::Kind::String, 0, nullptr, nullptr, soap::Access<&CepStruct::cod_munic>()},
    {"cep", soap::Kind::String, 0, nullptr, nullptr, soap::Access<&CepStruct::cep>()},
    {"endereco", soap::Kind::String, 0, nullptr, nullptr, soap::Access<&CepStruct::endereco>()},
    {"uf", soap::Kind::String, 0, nullptr, nullptr, soap::Access<&CepStruct::uf>()},
    {"nome_munic", soap::Kind::String, 0, nullptr, nullptr, soap::Access<&CepStruct::nome_munic>()},
    {"bairro", soap::Kind::String, 0, nullptr, nullptr, soap::Access<&CepStruct::bairro>()},
};
const soap::TypeInfo kCepStruct{soap::TypeInfo::Form::Class, "CepStruct", "CepStruct", kNsTipos, kCepStructProps,
                                &soap::Create<CepStruct>, {}, nullptr, nullptr, true};
// The array form has no properties of its own: it names kCepStruct as its element type and "item"
// as the element name.
const soap::TypeInfo kCepStructArray{soap::TypeInfo::Form::Array, "CepStructArray", "CepStructArray", kNsTipos, {},
                                     nullptr, {}, &kCepStruct, "item"};

const soap::ParamInfo kApplyUpdates[] = {
    {"ProviderName", soap::Kind::String, 0, nullptr, nullptr},
    {"Delta", soap::Kind::Variant, 0, nullptr, nullptr},
    {"MaxErrors", soap::Kind::Int, 0, nullptr, nullptr},
    {"OwnerData", soap::Kind::Variant, 0, nullptr, nullptr},
};
const soap::ParamInfo kGetRecords[] = {
    {"ProviderName", soap::Kind::String, 0, nullptr, nullptr},
    {"Count", soap::Kind::Int, 0, nullptr, nullptr},
    {"Options", soap::Kind::Int, 0, nullptr, nullptr},
    {"CommandText", soap::Kind::String, 0, nullptr, nullptr},
    {"Params", soap::Kind::Variant, 0, nullptr, nullptr},
    {"OwnerData", soap::Kind::Variant, 0, nullptr, nullptr},
};
const soap::ParamInfo kDataRequest[] = {
    {"ProviderName", soap::Kind::String, 0, nullptr, nullptr},
    {"Data", soap::Kind::Variant, 0, nullptr, nullptr},
};
const soap::ParamInfo kGetParams[] = {
    {"ProviderName", soap::Kind::String, 0, nullptr, nullptr},
    {"OwnerData", soap::Kind::Variant, 0, nullptr, nullptr},
};
const soap::ParamInfo kRowRequest[] = {
    {"ProviderName", soap::Kind::String, 0, nullptr, nullptr},
    {"Row", soap::Kind::Variant, 0, nullptr, nullptr},
    {"RequestType", soap::Kind::Int, 0, nullptr, nullptr},
    {"OwnerData", soap::Kind::Variant, 0, nullptr, nullptr},
};
const soap::ParamInfo kExecute[] = {
    {"ProviderName", soap::Kind::String, 0, nullptr, nullptr},
    {"CommandText", soap::Kind::String, 0, nullptr, nullptr},
    {"Params", soap::Kind::Variant, 0, nullptr, nullptr},
    {"OwnerData", soap::Kind::Variant, 0, nullptr, nullptr},
};
// The order and kinds here must match the args array in ConsultaCep. The pointers carry no type,
// so the compiler would not notice a mismatch.
const soap::ParamInfo kConsultaCep[] = {
    {"pHashAut", soap::Kind::String, 0, nullptr, nullptr},
    {"cep", soap::Kind::String, 0, nullptr, nullptr},
    {"pInfo", soap::Kind::String, 0, nullptr, nullptr},
};
// Same agreement with the args array in ConsultaEndereco. limit is the one Int among strings and
// is passed as the address of a std::int32_t.
const soap::ParamInfo kConsultaEndereco[] = {
    {"pHashAut", soap::Kind::String, 0, nullptr, nullptr},
    {"endereco", soap::Kind::String, 0, nullptr, nullptr},
    {"bairro", soap::Kind::String, 0, nullptr, nullptr},
    {"nome_munic", soap::Kind::String, 0, nullptr, nullptr},
    {"uf", soap::Kind::String, 0, nullptr, nullptr},
    {"limit", soap::Kind::Int, 0, nullptr, nullptr},
    {"pInfo", soap::Kind::String, 0, nullptr, nullptr},
};

// IKLWCepCliente calls just the last two entries; the AS_ ones are part of the described service
// without a method in that class. Operations that return addresses name kCepStruct as their
// element type.
const soap::OperationInfo kOperacoes[] = {
    {"AS_ApplyUpdates", "return", soap::Kind::Variant, nullptr, kApplyUpdates},
    {"AS_GetRecords", "return", soap::Kind::Variant, nullptr, kGetRecords},
    {"AS_DataRequest", "return", soap::Kind::Variant, nullptr, kDataRequest},
    {"AS_GetProviderNames", "return", soap::Kind::Variant, nullptr, {}},
    {"AS_GetParams", "return", soap::Kind::Variant, nullptr, kGetParams},
    {"AS_RowRequest", "return", soap::Kind::Variant, nullptr, kRowRequest},
    {"AS_Execute", "return", soap::Kind::String, nullptr, kExecute},
    {"ConsultaCep", "return", soap::Kind::ObjectArray, &kCepStruct, kConsultaCep},
    {"ConsultaEndereco", "return", soap::Kind::ObjectArray, &kCepStruct, kConsultaEndereco},
};
// Zero-based positions in kOperacoes: seven AS_ entries occupy 0 to 6. Inserting or moving a row
// there means changing these two numbers, or a call would go out under another operation's
// description.
constexpr std::size_t kOpConsultaCep = 7;
constexpr std::size_t kOpConsultaEndereco = 8;

const soap::ServiceInfo kServico{"IKLWCep", kNsServico, "urn:U_KLW-IKLWCep#%operationName%", soap::Style::RpcEncoded,
                                 kOperacoes};

// Takes the result by value because it empties it: release() gives up each object, and the new
// list element takes it over. Null entries are skipped, so the list can be shorter than the
// answer. The static_cast makes no check at run time, so this suits only operations whose element
// type is kCepStruct.
CepStructArray Enderecos(soap::Result r) {
    CepStructArray lista;
    for (auto& o : r.objects)
        if (o) lista.emplace_back(static_cast<CepStruct*>(o.release()));
    return lista;
}

class IKLWCepCliente final : public IKLWCep {
public:
    explicit IKLWCepCliente(soap::ClientSettings s) : client_(kServico, std::move(s)) {}

    CepStructArray ConsultaCep(const std::string& pHashAut, const std::string& cep, const std::string& pInfo) override {
        // Holds addresses of the caller's arguments, not copies, in the order of kConsultaCep;
        // they stay valid for the duration of the call.
        const void* args[] = {&pHashAut, &cep, &pInfo};
        return Enderecos(client_.call(kOperacoes[kOpConsultaCep], args));
    }
    CepStructArray ConsultaEndereco(const std::string& pHashAut, const std::string& endereco, const std::string& bairro,
                                    const std::string& nome_munic, const std::string& uf, std::int32_t limit,
                                    const std::string& pInfo) override {
        const void* args[] = {&pHashAut, &endereco, &bairro, &nome_munic, &uf, &limit, &pInfo};
        return Enderecos(client_.call(kOperacoes[kOpConsultaEndereco], args));
    }

private:
    soap::Client client_;
};

// Registered while the library loads and withdrawn when it unloads: the registry belongs to
// the platform library and outlives this one.
struct Registro {
    Registro() {
        auto& r = soap::Registry::Instance();
        r.addService(kServico);
        r.addType(kCepStruct);
        r.addType(kCepStructArray);
    }
    ~Registro() {
        auto& r = soap::Registry::Instance();
        r.removeService(kServico);
        r.removeType(kCepStruct);
        r.removeType(kCepStructArray);
    }
};
// Defined after the tables on purpose: objects of one source file are initialised in order and
// destroyed in reverse, so the tables exist when they are registered and are withdrawn before they
// go.
const Registro kRegistro;

}  // namespace

// A non-empty Addr takes precedence over the configuration; otherwise UseWSDL picks which
// configured address applies. Each call creates a separate client, owned by the caller.
std::unique_ptr<IKLWCep> GetIKLWCep(bool UseWSDL, const std::string& Addr) {
    const TConfiguracaoServicos& cfg = ConfiguracaoServicos();
    soap::ClientSettings s;
    s.url = Addr.empty() ? (UseWSDL ? cfg.cepEnderecoWsdl : cfg.cepEndereco) : Addr;
    if (UseWSDL) {
        // Calls go to the service endpoint, not to its description, so a path ending in
        // "/wsdl/IKLWCep" becomes "/soap/IKLWCep". The 6 is the length of "/wsdl/"; rfind picks
        // the last occurrence. An address without that part is used as it stands, and the
        // replacement covers a given Addr too.
        const auto at = s.url.rfind("/wsdl/");
        if (at != std::string::npos) s.url.replace(at, 6, "/soap/");
    }
    s.http.connectTimeoutMs = cfg.conexaoTimeoutMs;
    s.http.timeoutMs = cfg.totalTimeoutMs;
    s.http.caFile = cfg.caFile;
    return std::make_unique<IKLWCepCliente>(std::move(s));
}

// The tables are local to this source file; these functions lend references to them, which stay
// valid while the library is loaded.
const soap::ServiceInfo& IKLWCepService() { return kServico; }
const soap::TypeInfo& CepStructType() { return kCepStruct; }
const soap::TypeInfo& CepStructArrayType() { return kCepStructArray; }
