// The order editor's category, price table, payment condition and charge species: their
// searches, their exits and the helpers the item rules call (the price-table statement, the
// default charge species, the condition's lock once items exist).
#include <algorithm>
#include <cctype>
#include <set>

#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe_Apoio.h"

namespace {

using namespace detalhe_apoio;

// The condition allowed by the order's price table: a table of type "CA" that lists it, one
// of type "CO" with prices for it, or any table of type "UN".
constexpr const char* kCondicaoNaTabela =
    "EXISTS (SELECT 1 FROM ORVEK_VEN.TABELA_PRECO TP WHERE TP.NUMERO_TABELA = :NUMERO_TABELA"
    " AND ((TP.TIPO_PRECO = 'CA' AND EXISTS (SELECT 1 FROM ORVEK_VEN.TABELA_PRECO_CONDICAO TC"
    " WHERE TC.SEQUENCIAL_TABELA_PRECO = TP.SEQUENCIAL_TABELA_PRECO AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO))"
    " OR (TP.TIPO_PRECO = 'CO' AND EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_PRECO IP"
    " WHERE IP.SEQUENCIAL_TABELA_PRECO = TP.SEQUENCIAL_TABELA_PRECO AND IP.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO))"
    " OR TP.TIPO_PRECO = 'UN'))";

}  // namespace

// The item grid's "Nº Itens" and "Preço Mínimo" follow the table's unit variation.
void TF_DigitacaoPedidoDetalhe::MostraColunasVariacao(bool mostra) {
    for (const char* c : {"UNIDADES_VENDIDAS", "PRECO_MINIMO"})
        if (ui::GridColumn* col = cxGridItens->ColumnByFieldName(c)) col->SetVisible(mostra);
}

// ---- Category

std::string TF_DigitacaoPedidoDetalhe::SqlCategoria(char uso) {
    std::string condicoes;
    std::string extra;
    if (uso == 'B') {
        condicoes =
            "   AND C.ATIVA = 1\n"
            "   AND (NVL(C.PERMISSAO_EMPRESA, 0) = 0 OR (C.PERMISSAO_EMPRESA = 1 AND EXISTS (SELECT 1 FROM ORVEK_VEN.CATEGORIA_PEDIDO_EMPRESA CE"
            " WHERE CE.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND CE.CODIGO_EMPRESA = :EMPRESA)))\n";
    } else if (uso == 'V') {
        condicoes = "   AND C.ATIVA = 1\n   AND C.SEQUENCIAL_CATEGORIA_PEDIDO = :PEDIDO\n";
        extra = ", NVL(C.FATURAMENTO_PRODUTO_FALTA, 0) FATURAMENTO_PRODUTO_FALTA";
    }
    const std::string representante =
        "SELECT /*PRG#270*/ DISTINCT C.SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", C.DESCRICAO \"Descrição\", NVL(CR.\"DEFAULT\", 0) \"Padrão\"";
    const std::string deRepresentante =
        "  FROM ORVEK_VEN.CATEGORIA_PEDIDO C\n"
        "  JOIN ORVEK_VEN.CATEGORIA_PEDIDO_REPRESENTANTE CR ON CR.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO\n"
        " WHERE CR.CODIGO_REPRESENTANTE = :REPRESENTANTE\n";
    const std::string cliente =
        "SELECT /*PRG#270*/ DISTINCT C.SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", C.DESCRICAO \"Descrição\", NVL(CC.CATEGORIA_DEFAULT, 0) \"Padrão\"";
    const std::string deCliente =
        "  FROM ORVEK_VEN.CATEGORIA_PEDIDO C\n"
        "  JOIN ORVEK_VEN.CATEGORIA_PEDIDO_CLIENTE CC ON CC.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO\n"
        " WHERE CC.CODIGO_CLIENTE = :CLIENTE\n";
    switch (vFiltroCategoria) {
        case 0:
            return representante + extra + "\n" + deRepresentante + condicoes + " ORDER BY 3 DESC, 1";
        case 1:
            return cliente + extra + "\n" + deCliente + condicoes + " ORDER BY 3 DESC, 1";
        case 2:
        case 3:
            // Both families; 2 offers the representative's first, 3 the customer's.
            return representante + ", 'R' \"Tipo\", 0 \"Principal\"" + extra + "\n" + deRepresentante + condicoes + "UNION\n" +
                   "SELECT /*PRG#270*/ DISTINCT C.SEQUENCIAL_CATEGORIA_PEDIDO, C.DESCRICAO, 0, 'C', NVL(CC.CATEGORIA_DEFAULT, 0)" + extra +
                   "\n" + deCliente + condicoes + (vFiltroCategoria == 2 ? " ORDER BY 4 DESC" : " ORDER BY 4") + ", 3 DESC, 5 DESC, 1";
        default:
            return {};
    }
}

void TF_DigitacaoPedidoDetalhe::B_CategoriaClick() {
    if (DBEdit3->CanFocus()) SetActiveControl(DBEdit3);
    const std::string sql = SqlCategoria('B');
    if (sql.empty()) return;
    db::Query& p = Pedido();
    core::Variant codigo;
    F_PesquisaGlobal5->Open(sql,
                            {{"REPRESENTANTE", core::Variant(Numero(p.FieldByName("CODIGO_REPRESENTANTE").Value()))},
                             {"CLIENTE", core::Variant(Numero(p.FieldByName("CODIGO_CLIENTE").Value()))},
                             {"EMPRESA", core::Variant(Numero(p.FieldByName("CODIGO_EMPRESA").Value()))}},
                            1, codigo, "", pgWordSearch, 3, 2);
    if (codigo.isNullOrEmpty()) return;
    if (!editando()) Altera();
    p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").SetValueByUser(codigo);
    DBEdit3Exit();
}

void TF_DigitacaoPedidoDetalhe::DBEdit3Exit() {
    db::Query& p = Pedido();
    if (DBEdit3->Text().empty() && p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").IsNull()) {
        if (editando()) p.FieldByName("DESCRICAO_CATEGORIA") = core::Variant(core::Null);
        return;
    }
    const bool alterado = RegistroAlterado(&p);
    const core::Variant categoria = Codigo(p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO"));
    if (!categoria.isNull() && Numero(categoria) != 0 && alterado) {
        HabilitaAbasCategoria();
        const double numero = Numero(categoria);
        p.FieldByName("DESCRICAO_CATEGORIA") =
            numero == 0 ? core::Variant()
                        : RetornaValorCampo("ORVEK_VEN.CATEGORIA_PEDIDO", "DESCRICAO", "SEQUENCIAL_CATEGORIA_PEDIDO",
                                            core::Variant(numero), "ativa = 1");
        const std::string sql = SqlCategoria('V');
        db::Query v("Data_Base");
        bool achou = false;
        int faltaProduto = 0;
        if (!sql.empty()) {
            Abre(v, sql,
                 {{"REPRESENTANTE", p.FieldByName("CODIGO_REPRESENTANTE").Value()},
                  {"CLIENTE", p.FieldByName("CODIGO_CLIENTE").Value()},
                  {"PEDIDO", categoria}});
            achou = !v.IsEmpty();
            if (achou) faltaProduto = v.FieldByName("FATURAMENTO_PRODUTO_FALTA").AsInteger();
        }
        Categoria_OK = achou;
        CarregaCreditoCliente();
        if (faltaProduto != 1) {
            p.FieldByName("NOTA_DEVOLUCAO") = core::Variant(core::Null);
            pnlNotaDevolucao->SetVisible(false);
            NotaDevolucao_Ok = true;
        } else {
            pnlNotaDevolucao->SetVisible(true);
            NotaDevolucao_Ok = false;
        }
        AtualizaDescricoes();
        if (!achou) {
            ui::MessageDlg("Categoria não localizada! Verifique se a Categoria pertence a este Cliente ou Representante, ou se está ativa!",
                           ui::MsgDlgType::Warning, ui::mbOK);
            if (DBEdit3->CanFocus()) SetActiveControl(DBEdit3);
            throw core::Abort();
        }
        Abre(Q_Categoria, Q_Categoria.SQL().text(), {{"SEQUENCIAL_CATEGORIA_PEDIDO", categoria}});
        gbConsultaSefaz->SetVisible(lista_.ativaConsultaSEFAZ(numero));
        AbrePrimeiroItem(true);
    }
    ExibeNumeroReservado();
    AjustaPaineisCabecalho();
    if (ParametroVenda("BUSCA_ESPECIE_COBRANCA_VENDA") == 1 &&
        RegistroAlterado(&p)) {
        const double especie =
            buscaEspecieCobrancaPadrao(Numero(p.FieldByName("CODIGO_EMPRESA").Value()), Numero(core::Variant(DBEdit4->Text())),
                                       Numero(core::Variant(DBEdit3->Text())),
                                       Numero(p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value()));
        p.FieldByName("ID_ESPECIE_COBRANCA") = especie == 0 ? core::Variant() : core::Variant(especie);
        p.FieldByName("DESCRICAO_ESPECIE_COBRANCA") =
            RetornaValorCampo("ORVEK_FIN.ESPECIE_COBRANCA", "DESCRICAO", "ID_ESPECIE_COBRANCA", core::Variant(especie));
        DBEdit11->SetReadOnly(true);
        B_EspeciePagamento->SetEnabled(false);
        AtualizaDescricoes();
    }
}

void TF_DigitacaoPedidoDetalhe::Q_CategoriaAfterOpen() {
    vExigeInfQtdeAuxiliar = !Q_Categoria.IsEmpty() && lista_.vCalculoFaturamento == "METODO_M"
                                ? Q_Categoria.FieldByName("INFORMAR_QTDE_AUX_MOV_ESTOQUE").AsInteger()
                                : 0;
    vValidarCotaEstoqueComercial = !Q_Categoria.IsEmpty() && Q_Categoria.FieldByName("UTILIZA_COTA_ESTOQUE").AsInteger() == 1;
}

void TF_DigitacaoPedidoDetalhe::HabilitaAbasCategoria() {
    db::Query& p = Pedido();
    Abre(Q_Categoria, Q_Categoria.SQL().text(), {{"SEQUENCIAL_CATEGORIA_PEDIDO", Codigo(p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO"))}});
    const bool podeEscrever = editando();
    if (Q_Categoria.IsEmpty()) {
        Tab_Exp->SetTabVisible(false);
        if (podeEscrever) p.FieldByName("SEQUENCIAL_PORTO") = core::Variant(core::Null);
        return;
    }
    if (Q_Categoria.FieldByName("SUB_OPERACAO").AsString() == "EXP" || vUf_Cliente == "EX") {
        Tab_Exp->SetTabVisible(true);
    } else {
        Tab_Exp->SetTabVisible(false);
        if (podeEscrever) p.FieldByName("SEQUENCIAL_PORTO") = core::Variant(core::Null);
    }
    if (Q_Categoria.FieldByName("GERAR_NOTA_REMESSA").AsInteger() == 1) {
        tabRemessaContaOrdem->SetTabVisible(true);
        return;
    }
    tabRemessaContaOrdem->SetTabVisible(false);
    if (podeEscrever) p.FieldByName("CODIGO_CLIENTE_REMESSA") = core::Variant(core::Null);
    db::Query& obs = lista_.Observacoes();
    if (obs.Active() && obs.FindField("OBSERVACAO_NOTA_REMESSA") && !obs.FieldByName("OBSERVACAO_NOTA_REMESSA").AsString().empty()) {
        if (obs.State() == db::DataSetState::Browse) obs.Edit();
        obs.FieldByName("OBSERVACAO_NOTA_REMESSA") = core::Variant(core::Null);
    }
}

void TF_DigitacaoPedidoDetalhe::ExibeNumeroReservado() {
    if (Numero(RetornaConfiguracao("CODIGO_PAIS_EMPRESA")) != 5860) return;
    const core::Variant reservada =
        ValorConsulta("SELECT NVL(UTILIZA_NUMERACAO_NF_RESERVADA, 0) FROM ORVEK_VEN.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :C",
                      {{"C", Codigo(Pedido().FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO"))}});
    pnlNumeroReservado->SetVisible(Numero(reservada) == 1);
}

// ---- Price table

std::string TF_DigitacaoPedidoDetalhe::alimentaSqlTabelaPreco(const std::string& pTipo) {
    db::Query& p = Pedido();
    const core::Variant cliente = p.FieldByName("CODIGO_CLIENTE").Value();
    Abre(Q_VerificaTabelaPrecoCliente, Q_VerificaTabelaPrecoCliente.SQL().text(), {{"codigo_cliente", cliente}});
    if (!Q_VerificaTabelaPrecoCliente.IsEmpty()) {
        // The client key is the order's own number, never typed text.
        std::string texto = Q_VerificaTabelaPrecoCliente.SQL().text();
        std::transform(texto.begin(), texto.end(), texto.begin(),
                       [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c); });
        return SubstituiTexto(texto, ":CODIGO_CLIENTE", core::FormatFloat("0", Numero(cliente)));
    }
    const std::string representante = core::FormatFloat("0", Numero(p.FieldByName("CODIGO_REPRESENTANTE").Value()));
    std::string sql = pTipo == "L" ? "SELECT /*PRG#270*/ T.descricao \"Descrição\", T.Numero_Tabela \"Número\"\n"
                                   : "SELECT T.descricao, T.numero_tabela, T.sequencial_tabela_preco, T.variacao_unidade_vendida, "
                                     "T.tipo_qtde_negociada\n";
    sql += "  FROM ORVEK_VEN.Tabela_Preco T\n"
           "  JOIN ORVEK_VEN.Tabela_Preco_Representante TR ON TR.Sequencial_Tabela_preco = T.Sequencial_Tabela_preco\n"
           " WHERE TR.Codigo_Representante = " +
           representante + "\n AND T.Cancelado <> 1";
    if (ParametroVenda("TABELA_PRECO_DESCENTRALIZADA") == 1)
        sql += "\n AND T.Codigo_Empresa = " + core::FormatFloat("0", Numero(lista_.Empresa().FieldByName("CODIGO_EMPRESA").Value()));
    return sql;
}

void TF_DigitacaoPedidoDetalhe::B_TabelaPrecoClick() {
    if (DBEdit5->CanFocus()) SetActiveControl(DBEdit5);
    core::Variant numero;
    F_PesquisaGlobal5->Open(alimentaSqlTabelaPreco("L"), 2, numero, "", pgWordSearch, 3, 1);
    if (numero.isNullOrEmpty()) return;
    if (!editando()) Altera();
    Pedido().FieldByName("NUMERO_TABELA").SetValueByUser(numero);
    DBEdit5Exit();
}

void TF_DigitacaoPedidoDetalhe::DBEdit5Exit() {
    db::Query& p = Pedido();
    if (DBEdit5->Text().empty() && p.FieldByName("NUMERO_TABELA").IsNull()) {
        if (editando()) p.FieldByName("DESCRICAO_TABELA_PRECO") = core::Variant(core::Null);
        return;
    }
    const core::Variant numero = Codigo(p.FieldByName("NUMERO_TABELA"));
    if (numero.isNull() || Numero(numero) == 0 || !RegistroAlterado(&p)) return;
    const core::Variant empresa = p.FieldByName("CODIGO_EMPRESA").Value();
    const bool descentralizada = ParametroVenda("TABELA_PRECO_DESCENTRALIZADA") == 1;
    const std::string situacao =
        ValorConsulta("SELECT /*PRG#270*/ O.SITUACAO FROM ORVEK_VEN.OCORRENCIA_TABELA_PRECO O"
                      "  JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = O.SEQUENCIAL_TABELA_PRECO"
                      " WHERE T.NUMERO_TABELA = :NUMERO_TABELA ORDER BY O.DATA DESC",
                      {{"NUMERO_TABELA", numero}})
            .toString();
    if (situacao == "B") {
        ui::MessageDlg("Não é possível realizar esta operação com uma Tabela Bloqueada!", ui::MsgDlgType::Warning, ui::mbOK);
        if (DBEdit5->CanFocus()) SetActiveControl(DBEdit5);
        throw core::Abort();
    }
    const std::string empresaTabela = descentralizada ? " AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA" : "";
    db::Query t("Data_Base");
    Abre(t,
         "SELECT /*PRG#270*/ T.NUMERO_TABELA, T.TIPO_PRECO, NVL(T.TIPO_QTDE_NEGOCIADA, 'I') TIPO_QTDE_NEGOCIADA,"
         " NVL(T.VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA\n"
         "  FROM ORVEK_VEN.TABELA_PRECO T\n"
         " WHERE T.NUMERO_TABELA = :NUMERO_TABELA\n"
         "   AND ((EXISTS (SELECT 1 FROM ORVEK_VEN.TABELA_PRECO_REPRESENTANTE TR WHERE TR.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO"
         " AND TR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE)"
         " AND NOT EXISTS (SELECT 1 FROM ORVEK_FIN.CLIENTE_TABELA_PRECO CT WHERE CT.CODIGO_CLIENTE = :CODIGO_CLIENTE)" +
             empresaTabela +
             ")\n"
             "     OR (EXISTS (SELECT 1 FROM ORVEK_FIN.CLIENTE_TABELA_PRECO CT WHERE CT.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO"
             " AND CT.CODIGO_CLIENTE = :CODIGO_CLIENTE)" +
             empresaTabela + "))",
         {{"NUMERO_TABELA", numero},
          {"CODIGO_REPRESENTANTE", p.FieldByName("CODIGO_REPRESENTANTE").Value()},
          {"CODIGO_CLIENTE", p.FieldByName("CODIGO_CLIENTE").Value()},
          {"CODIGO_EMPRESA", empresa}});
    if (t.IsEmpty()) {
        ui::MessageDlg("Essa Tabela de Preço não pertence ao Cliente ou ao Representante!", ui::MsgDlgType::Warning, ui::mbOK);
        if (DBEdit5->CanFocus()) SetActiveControl(DBEdit5);
        throw core::Abort();
    }
    auto marcaQuantidades = [&](const std::string& tipo, double variacao) {
        lista_.vExibirQtdeNegociadaMixProduto = tipo == "P" && variacao == 1 ? 1 : 0;
        lista_.vQtdeNegociadaPorItem = tipo == "I" && variacao == 1 ? 1 : 0;
        Escreve(p, "VARIACAO_UNIDADE_VENDIDA", core::Variant(variacao));
        Escreve(p, "TIPO_QTDE_NEGOCIADA", core::Variant(tipo));
        MostraColunasVariacao(variacao > 0);
    };
    Escreve(p, "TIPO_PRECO", t.FieldByName("TIPO_PRECO").Value());
    marcaQuantidades(t.FieldByName("TIPO_QTDE_NEGOCIADA").AsString(), t.FieldByName("VARIACAO_UNIDADE_VENDIDA").AsFloat());
    const bool paraguai = Numero(RetornaConfiguracao("CODIGO_PAIS_EMPRESA")) == 5860;
    const bool daEmpresa = descentralizada || paraguai;
    const core::Variant descricao =
        ValorConsulta(std::string("SELECT DESCRICAO FROM ORVEK_VEN.TABELA_PRECO WHERE NUMERO_TABELA = :N") +
                          (daEmpresa ? " AND CODIGO_EMPRESA = :E" : "") + " ORDER BY SEQUENCIAL_TABELA_PRECO",
                      daEmpresa ? Binds{{"N", numero}, {"E", RetornaEmpresa()}} : Binds{{"N", numero}});
    p.FieldByName("DESCRICAO_TABELA_PRECO") = descricao;
    if (paraguai) {
        db::Query i("Data_Base");
        Abre(i,
             "SELECT /*PRG#270*/ I.DESCRICAO, I.CODIGO_INDICE, NVL(P.TIPO_QTDE_NEGOCIADA, 'I') TIPO_QTDE_NEGOCIADA,"
             " NVL(P.VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA"
             "  FROM ORVEK_FIN.INDICE I JOIN ORVEK_VEN.TABELA_PRECO P ON P.CODIGO_INDICE = I.CODIGO_INDICE"
             " WHERE P.NUMERO_TABELA = :N AND P.CODIGO_EMPRESA = :E",
             {{"N", numero}, {"E", RetornaEmpresa()}});
        vIndiceDolar = i.IsEmpty() ? 0 : i.FieldByName("CODIGO_INDICE").AsFloat();
        if (!i.IsEmpty()) {
            p.FieldByName("DESCRICAO_TABELA_PRECO") = core::Variant(descricao.toString() + " - " + i.FieldByName("DESCRICAO").AsString());
            marcaQuantidades(i.FieldByName("TIPO_QTDE_NEGOCIADA").AsString(), i.FieldByName("VARIACAO_UNIDADE_VENDIDA").AsFloat());
        }
    }
    TabelaPreco_OK = true;
    AtualizaDescricoes();
    AjustaQuantidadeNegociadaMix();
    AbrePrimeiroItem(true);
}

bool TF_DigitacaoPedidoDetalhe::ValidaTabelaPreco() {
    try {
        const core::Variant v = RetornaConfiguracao("UTILIZA_TABELA_PRECO");
        return !v.isNull() && Numero(v) == 1;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Payment condition

void TF_DigitacaoPedidoDetalhe::B_CondicaoPagamentoClick() {
    if (DBEdit6->CanFocus()) SetActiveControl(DBEdit6);
    db::Query& p = Pedido();
    // The client, company and table go as bound values: the table number is what the user typed.
    const std::string sql =
        std::string("SELECT /*PRG#270*/ DISTINCT CP.DESCRICAO \"Descrição\", CP.CODIGO_CONDICAO_PAGAMENTO \"Código\"\n"
                    "  FROM ORVEK_VEN.Condicao_Pagamento CP\n"
                    "  JOIN ORVEK_FIN.Condicao_Situacao CS ON CS.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
                    "  JOIN ORVEK_FIN.CLIENTE C ON C.SITUACAO = CS.SITUACAO\n"
                    " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
                    "   AND (CS.CODIGO_EMPRESA IS NULL OR CS.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
                    "   AND EXISTS (SELECT 1 FROM ORVEK_VEN.Parcela_Condicao PC WHERE PC.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO)\n"
                    "   AND ") +
        kCondicaoNaTabela;
    core::Variant codigo;
    F_PesquisaGlobal5->Open(sql,
                            {{"CODIGO_CLIENTE", core::Variant(p.FieldByName("CODIGO_CLIENTE").AsString())},
                             {"CODIGO_EMPRESA", core::Variant(p.FieldByName("CODIGO_EMPRESA").AsString())},
                             {"NUMERO_TABELA", core::Variant(p.FieldByName("NUMERO_TABELA").AsString())}},
                            2, codigo, "", pgWordSearch, 3, 1);
    if (codigo.isNullOrEmpty()) return;
    if (!editando()) Altera();
    p.FieldByName("CODIGO_CONDICAO_PAGAMENTO").SetValueByUser(codigo);
    DBEdit6Exit();
}

void TF_DigitacaoPedidoDetalhe::DBEdit6Exit() {
    db::Query& p = Pedido();
    if (DBEdit6->Text().empty() && p.FieldByName("CODIGO_CONDICAO_PAGAMENTO").IsNull()) {
        if (editando()) {
            p.FieldByName("DESCRICAO_CONDICAO_PAGAMENTO") = core::Variant(core::Null);
            p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO") = core::Variant(core::Null);
        }
        return;
    }
    const core::Variant codigo = Codigo(p.FieldByName("CODIGO_CONDICAO_PAGAMENTO"));
    db::Query c("Data_Base");
    Abre(c, "SELECT DESCRICAO, SEQUENCIAL_CONDICAO_PAGAMENTO FROM ORVEK_VEN.CONDICAO_PAGAMENTO WHERE CODIGO_CONDICAO_PAGAMENTO = :C",
         {{"C", codigo}});
    if (p.FieldByName("CODIGO_CONDICAO_PAGAMENTO").AsString() == "0" && c.IsEmpty()) return;
    if (!RegistroAlterado(&p)) return;
    p.FieldByName("DESCRICAO_CONDICAO_PAGAMENTO") = c.IsEmpty() ? core::Variant() : c.FieldByName("DESCRICAO").Value();
    p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO") = c.IsEmpty() ? core::Variant() : c.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value();
    AtualizaDescricoes();
    const Binds b{{"CODIGO", codigo},
                  {"CODIGO_CLIENTE", p.FieldByName("CODIGO_CLIENTE").Value()},
                  {"CODIGO_EMPRESA", p.FieldByName("CODIGO_EMPRESA").Value()}};
    const bool daSituacao =
        Numero(ValorConsulta("SELECT /*PRG#270*/ COUNT(*) FROM ORVEK_VEN.CONDICAO_PAGAMENTO CP"
                             "  JOIN ORVEK_FIN.CONDICAO_SITUACAO CS ON CS.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO"
                             "  JOIN ORVEK_FIN.CLIENTE C ON C.SITUACAO = CS.SITUACAO"
                             " WHERE CP.CODIGO_CONDICAO_PAGAMENTO = :CODIGO AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE"
                             "   AND (CS.CODIGO_EMPRESA IS NULL OR CS.CODIGO_EMPRESA = :CODIGO_EMPRESA)"
                             "   AND EXISTS (SELECT 1 FROM ORVEK_VEN.PARCELA_CONDICAO PC"
                             " WHERE PC.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO)",
                             b)) > 0;
    if (!daSituacao) {
        ui::MessageDlg("Esta Condição de Pagamento não é autorizada para este Cliente!", ui::MsgDlgType::Error, ui::mbOK);
        throw core::Abort();
    }
    if (Numero(ValorConsulta("SELECT COUNT(*) FROM ORVEK_VEN.PARCELA_CONDICAO PC JOIN ORVEK_VEN.CONDICAO_PAGAMENTO CP"
                             " ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = PC.SEQUENCIAL_CONDICAO_PAGAMENTO WHERE CP.CODIGO_CONDICAO_PAGAMENTO = :CODIGO",
                             {{"CODIGO", codigo}})) == 0) {
        ui::MessageDlg("Esta Condição de Pagamento não possui parcelas cadastradas !", ui::MsgDlgType::Warning, ui::mbOK);
        throw core::Abort();
    }
    if (Numero(ValorConsulta(std::string("SELECT COUNT(*) FROM ORVEK_VEN.CONDICAO_PAGAMENTO CP WHERE CP.CODIGO_CONDICAO_PAGAMENTO = :CODIGO AND ") +
                                 kCondicaoNaTabela,
                             {{"CODIGO", codigo}, {"NUMERO_TABELA", Codigo(p.FieldByName("NUMERO_TABELA"))}})) == 0) {
        ui::MessageDlg("Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !", ui::MsgDlgType::Warning,
                       ui::mbOK);
        throw core::Abort();
    }
    CondicaoPagamento_OK = true;
    AbrePrimeiroItem(true);
    Visualiza_Descontos();
    CarregaCreditoCliente();
}

void TF_DigitacaoPedidoDetalhe::HabilitaCondicaoPagamento() {
    const bool semItens =
        Numero(ValorConsulta("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :P",
                             {{"P", Pedido().FieldByName("SEQUENCIAL_PEDIDO").Value()}})) == 0;
    Habilita(DBEdit6, B_CondicaoPagamento, semItens);
}

// ---- Charge species

void TF_DigitacaoPedidoDetalhe::B_EspeciePagamentoClick() {
    if (DBEdit11->CanFocus()) SetActiveControl(DBEdit11);
    db::Query& p = Pedido();
    if (ParametroVenda("BUSCA_ESPECIE_COBRANCA_VENDA") != 0) return;
    const bool doCliente = especie_pagamento_cliente != 0;
    const std::string sql =
        std::string("SELECT /*PRG#270*/ EC.DESCRICAO \"Descrição\", EC.ID_ESPECIE_COBRANCA \"Código\",\n"
                    "       DECODE(EC.TIPO, 'CO', 'Cobrança', 'CA', 'Carteira', 'CH', 'Cheque-Pré', 'AV', 'À Vista', 'CT', 'Cartão de Crédito', EC.TIPO) \"Tipo\"\n"
                    "  FROM ORVEK_FIN.ESPECIE_COBRANCA EC\n"
                    " WHERE ORVEK_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(EC.ID_ESPECIE_COBRANCA, :SEQUENCIAL_CONDICAO_PAGAMENTO) = 1\n") +
        (doCliente ? "   AND EXISTS (SELECT 1 FROM ORVEK_FIN.ESPECIE_COBRANCA_CLIENTE X WHERE X.ID_ESPECIE_COBRANCA = EC.ID_ESPECIE_COBRANCA"
                     " AND X.CODIGO_CLIENTE = :CODIGO)"
                   : "   AND EXISTS (SELECT 1 FROM ORVEK_FIN.ESPECIE_COBRANCA_REPRES X WHERE X.ID_ESPECIE_COBRANCA = EC.ID_ESPECIE_COBRANCA"
                     " AND X.CODIGO_REPRESENTANTE = :CODIGO)");
    const Binds binds{{"SEQUENCIAL_CONDICAO_PAGAMENTO", p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value()},
                      {"CODIGO", p.FieldByName(doCliente ? "CODIGO_CLIENTE" : "CODIGO_REPRESENTANTE").Value()}};
    db::Query q("Data_Base");
    Abre(q, sql, binds);
    if (q.IsEmpty()) {
        ui::MessageDlg(doCliente ? "As Espécies de Cobrança permitidas neste Cliente não estão cadastradas na Condição, verifique!"
                                 : "As Espécies de Cobrança permitidas neste Representante não estão cadastradas na Condição, verifique!",
                       ui::MsgDlgType::Warning, ui::mbOK);
        throw core::Abort();
    }
    core::Variant id;
    F_PesquisaGlobal5->Open(sql, binds, 2, id, "", pgWordSearch, 3, 1);
    if (id.isNullOrEmpty()) return;
    if (!editando()) Altera();
    p.FieldByName("ID_ESPECIE_COBRANCA").SetValueByUser(id);
    DBEdit11Exit();
}

double TF_DigitacaoPedidoDetalhe::buscaEspecieCobrancaPadrao(double codigoEmpresa, double codigoCliente, double codigoCategoria,
                                                             double sequencialCondicaoPagamento) {
    const core::Variant cliente(codigoCliente);
    double especie = Numero(ValorConsulta(
        "SELECT /*PRG#270*/ EC.ID_ESPECIE_COBRANCA FROM ORVEK_FIN.ESPECIE_COBRANCA_CLIENTE EC"
        " WHERE EC.CODIGO_CLIENTE = :CODIGO_CLIENTE"
        "   AND ORVEK_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(EC.ID_ESPECIE_COBRANCA, :CONDICAO) = 1"
        " ORDER BY NVL(EC.PADRAO, 0) DESC, EC.ID_ESPECIE_COBRANCA",
        {{"CODIGO_CLIENTE", cliente}, {"CONDICAO", core::Variant(sequencialCondicaoPagamento)}}));
    if (especie == 0)
        especie = Numero(ValorConsulta(
            "SELECT /*PRG#270*/ P.ID_ESPECIE_COBRANCA FROM ORVEK_VEN.PEDIDO P"
            " WHERE P.CODIGO_CLIENTE = :CODIGO_CLIENTE AND P.SITUACAO = 'F' AND P.SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA"
            "   AND P.CODIGO_EMPRESA = :EMPRESA ORDER BY P.DATA_CRIACAO DESC NULLS LAST",
            {{"CODIGO_CLIENTE", cliente}, {"CATEGORIA", core::Variant(codigoCategoria)}, {"EMPRESA", core::Variant(codigoEmpresa)}}));
    if (especie == 0)
        especie = Numero(ValorConsulta("SELECT ID_ESPECIE_COBRANCA_PADRAO FROM ORVEK_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E",
                                       {{"E", core::Variant(codigoEmpresa)}}));
    return especie;
}
