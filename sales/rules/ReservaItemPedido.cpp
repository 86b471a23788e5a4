#include "sales/rules/ReservaItemPedido.h"

#include <cmath>

#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/db/Query.h"

namespace reserva_item {

const char* const Q_ReservaPallet = R"SQL(SELECT /*PRG# 271*/ R.*, C.DESCRICAO CAMARA_DESCRICAO, E.DESCRICAO ENDERECO_DESCRICAO,
       (SELECT SUM(CASE WHEN PR.FORMA_MOVIMENTACAO = 'L' THEN NVL(L.QUANTIDADE, 0) ELSE 1 END)
          FROM ORVEK_PCP.LOTE_ENTRADA L
          JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
         WHERE L.ID_PALLET = R.ID_PALLET
           AND L.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) QUANTIDADE
  FROM ORVEK_VEN.ITEM_RESERVA_PALLET R
  JOIN ORVEK_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = R.SEQUENCIAL_ITEM_PEDIDO
  LEFT JOIN ORVEK_PCP.PALLET P ON P.ID_PALLET = R.ID_PALLET
  LEFT JOIN ORVEK_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = P.ID_ENDERECO_ALMOXARIFADO
  LEFT JOIN ORVEK_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA
 WHERE R.SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido
 ORDER BY R.ID_ITEM_RESERVA_PALLET)SQL";

const char* const Q_ReservaCaixa = R"SQL(SELECT /*PRG# 271*/ R.*, L.ID_PALLET, C.DESCRICAO CAMARA_DESCRICAO, E.DESCRICAO ENDERECO_DESCRICAO
  FROM ORVEK_VEN.ITEM_RESERVA_CAIXA R
  JOIN ORVEK_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = R.ID_LOTE_ENTRADA
  LEFT JOIN ORVEK_PCP.PALLET P ON P.ID_PALLET = L.ID_PALLET
  LEFT JOIN ORVEK_MAT.ENDERECO_ALMOXARIFADO E
         ON E.ID_ENDERECO_ALMOXARIFADO = NVL(P.ID_ENDERECO_ALMOXARIFADO, L.ID_ENDERECO_ALMOXARIFADO)
  LEFT JOIN ORVEK_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA
 WHERE R.SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido
 ORDER BY R.ID_ITEM_RESERVA_CAIXA)SQL";

const char* const Q_Reserva = R"SQL(SELECT /*PRG# 271*/
       NVL((SELECT SUM(QUANTIDADE_RESERVADA) FROM ORVEK_VEN.ITEM_RESERVA_PALLET
             WHERE SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido), 0)
     + (SELECT COUNT(*) FROM ORVEK_VEN.ITEM_RESERVA_CAIXA
         WHERE SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido) TOTAL_RESERVA
  FROM DUAL)SQL";

namespace {

// The inserts as the dialogs write them: the key is the database's (its triggers draw it from
// the sequences). A box or pallet held by another reservation, committed or not, fails on the
// unique keys, and a box whose pallet is reserved fails in the box's trigger the same way: of
// two sessions only the first one reserves.
constexpr const char* kReservaCaixa =
    "insert into ORVEK_VEN.item_reserva_caixa (sequencial_item_pedido,id_lote_Entrada,data_reserva, usuario_reserva) "
    "values (:sequencial_item_pedido, :id_lote_Entrada, sysdate, user)";

constexpr const char* kReservaPallet =
    "insert into ORVEK_VEN.item_reserva_pallet (sequencial_item_pedido,id_pallet,data_reserva, usuario_reserva, quantidade_reservada) "
    "values (:sequencial_item_pedido, :id_pallet, sysdate, user, :quantidade_reservada)";

bool Insere(const std::string& banco, const char* sql, const ValoresParametros& valores) {
    db::Query q(banco);
    q.SQL().setText(sql);
    for (const auto& [nome, valor] : valores) q.ParamByName(nome) = valor;
    try {
        q.ExecSQL();
    } catch (const core::DatabaseError& e) {
        // The unique key of the box or pallet: another session reserved it first.
        if (std::string(e.what()).rfind("ORA-00001", 0) == 0) return false;
        throw;
    }
    return q.RowsAffected() > 0;
}

}  // namespace

bool ReservaCaixa(double sequencialItemPedido, double idLoteEntrada, const std::string& banco) {
    return Insere(banco, kReservaCaixa, {{"sequencial_item_pedido", core::Variant(sequencialItemPedido)},
                                  {"id_lote_Entrada", core::Variant(idLoteEntrada)}});
}

bool ReservaPallet(double sequencialItemPedido, double idPallet, double quantidadeReservada, const std::string& banco) {
    return Insere(banco, kReservaPallet, {{"sequencial_item_pedido", core::Variant(sequencialItemPedido)},
                                   {"id_pallet", core::Variant(idPallet)},
                                   {"quantidade_reservada", core::Variant(quantidadeReservada)}});
}

long long Inteiro(double valor) { return static_cast<long long>(std::nearbyint(valor)); }

std::string TextoFaltam(double quantidadeItem, double totalReserva) {
    const long long faltam = Inteiro(quantidadeItem) - Inteiro(totalReserva);
    return faltam < 1 ? "0" : core::FormatFloat("00", static_cast<double>(faltam));
}

std::string TextoTotalItem(double quantidadeItem) {
    return core::FormatFloat("00", static_cast<double>(Inteiro(quantidadeItem)));
}

}  // namespace reserva_item
