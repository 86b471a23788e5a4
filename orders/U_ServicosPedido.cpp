/*
 * Routes the order screens' outside services (tax number query, payment links, JSON fields,
 * release reason) through one replaceable table of callables. The free functions at the end only
 * forward to the current table, which starts as ServicosPadrao and is shared by the whole process.
 * DefineServicosPedido swaps it and fills the gaps, so the forwarders can call without testing for
 * an empty entry.
 */
#include "orders/U_ServicosPedido.h"

#include "platform/ui/Dialogs.h"

namespace servicos_pedido {
namespace {

constexpr const char* kIndisponivel = "serviço não disponível";

// Built on first use, so the table is ready even when called during another file's static
// initialisation.
Servicos& Atuais() {
    static Servicos s = ServicosPadrao();
    return s;
}

}  // namespace

Servicos ServicosPadrao() {
    Servicos s;
    s.consultaCNPJ = [](const std::string&, const std::string&, double, std::string& xml) {
        xml.clear();
        return 9;
    };
    // Shared by three services with the same signature: the reply is emptied so no old text
    // survives, and the reason goes into resultado.
    auto indisponivel = [](const std::string&, std::string& resposta, std::string& resultado) {
        resposta.clear();
        resultado = kIndisponivel;
    };
    s.consultarPagamentoIDLink = indisponivel;
    s.cancelarTransacao = indisponivel;
    s.excluirLinkPagamento = indisponivel;
    s.criarLinkPagamento = [](const std::string&, std::string& jsonRetorno) {
        jsonRetorno.clear();
        return std::string(kIndisponivel);
    };
    s.getCamposJsonString = [](const std::string&, const std::string&, std::string& resultado) { resultado.clear(); };
    // Asks until a text is given: an empty one brings the warning and another round, while one of
    // only spaces is accepted. When InputQuery returns false, motivo keeps its earlier value.
    s.motivoSintegra = [](std::string& motivo) {
        for (;;) {
            std::string texto;
            if (!ui::InputQuery("Motivo para Liberação do Pedido", "Motivo", texto)) return false;
            if (!texto.empty()) {
                motivo = texto;
                return true;
            }
            ui::MessageDlg("Informe um Motivo!", ui::MsgDlgType::Warning, ui::mbOK);
        }
    };
    return s;
}

// Callers may set just the entries they need; each empty one takes its default, not the entry
// installed before.
Servicos DefineServicosPedido(Servicos servicos) {
    Servicos padrao = ServicosPadrao();
    if (!servicos.consultaCNPJ) servicos.consultaCNPJ = padrao.consultaCNPJ;
    if (!servicos.consultarPagamentoIDLink) servicos.consultarPagamentoIDLink = padrao.consultarPagamentoIDLink;
    if (!servicos.cancelarTransacao) servicos.cancelarTransacao = padrao.cancelarTransacao;
    if (!servicos.excluirLinkPagamento) servicos.excluirLinkPagamento = padrao.excluirLinkPagamento;
    if (!servicos.criarLinkPagamento) servicos.criarLinkPagamento = padrao.criarLinkPagamento;
    if (!servicos.getCamposJsonString) servicos.getCamposJsonString = padrao.getCamposJsonString;
    if (!servicos.motivoSintegra) servicos.motivoSintegra = padrao.motivoSintegra;
    // Copied before the table is overwritten; passing the returned set back in restores the
    // earlier state.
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
