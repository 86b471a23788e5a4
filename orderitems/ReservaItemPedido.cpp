#include "orderitems/ReservaItemPedido.h"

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

// The candidate filter of the dialogs, checked again inside the insert itself: the statement
// that writes is the one that looks, so a reservation made by another session after the dialog
// listed its rows keeps this one out.
constexpr const char* kReservaCaixa = R"SQL(INSERT INTO ORVEK_VEN.ITEM_RESERVA_CAIXA
       (ID_ITEM_RESERVA_CAIXA, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE_ENTRADA, DATA_RESERVA, USUARIO_RESERVA)
SELECT ORVEK_VEN.SQ_ITEM_RESERVA_CAIXA.NEXTVAL, :sequencial_item_pedido, :id_lote_entrada, SYSDATE, USER
  FROM DUAL
 WHERE NOT EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_RESERVA_CAIXA RC WHERE RC.ID_LOTE_ENTRADA = :id_lote_entrada)
   AND NOT EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_RESERVA_PALLET RP, ORVEK_PCP.LOTE_ENTRADA L
                    WHERE L.ID_LOTE_ENTRADA = :id_lote_entrada AND RP.ID_PALLET = L.ID_PALLET))SQL";

constexpr const char* kReservaPallet = R"SQL(INSERT INTO ORVEK_VEN.ITEM_RESERVA_PALLET
       (ID_ITEM_RESERVA_PALLET, SEQUENCIAL_ITEM_PEDIDO, ID_PALLET, DATA_RESERVA, USUARIO_RESERVA, QUANTIDADE_RESERVADA)
SELECT ORVEK_VEN.SQ_ITEM_RESERVA_PALLET.NEXTVAL, :sequencial_item_pedido, :id_pallet, SYSDATE, USER, :quantidade_reservada
  FROM DUAL
 WHERE NOT EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_RESERVA_PALLET RP WHERE RP.ID_PALLET = :id_pallet))SQL";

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
                                  {"id_lote_entrada", core::Variant(idLoteEntrada)}});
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
