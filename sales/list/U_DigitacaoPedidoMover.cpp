/*
 * Shows the order that is current in the order list and moves it to a company picked in a combo.
 * All order data comes from `F_DigitacaoPedido`, both on show and on confirmation, so the list
 * must exist and stay on the same row meanwhile. `FormShow` fills the labels, loads the permitted
 * companies other than the order's own and preselects the first. Confirming checks the
 * destination, asks the user, runs a server procedure that commits, and closes the form.
 */
#include "sales/list/U_DigitacaoPedidoMover.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "sales/list/U_DigitacaoPedido.h"

namespace {

// With the format '09' company 3 reads "( 03) NAME", the blank being the place of the sign.
// Sorting is on this text, and the leading zero keeps 03 ahead of 12.
constexpr const char* kQ_Empresa = R"SQL(SELECT /*PRG# 0263*/ CODIGO_EMPRESA,
       '(' || TO_CHAR(CODIGO_EMPRESA, '09') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL
  FROM ORVEK_FIS.EMPRESA
 WHERE CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM ORVEK.EMPRESAS_PERMITIDAS WHERE USERNAME = USER)
   AND CODIGO_EMPRESA <> :CODIGO_EMPRESA_ORIGEM
 ORDER BY 2)SQL";

// The commit is part of the block, so the move cannot be rolled back from the form once the
// statement has run.
constexpr const char* kMoverPedido =
    " BEGIN \n"
    "   ORVEK_VEN.PKG_PEDIDO.MOVER_PEDIDO_EMPRESA(:SEQUENCIAL_PEDIDO_ORIGEM, :CODIGO_EMPRESA_DESTINO); \n"
    "   COMMIT;  \n"
    " END;       ";

}  // namespace

TF_DigitacaoPedidoMover::TF_DigitacaoPedidoMover(ui::Component* owner) : TF_Single_Form5(owner, "F_DigitacaoPedidoMover") {
    SetCaption("Mover Pedido");
    SetClientSize(460, 260);
    Q_Empresa.Name = "Q_Empresa";
    Q_Empresa.SQL().setText(kQ_Empresa);
    DsQ_Empresa = new ui::DataSource(this, "DsQ_Empresa", &Q_Empresa);
    ToolButton1 = new ui::ToolButton(this, ToolBar1, "ToolButton1");
    ToolButton1->SetBounds(0, 0, 8, 26);
    ToolButton1->SetEnabled(false);
    B_Confirmar = AddToolBarButton("B_Confirmar", "&Confirmar");
    B_Confirmar->SetHint("Confirmar");
    gbPedidoOrigem = new ui::GroupBox(this, this, "gbPedidoOrigem", "Pedido Origem");
    gbPedidoOrigem->SetBounds(8, 48, 444, 160);
    const char* rotulos[][2] = {{"lblEmpresa", "Empresa"}, {"lblPedido", "Pedido"}, {"lblAgente", "Agente"},
                                {"lblCliente", "Cliente"}, {"lblCategoria", "Categoria"}, {"lblTotalPedido", "Total Pedido"}};
    // `rotulos`, `valores` and `nomes` are read with the same index and must keep the same order
    // and length. `valores` holds the addresses of the member pointers, so the loop below sets the
    // members themselves. Rows are 22 apart: the sixth starts at 20 + 5 * 22 = 130 and ends at
    // 148, inside the group box height of 160.
    ui::Label** valores[] = {&txtEmpresa, &txtPedido, &txtAgente, &txtCliente, &txtCategoria, &txtTotalPedido};
    const char* nomes[] = {"txtEmpresa", "txtPedido", "txtAgente", "txtCliente", "txtCategoria", "txtTotalPedido"};
    for (int i = 0; i < 6; ++i) {
        auto* l = new ui::Label(this, gbPedidoOrigem, rotulos[i][0], rotulos[i][1]);
        l->SetAlignment(ui::Alignment::Right);
        l->SetBounds(8, 20 + i * 22, 90, 18);
        *valores[i] = new ui::Label(this, gbPedidoOrigem, nomes[i]);
        (*valores[i])->SetBounds(104, 20 + i * 22, 330, 18);
    }
    auto* destino = new ui::Label(this, this, "lblEmpresaDestino", "Empresa Destino");
    destino->SetAlignment(ui::Alignment::Right);
    destino->SetBounds(8, 222, 100, 18);
    ComboEmpresa = new ui::LookupComboBox(this, this, "ComboEmpresa");
    ComboEmpresa->KeyField = "CODIGO_EMPRESA";
    ComboEmpresa->ListField = "RAZAO_SOCIAL";
    ComboEmpresa->SetListSource(DsQ_Empresa);
    ComboEmpresa->SetBounds(112, 218, 340, 22);
    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    B_Confirmar->OnClick = [this] { B_ConfirmarClick(); };
}

void TF_DigitacaoPedidoMover::FormShow() {
    // The separator at the left edge, then "Confirmar", then "Sair".
    ToolButton1->SetLeft(0);
    B_Confirmar->SetLeft(ToolButton1->Left() + ToolButton1->Width());
    B_Sair->SetLeft(B_Confirmar->Left() + B_Confirmar->Width());
    CarregaPedidoOrigem();
    Q_Empresa.Close();
    // The origin company is bound before opening, so the order's own company cannot be chosen as
    // its destination.
    Q_Empresa.ParamByName("CODIGO_EMPRESA_ORIGEM") = F_DigitacaoPedido->MainTable.FieldByName("CODIGO_EMPRESA").Value();
    Q_Empresa.Open();
    ComboEmpresa->Reload();
    // With no other permitted company the key becomes 0, which `B_ConfirmarClick` rejects.
    ComboEmpresa->SetKeyValue(Q_Empresa.IsEmpty() ? core::Variant(0) : Q_Empresa.FieldByName("CODIGO_EMPRESA").Value());
}

// The captions are copies taken when the form is shown and do not follow the list afterwards. The
// company comes from the list's own company query, the other values from the order row.
void TF_DigitacaoPedidoMover::CarregaPedidoOrigem() {
    db::Query& m = F_DigitacaoPedido->MainTable;
    auto t = [&m](const char* campo) { return m.FieldByName(campo).AsString(); };
    db::Query& empresas = F_DigitacaoPedido->Q_Empresa;
    txtEmpresa->SetCaption(empresas.FieldByName("CODIGO_EMPRESA").AsString() + " - " + empresas.FieldByName("RAZAO_SOCIAL").AsString());
    txtPedido->SetCaption(t("NUMERO_PEDIDO"));
    txtAgente->SetCaption(t("CODIGO_ENTIDADE_REPRESENTANTE") + " - " + t("NOME_FANTASIA_REPRESENTANTE"));
    txtCliente->SetCaption(t("CODIGO_ENTIDADE_CLIENTE") + " - " + t("NOME_FANTASIA_CLIENTE"));
    txtCategoria->SetCaption(t("SEQUENCIAL_CATEGORIA_PEDIDO") + " - " + t("DESCRICAO_CATEGORIA"));
    txtTotalPedido->SetCaption(m.FieldByName("VALOR_TOTAL_GRID").Value().toString());
}

void TF_DigitacaoPedidoMover::B_ConfirmarClick() {
    db::Query& m = F_DigitacaoPedido->MainTable;
    const core::Variant destino = ComboEmpresa->KeyValue();
    // Without a destination the order would be moved to company 0.
    if (destino.isNullOrEmpty() || destino.toDouble() == 0) {
        ui::MessageDlg("Informe a empresa destino do pedido!", ui::MsgDlgType::Warning, ui::mbOK);
        return;
    }
    const std::string pergunta = "O Pedido " + m.FieldByName("NUMERO_PEDIDO").AsString() + " será cancelado na Empresa " +
                                 m.FieldByName("CODIGO_EMPRESA").AsString() + " e será movido para a Empresa " + destino.toString() +
                                 ". Confirma a operação?";
    // Any answer but Yes, closing the dialog included, leaves the order untouched and the form
    // open.
    if (ui::MessageDlg(pergunta, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    db::Query q("Data_Base");
    q.SQL().setText(kMoverPedido);
    // The question shows `NUMERO_PEDIDO`, but the procedure is given the key `SEQUENCIAL_PEDIDO`.
    q.ParamByName("SEQUENCIAL_PEDIDO_ORIGEM") = m.FieldByName("SEQUENCIAL_PEDIDO").Value();
    q.ParamByName("CODIGO_EMPRESA_DESTINO") = destino;
    q.ExecSQL();
    // Reached only when the move went through: an exception from `ExecSQL` leaves the form open.
    B_SairClick();
}
