#include "sales/rules/CriterioExpedicao.h"

#include <cmath>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"

namespace criterio_expedicao {

namespace {

constexpr const char* Q_CriterioExpedicao = R"SQL(SELECT /*PRG# 271*/ C.ID_CRITERIO_EXPEDICAO, C.SEQUENCIAL_ITEM_PEDIDO, C.DATA_INICIAL,
       C.DATA_FINAL, C.QUANTIDADE, C.USUARIO_CRIACAO, NVL(C.AUTOMATICO, 0) AUTOMATICO, C.NUMERO_LOTE, C.CRITERIO
  FROM ORVEK_VEN.CRITERIO_EXPEDICAO C
 WHERE C.SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido
 ORDER BY C.ID_CRITERIO_EXPEDICAO)SQL";

constexpr const char* kInsereCriterio = R"SQL(INSERT INTO ORVEK_VEN.CRITERIO_EXPEDICAO
       (ID_CRITERIO_EXPEDICAO, SEQUENCIAL_ITEM_PEDIDO, DATA_INICIAL, DATA_FINAL, QUANTIDADE, USUARIO_CRIACAO,
        NUMERO_LOTE, CRITERIO)
VALUES (:ID_CRITERIO_EXPEDICAO, :SEQUENCIAL_ITEM_PEDIDO, :DATA_INICIAL, :DATA_FINAL, :QUANTIDADE, :USUARIO_CRIACAO,
        :NUMERO_LOTE, :CRITERIO))SQL";

constexpr const char* kAlteraCriterio = R"SQL(UPDATE ORVEK_VEN.CRITERIO_EXPEDICAO
   SET ID_CRITERIO_EXPEDICAO = :ID_CRITERIO_EXPEDICAO, SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO,
       DATA_INICIAL = :DATA_INICIAL, DATA_FINAL = :DATA_FINAL, QUANTIDADE = :QUANTIDADE,
       USUARIO_CRIACAO = :USUARIO_CRIACAO, NUMERO_LOTE = :NUMERO_LOTE, CRITERIO = :CRITERIO
 WHERE ID_CRITERIO_EXPEDICAO = :OLD_ID_CRITERIO_EXPEDICAO)SQL";

constexpr const char* kExcluiCriterio = R"SQL(DELETE FROM ORVEK_VEN.CRITERIO_EXPEDICAO
 WHERE ID_CRITERIO_EXPEDICAO = :OLD_ID_CRITERIO_EXPEDICAO)SQL";

constexpr const char* Q_ItemPedidoExportacao = R"SQL(SELECT E.ID_ITEM_PEDIDO_EXPORTACAO, E.SEQUENCIAL_ITEM_PEDIDO, E.SEQUENCIAL_NOTA_ENTRADA,
       E.CODIGO_MATERIAL, E.QUANTIDADE_EXPORTADA, E.NUMERO_RE, N.NOTA_ENTRADA, N.ESPECIE, N.SERIE, N.DATA_ENTRADA,
       F.CODIGO_FORNECEDOR || '-' || F.RAZAO_SOCIAL FORNECEDOR,
       (SELECT SUM(IE.QUANTIDADE) FROM ORVEK_MAT.ITEM_ENTRADA IE
         WHERE IE.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA
           AND IE.CODIGO_MATERIAL = E.CODIGO_MATERIAL) QUANTIDADE
  FROM ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO E
  LEFT JOIN ORVEK_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA
  LEFT JOIN ORVEK_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  LEFT JOIN ORVEK_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
 WHERE E.SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido
 ORDER BY E.ID_ITEM_PEDIDO_EXPORTACAO)SQL";

constexpr const char* kInsereExportacao = R"SQL(INSERT INTO ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO
       (ID_ITEM_PEDIDO_EXPORTACAO, SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,
        QUANTIDADE_EXPORTADA, NUMERO_RE)
VALUES (:ID_ITEM_PEDIDO_EXPORTACAO, :SEQUENCIAL_ITEM_PEDIDO, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_MATERIAL,
        :QUANTIDADE_EXPORTADA, :NUMERO_RE))SQL";

constexpr const char* kAlteraExportacao = R"SQL(UPDATE ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO
   SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL = :CODIGO_MATERIAL,
       SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE_EXPORTADA = :QUANTIDADE_EXPORTADA,
       NUMERO_RE = :NUMERO_RE
 WHERE ID_ITEM_PEDIDO_EXPORTACAO = :OLD_ID_ITEM_PEDIDO_EXPORTACAO)SQL";

constexpr const char* kExcluiExportacao = R"SQL(DELETE FROM ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO
 WHERE ID_ITEM_PEDIDO_EXPORTACAO = :OLD_ID_ITEM_PEDIDO_EXPORTACAO)SQL";

constexpr const char* kSomaCriterios = R"SQL(SELECT /*PRG# 271*/ NVL(SUM(C.QUANTIDADE), 0)
  FROM ORVEK_VEN.CRITERIO_EXPEDICAO C
  JOIN ORVEK_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = C.SEQUENCIAL_ITEM_PEDIDO
 WHERE C.SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido
   AND I.TIPO_UNIDADE_MEDIDA = 'U')SQL";

constexpr const char* kQuantidadeExportada = R"SQL(SELECT NVL(ROUND(SUM(QUANTIDADE_EXPORTADA), 3), 0)
  FROM ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO
 WHERE SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido)SQL";

double Numero(const core::Variant& v) { return v.isNullOrEmpty() ? 0.0 : v.toDouble(); }

}  // namespace

const char* const Q_Peso = R"SQL(SELECT /*PRG# 271*/ SUM(QUANTIDADE_UNIDADES) QUANTIDADE FROM (
SELECT CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE ELSE 0 END QUANTIDADE_UNIDADES
  FROM ORVEK_VEN.ITEM_PEDIDO I
 WHERE I.SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido
   AND NOT EXISTS (SELECT 1 FROM ORVEK_VEN.COMPOSICAO K WHERE K.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)
UNION ALL
SELECT CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE ELSE 0 END * K.QUANTIDADE
  FROM ORVEK_VEN.ITEM_PEDIDO I
  JOIN ORVEK_VEN.COMPOSICAO K ON K.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE I.SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido))SQL";

void PreparaCriterios(db::Query& query, db::UpdateSql& update) {
    query.SQL().setText(Q_CriterioExpedicao);
    query.CachedUpdates = true;
    query.UpdateObject = &update;
    update.InsertSQL.setText(kInsereCriterio);
    update.ModifySQL.setText(kAlteraCriterio);
    update.DeleteSQL.setText(kExcluiCriterio);
}

void PreparaExportacao(db::Query& query, db::UpdateSql& update) {
    query.SQL().setText(Q_ItemPedidoExportacao);
    query.CachedUpdates = true;
    query.UpdateObject = &update;
    update.InsertSQL.setText(kInsereExportacao);
    update.ModifySQL.setText(kAlteraExportacao);
    update.DeleteSQL.setText(kExcluiExportacao);
}

double QuantidadeUnidades(double sequencialItemPedido) {
    return Numero(ValorConsulta(Q_Peso, {{"sequencial_item_pedido", core::Variant(sequencialItemPedido)}}));
}

double SomaCriterios(double sequencialItemPedido) {
    return Numero(ValorConsulta(kSomaCriterios, {{"sequencial_item_pedido", core::Variant(sequencialItemPedido)}}));
}

void ValidaQuantidadeCriterio(double somaGravada, int situacaoAlteracao, int pesoAnterior, double quantidadeInformada,
                              double quantidadePedido) {
    // Summed and compared as exact decimals: criteria adding up to the order's quantity pass.
    core::Currency total = core::Currency::fromDouble(somaGravada);
    if (situacaoAlteracao == 1) total -= core::Currency::fromUnits(pesoAnterior);
    total += core::Currency::fromDouble(quantidadeInformada);
    if (total <= core::Currency::fromDouble(quantidadePedido)) return;
    ui::MessageDlg("Quantidade do critério(" + core::FloatToStr(total.toDouble()) + ") deve ser menor ou igual a quantidade do Pedido(" +
                       core::FloatToStr(quantidadePedido) + ")!!\r\r" +
                       "Obs: Aqui é considerado a quantidade da composição do produto.",
                   ui::MsgDlgType::Warning, ui::mbOK);
    throw core::Abort();
}

double QuantidadeExportada(double sequencialItemPedido) {
    return Numero(ValorConsulta(kQuantidadeExportada, {{"sequencial_item_pedido", core::Variant(sequencialItemPedido)}}));
}

std::string MensagemExportacao(double exportado, double quantidadeItem) {
    // Both sides at three decimals: a product of quantity and average weight carries binary
    // noise that an exact comparison would refuse.
    const double e = ArredondaDecimais(3, exportado);
    const double q = ArredondaDecimais(3, quantidadeItem);
    const double diferenca = e - q;
    if (std::fabs(diferenca) < 0.0005) return {};
    return std::string("Atenção! Na aba exportação, a quantidade informada que será exportada está ") +
           (diferenca > 0 ? "maior" : "menor") + " que a quantidade do item do Pedido! Quantidade exportada:" +
           core::FloatToStr(e) + ", Quantidade do pedido:" + core::FloatToStr(q) + ".  Por Favor verifique!";
}

}  // namespace criterio_expedicao
