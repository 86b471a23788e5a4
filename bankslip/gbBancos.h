// The bank registry: one class per bank, registered by the name "TgbBanco" + three-digit code
// and reached only by that name; the core never names a bank class.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bankslip/gbLinhas.h"
#include "bankslip/gbTexto.h"
#include "platform/core/Exceptions.h"

namespace bankslip {

class TgbTitulo;
class TgbCobranca;

// The six published operations of every bank. Instances carry no state.
class TgbBancoClasse {
public:
    virtual ~TgbBancoClasse() = default;
    virtual std::string GetNomeBanco() const = 0;
    virtual std::string CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const = 0;
    virtual std::string GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const = 0;
    virtual void FormatarBoleto(const TgbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                std::string& ANossoNumero, std::string& ACarteira,
                                std::string& AEspecieDocumento, std::string& AUsoBanco) const = 0;
    virtual bool GerarRemessa(TgbCobranca& ACobranca, TgbLinhas& Remessa) const = 0;
    virtual bool LerRetorno(TgbCobranca& ACobranca, const LinhasRetorno& Retorno) const = 0;
    // Whether the class publishes an operation of that name.
    virtual bool Publica(std::string_view operacao) const;
};

using FabricaBanco = std::unique_ptr<TgbBancoClasse> (*)();

// Registers a bank class under its class name; a second registration of a name does nothing.
void RegistrarBanco(const std::string& nomeClasse, FabricaBanco fabrica);
// Registers the shipped banks (idempotent). Lookups call it, so a static link keeps them all.
void RegistrarBancos();
// A transient instance of the class of that name, or null when none is registered.
std::unique_ptr<TgbBancoClasse> CriarBanco(const std::string& nomeClasse);
// Class names in registration order.
std::vector<std::string> BancosRegistrados();

// "%s" placeholders filled in order.
std::string Mensagem(std::string_view modelo, const std::vector<std::string>& args);

// The dispatch step: the class "TgbBanco" + the code padded to three digits (empty gives 000);
// `mapear229` shows 237 in messages for code 229, as the title operations do.
template <class Fn>
auto Despachar(const std::string& codigo, std::string_view operacao, std::string_view semBanco,
               std::string_view semOperacao, bool mapear229, Fn&& fn) {
    std::string texto = Formatar(codigo, 3, false, '0');
    std::string mostrado = mapear229 && texto == "229" ? "237" : texto;
    auto banco = CriarBanco("TgbBanco" + texto);
    if (!banco) throw core::Exception(Mensagem(semBanco, {mostrado}));
    if (!banco->Publica(operacao)) throw core::Exception(Mensagem(semOperacao, {mostrado}));
    return fn(*banco);
}

}  // namespace bankslip
