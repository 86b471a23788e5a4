// The order editor's price release: the hidden release list created with the editor and the
// button "Liberar Preço de Venda", which opens the release editor for the current item.
#include "frame/U_ORVEK.h"
#include "platform/core/DateTime.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "sales/release/U_LiberacaoPreco.h"
#include "sales/release/U_LiberacaoPrecoDetalhe.h"

namespace {

// The release of this very item comes before the general ones (a null item sorts last). A
// release stored without a planned quantity counts as one of 0, as the order's missing planned
// quantity does, so the item's own release is found again rather than stored twice.
const char* const Q_LiberacaoPreco = R"SQL(SELECT TMP.ID_LIBERACAO_PRECO
  FROM (SELECT L.ID_LIBERACAO_PRECO, L.SEQUENCIAL_ITEM_PEDIDO
          FROM ORVEK_VEN.LIBERACAO_PRECO L
         WHERE L.CODIGO_CLIENTE = :CODIGO_CLIENTE
           AND L.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE
           AND L.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO
           AND L.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO
           AND L.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND L.DATA_VENCIMENTO = :DATA_VENCIMENTO
           AND NVL(L.PESO_MINIMO_LIBERACAO, 0) = :QUANTIDADE
           AND ((L.SEQUENCIAL_ITEM_PEDIDO IS NULL) OR (L.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO))) TMP
 ORDER BY TMP.SEQUENCIAL_ITEM_PEDIDO ASC)SQL";

double Numero(const db::Field* f) { return f && !f->IsNull() ? f->AsFloat() : 0; }

}  // namespace

void TF_DigitacaoPedidoDetalhe::CriaLiberacaoPreco() {
    Q_LiberacaoPreco.Name = "Q_LiberacaoPreco";
    Q_LiberacaoPreco.SQL().setText(::Q_LiberacaoPreco);
    F_LiberacaoPreco = ui::CreateForm<TF_LiberacaoPreco>(this);
}

void TF_DigitacaoPedidoDetalhe::LiberaLiberacaoPreco() {
    TF_LiberacaoPreco* lista = F_LiberacaoPreco;
    if (!lista || lista->Owner() != this) return;
    F_LiberacaoPreco = nullptr;
    lista->Free();
}

void TF_DigitacaoPedidoDetalhe::btnLiberarPrecoVendaClick() {
    if (!Q_Item_Pedido.Active() || Q_Item_Pedido.IsEmpty() || !F_LiberacaoPreco || !F_LiberacaoPrecoDetalhe) return;
    db::Query& p = Pedido();
    db::Query& item = Q_Item_Pedido;
    if (Numero(p.FindField("RESTANTE_MIX_PRODUTO")) > 0) {
        ui::MessageDlg("Não é permitido lançar Liberação de Preço enquanto a quantidade restante for maior que zero", ui::MsgDlgType::Error,
                       ui::mbOK);
        return;
    }
    TF_LiberacaoPreco& lista = *F_LiberacaoPreco;
    TF_LiberacaoPrecoDetalhe& editor = *F_LiberacaoPrecoDetalhe;
    const double dataEmissao = core::DateOf(p.FieldByName("DATA_EMISSAO").AsDateTime()).value;
    const double valorUnitario = item.FieldByName("VALOR_UNITARIO").AsFloat();

    auto conclui = [&] {
        editor.vLiberacaoTelaPedido.clear();
        AbreItens();
    };
    try {
        Q_LiberacaoPreco.Close();
        Q_LiberacaoPreco.ParamByName("CODIGO_CLIENTE") = p.FieldByName("CODIGO_CLIENTE").Value();
        Q_LiberacaoPreco.ParamByName("CODIGO_REPRESENTANTE") = p.FieldByName("CODIGO_REPRESENTANTE").Value();
        Q_LiberacaoPreco.ParamByName("SEQUENCIAL_TABELA_PRECO") = p.FieldByName("SEQUENCIAL_TABELA_PRECO").Value();
        Q_LiberacaoPreco.ParamByName("CODIGO_EMPRESA") = p.FieldByName("CODIGO_EMPRESA").Value();
        Q_LiberacaoPreco.ParamByName("SEQUENCIAL_PRODUTO") = item.FieldByName("SEQUENCIAL_PRODUTO").Value();
        Q_LiberacaoPreco.ParamByName("SEQUENCIAL_ITEM_PEDIDO") = item.FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value();
        Q_LiberacaoPreco.ParamByName("DATA_VENCIMENTO") = core::Variant(core::DateTime(dataEmissao));
        Q_LiberacaoPreco.ParamByName("QUANTIDADE") = core::Variant(Numero(p.FindField("QUANTIDADE_PREVISTA")));
        Q_LiberacaoPreco.Open();

        lista.DBLookupComboBox1->SetKeyValue(p.FieldByName("CODIGO_EMPRESA").Value());
        editor.vLiberacaoTelaPedido.assign(1, TLiberacaoTelaPedido{});
        lista.B_LocalizaClick();
        TLiberacaoTelaPedido& r = editor.vLiberacaoTelaPedido.front();

        if (!Q_LiberacaoPreco.IsEmpty() && lista.MainTable.Locate("ID_LIBERACAO_PRECO", Q_LiberacaoPreco.FieldByName("ID_LIBERACAO_PRECO").Value())) {
            r.PRECO_LIBERADO = valorUnitario;
            lista.B_NovoClick(lista.B_Altera);
        } else {
            r.CODIGO_CLIENTE = p.FieldByName("CODIGO_ENTIDADE_CLIENTE").AsFloat();
            r.CODIGO_EMPRESA = p.FieldByName("CODIGO_EMPRESA").AsFloat();
            r.CODIGO_REPRESENTANTE = p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").AsFloat();
            r.SEQUENCIAL_TABELA_PRECO = p.FieldByName("SEQUENCIAL_TABELA_PRECO").AsFloat();
            r.NUMERO_TABELA = p.FieldByName("NUMERO_TABELA").AsString();
            r.CODIGO_PRODUTO = item.FindField("CODIGO_PRODUTO")
                                   ? item.FieldByName("CODIGO_PRODUTO").AsFloat()
                                   : RetornaValorCampo("ORVEK_VEN.PRODUTO", "CODIGO_PRODUTO", "SEQUENCIAL_PRODUTO",
                                                       item.FieldByName("SEQUENCIAL_PRODUTO").Value())
                                         .toDouble();
            r.PRECO_LIBERADO = valorUnitario;
            r.DATA = p.FieldByName("DATA_EMISSAO").AsDateTime().value;
            // How the order's table negotiates quantities: per order ('P') or per item ('I').
            const std::string negociada =
                p.FindField("TIPO_QTDE_NEGOCIADA")
                    ? p.FieldByName("TIPO_QTDE_NEGOCIADA").AsString()
                    : RetornaValorCampo("ORVEK_VEN.TABELA_PRECO", "TIPO_QTDE_NEGOCIADA", "SEQUENCIAL_TABELA_PRECO",
                                        p.FieldByName("SEQUENCIAL_TABELA_PRECO").Value())
                          .toString();
            if (negociada == "P") r.PESO_MINIMO_LIBERACAO = Numero(p.FindField("QUANTIDADE_PREVISTA"));
            if (negociada == "I")
                r.PESO_MINIMO_LIBERACAO = Numero(item.FindField("QUANTIDADE_ITEM_FATOR") ? item.FindField("QUANTIDADE_ITEM_FATOR")
                                                                                         : item.FindField("QUANTIDADE"));
            r.SEQUENCIAL_CONDICAO_PAGAMENTO = Numero(p.FindField("SEQUENCIAL_CONDICAO_PAGAMENTO"));
            r.CODIGO_CONDICAO_PAGAMENTO = p.FieldByName("CODIGO_CONDICAO_PAGAMENTO").AsString();
            r.SEQUENCIAL_ITEM_PEDIDO = item.FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsFloat();
            lista.B_NovoClick(lista.B_Novo);
        }
    } catch (...) {
        conclui();
        throw;
    }
    conclui();
}
