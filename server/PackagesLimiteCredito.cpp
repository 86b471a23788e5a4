// Stand-in bodies of the client credit-situation functions of ORVEK_FIN.PKG_CLIENTE that the
// credit-limit request editor shows. Each keeps the contract its callers rely on; the finance
// programs' own computations are not imitated.
#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/Routines.h"
#include "server/Packages.h"

namespace server {
namespace {

using core::Variant;
using db::oracle::Args;
using db::oracle::Binds;
using db::oracle::Engine;
using db::oracle::Routine;
using db::oracle::RoutineKind;

void add(const char* name, int minArgs, int maxArgs, std::function<Variant(Engine&, Args&)> call) {
    AddRoutine(name, RoutineKind::Function, minArgs, maxArgs, std::move(call));
}

// LIMITE_CREDITO(client): the client's credit limit, 0 for none or an unknown client.
Variant limiteCredito(Engine& e, Args& a) {
    return e.value("SELECT NVL(MAX(LIMITE_CREDITO), 0) FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = :C", Binds{{"C", a[0]}});
}

// VALOR_DEBITO(client): what the client owes in open receivables. The receivables live in the
// finance programs, not in this database: always 0 here.
Variant valorDebito(Engine&, Args&) { return Variant(0.0); }

// PEDIDOS_PENDENTES(client, company, order): the value of the client's orders neither invoiced
// nor cancelled (every company when company is 0; the order given left out when not 0), each
// item worth its quantity (weight for a weighed unit item) times its unit price, to the cent.
Variant pedidosPendentes(Engine& e, Args& a) {
    Binds b{{"C", a[0]}, {"E", a.size() > 1 ? a[1] : Variant(0.0)}, {"P", a.size() > 2 ? a[2] : Variant(0.0)}};
    return e.value(
        "SELECT NVL(SUM(ROUND(CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' AND NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG'"
        "                          THEN IT.QUANTIDADE * NVL(PR.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO) ELSE IT.QUANTIDADE END"
        "                     * IT.VALOR_UNITARIO, 2)), 0)"
        "  FROM ORVEK_VEN.PEDIDO P"
        "  JOIN ORVEK_VEN.ITEM_PEDIDO IT ON IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
        "  JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"
        " WHERE P.CODIGO_CLIENTE = :C AND P.SITUACAO NOT IN ('C', 'F')"
        "   AND (NVL(:E, 0) = 0 OR P.CODIGO_EMPRESA = :E) AND (NVL(:P, 0) = 0 OR P.SEQUENCIAL_PEDIDO <> :P)",
        b);
}

// ATUALIZA_HIST_CREDITO_CLIENTE(P_CODIGO_CLIENTE, P_ATUALIZOU in/out, P_EMPRESA_LOCAL): writes
// a new history row of the client from the live figures and answers P_ATUALIZOU = 1; an unknown
// client is left alone (0).
Variant atualizaHistCreditoCliente(Engine& e, Args& a) {
    if (a.size() > 1) a[1] = Variant(0.0);
    Binds c{{"C", a[0]}};
    if (e.value("SELECT COUNT(*) FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = :C", c).toInt64() == 0) return Variant();
    Args um{a[0]};
    const double credito = limiteCredito(e, um).toDouble();
    const double debito = valorDebito(e, um).toDouble();
    Args pend{a[0], Variant(0.0), Variant(0.0)};
    const double pendentes = pedidosPendentes(e, pend).toDouble();
    Binds b{{"C", a[0]},
            {"CR", Variant(credito)},
            {"DF", Variant(debito)},
            {"PP", Variant(pendentes)},
            {"DT", Variant(debito + pendentes)},
            {"DI", Variant(credito - debito - pendentes)}};
    e.run("INSERT INTO ORVEK_VEN.HISTORICO_LIMITE_CREDITO_RPL (ID_HISTORICO_LIMITE_CREDITO, CODIGO_CLIENTE, DATA_ATUALIZACAO,"
          " VALOR_CREDITO_TOTAL, VALOR_DEBITO_FINANCEIRO, VALOR_DEBITO_PEDIDOS_PENDENTES, VALOR_DEBITO_TOTAL, VALOR_DISPONIVEL,"
          " OBSERVACAO_ATUALIZACAO, SITUACAO_ATUALIZACAO)"
          " SELECT NVL(MAX(ID_HISTORICO_LIMITE_CREDITO), 0) + 1, :C, SYSDATE, :CR, :DF, :PP, :DT, :DI, 'Atualizado', 1"
          "   FROM ORVEK_VEN.HISTORICO_LIMITE_CREDITO_RPL",
          b);
    if (a.size() > 1) a[1] = Variant(1.0);
    return Variant();
}

}  // namespace

void InstallPackagesLimiteCredito() {
    AddRoutine("ORVEK_VEN.ATUALIZA_HIST_CREDITO_CLIENTE", RoutineKind::Procedure, 3, 3, atualizaHistCreditoCliente);
    add("ORVEK_FIN.PKG_CLIENTE.LIMITE_CREDITO", 1, 1, limiteCredito);
    add("ORVEK_FIN.PKG_CLIENTE.VALOR_DEBITO", 1, 1, valorDebito);
    add("ORVEK_FIN.PKG_CLIENTE.PEDIDOS_PENDENTES", 1, 3, pedidosPendentes);
}

}  // namespace server
