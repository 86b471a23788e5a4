// The order editor's item posting rules: every post of the item query runs these checks in
// order (the first broken one shows its message and aborts the post, leaving the row in the
// item editor) and derives the product key, the table prices, the shipped state and the unit
// code. The item's change is added to the order's total only once every check has passed, so
// a refused post never inflates the total the next checks read.
#include <cmath>

#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe_ItensProduto.h"

namespace {

[[noreturn]] void Aborta() { throw core::Abort(); }

void Aviso(const std::string& texto) { ui::MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK); }
void Erro(const std::string& texto) { ui::MessageDlg(texto, ui::MsgDlgType::Error, ui::mbOK); }

void Foca() {
    if (itens_produto::Visivel()) itens_produto::FocaEditAposMensagem();
}

// "%.4F" of the messages: four fixed decimals in the platform's number format.
std::string Quatro(double valor) { return core::FloatToStrF(valor, 4, false); }

double r4(double x) { return ArredondaValor(4, x); }
double r2(double x) { return ArredondaValor(2, x); }
double t4(double x) { return TruncaCasasDecimais(4, x); }

// Totals are added and subtracted as the decimals they hold: two binary totals leave a residue
// that the rounding could push across a half. A total past any money column (a quantity typed
// beyond its column, which the database refuses on writing) is carried as it is.
bool Dinheiro(double x) { return std::fabs(x) < 1e14; }
double Soma(double a, double b) {
    if (!Dinheiro(a) || !Dinheiro(b)) return a + b;
    return (core::Currency::fromDouble(a) + core::Currency::fromDouble(b)).toDouble();
}
double Diferenca(double a, double b) { return Soma(a, -b); }

// The item row carries the unit as the query shows it ('UN', 'KG') or as stored ('U', 'P').
bool PorUnidade(const std::string& tipo) { return tipo == "U" || tipo == "UN"; }
bool PorPeso(const std::string& tipo) { return tipo == "P" || tipo == "KG"; }

bool Difere(const db::Field& campo) { return !(campo.Value() == campo.OldValue()); }

}  // namespace

void TF_DigitacaoPedidoDetalhe::Q_Item_PedidoBeforePost() {
    db::Query& item = Q_Item_Pedido;
    db::Query& p = Pedido();
    auto i = [&](const char* c) -> db::Field& { return item.FieldByName(c); };
    auto o = [&](const char* c) -> db::Field& { return p.FieldByName(c); };
    const bool novo = item.State() == db::DataSetState::Insert;
    const bool alterando = item.State() == db::DataSetState::Edit;
    const bool reFaturamento = lista_.origem == "BO";
    const bool editor = itens_produto::Existe();

    // 1. The item's price table; the order's table is not kept on the item.
    core::Variant vTabela;
    if (i("SEQUENCIAL_TABELA_PRECO").IsNull()) {
        vTabela = o("SEQUENCIAL_TABELA_PRECO").Value();
    } else {
        vTabela = i("SEQUENCIAL_TABELA_PRECO").Value();
        if (vTabela.toDouble() == o("SEQUENCIAL_TABELA_PRECO").AsFloat()) i("SEQUENCIAL_TABELA_PRECO").Clear();
        if (editor && !i("SEQUENCIAL_TABELA_PRECO").IsNull()) itens_produto::validaTabelaPrecoItem();
    }
    // 2. The item editor's averages are read as numbers below, never from its caption.
    // 3.
    if (novo || Difere(i("VALOR_TOTAL"))) vExecutouAtualizacaoLimiteCredCliente = false;
    // 4. Items per order.
    if (limite_itens_pedido > 0 && novo && QuantidadeItensPedido(o("SEQUENCIAL_PEDIDO").Value()) >= limite_itens_pedido) {
        Aviso("Quantidade de itens maior que a quantidade permitida.");
        Foca();
        Aborta();
    }
    // 5.
    if (old_sequencial_produto == 0) old_sequencial_produto = i("SEQUENCIAL_PRODUTO").AsFloat();
    // 6. The shipping form of an item with lots allocated stays.
    if (alterando && Difere(i("MODO_EMBARQUE"))) {
        Q_VerificaExpedicao.Close();
        Q_VerificaExpedicao.ParamByName("SEQUENCIAL_ITEM_PEDIDO") = i("SEQUENCIAL_ITEM_PEDIDO").Value();
        Q_VerificaExpedicao.Open();
        if (!Q_VerificaExpedicao.IsEmpty()) {
            Foca();
            throw core::Exception("Existe Expedição efetuada para este item!\rFaça o estorno para poder alterar a \"Forma de Expedição\"!");
        }
    }
    // 7.
    if (i("QUANTIDADE").AsFloat() <= 0) {
        Aviso("Valor inválido para o campo quantidade.\rValor informado: " + i("QUANTIDADE").AsString());
        Foca();
        Aborta();
    }
    // 8. The product's line must be one of the agent's.
    {
        db::Query q("Data_Base");
        q.SQL().setText(
            "SELECT /*PRG#270*/ l.* FROM ORVEK_VEN.PRODUTO p, ORVEK_VEN.LINHA_REPRESENTANTE l WHERE p.sequencial_linha = l.sequencial_linha"
            " AND l.codigo_representante = :REPRESENTANTE AND p.codigo_produto = :PRODUTO");
        q.ParamByName("REPRESENTANTE") = o("CODIGO_REPRESENTANTE").Value();
        q.ParamByName("PRODUTO") = i("CODIGO_PRODUTO").Value();
        q.Open();
        if (q.IsEmpty()) {
            Aviso("Este produto pertence a uma linha que não está liberada para o agente.\rVerifique as preferências do cadastro do agente.");
            Foca();
            Aborta();
        }
    }
    // 10. (read before 9: without the item editor the averages come from the product's weight)
    db::Query produto("Data_Base");
    produto.SQL().setText(
        "SELECT /*PRG#270*/ P.sequencial_produto SEQUENCIAL, P.PESO_LIQUIDO, M.TIPO_MATERIAL FROM ORVEK_VEN.PRODUTO p, ORVEK_MAT.MATERIAL M"
        " WHERE p.Codigo_Produto = :cod AND m.codigo_material = p.codigo_material");
    produto.ParamByName("cod") = i("CODIGO_PRODUTO").AsString();
    produto.Open();
    if (produto.IsEmpty() ||
        (produto.FieldByName("PESO_LIQUIDO").AsFloat() <= 0 && produto.FieldByName("TIPO_MATERIAL").AsString() != "S")) {
        Aviso("Produto sem Peso Líquido Cadastrado!");
        Foca();
        Aborta();
    }
    i("SEQUENCIAL_PRODUTO") = produto.FieldByName("SEQUENCIAL").Value();
    // 9. Units and weight of the item.
    const std::string tipo = i("TIPO_UNIDADE_MEDIDA").AsString();
    const double quantidade = i("QUANTIDADE").AsFloat();
    const double pesoMedio = i("PESO_MEDIO_ESTOQUE").IsNull() ? produto.FieldByName("PESO_LIQUIDO").AsFloat() : i("PESO_MEDIO_ESTOQUE").AsFloat();
    const double mediaQuantidade = editor ? itens_produto::MediaQuantidade() : (pesoMedio > 0 ? quantidade / pesoMedio : 0);
    const double unidades = PorUnidade(tipo) ? quantidade : mediaQuantidade;
    // 11. The factor quantity.
    double fator;
    if (lista_.vExibirQtdeNegociadaMixProduto != 0) {
        const double prevista = o("QUANTIDADE_PREVISTA").AsFloat();
        fator = quantidade > prevista ? quantidade : prevista;
    } else if (novo || (alterando && Difere(i("QUANTIDADE")))) {
        // A weight item counts its units: the item editor's average as a number.
        const bool pesado = !tipo.empty() && std::string("KG,P").find(tipo) != std::string::npos;
        const double media = editor ? itens_produto::Media() : mediaQuantidade;
        Q_CALCULA_FATOR.Close();
        Q_CALCULA_FATOR.ParamByName("sequencial_tabela_preco") = vTabela;
        Q_CALCULA_FATOR.ParamByName("sequencial_produto") = i("SEQUENCIAL_PRODUTO").Value();
        Q_CALCULA_FATOR.ParamByName("quantidade") = pesado ? media : quantidade;
        Q_CALCULA_FATOR.Open();
        fator = Q_CALCULA_FATOR.FieldByName("quantidade_fator").AsFloat();
        Q_CALCULA_FATOR.Close();
    } else {
        fator = i("QUANTIDADE_ITEM_FATOR").AsFloat();
    }
    // 12.
    AbrePrecoTabela(vTabela, i("SEQUENCIAL_PRODUTO").Value(), lista_.Empresa().FieldByName("CODIGO_EMPRESA").Value(),
                    o("CODIGO_CLIENTE").Value(), o("SEQUENCIAL_CONDICAO_PAGAMENTO").Value(), o("DATA_EMISSAO").Value(), sequencial_linha,
                    o("SEQUENCIAL_REGIAO_VENDA").Value(), o("CODIGO_REPRESENTANTE").Value(), o("ID_ESPECIE_COBRANCA").Value(),
                    o("ID_SECAO_COMERCIAL").Value(), 0, fator, i("SEQUENCIAL_ITEM_PEDIDO").Value(), i("ID_CAMPANHA_FIFO").Value());
    db::Query& ppl = Q_PPL_TABELA_PRECO;
    auto preco = [&](const char* c) { return ppl.IsEmpty() ? 0.0 : ppl.FieldByName(c).AsFloat(); };
    // 13.
    if (ppl.IsEmpty() || ppl.FieldByName("VENDA_LIBERADA").AsInteger() != 1) {
        Foca();
        Aviso("Este produto não está liberado na tabela de preço ! ");
        Aborta();
    }
    // 14. A FIFO campaign's price is the floor. Refused like any other minimum price: what the
    // user typed stays, and the focus goes to the unit price, where the correction is typed.
    const bool comCampanha = i("ID_CAMPANHA_FIFO").AsFloat() > 0;
    double vPrecoFifo = 0;
    if (i("CODIGO_PRODUTO").AsFloat() > 0 && comCampanha) {
        vPrecoFifo = preco("PRECO_FIFO");
        if (vPrecoFifo > 0 && r4(vPrecoFifo) > r4(i("VALOR_UNITARIO").AsFloat())) {
            Aviso("Valor unitário não pode ser menor que o valor cadastrado na Campanha Fifo (R$ " + Quatro(vPrecoFifo) + " ) !");
            itens_produto::Foca("DBEdit3");
            Aborta();
        }
    }
    // 15. Minimum prices.
    const double unitario = i("VALOR_UNITARIO").AsFloat();
    auto falhaPreco = [&](double valor) {
        Aviso("Valor unitário não pode ser menor que " + Quatro(valor) + " !");
        itens_produto::Foca("DBEdit3");
        Aborta();
    };
    const double liberado = preco("PRECO_LIBERADO");
    const core::Variant pesoNegociado = ppl.IsEmpty() ? core::Variant() : ppl.FieldByName("PESO_MINIMO_NEGOCIADO").Value();
    const bool abaixoTabela = lista_.Parametros().Active() && lista_.Parametros().FindField("ITEM_PEDIDO_ABAIXO_TABELA") &&
                              lista_.Parametros().FieldByName("ITEM_PEDIDO_ABAIXO_TABELA").AsInteger() != 0;
    if (abaixoTabela) {
        i("VALOR_UNITARIO_TABELA") = preco("PRECO_MINIMO_TABELA");
    } else if (p.FindField("CONDICAO_DESCONTO_ACRESCER") && o("CONDICAO_DESCONTO_ACRESCER").AsInteger() == 1) {
        if (liberado > 0) {
            i("PESO_MINIMO_NEGOCIADO") = pesoNegociado;
            if (r4(liberado) > r4(t4(unitario)) && !comCampanha) falhaPreco(r4(liberado));
        } else if (r4(preco("PRECO_ACORDO")) > r4(t4(unitario)) && !comCampanha) {
            falhaPreco(r4(preco("PRECO_ACORDO")));
        }
    } else if (RetornaConfiguracao("UTILIZA_TABELA_PRECO").toInt64() == 1) {
        const double base = preco("TABELA_PRECO_BASE");
        if (base != 0) {
            if (ppl.FieldByName("SEQUENCIAL_PRODUTO_BASE").IsNull()) {
                Aviso("O Produto " + i("CODIGO_PRODUTO").AsString() + " não está informado na Tabela Base " +
                      ppl.FieldByName("NUMERO_TABELA_BASE").AsString() + " .Verifique!");
                itens_produto::Foca("Codigo_Produto");
                Aborta();
            }
            if (r4(preco("PRECO_BASE")) > r4(t4(unitario))) {
                if (liberado > 0) {
                    i("PESO_MINIMO_NEGOCIADO") = pesoNegociado;
                    if (r4(t4(liberado)) > r4(t4(unitario)) && !comCampanha) falhaPreco(r4(t4(liberado)));
                } else {
                    const double promocao = preco("PRECO_PROMOCAO");
                    if (promocao > 0 && r4(promocao) > r4(unitario) && !comCampanha) falhaPreco(r4(promocao));
                    if (r4(preco("PRECO_TABELA")) > r4(t4(unitario)) && !comCampanha) falhaPreco(r4(preco("PRECO_TABELA")));
                }
            }
            i("PESO_MINIMO_NEGOCIADO") = pesoNegociado;
            i("VALOR_UNITARIO_TABELA") = preco("PRECO_MINIMO_TABELA");
            i("VALOR_UNITARIO_MINIMO") = preco("PRECO_MINIMO");
        } else {
            if (r4(preco("PRECO_MINIMO")) > r4(unitario) && !comCampanha) falhaPreco(r4(preco("PRECO_MINIMO")));
            i("VALOR_UNITARIO_TABELA") = preco("PRECO_MINIMO_TABELA");
            i("PESO_MINIMO_NEGOCIADO") = pesoNegociado;
            i("VALOR_UNITARIO_MINIMO") = preco("PRECO_MINIMO");
        }
        // 16.
        ValidaPrecoMaximo(r4(unitario), r4(preco("PRECO_TABELA")), r4(liberado), r4(preco("PRECO_MAXIMO")));
    }
    // 17. Agents paid over the price keep the table price on the item.
    const core::Variant composicao = ValorConsulta(
        "SELECT /*PRG#270*/ T.COMPOSICAO FROM ORVEK_FIN.TIPO_COMISSAO T, ORVEK_FIN.REPRESENTANTE R"
        " WHERE T.ID_TIPO_COMISSAO = R.ID_TIPO_COMISSAO AND R.CODIGO_REPRESENTANTE = :R",
        {{"R", o("CODIGO_REPRESENTANTE").Value()}});
    if (composicao.toString() == "O") {
        if (RetornaConfiguracao("VALOR_UNITARIO_TABELA_PRECO").toString() != "T") {
            // Whatever path the minimum prices took, the lookup read for this post holds it.
            i("VALOR_UNITARIO_TABELA") = preco("PRECO_MINIMO_TABELA");
        } else {
            i("VALOR_UNITARIO_TABELA") = ValorConsulta(
                "SELECT /*PRG#270*/ ORVEK_VEN.PKG_TABELA_PRECO.valor_unitario_tabela(:TABELA, :PRODUTO, :LINHA, :CONDICAO, :CLIENTE, :REGIAO)"
                " valor_tabela FROM DUAL",
                {{"TABELA", vTabela},
                 {"PRODUTO", i("SEQUENCIAL_PRODUTO").Value()},
                 {"LINHA", sequencial_linha},
                 {"CONDICAO", o("SEQUENCIAL_CONDICAO_PAGAMENTO").Value()},
                 {"CLIENTE", o("CODIGO_CLIENTE").Value()},
                 {"REGIAO", o("SEQUENCIAL_REGIAO_VENDA").Value()}});
        }
    }
    // 18. Credit limits, for a new item or a dearer one.
    const double vDif = r2(alterando ? Diferenca(i("VALOR_TOTAL").AsFloat(), i("VALOR_TOTAL").OldValue().toDouble())
                                     : i("VALOR_TOTAL").AsFloat());
    if (novo || (alterando && vDif > 0)) {
        Q_Credito_Cliente.Close();
        Q_Cliente.Close();
        // With the credit query closed, the credit check reloads the client first thing (with
        // its figures), unless the order is paid by card: only then is it read here, or the
        // same row would be read twice before anything looks at it.
        const bool checagemRecarrega = o("TIPO_ESPECIE_COBRANCA").AsString() != "CT";
        if (!checagemRecarrega && !Q_Cliente.SQL().text().empty()) {
            Q_Cliente.ParamByName("CODIGO_ENTIDADE") = o("CODIGO_ENTIDADE_CLIENTE").Value();
            Q_Cliente.Open();
        }
        auto recusa = [&](const std::string& texto) {
            ui::MessageBox(texto, ".:: Advertência ::.", ui::MB_ICONWARNING);
            Foca();
            Aborta();
        };
        if (UltrapassouLimiteCredito(true, vDif)) recusa("Valor do Pedido Ultrapassou o limite de Crédito do Cliente !");
        const bool porDia = Q_Cliente.Active() && !Q_Cliente.IsEmpty() && Q_Cliente.FindField("TIPO_LIMITE_PEDIDO") &&
                            Q_Cliente.FieldByName("TIPO_LIMITE_PEDIDO").AsString() == "D";
        if (!porDia && UltrapassouLimitePedido(vDif)) recusa("Valor do Pedido Ultrapassou o limite por Pedido do Cliente !");
        if (porDia && UltrapassouLimiteDia(vDif)) recusa("Valor do Pedido Ultrapassou o limite por Dia do Cliente !");
    }
    // 19. The order's total takes vDif at the end, once nothing below refused the post.
    // 20. The product must be in the item's table.
    if (ValorConsulta("SELECT /*PRG#270*/ COUNT(*) FROM ORVEK_VEN.ITEM_PRECO WHERE sequencial_produto = :P AND sequencial_tabela_preco = :T",
                      {{"P", i("SEQUENCIAL_PRODUTO").Value()}, {"T", vTabela}})
            .toInt64() == 0) {
        Aviso("Este produto não pertence à esta tabela! ");
        Foca();
        Aborta();
    }
    // 21. The shipped figures stay as stored while the item has lots.
    if (!reFaturamento) {
        db::Query q("Data_Base");
        q.SQL().setText(
            "SELECT ip.expedido, ip.quantidade_expedido, ip.quantidade_peso, COUNT(ipl.id_item_pedido_lote) tem_item_lote"
            "  FROM ORVEK_VEN.ITEM_PEDIDO ip"
            "  JOIN ORVEK_VEN.PRODUTO p ON p.sequencial_produto = ip.sequencial_produto"
            "  LEFT JOIN ORVEK_VEN.ITEM_PEDIDO_LOTE ipl ON ipl.sequencial_item_pedido = ip.sequencial_item_pedido"
            " WHERE ip.sequencial_item_pedido = :ITEM"
            " GROUP BY ip.expedido, ip.quantidade_expedido, ip.quantidade_peso");
        q.ParamByName("ITEM") = i("SEQUENCIAL_ITEM_PEDIDO").Value();
        q.Open();
        if (!q.IsEmpty() && q.FieldByName("tem_item_lote").AsInteger() > 0) {
            i("QUANTIDADE_EXPEDIDO") = q.FieldByName("quantidade_expedido").Value();
            i("QUANTIDADE_PESO") = q.FieldByName("quantidade_peso").Value();
            i("EXPEDIDO_ITEM") = q.FieldByName("expedido").Value();
        } else {
            i("QUANTIDADE_EXPEDIDO") = 0;
            i("QUANTIDADE_PESO") = 0;
            i("EXPEDIDO_ITEM") = 0;
        }
    }
    // 22. More than when the item was opened: not shipped any more.
    const double quantidadeAberta = editor ? itens_produto::Quantidade() : (alterando ? i("QUANTIDADE").OldValue().toDouble() : 0);
    if (i("QUANTIDADE").AsFloat() > quantidadeAberta) i("EXPEDIDO_ITEM") = 0;
    // 23.
    if (lista_.ProcessoSimplificadoExpedicaoManual == 0) {
        const std::string modo = i("MODO_EMBARQUE").AsString();
        if (modo == "B")
            i("EXPEDIDO_ITEM") = 1;
        else if (modo == "L" && i("QUANTIDADE_EXPEDIDO").AsFloat() == 0 && i("QUANTIDADE_PESO").AsFloat() == 0)
            i("EXPEDIDO_ITEM") = 0;
    }
    // 24. The unit price keeps four decimals, cut by the database.
    if (i("VALOR_UNITARIO").AsFloat() < vPrecoFifo && comCampanha) {
        i("VALOR_UNITARIO") = vPrecoFifo;
    } else {
        i("VALOR_UNITARIO") = ValorConsulta("SELECT /*PRG#270*/ trunc(:VALOR, 4) VALOR FROM DUAL", {{"VALOR", i("VALOR_UNITARIO").Value()}});
    }
    // 25.
    if (i("VALOR_UNITARIO").AsFloat() == 0) {
        Erro("O item está com o valor unitário zerado. Verifique!");
        if (itens_produto::Visivel()) itens_produto::Foca("DBEdit3");
        Aborta();
    }
    // 26. The billing product.
    db::Field* codigoFaturamento = item.FindField("CODIGO_PRODUTO_FATURAMENTO");
    if (!codigoFaturamento || codigoFaturamento->IsNull())
        i("SEQUENCIAL_PRODUTO_FATURAMENTO").Clear();
    else
        i("SEQUENCIAL_PRODUTO_FATURAMENTO") =
            RetornaValorCampo("ORVEK_VEN.PRODUTO", "sequencial_produto", "codigo_produto", codigoFaturamento->Value());
    // 27. The billing unit must be one of the product's conversions.
    const std::string unidadeFaturamento = [&] {
        std::string u = i("UNIDADE_MEDIDA_FATURAMENTO").AsString();
        const auto b = u.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : u.substr(b, u.find_last_not_of(' ') - b + 1);
    }();
    if (!unidadeFaturamento.empty()) {
        auto apara = [](std::string s) {
            const auto b = s.find_first_not_of(' ');
            return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
        };
        std::string codigo = codigoFaturamento ? apara(codigoFaturamento->AsString()) : std::string();
        if (codigo.empty()) codigo = apara(i("CODIGO_PRODUTO").AsString());
        db::Query q("Data_Base");
        q.SQL().setText(
            "SELECT /*PRG #271 */ U.DESCRICAO FROM ORVEK_MAT.UNIDADE_MEDIDA U, ORVEK_MAT.CONVERSAO_UNIDADE C, ORVEK_VEN.PRODUTO P"
            " WHERE U.CODIGO_UNIDADE_MEDIDA = C.UNIDADE_MEDIDA_CONVERSAO AND C.UNIDADE_MEDIDA_CONVERSAO = :UNIDADE"
            " AND C.CODIGO_MATERIAL = P.CODIGO_MATERIAL AND P.CODIGO_PRODUTO = :CODIGO");
        q.ParamByName("UNIDADE") = unidadeFaturamento;
        q.ParamByName("CODIGO") = codigo;
        q.Open();
        if (q.IsEmpty()) {
            Aviso("Unidade de Medida não permitida! É preciso cadastrar esta unidade de medida nas conversões de unidade do cadastro de "
                  "produto.");
            Foca();
            Aborta();
        }
    }
    // 28.
    if (editor && itens_produto::vVisualizaCriterioFat() == 1 && i("UNIDADE_MEDIDA_FATURAMENTO").AsString() == itens_produto::vUnidadeMedida()) {
        Erro("A unidade de medida do critério de faturamento tem que ser diferente da unidade de medida informada no folder geral opção "
             "\"Tipo de Medida\".");
        itens_produto::Foca("DBEdit6");
        Aborta();
    }
    // 29. Below what was shipped: the item editor raises.
    itens_produto::VerificaExpedicao();
    // 30.
    if (alterando && !reFaturamento && editor && !itens_produto::ValidaPermissaoUsuario(i("COMISSAO").AsFloat())) Aborta();
    // 31. Grouped orders keep their items.
    const bool mudouFaturamento =
        alterando && (Difere(i("SEQUENCIAL_PRODUTO_FATURAMENTO")) || Difere(i("UNIDADE_MEDIDA_FATURAMENTO")) ||
                      Difere(i("QUANTIDADE_FATURAMENTO")) || Difere(i("VALOR_UNITARIO_FATURAMENTO")) || Difere(i("SEQUENCIAL_PRODUTO")) ||
                      Difere(i("QUANTIDADE")) || (Difere(i("VALOR_UNITARIO")) && editor && itens_produto::vVisualizaCriterioFat() == 1));
    if (mudouFaturamento && RetornaConfiguracao("UTILIZA_PEDIDO_PLATAFORMA").toString() == "1") {
        const core::Variant pedido = o("SEQUENCIAL_PEDIDO").Value();
        if (p.FindField("PEDIDO_PLATAFORMA") && o("PEDIDO_PLATAFORMA").AsInteger() == 1) {
            db::Query q("Data_Base");
            q.SQL().setText(
                "SELECT /*PRG #270*/ COUNT(*) TEM_DISTRIBUICAO, COUNT(NF.SEQUENCIAL_NOTA_SAIDA) TEM_NOTA"
                "  FROM ORVEK_VEN.DISTRIBUICAO_PEDIDO D"
                "  JOIN ORVEK_VEN.ITEM_DISTRIBUICAO_PEDIDO ID ON ID.ID_DISTRIBUICAO_PEDIDO = D.ID_DISTRIBUICAO_PEDIDO"
                "  LEFT JOIN ORVEK_MAT.NOTA_SAIDA NF ON NF.SEQUENCIAL_PEDIDO = D.SEQUENCIAL_PEDIDO AND NVL(NF.SITUACAO, 'X') <> 'C'"
                " WHERE ID.SEQUENCIAL_PEDIDO = :P");
            q.ParamByName("P") = pedido;
            q.Open();
            if (q.FieldByName("TEM_DISTRIBUICAO").AsInteger() != 0 && q.FieldByName("TEM_NOTA").AsInteger() == 1) {
                Erro("Alteração não permitida! O Pedido já foi agrupado pelo programa de Agrupamento de Pedidos!");
                Aborta();
            }
        } else if (ValorConsulta("SELECT /*PRG #270*/ COUNT(*) FROM ORVEK_VEN.DISTRIBUICAO_PEDIDO WHERE SEQUENCIAL_PEDIDO = :P", {{"P", pedido}})
                       .toInt64() > 0) {
            Erro("Alteração não permitida! Este Pedido foi gerado pelo Agrupamento de Pedidos. É necessário Desfazer o Agrupamento para "
                 "efetuar a alteração!");
            Aborta();
        }
    }
    // 32. An invoiced order, as stored.
    if (ValorConsulta("SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P", {{"P", o("SEQUENCIAL_PEDIDO").Value()}}).toString() ==
        "F") {
        Erro("Alteração não permitida! O Pedido já foi faturado!");
        Aborta();
    }
    // 33. Re-invoicing: the shipped figures follow the new quantity.
    if (reFaturamento && alterando && Difere(i("QUANTIDADE"))) {
        const double pesoBruto = i("PESO_BRUTO").AsFloat();
        if (!PorPeso(tipo)) {
            i("QUANTIDADE_EXPEDIDO") = quantidade;
            const double embalagem = i("QUANTIDADE_EMBALAGEM").AsFloat();
            i("QUANTIDADE_PESO") = i("CODIGO_UNIDADE_MEDIDA").AsString() == "P" || embalagem == 0 ? pesoBruto * quantidade
                                                                                                  : pesoBruto * quantidade / embalagem;
        } else {
            i("QUANTIDADE_PESO") = quantidade;
            i("QUANTIDADE_EXPEDIDO") = pesoBruto > 0 ? std::nearbyint(quantidade / pesoBruto) : 0.0;
        }
        const core::Variant bruto = ValorConsulta("SELECT ORVEK_VEN.peso_bruto_produto(:P, :Q, 0, :U) FROM DUAL",
                                                  {{"P", i("SEQUENCIAL_PRODUTO").Value()}, {"Q", quantidade}, {"U", i("QUANTIDADE_EXPEDIDO").Value()}});
        if (bruto.toDouble() > 0) i("QUANTIDADE_PESO_BRUTO") = bruto;
    }
    // 34. Items per invoice.
    if (v_codigo_pais_empresa == 5860 && v_total_itens_nota > 0) {
        const auto itens = ValorConsulta(
                               "SELECT count(1) + 1 FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :P AND SEQUENCIAL_ITEM_PEDIDO <> :I",
                               {{"P", o("SEQUENCIAL_PEDIDO").Value()}, {"I", i("SEQUENCIAL_ITEM_PEDIDO").Value()}})
                               .toInt64();
        if (itens > v_total_itens_nota) {
            Erro("Este pedido excedeu o total de " + std::to_string(v_total_itens_nota) + " itens! Por favor, gere um novo pedido! ");
            Foca();
            Aborta();
        }
    }
    // 35. The client's purchase-order references.
    if (vExigeInfPedidoCompraXML == 1) {
        if (i("CODIGO_ITEM_PEDIDO_CLIENTE").AsFloat() <= 0) {
            Aviso("ATENÇÃO! É obrigatório informar o Item Pedido Cliente. Por favor verifique!");
            itens_produto::Foca("edtItemPedidoCliente");
            Aborta();
        }
        if (i("CODIGO_PRODUTO_CLIENTE").AsString().empty()) {
            Aviso("ATENÇÃO! É obrigatório informar o Código Produto Cliente. Por favor verifique!");
            itens_produto::Foca("edtCodigoProdutoCliente");
            Aborta();
        }
    }
    // 36.
    if (vExigeInfQtdeAuxiliar == 1 && i("MODO_EMBARQUE").AsString() == "B" && i("QUANTIDADE_AUXILIAR").AsFloat() <= 0) {
        Aviso("ATENÇÃO! É obrigatório informar a Quantidade Auxiliar. Por favor verifique!");
        itens_produto::Foca("DBEdit10");
        Aborta();
    }
    // 37.
    if (PorPeso(tipo) && editor) i("PESO_MEDIO_ESTOQUE") = itens_produto::xPeso();
    // 38.
    i("QUANTIDADE_ITEM") = unidades;
    // The grid's weight is the one the item query gives the stored row (a unit item weighs its
    // quantity times its average weight), so its footer sums what the order holds.
    const bool pesado = i("EXPEDIDO_ITEM").AsInteger() == 1 && i("QUANTIDADE_PESO").AsFloat() > 0;
    i("PESO_ITEM") = pesado ? i("QUANTIDADE_PESO").AsFloat() : PorUnidade(tipo) ? quantidade * pesoMedio : quantidade;
    // A new item is stored with its quantity as the original one (the insert writes it so).
    if (novo) i("QUANTIDADE_ORIGINAL") = i("QUANTIDADE").Value();
    // 39. The unit word back to its stored code.
    if (tipo == "KG") i("TIPO_UNIDADE_MEDIDA") = "P";
    if (tipo == "UN") i("TIPO_UNIDADE_MEDIDA") = "U";
    // 19. Every check passed: the order's total takes the item's change.
    if (p.State() == db::DataSetState::Browse) p.Edit();
    o("VALOR_TOTAL") = core::Variant(Soma(o("VALOR_TOTAL").AsFloat(), vDif));
}

void TF_DigitacaoPedidoDetalhe::ValidaPrecoMaximo(double preco, double, double precoLiberado, double precoMaximo) {
    necessitaAprovacao =
        ValorConsulta("SELECT NECESSITA_APROVACAO FROM ORVEK_VEN.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :C",
                      {{"C", Pedido().FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").Value()}})
            .toString() == "S";
    if (preco == 0 || r4(precoMaximo) >= r4(preco) || Q_Item_Pedido.FieldByName("ID_CAMPANHA_FIFO").AsFloat() > 0) return;
    double teto = precoMaximo;
    if (precoLiberado > 0) {
        if (r4(precoLiberado) >= r4(preco)) return;
        teto = precoLiberado;
    }
    const std::string valor = "R$ " + core::FloatToStrF(teto, 4, true);
    if (necessitaAprovacao && RetornaConfiguracao("CALCULO_FATURAMENTO").toString() == "METODO_O") {
        Aviso("O valor máximo permitido é de " + valor + ". O Pedido será enviado para Aprovação!");
        return;
    }
    Aviso("O valor máximo permitido é de " + valor);
    Aborta();
}
