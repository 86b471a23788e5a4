#include "sales/rules/U_ServicosPedido.h"

#include "services/Cielo.API.Checkout.h"
#include "services/U_MotivoSintegra.h"
#include "services/U_SEFAZ.h"

namespace servicos_pedido {
namespace {

Servicos& Atuais() {
    static Servicos s = ServicosPadrao();
    return s;
}

}  // namespace

Servicos ServicosPadrao() {
    Servicos s;
    s.consultaCNPJ = [](const std::string& cnpj, const std::string& uf, double empresa, std::string& xml) {
        TF_SEFAZ sefaz(nullptr);
        const int resultado = sefaz.ConsultaCNPJ(empresa, cnpj, uf);
        xml = sefaz.XMLCadastro.XML;
        return resultado;
    };
    s.consultarPagamentoIDLink = [](const std::string& pedido, std::string& resposta, std::string& resultado) {
        resultado = TCieloCheckout().ConsultarPagamentoIDLink(pedido, resposta);
    };
    s.cancelarTransacao = [](const std::string& pedido, std::string& resposta, std::string& resultado) {
        resultado = TCieloCheckout().CancelarTransacao(pedido, resposta);
    };
    s.excluirLinkPagamento = [](const std::string& pedido, std::string& resposta, std::string& resultado) {
        resultado = TCieloCheckout().ExcluirLinkPagamento(pedido, resposta);
    };
    s.getCamposJsonString = [](const std::string& json, const std::string& campo, std::string& resultado) {
        resultado = ::getCamposJsonString(json, campo);
    };
    s.criarLinkPagamento = [](const std::string& pedido, std::string& jsonRetorno) {
        return TCieloCheckout().CriarLinkPagamento(pedido, jsonRetorno);
    };
    s.motivoSintegra = [](std::string& motivo) {
        TF_MotivoSintegra dialogo(nullptr);
        dialogo.ShowModal();
        if (!dialogo.ok) return false;
        motivo = dialogo.Memo1->Text();
        return true;
    };
    return s;
}

Servicos DefineServicosPedido(Servicos servicos) {
    Servicos padrao = ServicosPadrao();
    if (!servicos.consultaCNPJ) servicos.consultaCNPJ = padrao.consultaCNPJ;
    if (!servicos.consultarPagamentoIDLink) servicos.consultarPagamentoIDLink = padrao.consultarPagamentoIDLink;
    if (!servicos.cancelarTransacao) servicos.cancelarTransacao = padrao.cancelarTransacao;
    if (!servicos.excluirLinkPagamento) servicos.excluirLinkPagamento = padrao.excluirLinkPagamento;
    if (!servicos.criarLinkPagamento) servicos.criarLinkPagamento = padrao.criarLinkPagamento;
    if (!servicos.getCamposJsonString) servicos.getCamposJsonString = padrao.getCamposJsonString;
    if (!servicos.motivoSintegra) servicos.motivoSintegra = padrao.motivoSintegra;
    Servicos anteriores = Atuais();
    Atuais() = std::move(servicos);
    return anteriores;
}

int ConsultaCNPJ(const std::string& cnpj, const std::string& uf, double empresa, std::string& xml) {
    return Atuais().consultaCNPJ(cnpj, uf, empresa, xml);
}

void ConsultarPagamentoIDLink(const std::string& pedido, std::string& resposta, std::string& resultado) {
    Atuais().consultarPagamentoIDLink(pedido, resposta, resultado);
}

void CancelarTransacao(const std::string& pedido, std::string& resposta, std::string& resultado) {
    Atuais().cancelarTransacao(pedido, resposta, resultado);
}

void ExcluirLinkPagamento(const std::string& pedido, std::string& resposta, std::string& resultado) {
    Atuais().excluirLinkPagamento(pedido, resposta, resultado);
}

std::string CriarLinkPagamento(const std::string& idPedido, std::string& jsonRetorno) {
    return Atuais().criarLinkPagamento(idPedido, jsonRetorno);
}

void getCamposJsonString(const std::string& json, const std::string& campo, std::string& resultado) {
    Atuais().getCamposJsonString(json, campo, resultado);
}

}  // namespace servicos_pedido

namespace servicos_pedido {

bool MotivoSintegra(std::string& motivo) { return Atuais().motivoSintegra(motivo); }

}  // namespace servicos_pedido
