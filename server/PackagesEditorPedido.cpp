// Stand-in bodies of the order package routines the order editor's close and reopen blocks
// call. Each keeps the contract the editor relies on; the real server's further checks are
// not imitated.
#include <string>

#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/OraError.h"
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

void add(const char* name, RoutineKind kind, int args, std::function<Variant(Engine&, Args&)> call) {
    Routine r;
    r.name = name;
    r.kind = kind;
    r.minArgs = args;
    r.maxArgs = args;
    r.call = std::move(call);
    db::oracle::Routines::Instance().add(std::move(r));
}

// PKG_PEDIDO.VALIDAR_PEDIDO(order): null when the order may be closed, else the reason as text
// (at most 250 characters). Reasons: an unknown or cancelled order, an order without items, an
// item without a positive quantity or unit value. Reads only; changes nothing.
Variant validarPedido(Engine& e, Args& a) {
    Binds b{{"P", a[0]}};
    auto r = e.run("SELECT NUMERO_PEDIDO, SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P", b);
    if (r.rows.empty()) return Variant("Pedido " + a[0].toString() + " não encontrado!");
    const std::string numero = r.rows[0][0].toString();
    if (r.rows[0][1].toString() == "C") return Variant("O Pedido " + numero + " está cancelado!");
    if (e.value("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :P", b).toInt64() == 0)
        return Variant("O Pedido " + numero + " não possui itens!");
    const Variant zerado = e.value(
        "SELECT MIN(SEQUENCIAL_PRODUTO) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :P"
        " AND (NVL(QUANTIDADE, 0) <= 0 OR NVL(VALOR_UNITARIO, 0) <= 0) AND NVL(ROTULO, ' ') <> 'CANCELADO'",
        b);
    if (!zerado.isNull())
        return Variant("O Pedido " + numero + " possui o produto " + zerado.toString() + " sem quantidade ou valor unitário!");
    return {};
}

// PKG_PEDIDO.GERA_PEDIDO_DISTRIBUICAO_REDE(order): nothing for an order that is not distributed
// (DISTRIBUICAO_REDE <> 1), that already has children, or that is not approved yet ('E': the
// distribution is generated at approval). Otherwise one child order per store column of the
// distribution (SEQUENCIAL_PEDIDO_ORIGEM = the order, the store as customer, each item with the
// store's quantity when it is above 0) and the order cancelled ('C'). The caller's block commits.
Variant geraPedidoDistribuicaoRede(Engine& e, Args& a) {
    Binds b{{"P", a[0]}};
    auto r = e.run("SELECT NVL(DISTRIBUICAO_REDE, 0), SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P", b);
    if (r.rows.empty() || r.rows[0][0].toInt64() != 1 || r.rows[0][1].toString() != "A") return {};
    if (e.value("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO_ORIGEM = :P", b).toInt64() > 0) return {};
    bool gerou = false;
    for (int n = 1; n <= 50; ++n) {
        const std::string c = "D.CODIGO_CLIENTE_" + std::to_string(n), q = "D.QUANTIDADE_" + std::to_string(n);
        const Variant loja = e.value("SELECT MAX(" + c + ") FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE D, ORVEK_VEN.ITEM_PEDIDO I"
                                     " WHERE I.SEQUENCIAL_ITEM_PEDIDO = D.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = :P",
                                     b);
        if (loja.isNull()) continue;
        const Variant filho = e.value("SELECT ORVEK_VEN.SQ_PEDIDO.NEXTVAL FROM DUAL");
        Binds f{{"P", a[0]}, {"N", filho}, {"C", loja}};
        e.run("INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO,"
              " SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO,"
              " CODIGO_REPRESENTANTE, USUARIO_DIGITACAO, ID_ESPECIE_COBRANCA, SITUACAO, SEQUENCIAL_REGIAO_VENDA, DATA_ENTREGA,"
              " SITUACAO_SINTEGRA, FECHADO, SEQUENCIAL_PEDIDO_ORIGEM, DATA_CRIACAO, USUARIO_CRIACAO)"
              " SELECT :N, :N, CODIGO_EMPRESA, DATA_EMISSAO, SEQUENCIAL_CATEGORIA_PEDIDO, :C, SEQUENCIAL_TABELA_PRECO,"
              " SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_REPRESENTANTE, USUARIO_DIGITACAO, ID_ESPECIE_COBRANCA, 'A',"
              " SEQUENCIAL_REGIAO_VENDA, DATA_ENTREGA, SITUACAO_SINTEGRA, 1, SEQUENCIAL_PEDIDO, SYSDATE, USER"
              " FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P",
              f);
        e.run("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
              " QUANTIDADE_ORIGINAL, VALOR_UNITARIO, VALOR_UNITARIO_TABELA, TIPO_UNIDADE_MEDIDA, SEQUENCIAL_TABELA_PRECO)"
              " SELECT ORVEK_VEN.SQ_ITEM_PEDIDO.NEXTVAL, :N, I.SEQUENCIAL_PRODUTO, " + q + ", " + q + ", I.VALOR_UNITARIO,"
              " I.VALOR_UNITARIO_TABELA, I.TIPO_UNIDADE_MEDIDA, I.SEQUENCIAL_TABELA_PRECO"
              " FROM ORVEK_VEN.ITEM_PEDIDO I, ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE D"
              " WHERE D.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = :P"
              " AND " + c + " = :C AND NVL(" + q + ", 0) > 0",
              f);
        gerou = true;
    }
    if (gerou) e.run("UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'C', DATA_CANCELAMENTO = SYSDATE WHERE SEQUENCIAL_PEDIDO = :P", b);
    return {};
}

// PKG_PEDIDO.DESFAZ_PEDIDO_DISTRIB_REDE(order): removes the child orders generated from the
// order (their items first). The caller's block puts the order itself back and commits.
Variant desfazPedidoDistribRede(Engine& e, Args& a) {
    Binds b{{"P", a[0]}};
    e.run("DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO IN"
          " (SELECT SEQUENCIAL_PEDIDO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO_ORIGEM = :P)",
          b);
    e.run("DELETE FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO_ORIGEM = :P", b);
    return {};
}

}  // namespace

void InstallPackagesEditorPedido() {
    add("ORVEK_VEN.PKG_PEDIDO.VALIDAR_PEDIDO", RoutineKind::Function, 1, validarPedido);
    add("ORVEK_VEN.PKG_PEDIDO.GERA_PEDIDO_DISTRIBUICAO_REDE", RoutineKind::Procedure, 1, geraPedidoDistribuicaoRede);
    add("ORVEK_VEN.PKG_PEDIDO.DESFAZ_PEDIDO_DISTRIB_REDE", RoutineKind::Procedure, 1, desfazPedidoDistribRede);
}

}  // namespace server
