// Stand-in bodies of the stock and quota routines the item editor's panels read. Each keeps the
// contract the editor relies on (one row of available figures, or a number); the real server's
// allocation rules are not imitated.
#include <functional>
#include <mutex>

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
using db::oracle::Rows;

// Stock of a material in the company that owns the warehouse (every company when the warehouse
// is unknown): what is stored, less what is blocked; `comDia` adds the day's production.
constexpr const char* kSaldoMaterial = R"(
SELECT NVL(SUM(NVL(S.QUANTIDADE_ESTOQUE, 0) - NVL(S.QUANTIDADE_BLOQUEADA, 0) + :DIA * NVL(S.QUANTIDADE_DIA, 0)), 0),
       NVL(SUM(NVL(S.PESO_ESTOQUE, 0) - NVL(S.PESO_BLOQUEADO, 0) + :DIA * NVL(S.PESO_DIA, 0)), 0)
  FROM ORVEK_MAT.SALDO_ESTOQUE S
  JOIN ORVEK_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = S.SEQUENCIAL_PRODUTO
 WHERE P.CODIGO_MATERIAL = :MATERIAL
   AND (S.CODIGO_EMPRESA = :EMPRESA
        OR (:EMPRESA IS NULL AND NOT EXISTS (SELECT 1 FROM ORVEK_MAT.ALMOXARIFADO A WHERE A.CODIGO_ALMOXARIFADO = :ALMOXARIFADO))))";

Rows saldoMaterial(Engine& e, const Variant& empresa, const Variant& almoxarifado, const Variant& material, bool comDia) {
    Variant dono = e.value("SELECT CODIGO_EMPRESA FROM ORVEK_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :A",
                           {{"A", almoxarifado}});
    if (dono.isNull()) dono = empresa;
    Binds b{{"MATERIAL", material}, {"EMPRESA", dono}, {"ALMOXARIFADO", almoxarifado}, {"DIA", Variant(comDia ? 1 : 0)}};
    return e.run(kSaldoMaterial, b).rows;
}

// PPL_SALDO_DISPONIVEL(company, warehouse, material, from, to): QTDE_DISPONIVEL_PRODUCAO and
// PESO_DISPONIVEL_PRODUCAO, the stock with the day's production.
Rows saldoDisponivel(Engine& e, const Args& a) { return saldoMaterial(e, a[0], a[1], a[2], true); }

// PPL_SALDO_COMERCIAL_DISPONIVEL(warehouse, material, from, to): QUANTIDADE_DISPONIVEL and
// PESO_DISPONIVEL, the stock without the day's production.
Rows saldoComercialDisponivel(Engine& e, const Args& a) { return saldoMaterial(e, Variant(), a[0], a[1], false); }

// PKG_DISPONIBILIDADE_PRODUTO.ESTOQUE_DISPONIVEL_COTA(company, product, region, sector, date,
// campaign): the quota allotted to the region for the product on that day (the campaign's own
// allotment when a campaign is given), less what the region's open orders of that day already
// hold of the product; 0 when nothing was allotted.
Variant estoqueDisponivelCota(Engine& e, Args& a) {
    Binds b{{"EMPRESA", a[0]}, {"PRODUTO", a[1]}, {"REGIAO", a[2]}, {"DATA", a[4]}, {"CAMPANHA", a.size() > 5 ? a[5] : Variant()}};
    Variant cota = e.value(
        "SELECT SUM(R.QUANTIDADE) FROM ORVEK_VEN.DISPONIBILIDADE_VENDA V"
        "  JOIN ORVEK_VEN.DISPONIBILIDADE_PRODUTO P ON P.ID_DISPONIBILIDADE_VENDA = V.ID_DISPONIBILIDADE_VENDA"
        "  JOIN ORVEK_VEN.DISPONIBILIDADE_REGIAO R ON R.ID_DISPONIBILIDADE_PRODUTO = P.ID_DISPONIBILIDADE_PRODUTO"
        " WHERE V.CODIGO_EMPRESA = :EMPRESA AND TRUNC(V.DATA) = TRUNC(:DATA) AND P.SEQUENCIAL_PRODUTO = :PRODUTO"
        "   AND R.SEQUENCIAL_REGIAO_VENDA = :REGIAO AND NVL(V.ID_CAMPANHA_FIFO, 0) = NVL(:CAMPANHA, 0)",
        b);
    if (cota.isNull()) return Variant(0.0);
    Variant vendido = e.value(
        "SELECT NVL(SUM(I.QUANTIDADE), 0) FROM ORVEK_VEN.ITEM_PEDIDO I"
        "  JOIN ORVEK_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO"
        " WHERE PE.CODIGO_EMPRESA = :EMPRESA AND TRUNC(PE.DATA_EMISSAO) = TRUNC(:DATA) AND I.SEQUENCIAL_PRODUTO = :PRODUTO"
        "   AND PE.SEQUENCIAL_REGIAO_VENDA = :REGIAO AND PE.SITUACAO NOT IN ('C', 'F')"
        "   AND NVL(I.ID_CAMPANHA_FIFO, 0) = NVL(:CAMPANHA, 0) AND NVL(I.ROTULO, ' ') <> 'CANCELADO'",
        b);
    return Variant(cota.toDouble() - vendido.toDouble());
}

void addPipelined(const char* name, int args, std::vector<std::string> columns,
                  std::function<Rows(Engine&, const Args&)> rows) {
    Routine r;
    r.name = name;
    r.kind = RoutineKind::Pipelined;
    r.minArgs = args;
    r.maxArgs = args;
    r.columns = std::move(columns);
    r.rows = std::move(rows);
    db::oracle::Routines::Instance().add(std::move(r));
}

}  // namespace

void InstallPackagesItemEditor() {
    static std::once_flag once;
    std::call_once(once, [] {
        addPipelined("ORVEK_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL", 5,
                     {"QTDE_DISPONIVEL_PRODUCAO", "PESO_DISPONIVEL_PRODUCAO"}, saldoDisponivel);
        addPipelined("ORVEK_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_COMERCIAL_DISPONIVEL", 4,
                     {"QUANTIDADE_DISPONIVEL", "PESO_DISPONIVEL"}, saldoComercialDisponivel);
        Routine cota;
        cota.name = "ORVEK_VEN.PKG_DISPONIBILIDADE_PRODUTO.ESTOQUE_DISPONIVEL_COTA";
        cota.kind = RoutineKind::Function;
        cota.minArgs = 6;
        cota.maxArgs = 6;
        cota.call = estoqueDisponivelCota;
        db::oracle::Routines::Instance().add(std::move(cota));
    });
}

}  // namespace server
