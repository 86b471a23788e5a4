// The order editor's discounts (tab "&Descontos") and the planned mix quantity with its
// calculation of the items' minimum prices.
#include <cfenv>
#include <cmath>

#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"

namespace {

// What the agent may grant the client under the order's company, charge species and payment
// condition; the Suframa rate of the client's state for the order's category.
const char* const kDescontos =
    "SELECT /*PRG#270*/ R.DESCONTO_PROMOCIONAL desconto_promocional, R.DESCONTO_CONCEDIDO desconto_concedido,\n"
    "       R.DESCONTO_ESPECIAL desconto_especial, C.PERMITIR_DESCONTO_ESPECIAL cliente_permite_especial,\n"
    "       orvek_ven.pkg_condicao_desconto.desconto_promocional(:codigo_empresa, :codigo_representante, :codigo_cliente, :especie_cobranca, :condicao_pagamento) valor_desconto_promocional,\n"
    "       orvek_ven.pkg_condicao_desconto.desconto_promocional_ate(:codigo_empresa, :codigo_representante, :codigo_cliente, :especie_cobranca, :condicao_pagamento) desconto_promocional_ate,\n"
    "       orvek_ven.pkg_condicao_desconto.desconto_especial(:codigo_empresa, :codigo_representante, :codigo_cliente, :especie_cobranca, :condicao_pagamento) valor_desconto_especial,\n"
    "       orvek_ven.pkg_condicao_desconto.desconto_especial_ate(:codigo_empresa, :codigo_representante, :codigo_cliente, :especie_cobranca, :condicao_pagamento) desconto_especial_ate,\n"
    "       orvek_ven.pkg_condicao_desconto.desconto_financeiro(:codigo_empresa, :codigo_representante, :codigo_cliente, :especie_cobranca, :condicao_pagamento) desconto_financeiro,\n"
    "       orvek_ven.pkg_condicao_desconto.desconto_financeiro_ate(:codigo_empresa, :codigo_representante, :codigo_cliente, :especie_cobranca, :condicao_pagamento) desconto_financeiro_ate,\n"
    "       C.SUFRAMA suframa, C.DATA_VALIDADE_SUFRAMA Data_Validade_Suframa,\n"
    "       (SELECT MAX(G.DESCONTO_SUFRAMA) FROM ORVEK_VEN.ITEM_GRUPO_ICMS G\n"
    "         WHERE G.SEQUENCIAL_CATEGORIA_PEDIDO = :sequencial_categoria_Pedido AND G.DESTINO = E.CODIGO_REGIAO_UF) aliquota_suframa\n"
    "  FROM ORVEK_FIN.REPRESENTANTE R, ORVEK_MAT.ESTADO E, ORVEK_FIN.CLIENTE C\n"
    " WHERE R.CODIGO_REPRESENTANTE = :codigo_representante AND C.CODIGO_CLIENTE = :codigo_cliente AND C.UF = E.UF";

// The nearest integer, ties to even.
double ArredondaPar(double valor) {
    const int modo = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(valor);
    std::fesetround(modo);
    return r;
}

}  // namespace

void TF_DigitacaoPedidoDetalhe::MontaDescontos() {
    db::DataSource* ds = Lista().FontePedidos();
    // Shown by the discount display when the agent may grant something.
    TabSheet1->SetTabVisible(false);
    auto linha = [&](const char* rotulo, const char* texto, const char* edit, const char* coluna, const char* pct, int y, ui::Label** l,
                     ui::DBEdit** e, ui::Label** p) {
        *l = new ui::Label(this, TabSheet1, rotulo, texto);
        (*l)->SetBounds(8, y + 3, 140, 16);
        *e = new ui::DBEdit(this, TabSheet1, edit);
        (*e)->SetBounds(150, y, 80, 20);
        (*e)->SetDataSource(ds);
        (*e)->SetDataField(coluna);
        *p = new ui::Label(this, TabSheet1, pct, "%");
        (*p)->SetBounds(234, y + 3, 16, 16);
    };
    linha("Label14", "Desconto Promocional", "DBEdit2", "DESCONTO_PROMOCIONAL", "Label19", 12, &Label14, &DBEdit2, &Label19);
    Label34 = new ui::Label(this, TabSheet1, "Label34", "* Desconto referênte ao Suframa");
    Label34->SetBounds(256, 15, 220, 16);
    Label34->SetFontColor(QColor(0, 0, 0x80));
    Label34->SetFontBold(true);
    Label34->SetVisible(false);
    linha("Label15", "Desconto Especial", "DBEdit7", "DESCONTO_ESPECIAL", "Label21", 40, &Label15, &DBEdit7, &Label21);
    linha("Label16", "Desconto Financeiro", "DBEdit8", "DESCONTO_DUPLICATA", "Label22", 68, &Label16, &DBEdit8, &Label22);

    lblQuantidadePrevista = new ui::Label(this, gbQtdeNegociadaMixProduto, "lblQuantidadePrevista", "Quantidade Prevista");
    lblQuantidadePrevista->SetBounds(8, 8, 120, 16);
    lblRestante = new ui::Label(this, gbQtdeNegociadaMixProduto, "lblRestante", "Restante");
    lblRestante->SetBounds(232, 8, 60, 16);
    DBText9 = new ui::DBEdit(this, gbQtdeNegociadaMixProduto, "DBText9");
    DBText9->SetBounds(232, 24, 80, 20);
    DBText9->SetDataSource(ds);
    DBText9->SetDataField("RESTANTE_MIX_PRODUTO");
    DBText9->SetReadOnly(true);
    DBText9->SetFontColor(QColor(0, 0, 0x80));
    DBText9->SetFontBold(true);
    btnCalcular->SetHint("Calcula Preço Mínimo para os itens do pedido");
    btnCalcular->SetFontColor(QColor(0, 0, 0x80));
    btnCalcular->SetFontBold(true);
    edtQuantidadePrevista->OnExit = [this] { edtQuantidadePrevistaExit(); };
    btnCalcular->OnClick = [this] { btnCalcularClick(); };
}

void TF_DigitacaoPedidoDetalhe::Visualiza_Descontos() {
    db::Query& p = Pedido();
    db::Query q("Data_Base");
    q.SQL().setText(kDescontos);
    q.ParamByName("codigo_representante") = p.FieldByName("CODIGO_REPRESENTANTE").Value();
    q.ParamByName("codigo_cliente") = p.FieldByName("CODIGO_CLIENTE").Value();
    q.ParamByName("codigo_empresa") = p.FieldByName("CODIGO_EMPRESA").Value();
    q.ParamByName("especie_cobranca") = p.FieldByName("ID_ESPECIE_COBRANCA").Value();
    q.ParamByName("condicao_pagamento") = p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value();
    q.ParamByName("sequencial_categoria_Pedido") = p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").Value();
    q.Open();
    // A missing row reads as nulls: numbers 0.
    auto num = [&](const char* c) { return q.IsEmpty() ? 0.0 : q.FieldByName(c).AsFloat(); };
    auto valor = [&](const char* c) { return q.IsEmpty() ? core::Variant() : q.FieldByName(c).Value(); };

    promocional_ate = num("desconto_promocional_ate");
    especial_ate = num("desconto_especial_ate");
    financeiro_ate = num("desconto_financeiro_ate");
    cabecalho_.promocional_ate = promocional_ate;
    cabecalho_.especial_ate = especial_ate;
    cabecalho_.financeiro_ate = financeiro_ate;

    const core::Variant suframa = valor("suframa"), validade = valor("Data_Validade_Suframa"),
                        emissao = p.FieldByName("DATA_EMISSAO").Value();
    const bool suframaValida = !suframa.isNullOrEmpty() &&
                               !(emissao.isNullOrEmpty() || validade.isNullOrEmpty() ||
                                 emissao.toDateTime().value > validade.toDateTime().value);
    const bool especialPermitido = num("cliente_permite_especial") == 1 && num("desconto_especial") == 1;
    if (num("desconto_promocional") != 1 && num("valor_desconto_promocional") <= 0 && num("desconto_concedido") != 1 &&
        num("desconto_financeiro") <= 0 && !suframaValida && !especialPermitido) {
        TabSheet1->SetTabVisible(false);
        return;
    }
    TabSheet1->SetTabVisible(true);

    // An invoiced order keeps its discounts; the edits still follow the agent's rights.
    const bool grava = p.FieldByName("SITUACAO").AsString() != "F";
    auto escreve = [&](const char* coluna, const core::Variant& v) {
        if (!grava) return;
        if (!editando()) p.Edit();
        p.FieldByName(coluna) = v;
    };
    auto mostra = [](std::initializer_list<ui::Control*> cs, bool visivel) {
        for (ui::Control* c : cs) c->SetVisible(visivel);
    };

    if (suframaValida) {
        mostra({Label14, DBEdit2, Label34}, true);
        DBEdit2->SetEnabled(false);
        // No rate for the category and state: no discount, written as 0 (a null would reach
        // the invoice as a missing discount).
        escreve("DESCONTO_PROMOCIONAL", core::Variant(num("aliquota_suframa")));
    } else if (num("desconto_promocional") != 1) {
        mostra({Label14, DBEdit2, Label19}, false);
        escreve("DESCONTO_PROMOCIONAL", core::Variant(0.0));
    } else {
        mostra({Label14, DBEdit2, Label19}, true);
        DBEdit2->SetEnabled(true);
    }
    if (num("valor_desconto_promocional") > 0) {
        escreve("DESCONTO_PROMOCIONAL", core::Variant(num("valor_desconto_promocional")));
        mostra({Label14, DBEdit2, Label19}, true);
        DBEdit2->SetEnabled(false);
    }

    if (num("desconto_concedido") != 1) {
        mostra({Label16, DBEdit8, Label22}, false);
        escreve("DESCONTO_DUPLICATA", core::Variant(0.0));
    } else {
        mostra({Label16, DBEdit8, Label22}, true);
    }
    if (num("desconto_financeiro") > 0) {
        escreve("DESCONTO_DUPLICATA", core::Variant(num("desconto_financeiro")));
        mostra({Label16, DBEdit8, Label22}, true);
        DBEdit8->SetEnabled(false);
    }

    if (!especialPermitido) {
        mostra({Label15, DBEdit7, Label21}, false);
        escreve("DESCONTO_ESPECIAL", core::Variant(0.0));
    } else {
        mostra({Label15, DBEdit7, Label21}, true);
    }
    if (num("valor_desconto_especial") > 0) {
        escreve("DESCONTO_ESPECIAL", core::Variant(num("valor_desconto_especial")));
        mostra({Label15, DBEdit7, Label21}, true);
        DBEdit7->SetEnabled(false);
    }
}

double TF_DigitacaoPedidoDetalhe::TotalQuantidadeItens() {
    if (!Q_Item_Pedido.Active() || Q_Item_Pedido.IsEmpty()) return 0;
    if (db::Field* f = Q_Item_Pedido.FindField("TOTAL_QUANTIDADE_ITEM")) return f->AsFloat();
    return 0;
}

void TF_DigitacaoPedidoDetalhe::edtQuantidadePrevistaExit() {
    if (!Lista().vExibirQtdeNegociadaMixProduto) return;
    db::Query& p = Pedido();
    if (p.State() == db::DataSetState::Browse) p.Edit();
    // Taken exactly: the remainder is written back.
    const core::Currency restante =
        p.FieldByName("QUANTIDADE_PREVISTA").AsCurrency() - core::Currency::fromDouble(ArredondaPar(TotalQuantidadeItens()));
    p.FieldByName("RESTANTE_MIX_PRODUTO") = core::Variant(restante < core::Currency() ? 0.0 : restante.toDouble());
    QuantidadePrevista_OK = p.FieldByName("QUANTIDADE_PREVISTA").AsFloat() > 0;
    // A new order with a complete header goes straight on to its first item.
    if (inserindo() && Agente_OK && Cliente_OK && Categoria_OK && DataEntrega_OK && TabelaPreco_OK && CondicaoPagamento_OK &&
        EspeciePagamento_OK && NotaDevolucao_Ok && p.FieldByName("QUANTIDADE_PREVISTA").AsFloat() > 0)
        if (auto* adiciona = Find<ui::Control>("B_Adiciona")) adiciona->Click();
    CarregaPrecoMinimoGrid();
}

void TF_DigitacaoPedidoDetalhe::btnCalcularClick() {
    if (!btnCalcular->Enabled()) return;
    db::Query& p = Pedido();
    auto gravaCabecalho = [&] {
        if (alterarPedido())
            Grava();
        else
            p.Cancel();
        if (p.State() == db::DataSetState::Browse) p.Edit();
    };
    if (p.FieldByName("RESTANTE_MIX_PRODUTO").AsFloat() > 0) {
        if (ui::MessageDlg("ATENÇÃO! A Quantidade Prevista Negociada não foi atingida. Deseja atualizar a quantidade prevista e "
                           "prosseguir?\n(Obs: O Valor Unitário Mínimo será calculado com base na nova quantidade prevista).",
                           ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
            return;
        if (editando()) {
            modifica_item() = true;
            gravaCabecalho();
        }
        if (p.State() == db::DataSetState::Browse) p.Edit();
        p.FieldByName("QUANTIDADE_PREVISTA") = core::Variant(ArredondaPar(TotalQuantidadeItens()));
        p.FieldByName("RESTANTE_MIX_PRODUTO") = core::Variant(0.0);
    }
    if (editando()) {
        modifica_item() = false;
        gravaCabecalho();
    }
    if (cxGridItens->CanFocus()) cxGridItens->SetFocus();
    if (Q_Item_Pedido.CachedUpdates) Q_Item_Pedido.CancelUpdates();
    const double quantidadeTotal = TotalQuantidadeItens();
    Q_Item_Pedido.DisableControls();
    try {
        for (Q_Item_Pedido.First(); !Q_Item_Pedido.Eof(); Q_Item_Pedido.Next()) {
            auto item = [&](const char* c) { return Q_Item_Pedido.FieldByName(c).Value(); };
            auto campanha = [&] {
                db::Field* f = Q_Item_Pedido.FindField("ID_CAMPANHA_FIFO");
                return f ? f->Value() : core::Variant();
            };
            AbrePrecoTabela(p.FieldByName("SEQUENCIAL_TABELA_PRECO").Value(), item("SEQUENCIAL_PRODUTO"),
                            Lista().Empresa().FieldByName("CODIGO_EMPRESA").Value(), p.FieldByName("CODIGO_CLIENTE").Value(),
                            p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value(), p.FieldByName("DATA_EMISSAO").Value(),
                            core::Variant(sequencial_linha), p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value(),
                            p.FieldByName("CODIGO_REPRESENTANTE").Value(), p.FieldByName("ID_ESPECIE_COBRANCA").Value(),
                            p.FieldByName("ID_SECAO_COMERCIAL").Value(), core::Variant(0.0), core::Variant(quantidadeTotal),
                            item("SEQUENCIAL_ITEM_PEDIDO"), campanha());
            const bool temPreco = Q_PPL_TABELA_PRECO.Active() && !Q_PPL_TABELA_PRECO.IsEmpty();
            const double minimo = temPreco ? Q_PPL_TABELA_PRECO.FieldByName("PRECO_MINIMO").AsFloat() : 0;
            if (minimo > 0) {
                // No posting rules: the minimum for the whole order's quantity is the price.
                ExecutaComando(
                    "UPDATE ORVEK_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = :VALOR_UNITARIO, PESO_MINIMO_NEGOCIADO = :PESO_MINIMO_NEGOCIADO,"
                    " VALOR_UNITARIO_TABELA = :VALOR_UNITARIO_TABELA, VALOR_UNITARIO_MINIMO = :VALOR_UNITARIO_MINIMO"
                    " WHERE SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO",
                    {{"VALOR_UNITARIO", core::Variant(minimo)},
                     {"PESO_MINIMO_NEGOCIADO", Q_PPL_TABELA_PRECO.FieldByName("PESO_MINIMO_NEGOCIADO").Value()},
                     {"VALOR_UNITARIO_TABELA", Q_PPL_TABELA_PRECO.FieldByName("PRECO_MINIMO_TABELA").Value()},
                     {"VALOR_UNITARIO_MINIMO", core::Variant(minimo)},
                     {"SEQUENCIAL_ITEM_PEDIDO", item("SEQUENCIAL_ITEM_PEDIDO")}});
            }
            if (Q_Item_Pedido.CachedUpdates) Q_Item_Pedido.CancelUpdates();
        }
    } catch (...) {
        Q_Item_Pedido.EnableControls();
        throw;
    }
    Q_Item_Pedido.EnableControls();
    AbreItens();
}
