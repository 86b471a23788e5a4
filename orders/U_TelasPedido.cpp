/*
 * Opens the screens reached from the order list, or tells the user that a screen is not available.
 * Only the shipment assembly can be plugged in, through RegistraMontagemRomaneio; the others show
 * the message.
 */
#include "orders/U_TelasPedido.h"

#include <string>
#include "platform/ui/Dialogs.h"

namespace {

void Indisponivel(const std::string& tela) {
    ui::MessageDlg("A tela \"" + tela + "\" ainda não está disponível nesta versão.", ui::MsgDlgType::Information, ui::mbOK);
}

}  // namespace

void AbreEditorPedido(TF_DigitacaoPedido&, bool) { Indisponivel("Digitação do Pedido"); }

namespace {
// Empty until an entry is registered; registering again replaces it, and an empty entry brings the
// message back.
EntradaMontagemRomaneio& MontagemRomaneio() {
    static EntradaMontagemRomaneio entrada = nullptr;
    return entrada;
}
}  // namespace

void RegistraMontagemRomaneio(EntradaMontagemRomaneio entrada) { MontagemRomaneio() = entrada; }

void AbreMontagemRomaneio(TF_DigitacaoPedido& lista, bool ordemCarregamento, bool filtrarPedidos) {
    if (EntradaMontagemRomaneio entrada = MontagemRomaneio()) {
        entrada(lista, ordemCarregamento, filtrarPedidos);
        return;
    }
    Indisponivel(ordemCarregamento ? "Montagem de Romaneio com Ordem de Carregamento" : "Montagem de Romaneio");
}

void AbreImpressaoPedidos(TF_DigitacaoPedido&) { Indisponivel("Impressão de Pedidos"); }

void AbreConsultaSaldo(TF_DigitacaoPedido&) { Indisponivel("Consulta de Saldo de Vendas"); }
