// Closing and reopening an order, its situation text and colour, and what may be edited in each
// state.
#include <cmath>
#include <utility>
#include <vector>

#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"

namespace {

using Binds = ValoresParametros;

constexpr const char* kFecharPedido =
    "DECLARE\n"
    "  V_ERRO VARCHAR2(250);\n"
    "BEGIN\n"
    "  V_ERRO ::= ORVEK_VEN.PKG_PEDIDO.VALIDAR_PEDIDO(:SEQUENCIAL_PEDIDO);\n"
    "  IF V_ERRO IS NOT NULL THEN\n"
    "    RAISE_APPLICATION_ERROR(-20001, V_ERRO);\n"
    "  END IF;\n"
    "  UPDATE ORVEK_VEN.PEDIDO SET FECHADO = 1, REVALIDAR_PEDIDO = 0 WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
    "  ORVEK_VEN.PKG_PEDIDO.GERA_PEDIDO_DISTRIBUICAO_REDE(:SEQUENCIAL_PEDIDO);\n"
    "  COMMIT;\n"
    "END;";

constexpr const char* kDesfazDistribuicao =
    "BEGIN\n"
    "  UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'A', DATA_CANCELAMENTO = NULL, SEQUENCIAL_MOTIVO_CANCELAMENTO = NULL, FECHADO = 0\n"
    "   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
    "  ORVEK_VEN.PKG_PEDIDO.DESFAZ_PEDIDO_DISTRIB_REDE(:SEQUENCIAL_PEDIDO);\n"
    "  COMMIT;\n"
    "END;";

// Reopening without a distribution: both columns in one block, so a failure between them
// cannot leave an open order that is not marked for revalidation.
constexpr const char* kReabrePedido =
    "BEGIN\n"
    "  UPDATE ORVEK_VEN.PEDIDO SET FECHADO = 0, REVALIDAR_PEDIDO = 1 WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
    "  COMMIT;\n"
    "END;";

// The editor's own situation rules (the list has its own copy, which differs).
constexpr const char* kQ_BuscaSituacao = R"SQL(SELECT X.*,
       CASE
         WHEN X.FECHADO = 1 AND X.SITUACAO = 'E' AND X.QUANTIA_ITENS > 0
              AND (X.PEDIDO_MIX = 0 OR (X.PEDIDO_MIX = 1 AND X.FECHADO = 1))
              AND (X.VALOR_TOTAL >= X.PEDIDO_MINIMO OR X.CORTE_AUTOMATICO_PEDIDO = 1) THEN 'Pendente'
         WHEN X.SITUACAO <> 'C' AND (X.FECHADO = 0 OR X.QUANTIA_ITENS = 0
              OR (X.VALOR_TOTAL < X.PEDIDO_MINIMO AND X.CORTE_AUTOMATICO_PEDIDO = 0) OR X.SITUACAO_SINTEGRA = 'N') THEN 'Incompleto'
         WHEN X.SITUACAO = 'A' AND (X.QUANTIDADE_EXPEDIDO <> 0 OR X.QUANTIDADE_PESO <> 0)
              AND X.QUANTIA_ITENS = X.COUNT_EXPEDIDO AND X.VALOR_TOTAL >= X.PEDIDO_MINIMO THEN 'Em Expedição'
         WHEN X.SITUACAO = 'A' AND X.QUANTIA_ITENS = X.COUNT_EXPEDIDO AND X.VALOR_TOTAL >= X.PEDIDO_MINIMO THEN 'Expedido'
         WHEN X.SITUACAO = 'A' THEN 'Aprovado'
         WHEN X.SITUACAO = 'C' THEN 'Cancelado'
         WHEN X.SITUACAO = 'F' THEN 'Faturado'
         WHEN X.SITUACAO = 'R' THEN 'Reprovado'
       END SITUACAO_PED,
       CASE
         WHEN X.SITUACAO = 'C' THEN 'CANCELADO'
         WHEN X.NOTA_SAIDA > 0 OR X.V_PEDIDO_PLATAFORMA = 1 OR (X.DESCONTO_ESPECIAL = 100 AND X.SITUACAO = 'F') THEN 'FATURADO'
         WHEN X.SEQUENCIAL_ROMANEIO IS NULL THEN 'ABERTO'
         ELSE 'EXPEDIDO'
       END CONDICAO_PEDIDO,
       CASE WHEN X.SITUACAO = 'C' THEN 'CA' WHEN X.QUANTIA_ITENS > 0 AND X.VALOR_TOTAL >= X.PEDIDO_MINIMO THEN 'C' ELSE 'E' END SITUACAO_PEDIDO
  FROM (SELECT /*PRG# 0263*/ P.SEQUENCIAL_PEDIDO, P.SITUACAO, P.SITUACAO_SINTEGRA, P.SEQUENCIAL_ROMANEIO, NVL(P.DESCONTO_ESPECIAL, 0) DESCONTO_ESPECIAL,
               NVL(P.FECHADO, 0) FECHADO,
               NVL(PAR.CORTE_AUTOMATICO_PEDIDO, 0) CORTE_AUTOMATICO_PEDIDO,
               (SELECT COUNT(*) FROM ORVEK_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) NOTA_SAIDA,
               CASE WHEN P.PEDIDO_PLATAFORMA = 1 AND EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_DISTRIBUICAO_PEDIDO D
                                                               WHERE D.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) THEN 1 ELSE 0 END V_PEDIDO_PLATAFORMA,
               NVL((SELECT SUM(ROUND(
                      CASE
                        WHEN I.EXPEDIDO = 1 AND I.TIPO_UNIDADE_MEDIDA = 'U' AND NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG'
                          THEN NVL(NULLIF(I.QUANTIDADE_PESO, 0), I.QUANTIDADE * NVL(NULLIF(I.PESO_MEDIO_ESTOQUE, 0), NVL(PR.PESO_LIQUIDO, 0)))
                        WHEN I.EXPEDIDO = 1 AND I.TIPO_UNIDADE_MEDIDA = 'U' THEN NVL(NULLIF(I.QUANTIDADE_EXPEDIDO, 0), I.QUANTIDADE)
                        WHEN I.EXPEDIDO = 1 THEN NVL(NULLIF(I.QUANTIDADE_PESO, 0), I.QUANTIDADE)
                        WHEN I.TIPO_UNIDADE_MEDIDA = 'U' AND NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG'
                          THEN I.QUANTIDADE * NVL(NULLIF(I.PESO_MEDIO_ESTOQUE, 0), NVL(PR.PESO_LIQUIDO, 0))
                        WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE
                        ELSE NVL(I.QUANTIDADE, 0)
                      END * I.VALOR_UNITARIO, 2))
                      FROM ORVEK_VEN.ITEM_PEDIDO I
                      LEFT JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
                     WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO), 0) VALOR_TOTAL,
               NVL((SELECT ER.PEDIDO_MINIMO FROM ORVEK_FIN.ESPECIE_COBRANCA_REPRES ER
                     WHERE ER.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE AND ER.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA), 0) PEDIDO_MINIMO,
               (SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) QUANTIA_ITENS,
               (SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND I.EXPEDIDO = 1) COUNT_EXPEDIDO,
               NVL((SELECT SUM(I.QUANTIDADE_PESO) FROM ORVEK_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO), 0) QUANTIDADE_PESO,
               NVL((SELECT SUM(I.QUANTIDADE_EXPEDIDO) FROM ORVEK_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO), 0) QUANTIDADE_EXPEDIDO,
               CASE
                 WHEN T.VARIACAO_UNIDADE_VENDIDA = 0 OR (T.VARIACAO_UNIDADE_VENDIDA = 1 AND NVL(T.TIPO_QTDE_NEGOCIADA, ' ') <> 'P') THEN 0
                 WHEN T.TIPO_QTDE_NEGOCIADA = 'P' AND T.VARIACAO_UNIDADE_VENDIDA = 1 THEN 1
               END PEDIDO_MIX
          FROM ORVEK_VEN.PEDIDO P
          JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = P.SEQUENCIAL_TABELA_PRECO
          LEFT JOIN ORVEK_VEN.PARAMETROS PAR ON PAR.CODIGO_EMPRESA = P.CODIGO_EMPRESA
         WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND :SEQUENCIAL_PEDIDO > 0) X)SQL";

}  // namespace

void TF_DigitacaoPedidoDetalhe::B_FecharPedidoClick() {
    if (B_FecharPedido->Caption() != "&Fechar") {
        ReabrirPedido();
    } else {
        if (Pedido().FieldByName("DISTRIBUICAO_REDE").AsInteger() == 1) PostaDistribuicao();
        FechandoPedido = true;
        ValidaPedidoMinimo();
        GeraSuperLinkCartao();
        FecharPedido();
        db::Query& p = Pedido();
        if (p.FieldByName("FECHADO").AsInteger() == 1) {
            if (p.FieldByName("DISTRIBUICAO_REDE").AsInteger() == 1) {
                Q_BuscaSituacao.Close();
                Q_BuscaSituacao.SQL().setText(kQ_BuscaSituacao);
                Q_BuscaSituacao.ParamByName("SEQUENCIAL_PEDIDO") = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
                Q_BuscaSituacao.Open();
                const std::string situacao = Q_BuscaSituacao.FieldByName("SITUACAO_PED").AsString();
                if (situacao == "Pendente")
                    ui::MessageDlg("Atenção! Para gerar a Distribuição o pedido precisa primeiro ser Aprovado, sendo que no momento da "
                                   "aprovação a distribuição será gerada automativamente!",
                                   ui::MsgDlgType::Warning, ui::mbOK);
                else if (situacao == "Cancelado")
                    ui::MessageDlg("Atenção! A Distribuição Rede foi gerada com sucesso! Este pedido será cancelado.",
                                   ui::MsgDlgType::Information, ui::mbOK);
            }
            Close();
        }
    }
    AjustaQuantidadeNegociadaMix();
    btnLiberarPrecoVenda->SetEnabled(B_FecharPedido->Caption() == "&Fechar" && Pedido().FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").IsNull());
    atualizaSituacao();
    if (FEdicaoDoRomaneio) B_Novo->SetEnabled(false);
}

void TF_DigitacaoPedidoDetalhe::FecharPedido() {
    PostaDistribuicao();
    db::Query& p = Pedido();
    if (editando()) {
        if (!CheckBox1->Checked()) p.FieldByName("DATA_ENTREGA") = core::Variant(core::Null);
        GravaEEdita();
        // A null remittance customer reads as 0 here, so it is refused too.
        if (tabRemessaContaOrdem->TabVisible() && p.FieldByName("CODIGO_CLIENTE_REMESSA").AsInteger() <= 0) {
            ui::MessageDlg("Atenção! É necessário informar o Cliente na aba Remessa por Conta e Ordem. Por favor verifique.",
                           ui::MsgDlgType::Warning, ui::mbOK);
            throw core::Abort();
        }
        if (!Q_Item_Pedido.Active() || Q_Item_Pedido.IsEmpty()) AbreItens();
        if (Q_Item_Pedido.IsEmpty()) {
            ui::MessageDlg("Atenção! É Necessário informar os itens do pedido.", ui::MsgDlgType::Warning, ui::mbOK);
            throw core::Abort();
        }
        if (lista_.vExibirQtdeNegociadaMixProduto != 0) {
            edtQuantidadePrevistaExit();
            core::Currency total;  // quantities of three decimals, summed exactly
            for (Q_Item_Pedido.First(); !Q_Item_Pedido.Eof(); Q_Item_Pedido.Next()) total += Q_Item_Pedido.FieldByName("QUANTIDADE").AsCurrency();
            Q_Item_Pedido.First();
            if (p.FieldByName("QUANTIDADE_PREVISTA").AsCurrency() > total) {
                ui::MessageDlg("Atenção! O Total de itens do Pedido não atingiu a quantidade Prevista! Ajuste a Quantidade Prevista para "
                               "realizar o Fechamento do Pedido!",
                               ui::MsgDlgType::Error, ui::mbOK);
                throw core::Abort();
            }
        }
        db::Query bloco("Data_Base");
        bloco.SQL().setText(kFecharPedido);
        bloco.ParamByName("SEQUENCIAL_PEDIDO") = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
        bloco.ExecSQL();
        // The block committed the order row: what it stored is what this screen read now.
        RelerRegistro();
        if (lista_.vExibirQtdeNegociadaMixProduto != 0) {
            core::Currency total;
            for (Q_Item_Pedido.First(); !Q_Item_Pedido.Eof(); Q_Item_Pedido.Next()) total += Q_Item_Pedido.FieldByName("QUANTIDADE").AsCurrency();
            Q_Item_Pedido.First();
            p.FieldByName("QUANTIDADE_PREVISTA") = core::Variant(std::nearbyint(total.toDouble()));
        }
        GravaEEdita();
        p.FieldByName("FECHADO") = core::Variant(1);
        btnCalcular->SetEnabled(false);
        B_FecharPedido->SetCaption("&Reabrir");
    }
    exibeMensagem = false;
}

void TF_DigitacaoPedidoDetalhe::ReabrirPedido() {
    db::Query& p = Pedido();
    if (editando()) {
        const core::Variant chave = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
        const std::string numero = p.FieldByName("NUMERO_PEDIDO").AsString();
        if (ValorConsulta("SELECT NVL(PERMITE_REABRIR_PEDIDO, 0) FROM ORVEK_RH.FUNCIONARIO WHERE USERNAME = USER", {}).toInt64() != 1) {
            ui::MessageDlg("Atenção! Usuário sem permissão para Reabrir pedido. Verifique!", ui::MsgDlgType::Warning, ui::mbOK);
            throw core::Abort();
        }
        const std::string tipo =
            ValorConsulta("SELECT TIPO FROM ORVEK_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = :S", {{"S", p.FieldByName("ID_ESPECIE_COBRANCA").Value()}})
                .toString();
        const std::string cartao = ValorConsulta("SELECT CARTAO_SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P", {{"P", chave}}).toString();
        if (tipo == "CT" && !cartao.empty()) {
            ui::MessageDlg("Operação não permitida! Não é permitido Reabrir e/ou Alterar um Pedido que possui Pagamento por meio de Cartão de "
                           "Crédito, porque já foi enviado Requisição de Pré-Autorização para a Operadora do Cartão!",
                           ui::MsgDlgType::Error, ui::mbOK);
            throw core::Abort();
        }
        if (ValorConsulta("SELECT COUNT(*) FROM ORVEK_PCP.ORDEM_TRANSFERENCIA WHERE TRANSF_SEQUENCIAL_PEDIDO = :P", {{"P", chave}}).toInt64() > 0) {
            ui::MessageDlg("Operação não permitida! O Pedido " + numero + " é proveniente de uma transferência e não pode ser alterado nesta tela.",
                           ui::MsgDlgType::Error, ui::mbOK);
            throw core::Abort();
        }
        if (ValorConsulta("SELECT COUNT(*) FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R AND PLACA_VEICULO IS NOT NULL AND NUMERO_LACRE IS NOT NULL",
                  {{"R", p.FieldByName("SEQUENCIAL_ROMANEIO").Value()}})
                .toInt64() > 0) {
            ui::MessageDlg("Operação não permitida! O Pedido " + numero + " já teve seu romaneio encerrado ao receber o lacre.",
                           ui::MsgDlgType::Error, ui::mbOK);
            throw core::Abort();
        }
        if (DistribuicaoRedeGerada()) {
            ExecutaComando(kDesfazDistribuicao, {{"SEQUENCIAL_PEDIDO", chave}});
            RelerRegistro();
            p.FieldByName("FECHADO") = core::Variant(0);
        } else {
            ExecutaComando(kReabrePedido, {{"SEQUENCIAL_PEDIDO", chave}});
            RelerRegistro();
            p.FieldByName("FECHADO") = core::Variant(0);
            if (p.FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").IsNull()) {
                HabilitaControles(this, true);
                cxGridItens->SetEnabled(true);
            } else {
                CheckBox1->SetEnabled(true);
                edtDataEntrega->SetEnabled(true);
            }
            Altera();
        }
        btnCalcular->SetEnabled(false);
    }
    B_FecharPedido->SetCaption("&Fechar");
    exibeMensagem = true;
}

void TF_DigitacaoPedidoDetalhe::ValidaFecharAutomatico() {
    const core::Variant romaneio = ValorConsulta("SELECT SEQUENCIAL_ROMANEIO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P",
                                         {{"P", Pedido().FieldByName("SEQUENCIAL_PEDIDO").Value()}});
    if (B_FecharPedido->Caption() != "&Fechar" || romaneio.isNull() || romaneio.toDouble() <= 0) return;
    if (!editando()) Altera();
    B_FecharPedido->Click();
}

bool TF_DigitacaoPedidoDetalhe::DistribuicaoRedeGerada() {
    db::Query& p = Pedido();
    if (!p.FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").IsNull() || p.FieldByName("DISTRIBUICAO_REDE").AsInteger() != 1) return false;
    return ValorConsulta("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO_ORIGEM = :P", {{"P", p.FieldByName("SEQUENCIAL_PEDIDO").Value()}})
               .toInt64() > 0;
}

void TF_DigitacaoPedidoDetalhe::atualizaSituacao() {
    db::Query& p = Pedido();
    Q_BuscaSituacao.Close();
    Q_BuscaSituacao.SQL().setText(kQ_BuscaSituacao);
    Q_BuscaSituacao.ParamByName("SEQUENCIAL_PEDIDO") = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
    Q_BuscaSituacao.Open();
    if (editando() && !Q_BuscaSituacao.IsEmpty()) {
        p.FieldByName("SITUACAO_PED") = Q_BuscaSituacao.FieldByName("SITUACAO_PED").Value();
        p.FieldByName("CONDICAO_PEDIDO") = Q_BuscaSituacao.FieldByName("CONDICAO_PEDIDO").Value();
    }
    atualizaCorSituacaoPedido();
    AjustaEdicaoPedido();
}

void TF_DigitacaoPedidoDetalhe::atualizaCorSituacaoPedido() {
    const std::string s = Pedido().FieldByName("SITUACAO_PED").AsString();
    txtSituacaoPedido->SetCaption(s);
    struct Cor {
        const char* situacao;
        QColor cor;
    };
    static const Cor cores[] = {{"Pendente", QColor(30, 144, 255)},  {"Incompleto", QColor(Qt::red)},
                                {"Em Expedição", QColor(60, 179, 113)}, {"Expedido", QColor(0, 128, 0)},
                                {"Aprovado", QColor(Qt::blue)},        {"Cancelado", QColor(140, 0, 140)},
                                {"Faturado", QColor(128, 128, 128)},   {"Reprovado", QColor(255, 111, 40)}};
    for (const Cor& c : cores)
        if (s == c.situacao) txtSituacaoPedido->SetFontColor(c.cor);
}

bool TF_DigitacaoPedidoDetalhe::PedidoAberto() {
    db::Query& p = Pedido();
    const std::string condicao = p.FieldByName("CONDICAO_PEDIDO").AsString();
    return p.FieldByName("FECHADO").AsInteger() != 1 && condicao != "FATURADO" && condicao != "CANCELADO" &&
           p.FieldByName("PEDIDO_REFATURADO").AsInteger() != 1;
}

void TF_DigitacaoPedidoDetalhe::AjustaEdicaoPedido() {
    try {
        db::Query& p = Pedido();
        const bool fechado = p.FieldByName("FECHADO").AsInteger() == 1;
        const std::string condicao = p.FieldByName("CONDICAO_PEDIDO").AsString();
        const bool origem = !p.FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").IsNull();
        if (PedidoAberto()) {
            B_FecharPedido->SetCaption("&Fechar");
            if (!origem) HabilitaControles(this, true);
            DBEdit9->SetEnabled(inserindo());
            // Network distribution only for a client with a head office, on an order of its own.
            const bool rede = !origem && !ValorConsulta("SELECT CGC_MATRIZ FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = :C",
                                                {{"C", p.FieldByName("CODIGO_CLIENTE").Value()}})
                                           .toString()
                                           .empty();
            ckbDistribuicaoRede->SetEnabled(rede);
            DBEdit9->SetColor(inserindo() ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
            b_secao->SetEnabled(inserindo());
            const bool semItens = Q_Item_Pedido.IsEmpty();
            DBEdit5->SetEnabled(semItens);
            DBEdit5->SetColor(semItens ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
            B_TabelaPreco->SetEnabled(semItens);
            HabilitaCondicaoPagamento();
            if (!inserindo()) {
                DBEdit1->SetEnabled(false);
                DBEdit4->SetEnabled(false);
                B_Cliente->SetEnabled(false);
                b_representante->SetEnabled(false);
            }
        } else {
            if (fechado) {
                B_FecharPedido->SetCaption("&Reabrir");
                HabilitaControles(this, false);
                cxGridItens->SetEnabled(true);
                btnSituacaoPagamento->SetEnabled(true);
            }
            B_Sair->SetEnabled(true);
            B_FecharPedido->SetEnabled(
                !((condicao == "CANCELADO" && p.FieldByName("DISTRIBUICAO_REDE").AsInteger() != 1) || condicao == "FATURADO"));
            exibeMensagem = false;
            const bool notaDenegada =
                ValorConsulta("SELECT COUNT(*) FROM ORVEK_MAT.NOTA_SAIDA NS JOIN ORVEK_NFE.NOTA_FISCAL NF ON NF.SEQUENCIAL_NOTA = NS.SEQUENCIAL_NOTA_SAIDA"
                      " WHERE NS.SEQUENCIAL_PEDIDO = :P AND NF.SITUACAO = 'D'",
                      {{"P", p.FieldByName("SEQUENCIAL_PEDIDO").Value()}})
                    .toInt64() > 0;
            if (notaDenegada) {
                memoObservacaoPedido->SetEnabled(true);
                B_Grava->SetEnabled(true);
                exibeMensagem = true;
            }
        }
        // Charge species: one species of the customer's for the condition fixes it.
        if (!p.FieldByName("ID_ESPECIE_COBRANCA").IsNull() && p.FieldByName("FECHADO").AsInteger() == 0) {
            especie_pagamento_cliente = static_cast<int>(
                ValorConsulta("SELECT COUNT(DISTINCT EC.ID_ESPECIE_COBRANCA) FROM ORVEK_FIN.ESPECIE_COBRANCA_CLIENTE EC WHERE EC.CODIGO_CLIENTE = :C"
                              " AND ORVEK_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(EC.ID_ESPECIE_COBRANCA, :S) = 1",
                              {{"C", p.FieldByName("CODIGO_CLIENTE").Value()}, {"S", p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value()}})
                    .toInt64());
            const bool livre = especie_pagamento_cliente != 1 && !origem &&
                               ParametroVenda("BUSCA_ESPECIE_COBRANCA_VENDA") == 0;
            DBEdit11->SetEnabled(livre);
            DBEdit11->SetColor(livre ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
            B_EspeciePagamento->SetEnabled(livre);
        }
        // A generated child order keeps only its delivery date editable.
        if (origem) {
            B_FecharPedido->SetEnabled(false);
            if (condicao != "FATURADO") {
                if (!p.FieldByName("DATA_ENTREGA").IsNull()) CheckBox1->SetChecked(true);
                CheckBox1->SetEnabled(true);
                edtDataEntrega->SetEnabled(true);
            }
        }
    } catch (const std::exception&) {
        // The editability is a convenience: a failure here must not keep the order from opening.
    }
}
