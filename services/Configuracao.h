// Settings of the outside services that belong to the installation, not to the code: time-outs,
// the postal-code service's address and the pieces of its authentication hash. Read once from
// corvanta.conf (the user's configuration folder, section "servicos"); tests install their own.
#pragma once
#include <string>
#include <vector>

struct TConfiguracaoServicos {
    long conexaoTimeoutMs = 10000;   // connecting to any service
    long totalTimeoutMs = 60000;     // a whole REST or SOAP exchange
    long sefazTimeoutMs = 12000;     // a registry request (its read time-out)
    std::string caFile;              // extra trust anchors (PEM); the system's otherwise
    // Addresses that may receive a user name and password over plain http (none by default).
    std::vector<std::string> enderecosHttpComSenha;
    // The postal-code service: the address its calls are posted to.
    std::string cepEndereco = "https://ws.klw.com.br/WS/ConsultaCepWS.dll/soap/IKLWCep";
    std::string cepEnderecoWsdl = "https://ws.klw.com.br/WS/ConsultaCepWS.dll/wsdl/IKLWCep";
    // The pieces agreed with the postal-code service: a two-character prefix, a seven-character
    // suffix and the one-character code of this service.
    std::string cepHashPrefixo;
    std::string cepHashSufixo;
    std::string cepHashCodigo;
};

// The settings in force: those installed by DefineConfiguracaoServicos, else the file's.
const TConfiguracaoServicos& ConfiguracaoServicos();
void DefineConfiguracaoServicos(const TConfiguracaoServicos& configuracao);
// Back to the file's settings.
void RestauraConfiguracaoServicos();
