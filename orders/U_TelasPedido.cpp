#include "orders/U_TelasPedido.h"

#include <string>
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/ui/Dialogs.h"

namespace {

void Indisponivel(const std::string& tela) {
    ui::MessageDlg("A tela \"" + tela + "\" ainda não está disponível nesta versão.", ui::MsgDlgType::Information, ui::mbOK);
}

}  // namespace

void AbreEditorPedido(TF_DigitacaoPedido& lista, bool novo) {
    auto* editor = ui::CreateForm<TF_DigitacaoPedidoDetalhe>(&lista, lista);
    try {
        editor->LeParametros();
        // A new order: the list already inserted the row with its defaults (key, occurrence), so
        // the editor takes it as it stands instead of inserting another.
        if (novo && lista.MainTable.State() == db::DataSetState::Insert)
            editor->AlteraRegistro(lista.MainTable);
        else if (novo)
            editor->NovoRegistro(lista.MainTable);
        else
            editor->AlteraRegistro(lista.MainTable);
    } catch (...) {
        editor->Free();
        throw;
    }
    editor->Free();
}

void AbreMontagemRomaneio(TF_DigitacaoPedido&, bool ordemCarregamento, bool) {
    Indisponivel(ordemCarregamento ? "Montagem de Romaneio com Ordem de Carregamento" : "Montagem de Romaneio");
}

void AbreImpressaoPedidos(TF_DigitacaoPedido&) { Indisponivel("Impressão de Pedidos"); }

void AbreConsultaSaldo(TF_DigitacaoPedido&) { Indisponivel("Consulta de Saldo de Vendas"); }
