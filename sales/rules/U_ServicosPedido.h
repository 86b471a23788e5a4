// The outside services order entry calls: the state tax-registry lookup (`ConsultaCNPJ` of the
// registry form `TF_SEFAZ`), the card gateway client (`TCieloCheckout`) and the release reason
// dialog (`TF_MotivoSintegra`). Each function keeps the signature of the service it stands for;
// tests put their own answers in through DefineServicosPedido.
#pragma once
#include <functional>
#include <string>

namespace servicos_pedido {

// ConsultaCNPJ(CNPJ, UF, company): 0 enabled, 1 not enabled, 2 (several registrations, none
// blocking), -1 no usable answer, 9 no definite answer. `xml` receives the registry's answer
// text (XMLCadastro.XML), empty when there was none.
int ConsultaCNPJ(const std::string& cnpj, const std::string& uf, double empresa, std::string& xml);

// TCieloCheckout: order key as text, the gateway's JSON answer, the result text ("OK" or an
// error text).
void ConsultarPagamentoIDLink(const std::string& pedido, std::string& resposta, std::string& resultado);
void CancelarTransacao(const std::string& pedido, std::string& resposta, std::string& resultado);
void ExcluirLinkPagamento(const std::string& pedido, std::string& resposta, std::string& resultado);
// TCieloCheckout.CriarLinkPagamento: creates the order's payment link (the gateway client stores
// it on the order and records the pre-authorisation on its own connection); returns "OK" or an
// error text; `jsonRetorno` receives the gateway's answer.
std::string CriarLinkPagamento(const std::string& idPedido, std::string& jsonRetorno);
// The value of the first pair named `campo` in the JSON text (depth first); empty when none.
void getCamposJsonString(const std::string& json, const std::string& campo, std::string& resultado);

// TF_MotivoSintegra: the reason for releasing an order held by the registry check, asked
// modally; false when the user gave up (an empty reason is refused with "Informe um Motivo!").
bool MotivoSintegra(std::string& motivo);

struct Servicos {
    std::function<int(const std::string& cnpj, const std::string& uf, double empresa, std::string& xml)> consultaCNPJ;
    using Operacao = std::function<void(const std::string& pedido, std::string& resposta, std::string& resultado)>;
    Operacao consultarPagamentoIDLink;
    Operacao cancelarTransacao;
    Operacao excluirLinkPagamento;
    std::function<std::string(const std::string& idPedido, std::string& jsonRetorno)> criarLinkPagamento;
    std::function<void(const std::string& json, const std::string& campo, std::string& resultado)> getCamposJsonString;
    std::function<bool(std::string& motivo)> motivoSintegra;
};

// The real services.
Servicos ServicosPadrao();
// Replaces the services (every empty member keeps the stand-in); returns the previous ones.
Servicos DefineServicosPedido(Servicos servicos);

}  // namespace servicos_pedido
