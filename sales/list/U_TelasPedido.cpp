#include "sales/list/U_TelasPedido.h"

#include <string>
#include "frame/U_ORVEK.h"
#include "platform/core/DateTime.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "sales/list/U_DigitacaoPedido.h"
#include "sales/prints/U_DigitacaoPedidoConsultaSaldo.h"
#include "sales/prints/U_DigitacaoPedidoParametroRelatorio.h"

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

namespace {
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

void AbreImpressaoPedidos(TF_DigitacaoPedido& lista) {
    F_DigitacaoPedidoParametroRelatorio = ui::CreateForm<TF_DigitacaoPedidoParametroRelatorio>(&lista);
    TF_DigitacaoPedidoParametroRelatorio* f = F_DigitacaoPedidoParametroRelatorio;
    try {
        f->EmpresaRazaoSocial = lista.Q_Empresa.FieldByName("RAZAO_SOCIAL").AsString();
        f->CodigoEmpresa = lista.Q_Empresa.FieldByName("CODIGO_EMPRESA").AsFloat();
        f->ModeloImpressaoPedido =
            RetornaValorCampo("ORVEK_VEN.PARAMETROS", "MODELO_IMPRESSAO_PEDIDO", "CODIGO_EMPRESA", core::Variant(f->CodigoEmpresa)).toString();
        SubstituiTextoSQL(f->Q_Pedidos, "/*FILTRO*/",
                          " AND EXISTS (SELECT 1 FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2 AND NUMERO = PEDIDO.SEQUENCIAL_PEDIDO) ");
        f->ShowModal();
    } catch (...) {
        F_DigitacaoPedidoParametroRelatorio = nullptr;
        f->Free();
        throw;
    }
    F_DigitacaoPedidoParametroRelatorio = nullptr;
    f->Free();
}

void AbreConsultaSaldo(TF_DigitacaoPedido& lista) {
    F_DigitacaoPedidoConsultaSaldo = ui::CreateForm<TF_DigitacaoPedidoConsultaSaldo>(&lista);
    TF_DigitacaoPedidoConsultaSaldo* f = F_DigitacaoPedidoConsultaSaldo;
    try {
        f->CodigoEmpresa = lista.Q_Empresa.FieldByName("CODIGO_EMPRESA").AsFloat();
        core::DateTime data{};
        // The list's date as typed; the server's day when the box holds no date.
        f->Data = core::TryStrToDate(lista.Data->Text(), data) ? data : core::DateOf(RetornaDataServidor());
        f->RegVenda = lista.RegVenda();
        f->EqpVenda = lista.EqpVenda();
        f->ShowModal();
    } catch (...) {
        F_DigitacaoPedidoConsultaSaldo = nullptr;
        f->Free();
        throw;
    }
    F_DigitacaoPedidoConsultaSaldo = nullptr;
    f->Free();
}
