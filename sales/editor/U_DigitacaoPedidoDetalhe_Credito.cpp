// The customer's credit figures in the order editor: the live figures of the finance package or
// the latest row of the replicated credit history, refreshed once per customer.
#include <chrono>
#include <thread>

#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"

namespace {

const char* const kCreditoCliente =
    "SELECT /*PRG#270*/ C.CODIGO_CLIENTE codigo_cliente, C.UF uf, C.TIPO_PESSOA tipo_pessoa, C.FORMA_ANALISE_CREDITO forma_analise_credito,\n"
    "       UPPER(TRIM(REPLACE(REPLACE(REPLACE(C.INSCRICAO_ESTADUAL, '.', ''), '-', ''), '/', ''))) inscricao_estadual,\n"
    "       (SELECT MAX(S.DESCRICAO) FROM ORVEK_FIN.SITUACAO_CLIENTE S WHERE S.SITUACAO = C.SITUACAO) descricao_situacao,\n"
    "       C.BLOQUEIO_LIMITE bloqueio_limite_cliente,\n"
    "       SUBSTR(orvek_ven.pkg_pedido.vencimento_titulos(:data_entrega, :sequencial_condicao_pagamento, :codigo_empresa), 1, 100) vencimentos,\n"
    "       NVL(C.LIMITE_PEDIDO, 0) valor_limite_pedido,\n"
    "       NVL((SELECT MAX(M.LIMITE_PEDIDO) FROM ORVEK_FIN.CLIENTE M WHERE M.CGC = C.CGC_MATRIZ), 0) valor_limite_pedido_rede,\n"
    "       orvek_fin.pkg_cliente.limite_credito(C.CODIGO_CLIENTE) valor_credito_total,\n"
    "       NVL(C.LIMITE_CREDITO, 0) * NVL((SELECT MAX(CP.TOLERANCIA) / 100 FROM ORVEK_VEN.CATEGORIA_PEDIDO CP\n"
    "                                        WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO = :sequencial_categoria_pedido), 0) valor_tolerancia_Ctg,\n"
    "       orvek_fin.pkg_cliente.valor_debito(C.CODIGO_CLIENTE) valor_debito_financeiro,\n"
    "       orvek_fin.pkg_cliente.pedidos_pendentes(C.CODIGO_CLIENTE, 0, 0) valor_debito_pedidos_pendentes,\n"
    "       orvek_fin.pkg_cliente.pedidos_pendentes(C.CODIGO_CLIENTE, 0, 0) valor_debito_ped_exibicao,\n"
    "       NVL(orvek_fin.pkg_cliente.valor_debito(C.CODIGO_CLIENTE), 0)\n"
    "         + NVL(orvek_fin.pkg_cliente.pedidos_pendentes(C.CODIGO_CLIENTE, 0, 0), 0) valor_debito_total,\n"
    "       NVL(orvek_fin.pkg_cliente.limite_credito(C.CODIGO_CLIENTE), 0)\n"
    "         + NVL(C.LIMITE_CREDITO, 0) * NVL((SELECT MAX(CP.TOLERANCIA) / 100 FROM ORVEK_VEN.CATEGORIA_PEDIDO CP\n"
    "                                           WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO = :sequencial_categoria_pedido), 0)\n"
    "         - NVL(orvek_fin.pkg_cliente.valor_debito(C.CODIGO_CLIENTE), 0)\n"
    "         - NVL(orvek_fin.pkg_cliente.pedidos_pendentes(C.CODIGO_CLIENTE, 0, 0), 0) valor_disponivel,\n"
    "       NVL(orvek_fin.pkg_cliente.limite_credito(C.CODIGO_CLIENTE), 0)\n"
    "         + NVL(C.LIMITE_CREDITO, 0) * NVL((SELECT MAX(CP.TOLERANCIA) / 100 FROM ORVEK_VEN.CATEGORIA_PEDIDO CP\n"
    "                                           WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO = :sequencial_categoria_pedido), 0)\n"
    "         - NVL(orvek_fin.pkg_cliente.valor_debito(C.CODIGO_CLIENTE), 0)\n"
    "         - NVL(orvek_fin.pkg_cliente.pedidos_pendentes(C.CODIGO_CLIENTE, 0, 0), 0) valor_disponivel_exibicao,\n"
    "       ' ' observacao_atualizacao, 1 SITUACAO_ATUALIZACAO,\n"
    "       :data_entrega data_entrega, :sequencial_condicao_pagamento sequencial_condicao_pagamento, :codigo_empresa codigo_empresa\n"
    "  FROM ORVEK_FIN.CLIENTE C\n"
    " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE";

// The history's latest row (latest date, then greatest key); the order on screen is taken off
// the pending value as the history already counts it.
const char* const kCreditoClienteRPL =
    "SELECT /*PRG#270*/ C.CODIGO_CLIENTE codigo_cliente, C.UF uf, C.TIPO_PESSOA tipo_pessoa, C.FORMA_ANALISE_CREDITO forma_analise_credito,\n"
    "       UPPER(TRIM(REPLACE(REPLACE(REPLACE(C.INSCRICAO_ESTADUAL, '.', ''), '-', ''), '/', ''))) inscricao_estadual,\n"
    "       (SELECT MAX(S.DESCRICAO) FROM ORVEK_FIN.SITUACAO_CLIENTE S WHERE S.SITUACAO = C.SITUACAO) descricao_situacao,\n"
    "       C.BLOQUEIO_LIMITE bloqueio_limite_cliente,\n"
    "       SUBSTR(orvek_ven.pkg_pedido.vencimento_titulos(:data_entrega, :sequencial_condicao_pagamento, :codigo_empresa), 1, 100) vencimentos,\n"
    "       NVL(C.LIMITE_PEDIDO, 0) valor_limite_pedido,\n"
    "       NVL((SELECT MAX(M.LIMITE_PEDIDO) FROM ORVEK_FIN.CLIENTE M WHERE M.CGC = C.CGC_MATRIZ), 0) valor_limite_pedido_rede,\n"
    "       NVL(H.VALOR_CREDITO_TOTAL, 0) valor_credito_total,\n"
    "       NVL(H.VALOR_CREDITO_TOTAL, 0) * NVL(T.TOL, 0) valor_tolerancia_Ctg,\n"
    "       NVL(H.VALOR_DEBITO_FINANCEIRO, 0) valor_debito_financeiro,\n"
    "       NVL(H.VALOR_DEBITO_PEDIDOS_PENDENTES, 0) valor_debito_pedidos_pendentes,\n"
    "       NVL(H.VALOR_DEBITO_PEDIDOS_PENDENTES, 0) valor_debito_ped_exibicao,\n"
    "       NVL(H.VALOR_DEBITO_TOTAL, 0) - NVL(V.VALOR, 0) valor_debito_total,\n"
    "       NVL(H.VALOR_DISPONIVEL, 0) + NVL(NVL(H.VALOR_CREDITO_TOTAL, 0) * NVL(T.TOL, 0), 0) valor_disponivel,\n"
    "       NVL(H.VALOR_DISPONIVEL, 0) + NVL(NVL(H.VALOR_CREDITO_TOTAL, 0) * NVL(T.TOL, 0), 0) valor_disponivel_exibicao,\n"
    "       NVL(H.OBSERVACAO_ATUALIZACAO, 'LIMITE DESATUALIZADO!!!') observacao_atualizacao,\n"
    "       NVL(H.SITUACAO_ATUALIZACAO, 0) SITUACAO_ATUALIZACAO,\n"
    "       :data_entrega data_entrega, :sequencial_condicao_pagamento sequencial_condicao_pagamento, :codigo_empresa codigo_empresa\n"
    "  FROM ORVEK_FIN.CLIENTE C\n"
    "  LEFT JOIN (SELECT * FROM ORVEK_VEN.HISTORICO_LIMITE_CREDITO_RPL X\n"
    "              WHERE X.ID_HISTORICO_LIMITE_CREDITO =\n"
    "                    (SELECT MAX(Y.ID_HISTORICO_LIMITE_CREDITO) FROM ORVEK_VEN.HISTORICO_LIMITE_CREDITO_RPL Y\n"
    "                      WHERE Y.CODIGO_CLIENTE = X.CODIGO_CLIENTE\n"
    "                        AND Y.DATA_ATUALIZACAO = (SELECT MAX(Z.DATA_ATUALIZACAO) FROM ORVEK_VEN.HISTORICO_LIMITE_CREDITO_RPL Z\n"
    "                                                   WHERE Z.CODIGO_CLIENTE = X.CODIGO_CLIENTE))) H\n"
    "    ON H.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
    "  LEFT JOIN (SELECT MAX(CP.TOLERANCIA) / 100 TOL FROM ORVEK_VEN.CATEGORIA_PEDIDO CP\n"
    "              WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO = :sequencial_categoria_pedido) T ON 1 = 1\n"
    "  LEFT JOIN (SELECT SUM(CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' AND PR.CODIGO_UNIDADE_MEDIDA = 'KG'\n"
    "                             THEN IT.QUANTIDADE * NVL(IT.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO) ELSE IT.QUANTIDADE END\n"
    "                        * IT.VALOR_UNITARIO) VALOR\n"
    "              FROM ORVEK_VEN.ITEM_PEDIDO IT JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
    "             WHERE IT.SEQUENCIAL_PEDIDO = :sequencial_pedido) V ON 1 = 1\n"
    " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE";

}  // namespace

std::function<void(int)> TF_DigitacaoPedidoDetalhe::EsperaAtualizacaoCredito = [](int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
};

void MontaSituacaoCliente(TF_DigitacaoPedidoDetalhe& e, ui::Control* pai) {
    e.DsQ_Credito_Cliente = new ui::DataSource(&e, "DsQ_Credito_Cliente", &e.Q_Credito_Cliente);
    e.gbSituacaoCliente = new ui::GroupBox(&e, pai, "gbSituacaoCliente", "Situação do Cliente ");
    e.gbSituacaoCliente->SetBounds(980, 4, 330, 250);
    auto rotulo = [&](const char* nome, const char* texto, int x, int y, int w) {
        (new ui::Label(&e, e.gbSituacaoCliente, nome, texto))->SetBounds(x, y, w, 16);
    };
    rotulo("lblColunaCliente", "Cliente", 120, 16, 90);
    rotulo("lblColunaRede", "Rede", 220, 16, 90);
    auto campo = [&](const char* nome, const char* coluna, int x, int y) {
        auto* d = new ui::DBEdit(&e, e.gbSituacaoCliente, nome);
        d->SetBounds(x, y, 96, 18);
        d->SetDataSource(e.DsQ_Credito_Cliente);
        d->SetDataField(coluna);
        d->SetReadOnly(true);
        return d;
    };
    const int c = 120, r = 220;
    rotulo("lblLimiteCredito", "Limite Crédito", 4, 36, 110);
    e.dbLimiteCreditoC = campo("dbLimiteCreditoC", "VALOR_CREDITO_TOTAL", c, 36);
    e.dbLimiteCreditoR = campo("dbLimiteCreditoR", "VALOR_CREDITO_TOTAL", r, 36);
    rotulo("lblTolerancia", "Tolerância Categ.", 4, 56, 110);
    e.dbTolLimiteCreditoC = campo("dbTolLimiteCreditoC", "VALOR_TOLERANCIA_CTG", c, 56);
    e.dbTolLimiteCreditoR = campo("dbTolLimiteCreditoR", "VALOR_TOLERANCIA_CTG", r, 56);
    rotulo("lblDebito", "Débito", 4, 76, 110);
    e.dbDebitoC = campo("dbDebitoC", "VALOR_DEBITO_FINANCEIRO", c, 76);
    e.dbDebitoR = campo("dbDebitoR", "VALOR_DEBITO_FINANCEIRO", r, 76);
    rotulo("lblPedPendente", "Pedidos Pendentes", 4, 96, 110);
    e.dbPedPendenteC = campo("dbPedPendenteC", "VALOR_DEBITO_PED_EXIBICAO", c, 96);
    e.dbPedPendenteR = campo("dbPedPendenteR", "VALOR_DEBITO_PED_EXIBICAO", r, 96);
    rotulo("lblSaldo", "Saldo", 4, 116, 110);
    e.dbSaldoC = campo("dbSaldoC", "VALOR_DISPONIVEL_EXIBICAO", c, 116);
    e.dbSaldoR = campo("dbSaldoR", "VALOR_DISPONIVEL_EXIBICAO", r, 116);
    e.Label20 = new ui::Label(&e, e.gbSituacaoCliente, "Label20", "Limite p/ Pedido");
    e.Label20->SetBounds(4, 136, 110, 16);
    e.dbLimitePedidoC = campo("dbLimitePedidoC", "VALOR_LIMITE_PEDIDO", c, 136);
    e.dbLimitePedidoR = campo("dbLimitePedidoR", "VALOR_LIMITE_PEDIDO_REDE", r, 136);
    rotulo("lblSituacaoCliente", "Situação Cliente", 4, 156, 110);
    e.dbSituacaoCliente = campo("dbSituacaoCliente", "DESCRICAO_SITUACAO", c, 156);
    e.dbSituacaoCliente->SetWidth(196);
    rotulo("lblVencimentos", "Vencimentos", 4, 176, 110);
    e.dbVencimentos = campo("dbVencimentos", "VENCIMENTOS", c, 176);
    e.dbVencimentos->SetWidth(196);
    e.dbObsAtualizacaoLimiteCredito = campo("dbObsAtualizacaoLimiteCredito", "OBSERVACAO_ATUALIZACAO", 4, 198);
    e.dbObsAtualizacaoLimiteCredito->SetBounds(4, 198, 250, 18);
    e.dbObsAtualizacaoLimiteCredito->SetVisible(false);
    e.btnAtualizaLimiteCredito = new ui::SpeedButton(&e, e.gbSituacaoCliente, "btnAtualizaLimiteCredito");
    e.btnAtualizaLimiteCredito->SetCaption("...");
    e.btnAtualizaLimiteCredito->SetHint("Atualizar Situação do Cliente");
    e.btnAtualizaLimiteCredito->SetBounds(258, 196, 24, 22);
    e.btnAtualizaLimiteCredito->SetVisible(false);
    e.btnAtualizaLimiteCredito->OnClick = [&e] { e.btnAtualizaLimiteCreditoClick(); };
    e.B_SolicitaCredito = new ui::SpeedButton(&e, e.gbSituacaoCliente, "B_SolicitaCredito");
    e.B_SolicitaCredito->SetCaption("Solicitar &Crédito");
    e.B_SolicitaCredito->SetBounds(4, 222, 130, 24);
    e.B_SolicitaCredito->SetVisible(false);
    e.B_SolicitaCredito->OnClick = [&e] { e.B_SolicitaCreditoClick(); };
    e.pnlLogoAnaliseCredito = new ui::Panel(&e, e.gbSituacaoCliente, "pnlLogoAnaliseCredito");
    e.pnlLogoAnaliseCredito->SetBounds(140, 196, 180, 50);
    e.pnlLogoAnaliseCredito->SetVisible(false);
    e.imgFoto = new ui::Image(&e, e.pnlLogoAnaliseCredito, "imgFoto");
    e.imgFoto->SetAlign(ui::Align::Client);
    e.imgFoto->SetStretch(true);
    e.Q_Credito_Cliente.AfterOpen = [&e](db::DataSet&) { e.Q_Credito_ClienteAfterOpen(); };
    e.LigaLimitesCabecalho();
}

void TF_DigitacaoPedidoDetalhe::CarregaCreditoCliente() {
    db::Query& p = Pedido();
    Q_Credito_Cliente.Close();
    Q_Cliente.Close();
    // Both queries are closed above: a text they already hold is not given again (giving it
    // rebuilds their parameters).
    static constexpr std::string_view kCliente =
        "SELECT /*PRG#270*/ C.*, E.CODIGO_ENTIDADE,"
        " (SELECT COUNT(*) FROM ORVEK_VEN.SECAO_COMERCIAL_CLIENTE S WHERE S.CODIGO_CLIENTE = C.CODIGO_CLIENTE) TEM_SECAO"
        "  FROM ORVEK_FIN.CLIENTE C JOIN ORVEK_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE"
        " WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE";
    if (Q_Cliente.SQL().joined() != kCliente) Q_Cliente.SQL().setText(kCliente);
    Q_Cliente.ParamByName("CODIGO_ENTIDADE") = p.FieldByName("CODIGO_ENTIDADE_CLIENTE").Value();
    Q_Cliente.Open();
    if (Q_Cliente.IsEmpty()) return;
    Label20->SetCaption(Q_Cliente.FieldByName("TIPO_LIMITE_PEDIDO").AsString() == "D" ? "Limite p/ Dia" : "Limite p/ Pedido");

    auto abre = [&] {
        Q_Credito_Cliente.ParamByName("CODIGO_CLIENTE") = p.FieldByName("CODIGO_CLIENTE").Value();
        Q_Credito_Cliente.ParamByName("data_entrega") = p.FieldByName("DATA_ENTREGA").Value();
        Q_Credito_Cliente.ParamByName("sequencial_condicao_pagamento") = p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value();
        Q_Credito_Cliente.ParamByName("codigo_empresa") = p.FieldByName("CODIGO_EMPRESA").Value();
        Q_Credito_Cliente.ParamByName("sequencial_categoria_pedido") = p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").Value();
        if (db::Param* s = Q_Credito_Cliente.Params().FindParam("sequencial_pedido"))
            *s = core::Variant(p.FieldByName("SEQUENCIAL_PEDIDO").AsFloat());
        Q_Credito_Cliente.Open();
    };
    const bool replicado = !vUtilizaLimiteCreditoRpl.isNullOrEmpty() && vUtilizaLimiteCreditoRpl.toDouble() == 1;
    const std::string_view credito = replicado ? kCreditoClienteRPL : kCreditoCliente;
    if (Q_Credito_Cliente.SQL().joined() != credito) Q_Credito_Cliente.SQL().setText(credito);
    try {
        if (replicado && !vExecutouAtualizacaoLimiteCredCliente && !p.FieldByName("CODIGO_ENTIDADE_CLIENTE").AsString().empty()) {
            if (prcAtualizaHistCreditoCliente.SQL().text().empty())
                prcAtualizaHistCreditoCliente.SQL().setText(
                    "BEGIN ORVEK_VEN.ATUALIZA_HIST_CREDITO_CLIENTE(:P_CODIGO_CLIENTE, :P_ATUALIZOU, :P_EMPRESA_LOCAL); END;");
            db::Database& base = prcAtualizaHistCreditoCliente.GetDatabase();
            for (int tentativa = 0; tentativa < 3; ++tentativa) {
                const bool propria = !base.InTransaction();
                if (propria) base.StartTransaction();
                prcAtualizaHistCreditoCliente.ParamByName("P_CODIGO_CLIENTE") = Q_Cliente.FieldByName("CODIGO_CLIENTE").Value();
                db::Param& atualizou = prcAtualizaHistCreditoCliente.ParamByName("P_ATUALIZOU");
                atualizou.Direction = db::ParamType::InputOutput;
                atualizou = core::Variant(0.0);
                prcAtualizaHistCreditoCliente.ParamByName("P_EMPRESA_LOCAL") = p.FieldByName("CODIGO_EMPRESA").Value();
                try {
                    prcAtualizaHistCreditoCliente.ExecSQL();
                } catch (const std::exception&) {
                    // The pause holds nothing: what the failed call left is undone first.
                    if (propria && base.InTransaction()) base.Rollback();
                    EsperaAtualizacaoCredito(1000);
                }
                if (base.InTransaction()) base.Commit();
                const core::Variant r = prcAtualizaHistCreditoCliente.ParamByName("P_ATUALIZOU").Value();
                if (!r.isNullOrEmpty() && r.toDouble() == 1) break;
            }
            vExecutouAtualizacaoLimiteCredCliente = true;
        }
    } catch (...) {
        abre();
        throw;
    }
    abre();
}

void TF_DigitacaoPedidoDetalhe::ExibeLimitesRede() {
    db::Query& p = Pedido();
    db::Query c("Data_Base");
    c.SQL().setText(
        "SELECT /*PRG#270*/ C.CGC_MATRIZ, NVL(C.IGNORAR_LIMITE_CREDITO_MATRIZ, 0) IGNORAR FROM ORVEK_FIN.CLIENTE C"
        " WHERE C.CODIGO_CLIENTE = :C");
    c.ParamByName("C") = p.FieldByName("CODIGO_CLIENTE").Value();
    c.Open();
    const bool rede = !c.IsEmpty() && !c.FieldByName("CGC_MATRIZ").IsNull() && c.FieldByName("IGNORAR").AsInteger() != 1;
    for (ui::DBEdit* d : {dbLimitePedidoR, dbLimiteCreditoR, dbTolLimiteCreditoR, dbDebitoR, dbSaldoR, dbPedPendenteR}) d->SetVisible(rede);
    for (ui::DBEdit* d : {dbLimiteCreditoC, dbTolLimiteCreditoC, dbSaldoC, dbLimitePedidoC, dbPedPendenteC}) d->SetVisible(!rede);
    dbDebitoC->SetVisible(true);
    if (rede) {
        ckbDistribuicaoRede->SetEnabled(p.FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").IsNull());
    } else {
        ckbDistribuicaoRede->SetChecked(false);
        ckbDistribuicaoRede->SetEnabled(false);
    }
}
