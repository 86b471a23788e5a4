// What choosing a customer proposes for a new or changed order: the delivery box, the
// category, the price table, the payment condition and the charge species; the customer's
// postal data; and where the focus goes next, or the first item when the header is complete.
#include <set>

#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe_Apoio.h"

namespace {

using namespace detalhe_apoio;

// The conditions of the client's situation that the order's price table allows.
constexpr const char* kCondicoesCliente =
    "SELECT /*PRG#270*/ DISTINCT CP.CODIGO_CONDICAO_PAGAMENTO, CP.DESCRICAO, CP.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
    "  FROM ORVEK_FIN.CLIENTE C\n"
    "  JOIN ORVEK_FIN.CONDICAO_SITUACAO CS ON CS.SITUACAO = C.SITUACAO\n"
    "  JOIN ORVEK_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = CS.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
    " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
    "   AND EXISTS (SELECT 1 FROM ORVEK_VEN.TABELA_PRECO TP WHERE TP.NUMERO_TABELA = :NUMERO_TABELA\n"
    "        AND ((TP.TIPO_PRECO = 'CA' AND EXISTS (SELECT 1 FROM ORVEK_VEN.TABELA_PRECO_CONDICAO TC\n"
    "              WHERE TC.SEQUENCIAL_TABELA_PRECO = TP.SEQUENCIAL_TABELA_PRECO AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
    "          OR (TP.TIPO_PRECO = 'CO' AND EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_PRECO IP\n"
    "              WHERE IP.SEQUENCIAL_TABELA_PRECO = TP.SEQUENCIAL_TABELA_PRECO AND IP.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
    "          OR TP.TIPO_PRECO = 'UN'))\n";

std::string MinimoParcela(const db::Params& especie) {
    if (especie.ParamByName("VALIDA_MINIMO_PARCELAS").AsString() != "1") return "Não há";
    return core::FormatFloat(",0.00", Numero(especie.ParamByName("VALOR_MINIMO_PARCELA").Value()));
}

}  // namespace

bool TF_DigitacaoPedidoDetalhe::CabecalhoCompleto() {
    return Agente_OK && Cliente_OK && Categoria_OK && TabelaPreco_OK && CondicaoPagamento_OK && EspeciePagamento_OK && NotaDevolucao_Ok &&
           DataEntrega_OK && QuantidadePrevista_OK;
}

// The item button saves the header and opens the item editor on the first item. The
// re-invoicing panel that follows it for origin "BO" is not part of this list, which is always
// of origin "CA".
void TF_DigitacaoPedidoDetalhe::AbrePrimeiroItem(bool) {
    if (!inserindo() || !CabecalhoCompleto()) return;
    B_Adiciona->Click();
}

void TF_DigitacaoPedidoDetalhe::PropoeTermosCliente() {
    db::Query& p = Pedido();
    const core::Variant cliente = p.FieldByName("CODIGO_CLIENTE").Value();
    const core::Variant empresa = p.FieldByName("CODIGO_EMPRESA").Value();
    const double buscaEspecie = ParametroVenda("BUSCA_ESPECIE_COBRANCA_VENDA");
    const bool descentralizada = ParametroVenda("TABELA_PRECO_DESCENTRALIZADA") == 1;

    // Delivery box: the customer's addresses, on the place the order names.
    const bool semLocal = p.FieldByName("SEQUENCIAL_LOCAL_ENTREGA").IsNull();
    AbreLocalEntrega(core::Variant(0), semLocal ? 0 : 1);
    marcandoEndereco_ = true;
    check_enderecoprincipal->SetChecked(semLocal);
    check_outro->SetChecked(!semLocal);
    marcandoEndereco_ = false;
    if (Q_LocalEntrega.IsEmpty()) {
        for (ui::Label* l : {lb_bairro_local_entrega, lb_cidade_local_entrega, lb_cep_local_entrega, lb_uf_local_entrega}) l->SetCaption("");
    } else {
        lb_bairro_local_entrega->SetCaption(Q_LocalEntrega.FieldByName("BAIRRO_LOCAL_ENTREGA").AsString());
        lb_cidade_local_entrega->SetCaption(Q_LocalEntrega.FieldByName("CIDADE_LOCAL_ENTREGA").AsString());
        lb_cep_local_entrega->SetCaption(Q_LocalEntrega.FieldByName("CEP_LOCAL_ENTREGA").AsString());
        lb_uf_local_entrega->SetCaption(Q_LocalEntrega.FieldByName("UF_LOCAL_ENTREGA").AsString());
    }

    // Category.
    if ((Numero(p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").Value()) == 0 || RegistroAlterado(&p)) && !sair) {
        const std::string sql = SqlCategoria('P');
        if (!sql.empty()) {
            db::Query c("Data_Base");
            Abre(c, sql, {{"REPRESENTANTE", p.FieldByName("CODIGO_REPRESENTANTE").Value()}, {"CLIENTE", cliente}});
            std::set<double> categorias;
            for (c.First(); !c.Eof(); c.Next()) categorias.insert(c.Fields(0).AsFloat());
            c.First();
            const bool semCategoria = Numero(p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").Value()) == 0;
            if (!c.IsEmpty() && (categorias.size() == 1 || c.Fields(2).AsInteger() == 1) && (inserindo() || semCategoria)) {
                p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO") = c.Fields(0).Value();
                p.FieldByName("DESCRICAO_CATEGORIA") = c.Fields(1).Value();
                DBEdit3Exit();
            }
        }
    }
    Categoria_OK = Numero(p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").Value()) != 0;

    // Price table: only a client without sections takes his own (a section names its table).
    const bool temSecao =
        Numero(ValorConsulta("SELECT COUNT(*) FROM ORVEK_VEN.SECAO_COMERCIAL_CLIENTE WHERE CODIGO_CLIENTE = :C", {{"C", cliente}})) > 0;
    auto preencheTabela = [&](db::Query& t) {
        p.FieldByName("NUMERO_TABELA") = t.FieldByName("NUMERO_TABELA").Value();
        p.FieldByName("DESCRICAO_TABELA_PRECO") = t.FieldByName("DESCRICAO").Value();
        Escreve(p, "TIPO_QTDE_NEGOCIADA", t.FieldByName("TIPO_QTDE_NEGOCIADA").Value());
        Escreve(p, "VARIACAO_UNIDADE_VENDIDA", t.FieldByName("VARIACAO_UNIDADE_VENDIDA").Value());
        const std::string tipo = t.FieldByName("TIPO_QTDE_NEGOCIADA").AsString();
        const double variacao = Numero(t.FieldByName("VARIACAO_UNIDADE_VENDIDA").Value());
        lista_.vExibirQtdeNegociadaMixProduto = tipo == "P" && variacao == 1 ? 1 : 0;
        lista_.vQtdeNegociadaPorItem = tipo == "I" && variacao == 1 ? 1 : 0;
        MostraColunasVariacao(variacao > 0);
        TabelaPreco_OK = true;
    };
    if (!temSecao) {
        Secao_OK = true;
        if ((Numero(p.FieldByName("NUMERO_TABELA").Value()) == 0 || RegistroAlterado(&p)) && !sair) {
            const std::string empresaTabela = descentralizada ? " AND T.CODIGO_EMPRESA = :EMPRESA" : "";
            db::Query t("Data_Base");
            Abre(t,
                 "SELECT /*PRG#270*/ T.NUMERO_TABELA, T.DESCRICAO, T.TIPO_QTDE_NEGOCIADA, T.VARIACAO_UNIDADE_VENDIDA\n"
                 "  FROM ORVEK_FIN.CLIENTE_TABELA_PRECO C JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = C.SEQUENCIAL_TABELA_PRECO\n"
                 " WHERE C.CODIGO_CLIENTE = :CLIENTE AND NVL(T.CANCELADO, 0) <> 1" +
                     empresaTabela + "\n ORDER BY NVL(C.PADRAO, 0) DESC, T.NUMERO_TABELA",
                 descentralizada ? Binds{{"CLIENTE", cliente}, {"EMPRESA", lista_.Empresa().FieldByName("CODIGO_EMPRESA").Value()}}
                                 : Binds{{"CLIENTE", cliente}});
            if (!t.IsEmpty()) {
                preencheTabela(t);
                Habilita(DBEdit5, B_TabelaPreco, t.RecordCount() != 1);
            } else {
                Habilita(DBEdit5, B_TabelaPreco, true);
            }
            if (Numero(p.FieldByName("NUMERO_TABELA").Value()) == 0) {
                Abre(t,
                     "SELECT /*PRG#270*/ T.NUMERO_TABELA, T.DESCRICAO, T.TIPO_QTDE_NEGOCIADA, T.VARIACAO_UNIDADE_VENDIDA\n"
                     "  FROM ORVEK_VEN.TABELA_PRECO_REPRESENTANTE R JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = R.SEQUENCIAL_TABELA_PRECO\n"
                     " WHERE R.CODIGO_REPRESENTANTE = :REPRESENTANTE AND NVL(T.CANCELADO, 0) <> 1" +
                         empresaTabela,
                     descentralizada ? Binds{{"REPRESENTANTE", p.FieldByName("CODIGO_REPRESENTANTE").Value()},
                                             {"EMPRESA", lista_.Empresa().FieldByName("CODIGO_EMPRESA").Value()}}
                                     : Binds{{"REPRESENTANTE", p.FieldByName("CODIGO_REPRESENTANTE").Value()}});
                if (t.RecordCount() == 1) {
                    preencheTabela(t);
                    Habilita(DBEdit5, B_TabelaPreco, false);
                } else if (t.IsEmpty()) {
                    Habilita(DBEdit5, B_TabelaPreco, true);
                }
            }
        }
    }

    // Payment condition.
    if ((p.FieldByName("CODIGO_CONDICAO_PAGAMENTO").IsNull() || RegistroAlterado(&p)) && !sair) {
        db::Query c("Data_Base");
        const Binds b{{"CODIGO_CLIENTE", cliente}, {"NUMERO_TABELA", p.FieldByName("NUMERO_TABELA").Value()}};
        Abre(c, kCondicoesCliente, b);
        auto preenche = [&] {
            p.FieldByName("CODIGO_CONDICAO_PAGAMENTO") = c.FieldByName("CODIGO_CONDICAO_PAGAMENTO").Value();
            p.FieldByName("DESCRICAO_CONDICAO_PAGAMENTO") = c.FieldByName("DESCRICAO").Value();
            p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO") = c.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value();
        };
        if (c.RecordCount() == 1) {
            preenche();
            Habilita(DBEdit6, B_CondicaoPagamento, false);
            CondicaoPagamento_OK = true;
        } else {
            Abre(c, std::string(kCondicoesCliente) + "   AND CS.PRINCIPAL = 1\n", b);
            if (!c.IsEmpty()) preenche();
            Habilita(DBEdit6, B_CondicaoPagamento, true);
        }
    }

    // Charge species proposed by the customer (the customer edit's number is the key these
    // statements take, as the original's did), else the company's default.
    const core::Variant condicao = p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value();
    auto digitaEspecie = [&](const core::Variant& id) {
        p.FieldByName("ID_ESPECIE_COBRANCA") = id;
        DBEdit11Exit();
        DBEdit11->SetReadOnly(true);
        B_EspeciePagamento->SetEnabled(false);
    };
    if (editando()) {
        db::Query e("Data_Base");
        Abre(e, "SELECT /*PRG#270*/ ID_ESPECIE_COBRANCA FROM ORVEK_FIN.ESPECIE_COBRANCA_CLIENTE WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE",
             {{"CODIGO_CLIENTE", core::Variant(Numero(core::Variant(DBEdit4->Text())))}});
        if (e.RecordCount() == 1) {
            digitaEspecie(e.Fields(0).Value());
        } else if (e.IsEmpty() && buscaEspecie != 0) {
            const double especie = buscaEspecieCobrancaPadrao(Numero(empresa), Numero(core::Variant(DBEdit4->Text())),
                                                              Numero(core::Variant(DBEdit3->Text())), Numero(condicao));
            p.FieldByName("ID_ESPECIE_COBRANCA") = especie == 0 ? core::Variant() : core::Variant(especie);
            if (auto r = RetornaRegistro("ORVEK_FIN.ESPECIE_COBRANCA", "DESCRICAO, VALOR_MINIMO_PARCELA, VALIDA_MINIMO_PARCELAS",
                                         "ID_ESPECIE_COBRANCA", core::Variant(especie))) {
                p.FieldByName("DESCRICAO_ESPECIE_COBRANCA") = r->ParamByName("DESCRICAO").Value();
                p.FieldByName("DESCR_VALOR_MIN_PARCELA") = core::Variant(MinimoParcela(*r));
            }
            DBEdit11->SetReadOnly(true);
            B_EspeciePagamento->SetEnabled(false);
        } else if (e.IsEmpty()) {
            Abre(e,
                 "SELECT /*PRG#270*/ ID_ESPECIE_COBRANCA FROM ORVEK_FIN.ESPECIE_COBRANCA_REPRES WHERE CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE",
                 {{"CODIGO_REPRESENTANTE", core::Variant(Numero(core::Variant(DBEdit1->Text())))}});
            if (e.RecordCount() == 1) digitaEspecie(e.Fields(0).Value());
        }
    }

    // Charge species the customer may use with the condition: one fills it, a single default
    // mark proposes it.
    if ((p.FieldByName("ID_ESPECIE_COBRANCA").IsNull() || RegistroAlterado(&p)) && !sair) {
        db::Query e("Data_Base");
        Abre(e,
             "SELECT /*PRG#270*/ S.ID_ESPECIE_COBRANCA, S.DESCRICAO, S.TIPO, S.VALOR_MINIMO_PARCELA, NVL(S.VALIDA_MINIMO_PARCELAS, 0) VALIDA_MINIMO_PARCELAS,"
             " NVL(EC.PADRAO, 0) PADRAO\n"
             "  FROM ORVEK_FIN.ESPECIE_COBRANCA_CLIENTE EC JOIN ORVEK_FIN.ESPECIE_COBRANCA S ON S.ID_ESPECIE_COBRANCA = EC.ID_ESPECIE_COBRANCA\n"
             " WHERE EC.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
             "   AND ORVEK_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(EC.ID_ESPECIE_COBRANCA, :SEQUENCIAL_CONDICAO_PAGAMENTO) = 1\n"
             " ORDER BY NVL(EC.PADRAO, 0) DESC, S.ID_ESPECIE_COBRANCA",
             {{"CODIGO_CLIENTE", cliente}, {"SEQUENCIAL_CONDICAO_PAGAMENTO", condicao}});
        std::set<double> especies;
        especie_pagamento_cliente_padrao = 0;
        for (e.First(); !e.Eof(); e.Next()) {
            especies.insert(e.Fields(0).AsFloat());
            especie_pagamento_cliente_padrao += e.FieldByName("PADRAO").AsInteger();
        }
        e.First();
        especie_pagamento_cliente = static_cast<int>(especies.size());
        auto preenche = [&](db::Query& q) {
            p.FieldByName("ID_ESPECIE_COBRANCA") = q.FieldByName("ID_ESPECIE_COBRANCA").Value();
            p.FieldByName("DESCRICAO_ESPECIE_COBRANCA") = q.FieldByName("DESCRICAO").Value();
            p.FieldByName("TIPO_ESPECIE_COBRANCA") = q.FieldByName("TIPO").Value();
            p.FieldByName("DESCR_VALOR_MIN_PARCELA") =
                core::Variant(q.FieldByName("VALIDA_MINIMO_PARCELAS").AsString() == "1"
                                  ? core::FormatFloat(",0.00", q.FieldByName("VALOR_MINIMO_PARCELA").AsFloat())
                                  : std::string("Não há"));
        };
        if (especie_pagamento_cliente == 1) {
            preenche(e);
            Habilita(DBEdit11, B_EspeciePagamento, false);
            EspeciePagamento_OK = true;
        } else {
            if (especie_pagamento_cliente_padrao == 1) preenche(e);
            Habilita(DBEdit11, B_EspeciePagamento, buscaEspecie == 0);
            if (especie_pagamento_cliente > 1 && especie_pagamento_cliente_padrao == 0) {
                db::Query r("Data_Base");
                Abre(r,
                     "SELECT /*PRG#270*/ S.ID_ESPECIE_COBRANCA, S.DESCRICAO, S.TIPO, S.VALOR_MINIMO_PARCELA,"
                     " NVL(S.VALIDA_MINIMO_PARCELAS, 0) VALIDA_MINIMO_PARCELAS\n"
                     "  FROM ORVEK_FIN.ESPECIE_COBRANCA_REPRES ER JOIN ORVEK_FIN.ESPECIE_COBRANCA S ON S.ID_ESPECIE_COBRANCA = ER.ID_ESPECIE_COBRANCA\n"
                     " WHERE ER.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE",
                     {{"CODIGO_REPRESENTANTE", p.FieldByName("CODIGO_REPRESENTANTE").Value()}});
                if (r.RecordCount() == 1) preenche(r);
            }
        }
    }

    if (!cliente.isNull()) VerificaCepCliente();
    pnlSituacaoPagamento->SetVisible(p.FieldByName("TIPO_ESPECIE_COBRANCA").AsString() == "CT");
    AjustaPainelSituacaoCliente();
    AtualizaDescricoes();
    FocoCabecalho();
}

void TF_DigitacaoPedidoDetalhe::VerificaCepCliente() {
    db::Query& p = Pedido();
    auto recusa = [](std::initializer_list<std::string> linhas) {
        std::string texto;
        for (const std::string& l : linhas) texto += (texto.empty() ? "" : "\r") + l;
        ui::MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK);
        throw core::Abort();
    };
    auto semIbge = [&](db::Query& q) {
        if (!q.FieldByName("CODIGO_MUNICIPIO_IBGE").IsNull()) return;
        recusa({"Verifique o cadastro de cidade!", "Código do município no IBGE não informado!",
                "Cidade: " + q.FieldByName("CODIGO_CIDADE").AsString() + " - " + q.FieldByName("CIDADE").AsString()});
    };
    // The entity is looked up by the client key, as the original does.
    db::Query e("Data_Base");
    Abre(e,
         "SELECT /*PRG#270*/ E.CEP, CE.CODIGO_CIDADE, CI.DESCRICAO CIDADE, CI.CODIGO_MUNICIPIO_IBGE\n"
         "  FROM ORVEK_VEN.ENTIDADE E\n"
         "  LEFT JOIN ORVEK_FIN.CEP CE ON CE.CEP = E.CEP\n"
         "  LEFT JOIN ORVEK_FIN.CIDADE CI ON CI.ID_CIDADE = CE.CODIGO_CIDADE\n"
         " WHERE E.CODIGO_ENTIDADE = :CODIGO_CLIENTE",
         {{"CODIGO_CLIENTE", p.FieldByName("CODIGO_CLIENTE").Value()}});
    if (!e.IsEmpty()) {
        if (e.FieldByName("CEP").AsString().empty()) recusa({"Verifique o cadastro de entidade!", "CEP da entidade do cliente não informado!"});
        if (e.FieldByName("CODIGO_CIDADE").IsNull())
            recusa({"Verifique o cadastro de CEP!", "Cidade não informada para o CEP da entidade do cliente!", "CEP: " + e.FieldByName("CEP").AsString()});
        semIbge(e);
    }
    db::Query c("Data_Base");
    Abre(c,
         "SELECT /*PRG#270*/ C.CEP, CE.CODIGO_CIDADE, CI.DESCRICAO CIDADE, CI.CODIGO_MUNICIPIO_IBGE\n"
         "  FROM ORVEK_FIN.CLIENTE C\n"
         "  LEFT JOIN ORVEK_FIN.CEP CE ON CE.CEP = C.CEP\n"
         "  LEFT JOIN ORVEK_FIN.CIDADE CI ON CI.ID_CIDADE = CE.CODIGO_CIDADE\n"
         " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE",
         {{"CODIGO_CLIENTE", p.FieldByName("CODIGO_CLIENTE").Value()}});
    if (c.IsEmpty()) return;
    if (c.FieldByName("CEP").AsString().empty())
        recusa({"Verifique o detalhe do cliente no cadastro de entidade!", "CEP do cliente não informado!"});
    if (c.FieldByName("CODIGO_CIDADE").IsNull())
        recusa({"Verifique o cadastro de CEP!", "Cidade não informada para o CEP do cliente!", "CEP: " + c.FieldByName("CEP").AsString()});
    semIbge(c);
}

// The focus goes to the field before the first one missing; a complete header opens the
// first item.
void TF_DigitacaoPedidoDetalhe::FocoCabecalho() {
    if (!inserindo() || !Agente_OK) return;
    const std::pair<bool, ui::Control*> ordem[] = {
        {Cliente_OK, DBEdit1},         {Secao_OK, DBEdit4},          {Categoria_OK, DBEdit9},
        {TabelaPreco_OK, DBEdit3},     {CondicaoPagamento_OK, DBEdit5}, {EspeciePagamento_OK, DBEdit6},
        {NotaDevolucao_Ok, DBEdit11},  {DataEntrega_OK, DBNotaDevolucao}, {QuantidadePrevista_OK, edtQuantidadePrevista},
    };
    for (const auto& [ok, controle] : ordem) {
        if (ok) continue;
        if (controle->CanFocus()) SetActiveControl(controle);
        return;
    }
    B_Adiciona->Click();
}
