// The store-network distribution of an order: the flag, the grid of quantities per store column
// and its checks, and the hand-over to the store picker.
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "sales/editor/U_DigitacaoPedidoDetalhesRedeLojas.h"

namespace {

constexpr int kColunas = 50;
const char* const kExcedeQuantidade =
    "Operação não permitida! A quantidade total distribuída não pode ultrapassar a quantidade do pedido. Por favor verifique.";

std::string SqlItemDistribuicao() {
    std::string lojas, nomes, juncoes, total;
    for (int n = 1; n <= kColunas; ++n) {
        const std::string s = std::to_string(n);
        lojas += "       D.CODIGO_CLIENTE_" + s + ", D.QUANTIDADE_" + s + ",\n";
        nomes += "       C" + s + ".NOME_FANTAZIA NOME_FANTASIA_" + s + ",\n";
        juncoes += "  LEFT JOIN ORVEK_FIN.CLIENTE C" + s + " ON C" + s + ".CODIGO_CLIENTE = D.CODIGO_CLIENTE_" + s + "\n";
        total += std::string(n == 1 ? "" : " + ") + "NVL(D.QUANTIDADE_" + s + ", 0)";
    }
    return "SELECT /*PRG# 0263*/ D.ID_PEDIDO_DISTRIBUICAO_REDE, I.SEQUENCIAL_ITEM_PEDIDO,\n" + lojas + nomes + "       " + total +
           " TOTAL_DISTRIBUIDO,\n"
           "       PR.CODIGO_PRODUTO, PR.DESCRICAO,\n"
           "       CASE WHEN I.EXPEDIDO = 1 THEN NVL(NULLIF(I.QUANTIDADE_PESO, 0), I.QUANTIDADE)\n"
           "            WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE * NVL(NULLIF(I.PESO_MEDIO_ESTOQUE, 0), NVL(PR.PESO_LIQUIDO, 0))\n"
           "            ELSE NVL(I.QUANTIDADE, 0) END PESO_ITEM,\n"
           "       CASE WHEN I.EXPEDIDO = 1 THEN NVL(NULLIF(I.QUANTIDADE_EXPEDIDO, 0), I.QUANTIDADE)\n"
           "            WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN NVL(I.QUANTIDADE, 1)\n"
           "            WHEN I.QUANTIDADE / NVL(NULLIF(NVL(NULLIF(I.PESO_MEDIO_ESTOQUE, 0), PR.PESO_LIQUIDO), 0), 1) >= 1\n"
           "              THEN I.QUANTIDADE / NVL(NULLIF(NVL(NULLIF(I.PESO_MEDIO_ESTOQUE, 0), PR.PESO_LIQUIDO), 0), 1)\n"
           "            ELSE 1 END QUANTIDADE_ITEM,\n"
           "       I.QUANTIDADE,\n"
           "       DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', 'UN', 'P', 'KG') TIPO_UNIDADE_MEDIDA\n"
           "  FROM ORVEK_VEN.ITEM_PEDIDO I\n"
           "  LEFT JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
           "  LEFT JOIN ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE D ON D.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO\n" +
           juncoes + " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n ORDER BY I.SEQUENCIAL_ITEM_PEDIDO";
}

std::string SqlModificaDistribuicao() {
    std::string s = "UPDATE ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE SET ";
    for (int n = 1; n <= kColunas; ++n)
        s += std::string(n == 1 ? "" : ", ") + "QUANTIDADE_" + std::to_string(n) + " = :QUANTIDADE_" + std::to_string(n);
    return s + " WHERE ID_PEDIDO_DISTRIBUICAO_REDE = :OLD_ID_PEDIDO_DISTRIBUICAO_REDE";
}

void Executa(const std::string& texto, const core::Variant& pedido) {
    db::Query q("Data_Base");
    q.SQL().setText(texto);
    q.ParamByName("SEQUENCIAL_PEDIDO") = pedido;
    q.ExecSQL();
}

}  // namespace

void TF_DigitacaoPedidoDetalhe::AbreDistribuicao() {
    if (Q_ItemDistribuicaoRede.SQL().text().empty()) {
        Q_ItemDistribuicaoRede.SQL().setText(SqlItemDistribuicao());
        UPD_ItemDistribuicaoRede.ModifySQL.setText(SqlModificaDistribuicao());
    }
    Q_ItemDistribuicaoRede.Close();
    Q_ItemDistribuicaoRede.ParamByName("SEQUENCIAL_PEDIDO") = Pedido().FieldByName("SEQUENCIAL_PEDIDO").Value();
    Q_ItemDistribuicaoRede.Open();
}

void TF_DigitacaoPedidoDetalhe::ckbDistribuicaoRedeClick() {
    if (!ckbDistribuicaoRede->Enabled()) return;
    if (editando()) Pedido().FieldByName("DISTRIBUICAO_REDE") = core::Variant(ckbDistribuicaoRede->Checked() ? 1 : 0);
    if (ckbDistribuicaoRede->Checked()) {
        tsDistribuicao->SetTabVisible(true);
        AbreDistribuicao();
    } else {
        Q_ItemDistribuicaoRede.Close();
        tsDistribuicao->SetTabVisible(false);
    }
}

void TF_DigitacaoPedidoDetalhe::btnDestinosClick() {
    if (editando()) GravaEEdita();
    auto* picker = ui::CreateForm<TF_DigitacaoPedidoDetalhesRedeLojas>(this);
    F_DigitacaoPedidoDetalhesRedeLojas = picker;
    try {
        picker->ShowModal();
    } catch (...) {
        F_DigitacaoPedidoDetalhesRedeLojas = nullptr;
        picker->Free();
        AtualizaGradeDistribuicao();
        throw;
    }
    F_DigitacaoPedidoDetalhesRedeLojas = nullptr;
    picker->Free();
    AtualizaGradeDistribuicao();
}

void TF_DigitacaoPedidoDetalhe::AtualizaDistribuicaoRedeItens() {
    const core::Variant pedido = Pedido().FieldByName("SEQUENCIAL_PEDIDO").Value();
    Executa("BEGIN\n"
            "  MERGE INTO ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE D\n"
            "  USING (SELECT SEQUENCIAL_ITEM_PEDIDO FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO) I\n"
            "     ON (D.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO)\n"
            "   WHEN NOT MATCHED THEN INSERT (ID_PEDIDO_DISTRIBUICAO_REDE, SEQUENCIAL_ITEM_PEDIDO)\n"
            "        VALUES (ORVEK_VEN.SQ_PEDIDO_DISTRIBUICAO_REDE.NEXTVAL, I.SEQUENCIAL_ITEM_PEDIDO);\n"
            "  COMMIT;\n"
            "END;",
            pedido);
    db::Query situacao("Data_Base");
    situacao.SQL().setText("SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
    situacao.ParamByName("SEQUENCIAL_PEDIDO") = pedido;
    situacao.Open();
    if (!situacao.IsEmpty() && situacao.Fields(0).AsString() == "C") return;
    std::string copia = "UPDATE ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE SET ";
    for (int n = 1; n <= kColunas; ++n) {
        const std::string c = "CODIGO_CLIENTE_" + std::to_string(n);
        copia += std::string(n == 1 ? "" : ",\n ") + c + " = (SELECT MAX(D2." + c +
                 ") FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE D2, ORVEK_VEN.ITEM_PEDIDO I2"
                 " WHERE D2.SEQUENCIAL_ITEM_PEDIDO = I2.SEQUENCIAL_ITEM_PEDIDO AND I2.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)";
    }
    copia += "\n WHERE SEQUENCIAL_ITEM_PEDIDO IN (SELECT SEQUENCIAL_ITEM_PEDIDO FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)";
    Executa("BEGIN\n" + copia + ";\n  COMMIT;\nEND;", pedido);
}

void TF_DigitacaoPedidoDetalhe::AtualizaGradeDistribuicao() {
    AtualizaDistribuicaoRedeItens();
    AbreDistribuicao();
    ui::GridBand* distribuicao = cxGridDistribuicaoRede->Bands(1);
    for (int n = 1; n <= kColunas; ++n)
        cxGridDistribuicaoRede->ColumnByFieldName("QUANTIDADE_" + std::to_string(n))->SetVisible(false);
    distribuicao->SetVisible(false);
    int mostradas = 0;
    if (!Q_ItemDistribuicaoRede.IsEmpty()) {
        for (int n = 1; n <= kColunas; ++n) {
            const std::string s = std::to_string(n);
            db::Field& loja = Q_ItemDistribuicaoRede.FieldByName("CODIGO_CLIENTE_" + s);
            if (loja.IsNull()) continue;
            ui::GridColumn* coluna = cxGridDistribuicaoRede->ColumnByFieldName("QUANTIDADE_" + s);
            coluna->SetCaption(loja.AsString() + "\r" + Q_ItemDistribuicaoRede.FieldByName("NOME_FANTASIA_" + s).AsString().substr(0, 11));
            coluna->SetWidth(80);
            coluna->SetVisible(true);
            ++mostradas;
        }
    }
    if (mostradas > 0) distribuicao->SetVisible(true);
}

double TF_DigitacaoPedidoDetalhe::calculaTotalDistribuido(const core::Variant& valor, int coluna) {
    if (!Q_ItemDistribuicaoRede.Active() || Q_ItemDistribuicaoRede.IsEmpty()) return 0;
    // Fifty stores' quantities summed exactly, so a distribution equal to the item's quantity is
    // not taken for more.
    core::Currency total;
    for (int n = 1; n <= kColunas; ++n) {
        if (n == coluna) {
            if (!valor.isNullOrEmpty()) total += valor.toCurrency();
            continue;
        }
        total += Q_ItemDistribuicaoRede.FieldByName("QUANTIDADE_" + std::to_string(n)).AsCurrency();
    }
    return total.toDouble();
}

void TF_DigitacaoPedidoDetalhe::Q_ItemDistribuicaoRedeBeforePost() {
    core::Currency soma;
    for (int n = 1; n <= kColunas; ++n) soma += Q_ItemDistribuicaoRede.FieldByName("QUANTIDADE_" + std::to_string(n)).AsCurrency();
    if (Q_ItemDistribuicaoRede.FieldByName("QUANTIDADE").AsCurrency() < soma) {
        ui::MessageDlg(kExcedeQuantidade, ui::MsgDlgType::Error, ui::mbOK);
        throw core::Abort();
    }
    Q_ItemDistribuicaoRede.FieldByName("TOTAL_DISTRIBUIDO") = core::Variant(soma.toDouble());
}

void TF_DigitacaoPedidoDetalhe::Q_ItemDistribuicaoRedeAfterPost() {
    Q_ItemDistribuicaoRede.ApplyUpdates();
    Q_ItemDistribuicaoRede.CommitUpdates();
}

void TF_DigitacaoPedidoDetalhe::PostaDistribuicao() {
    if (Q_ItemDistribuicaoRede.Active() && Q_ItemDistribuicaoRede.State() == db::DataSetState::Edit) Q_ItemDistribuicaoRede.Post();
}

// Bound from the constructor: the cell checks of the 50 quantity columns, the grid's columns
// and the query's events.
void MontaGradeDistribuicao(TF_DigitacaoPedidoDetalhe& e) {
    ui::Grid* g = e.cxGridDistribuicaoRede;
    ui::GridBand* fixa = g->AddBand("bandProduto", "");
    ui::GridBand* distribuicao = g->AddBand("bandDistribuicao", "Distribuição");
    struct Fixa {
        const char* campo;
        const char* titulo;
        int largura;
    };
    for (const Fixa& f : {Fixa{"CODIGO_PRODUTO", "Produto", 61}, Fixa{"DESCRICAO", "Descrição", 205}, Fixa{"QUANTIDADE_ITEM", "Qtde", 74},
                          Fixa{"PESO_ITEM", "Peso", 78}, Fixa{"TIPO_UNIDADE_MEDIDA", "Und.", 29},
                          Fixa{"TOTAL_DISTRIBUIDO", "Total   Distribuido", 84}}) {
        ui::GridColumn* c = g->AddColumn(std::string("col") + f.campo, f.campo, f.titulo, f.largura);
        c->SetBand(fixa);
        c->ReadOnly = true;
    }
    ui::GridColumn* id = g->AddColumn("colID_PEDIDO_DISTRIBUICAO_REDE", "ID_PEDIDO_DISTRIBUICAO_REDE", "", 40);
    id->SetBand(distribuicao);
    id->SetVisible(false);
    for (int n = 1; n <= kColunas; ++n) {
        ui::GridColumn* c = g->AddColumn("colQUANTIDADE_" + std::to_string(n), "QUANTIDADE_" + std::to_string(n), "", 100);
        c->SetBand(distribuicao);
        c->SetVisible(false);
    }
    e.Q_ItemDistribuicaoRede.Name = "Q_ItemDistribuicaoRede";
    e.Q_ItemDistribuicaoRede.CachedUpdates = true;
    e.Q_ItemDistribuicaoRede.UpdateObject = &e.UPD_ItemDistribuicaoRede;
    e.UPD_ItemDistribuicaoRede.SetDataSet(&e.Q_ItemDistribuicaoRede);
    e.Q_ItemDistribuicaoRede.AfterOpen = [&e](db::DataSet& q) {
        q.FieldByName("TOTAL_DISTRIBUIDO").DisplayFormat = "###,###0.000";
        q.FieldByName("PESO_ITEM").DisplayFormat = "###,###0.000";
        q.FieldByName("QUANTIDADE_ITEM").DisplayFormat = "###,##0.#";
        const bool aberto = e.Pedido().FieldByName("FECHADO").AsInteger() != 1;
        for (int n = 1; n <= kColunas; ++n) {
            db::Field& f = q.FieldByName("QUANTIDADE_" + std::to_string(n));
            f.ReadOnly = !aberto;
            f.OnValidate = [&e, n](db::Field& campo) {
                if (core::Currency::fromDouble(e.calculaTotalDistribuido(campo.Value(), n)) >
                    e.Q_ItemDistribuicaoRede.FieldByName("QUANTIDADE").AsCurrency())
                    throw core::Exception(kExcedeQuantidade);
            };
        }
    };
    e.Q_ItemDistribuicaoRede.BeforePost = [&e](db::DataSet&) { e.Q_ItemDistribuicaoRedeBeforePost(); };
    e.Q_ItemDistribuicaoRede.AfterPost = [&e](db::DataSet&) { e.Q_ItemDistribuicaoRedeAfterPost(); };
}
