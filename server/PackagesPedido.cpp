// Stand-in bodies of the order packages the order list and the order header call. Each keeps
// the contract its callers rely on (what it reads, writes and raises); what the real server
// does beyond that is not imitated.
#include <cctype>
#include "platform/core/DateTime.h"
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
using db::oracle::OraError;
using db::oracle::Routine;
using db::oracle::RoutineKind;

// PKG_PEDIDO.CANCELAR(order, date, reason): cancels an order that exists and is not cancelled
// yet: SITUACAO 'C', the cancellation date, reason and user. Raises ORA-20001 otherwise.
// The caller's block commits.
// The order is locked and its state read again here, in the transaction that cancels it: the
// list may show it as it was minutes ago, before another desk invoiced or cancelled it.
Variant cancelar(Engine& e, Args& a) {
    Binds b{{"P", a[0]}};
    Variant situacao = e.value("SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P FOR UPDATE", b);
    if (situacao.isNull()) throw OraError(20001, "Pedido " + a[0].toString() + " não encontrado!");
    if (situacao.toString() == "C") throw OraError(20001, "Pedido " + a[0].toString() + " já está cancelado!");
    if (e.value("SELECT COUNT(*) FROM ORVEK_MAT.NOTA_SAIDA WHERE SEQUENCIAL_PEDIDO = :P AND SITUACAO <> 'C'", b).toInt64() > 0)
        throw OraError(20001, "É necessário cancelar a(s) nota(s) referente(s) a este pedido! ");
    Binds u{{"P", a[0]}, {"D", a[1]}, {"M", a[2]}};
    e.run("UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'C', DATA_CANCELAMENTO = :D, SEQUENCIAL_MOTIVO_CANCELAMENTO = :M,"
          " USUARIO_CANCELAMENTO = USER WHERE SEQUENCIAL_PEDIDO = :P",
          u);
    return {};
}

// PKG_PEDIDO.MOVER_PEDIDO_EMPRESA(order, destination company): cancels the order in its company
// (marking where it went) and recreates it, with its items, under a new key from the order
// sequence in the destination company. Refuses an unknown order, a destination that is empty,
// unknown or the order's own company, and an order on a load list or already cancelled.
Variant moverPedidoEmpresa(Engine& e, Args& a) {
    Binds b{{"P", a[0]}};
    auto r = e.run("SELECT CODIGO_EMPRESA, SITUACAO, NVL(SEQUENCIAL_ROMANEIO, 0) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P"
                   " FOR UPDATE",
                   b);
    if (r.rows.empty()) throw OraError(20001, "Pedido " + a[0].toString() + " não encontrado!");
    const Variant origem = r.rows[0][0];
    if (r.rows[0][1].toString() == "C") throw OraError(20001, "Pedido " + a[0].toString() + " está cancelado!");
    if (r.rows[0][2].toInt64() != 0) throw OraError(20001, "Pedido " + a[0].toString() + " está em um romaneio!");
    if (a[1].isNull() || a[1].toInt64() == 0) throw OraError(20001, "Empresa destino não informada!");
    if (a[1].toInt64() == origem.toInt64()) throw OraError(20001, "A empresa destino é a empresa do pedido!");
    if (e.value("SELECT COUNT(*) FROM ORVEK_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E", {{"E", a[1]}}).toInt64() == 0)
        throw OraError(20001, "Empresa " + a[1].toString() + " não cadastrada!");
    Variant novo = e.value("SELECT ORVEK_VEN.SQ_PEDIDO.NEXTVAL FROM DUAL");
    Binds c{{"P", a[0]}, {"N", novo}, {"E", a[1]}};
    e.run("INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, SEQUENCIAL_CATEGORIA_PEDIDO,"
          " CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_REPRESENTANTE, COMISSAO, DATA_CHEGADA,"
          " PEDIDO_CLIENTE, MERCADO, VALOR_FRETE, USUARIO_DIGITACAO, ID_ESPECIE_COBRANCA, SITUACAO, ORDEM_CARREGAMENTO,"
          " SEQUENCIAL_REGIAO_VENDA, DATA_ENTREGA, TIPO_FRETE, ID_EQUIPE_VENDA, SITUACAO_SINTEGRA, FECHADO, CODIGO_MODALIDADE_FRETE,"
          " SEQUENCIAL_PEDIDO_ORIGEM, DATA_CRIACAO, USUARIO_CRIACAO)"
          " SELECT :N, :N, :E, DATA_EMISSAO, SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO,"
          " SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_REPRESENTANTE, COMISSAO, DATA_CHEGADA, PEDIDO_CLIENTE, MERCADO, VALOR_FRETE,"
          " USUARIO_DIGITACAO, ID_ESPECIE_COBRANCA, SITUACAO, 0, SEQUENCIAL_REGIAO_VENDA, DATA_ENTREGA, TIPO_FRETE, ID_EQUIPE_VENDA,"
          " SITUACAO_SINTEGRA, FECHADO, CODIGO_MODALIDADE_FRETE, SEQUENCIAL_PEDIDO, SYSDATE, USER"
          " FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P",
          c);
    Binds i{{"P", a[0]}, {"N", novo}};
    e.run("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
          " QUANTIDADE_ORIGINAL, VALOR_UNITARIO, VALOR_UNITARIO_TABELA, VALOR_UNITARIO_MINIMO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE,"
          " COMISSAO, SEQUENCIAL_TABELA_PRECO)"
          " SELECT ORVEK_VEN.SQ_ITEM_PEDIDO.NEXTVAL, :N, SEQUENCIAL_PRODUTO, QUANTIDADE, QUANTIDADE_ORIGINAL, VALOR_UNITARIO,"
          " VALOR_UNITARIO_TABELA, VALOR_UNITARIO_MINIMO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, COMISSAO, SEQUENCIAL_TABELA_PRECO"
          " FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :P",
          i);
    Binds u{{"P", a[0]}, {"E", a[1]}};
    e.run("UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'C', DATA_CANCELAMENTO = SYSDATE, USUARIO_CANCELAMENTO = USER,"
          " CODIGO_EMPRESA_DESTINO = :E, DATA_DESTINO = SYSDATE, USUARIO_DESTINO = USER WHERE SEQUENCIAL_PEDIDO = :P",
          u);
    return {};
}

// PKG_ITEM_PRECO.CALCULA_FATOR(table, product, quantity): the quantity in the table's mix
// unit. The stand-in's tables sell in the item's own unit: factor 1.
Variant calculaFator(Engine&, Args& a) { return a[2].isNull() ? Variant(0) : a[2]; }

// PKG_ITEM_PEDIDO.AGUARDANDO_LIBERACAO_PRECO(order, table, company, customer, condition, issue
// date, region, agent, species, section, planned quantity): how many items of the order are
// priced below their minimum and have no release in their log.
Variant aguardandoLiberacaoPreco(Engine& e, Args& a) {
    return e.value("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO IT WHERE IT.SEQUENCIAL_PEDIDO = :P"
                   " AND IT.VALOR_UNITARIO < NVL(IT.VALOR_UNITARIO_MINIMO, 0)"
                   " AND NOT EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_PEDIDO_LOG L"
                   " WHERE L.SEQUENCIAL_ITEM_PEDIDO = IT.SEQUENCIAL_ITEM_PEDIDO AND L.LIBERACAO = 1)",
                   {{"P", a[0]}});
}

// PKG_CLIENTE.RETORNA_NOME_CLIENTE(customer, company): the legal name when the company's
// TIPO_NOME_CLIENTE is 'R', else the trade name (the legal name when it has none).
Variant retornaNomeCliente(Engine& e, Args& a) {
    return e.value("SELECT CASE WHEN NVL((SELECT TIPO_NOME_CLIENTE FROM ORVEK_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E), 'F') = 'R'"
                   " THEN C.RAZAO_SOCIAL ELSE NVL(C.NOME_FANTAZIA, C.RAZAO_SOCIAL) END"
                   " FROM ORVEK_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = :C",
                   {{"C", a[0]}, {"E", a[1]}});
}

// PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(species, condition): 1 when the species is
// not restricted to some conditions or the condition is one of them, else 0.
Variant especieCobrancaPermitida(Engine& e, Args& a) {
    Binds b{{"S", a[0]}, {"C", a[1]}};
    Variant restrita = e.value("SELECT COUNT(*) FROM ORVEK_FIN.ESPECIE_COBRANCA_CONDICAO WHERE ID_ESPECIE_COBRANCA = :S", b);
    if (restrita.toInt64() == 0) return Variant(1);
    Variant ok = e.value("SELECT COUNT(*) FROM ORVEK_FIN.ESPECIE_COBRANCA_CONDICAO WHERE ID_ESPECIE_COBRANCA = :S"
                         " AND SEQUENCIAL_CONDICAO_PAGAMENTO = :C",
                         b);
    return Variant(ok.toInt64() > 0 ? 1 : 0);
}

// PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(company, date): the date itself when it is a business
// day of the company, else the next one (weekends and the company's holidays are skipped).
Variant vencimentoProrrogado(Engine& e, Args& a) {
    if (a[1].isNull()) return {};
    core::DateTime d = core::DateOf(a[1].toDateTime());
    for (int guard = 0; guard < 366; ++guard) {
        const int dow = core::DayOfWeek(d);
        const bool feriado = e.value("SELECT COUNT(*) FROM ORVEK_FIN.FERIADO WHERE DATA = :D"
                                     " AND (CODIGO_EMPRESA IS NULL OR CODIGO_EMPRESA = :E)",
                                     {{"D", Variant(d)}, {"E", a[0]}})
                                 .toInt64() > 0;
        if (dow != 1 && dow != 7 && !feriado) return Variant(d);
        d = d + 1;
    }
    throw OraError(20001, "Não há dia útil no ano seguinte a " + core::DateToStr(a[1].toDateTime()) + "!");
}

}  // namespace

void InstallPackagesPedido() {
    AddRoutine("ORVEK_VEN.PKG_PEDIDO.CANCELAR", RoutineKind::Procedure, 3, 3, cancelar);
    AddRoutine("ORVEK_VEN.PKG_PEDIDO.MOVER_PEDIDO_EMPRESA", RoutineKind::Procedure, 2, 2, moverPedidoEmpresa);
    AddRoutine("ORVEK_VEN.PKG_ITEM_PRECO.CALCULA_FATOR", RoutineKind::Function, 3, 3, calculaFator);
    AddRoutine("ORVEK_VEN.PKG_ITEM_PEDIDO.AGUARDANDO_LIBERACAO_PRECO", RoutineKind::Function, 11, 11, aguardandoLiberacaoPreco);
    AddRoutine("ORVEK_FIN.PKG_CLIENTE.RETORNA_NOME_CLIENTE", RoutineKind::Function, 2, 2, retornaNomeCliente);
    AddRoutine("ORVEK_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA", RoutineKind::Function, 2, 2, especieCobrancaPermitida);
    AddRoutine("ORVEK_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO", RoutineKind::Function, 2, 2, vencimentoProrrogado);
}

}  // namespace server
