// The order editor's items: the item query with its update statements, the grid, the buttons
// that run the item editor, the item query's events (the posting rules live in _ItensGrava.cpp),
// the price lookup of one product and the small item services other screens call.
#include <QEvent>
#include <QWidget>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe_ItensProduto.h"

// Runs the life of an order's items on one cached query. ConfiguraItens wires the statements,
// handlers, grid and buttons, and LeConfiguracaoItens then settles which modify statement is used.
// Opening the query binds the currency index, sets formats, reads the order's weight and fills the
// map of minimum prices that the grid draws from. A button creates the item editor, which inserts,
// alters or deletes on the same query; the after-post and after-delete handlers write each change
// at once, and the items are then read again. vIndiceDolar is static, so open order editors share
// one value: ValidaIndiceDolar sets it and the next opening binds it.
double TF_DigitacaoPedidoDetalhe::vIndiceDolar = 0;

namespace {

// Calls back with a page's height whenever the page is resized.
class AlturaDaPagina : public QObject {
public:
    // The page becomes the parent, so Qt deletes this object with it; that is why the caller may
    // create it with new and keep no pointer. The callback must therefore not outlive what it
    // captures while the page still exists.
    AlturaDaPagina(QWidget* pagina, std::function<void(int)> ajusta) : QObject(pagina), ajusta_(std::move(ajusta)) {
        pagina->installEventFilter(this);
    }
    // The filter is installed on the page alone, so the watched object is a widget and the cast
    // holds. Qt sends the resize event after the geometry has changed, so height() is already the
    // new one.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) ajusta_(static_cast<QWidget*>(o)->height());
        // False lets the event go on to the page itself; true would swallow its events and stop
        // its own layout and painting.
        return false;
    }

private:
    std::function<void(int)> ajusta_;
};

}  // namespace

namespace {

// The line number is ROWNUM of an inner query already in key order, so it follows the keys
// whatever plan the outer block gets; the totals leave cancelled items out.
constexpr const char* kQ_Item_Pedido = R"SQL(SELECT /*PRG#270*/ X.*,
       ROWNUM - 1 NUM_LINHA,
       SUM(CASE WHEN NVL(X.ROTULO, ' ') <> 'CANCELADO' THEN X.VALOR_TOTAL ELSE 0 END) OVER () VALOR_TOTAL_GERAL_PEDIDO,
       SUM(CASE WHEN NVL(X.ROTULO, ' ') <> 'CANCELADO' THEN X.QUANTIDADE_ITEM_FATOR ELSE 0 END) OVER () TOTAL_QUANTIDADE_ITEM
  FROM (SELECT B.SEQUENCIAL_ITEM_PEDIDO, B.SEQUENCIAL_PEDIDO, B.SEQUENCIAL_PRODUTO,
               ROUND(B.QUANTIDADE, 3) QUANTIDADE, ROUND(B.QUANTIDADE_ORIGINAL, 3) QUANTIDADE_ORIGINAL,
               B.VALOR_UNITARIO, B.VALOR_UNITARIO_TABELA, B.VALOR_UNITARIO_MINIMO, B.ACRESCIMO_FINANCEIRO, B.DESCONTO,
               DECODE(B.TIPO_UNIDADE_MEDIDA, 'U', 'UN', 'KG') TIPO_UNIDADE_MEDIDA,
               DECODE(B.TIPO_UNIDADE_MEDIDA, 'U', 'UNIDADE', 'QUILOS') DESC_UNIDADE,
               B.DATA_VALIDADE, B.MODO_EMBARQUE, B.PRECO_CUSTO, B.EXPEDIDO EXPEDIDO_ITEM,
               (SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO_LOTE L WHERE L.SEQUENCIAL_ITEM_PEDIDO = B.SEQUENCIAL_ITEM_PEDIDO) EXPEDIDO,
               B.PESO_MINIMO_EXPEDICAO, B.COMISSAO, B.PERMITE_CARREGAR_PRODUCAO_DIA,
               DECODE(B.PERMITE_CARREGAR_PRODUCAO_DIA, 1, 'Sim', 'Não') SITUACAO_PERMITE_CARREGAR,
               B.SEQUENCIAL_PRODUTO_FATURAMENTO, B.UNIDADE_MEDIDA_FATURAMENTO, B.QUANTIDADE_FATURAMENTO,
               B.VALOR_UNITARIO_FATURAMENTO, B.QUANTIDADE_FATURAMENTO * B.VALOR_UNITARIO_FATURAMENTO VALOR_TOTAL_FATURAMENTO,
               B.DESATIVAR_CONTRATO, B.ID_ORDEM_VENDA, B.LIMITE_CREDITO_CLIENTE, B.ID_DESTINO_ABATE,
               B.QUANTIDADE_EXPEDIDO, B.QUANTIDADE_PESO, B.QUANTIDADE_PESO_BRUTO, B.PESO_MINIMO_NEGOCIADO,
               B.CODIGO_ITEM_PEDIDO_CLIENTE, B.CODIGO_PRODUTO_CLIENTE, B.QUANTIDADE_AUXILIAR, B.OBSERVACAO,
               B.PESO_MEDIO_ESTOQUE, B.NUMERO_DRAWNBACK, B.ID_CAMPANHA_FIFO, B.ROTULO, B.QUANTIDADE_CORTE,
               B.TRAVA_QTDE_ITEM_REFATURADO, B.VALOR_UNITARIO_US, B.ID_CONTRATO, B.ID_TABELA_PCP,
               B.DESCRICAO_DESTINO_ABATE, B.DESC_ORDEM_VENDA, B.DESC_UNIDADE_MEDIDA_FAT, B.CODIGO_PRODUTO_FATURAMENTO,
               B.NOME_PRODUTO_FATURAMENTO, B.DESC_UNIDADE_PRODUTO, B.DESCRICAO_CAMPANHA,
               B.CODIGO_PRODUTO, B.NOME, B.SEQUENCIAL_LINHA, B.TIPO_CLASSIFICACAO, B.QUANTIDADE_EMBALAGEM,
               B.UNIDADE_PRODUTO CODIGO_UNIDADE_MEDIDA,
               CASE WHEN B.UNIDADE_PRODUTO = 'KG' THEN B.PESO_LIQUIDO ELSE B.PESO_LIQUIDO / NULLIF(B.QUANTIDADE_EMBALAGEM, 0) END PESO_BRUTO,
               ROUND(NVL(CASE WHEN B.EXPEDIDO = 1 THEN
                                  CASE WHEN B.TIPO_UNIDADE_MEDIDA = 'U' AND B.UNIDADE_PRODUTO = 'KG'
                                       THEN DECODE(NVL(B.QP, 0), 0, B.Q * B.PESO_LIQUIDO, B.QP) * B.VALOR_UNITARIO
                                       WHEN B.TIPO_UNIDADE_MEDIDA = 'U'
                                       THEN DECODE(NVL(B.QUANTIDADE_EXPEDIDO, 0), 0, B.Q, B.QUANTIDADE_EXPEDIDO) * B.VALOR_UNITARIO
                                       ELSE DECODE(NVL(B.QP, 0), 0, B.Q, B.QP) * B.VALOR_UNITARIO END
                              ELSE
                                  CASE WHEN B.TIPO_UNIDADE_MEDIDA = 'U' AND B.UNIDADE_PRODUTO = 'KG'
                                       THEN B.Q * NVL(B.PESO_MEDIO_ESTOQUE, B.PESO_LIQUIDO) * B.VALOR_UNITARIO
                                       ELSE B.Q * B.VALOR_UNITARIO END
                         END, 0), 2) VALOR_TOTAL,
               B.VALOR_UNITARIO_US - B.ACRESCIMO_FINANCEIRO * B.QUANTIDADE VALOR_TOTAL_US,
               CASE WHEN B.EXPEDIDO = 1 AND NVL(B.QUANTIDADE_PESO, 0) > 0 THEN B.QUANTIDADE_PESO
                    WHEN B.TIPO_UNIDADE_MEDIDA = 'U' THEN B.QUANTIDADE * NVL(B.PESO_MEDIO_ESTOQUE, NVL(B.PESO_LIQUIDO, 0))
                    ELSE NVL(B.QUANTIDADE, 0) END PESO_ITEM,
               CASE WHEN B.EXPEDIDO = 1 THEN DECODE(NVL(B.QUANTIDADE_EXPEDIDO, 0), 0, B.QUANTIDADE, B.QUANTIDADE_EXPEDIDO)
                    WHEN B.TIPO_UNIDADE_MEDIDA = 'U' THEN NVL(B.QUANTIDADE, 1)
                    WHEN B.QUANTIDADE / NULLIF(NVL(B.PESO_MEDIO_ESTOQUE, NVL(B.PESO_LIQUIDO, 0)), 0) >= 1
                    THEN ROUND(B.QUANTIDADE / NVL(B.PESO_MEDIO_ESTOQUE, NVL(B.PESO_LIQUIDO, 0)))
                    ELSE 1 END QUANTIDADE_ITEM,
               ORVEK_VEN.PKG_ITEM_PRECO.CALCULA_FATOR(B.TABELA, B.SEQUENCIAL_PRODUTO,
                   CASE WHEN B.EXPEDIDO = 1 THEN DECODE(NVL(B.QUANTIDADE_EXPEDIDO, 0), 0, B.QUANTIDADE, B.QUANTIDADE_EXPEDIDO)
                        WHEN B.TIPO_UNIDADE_MEDIDA = 'U' THEN NVL(B.QUANTIDADE, 0)
                        ELSE B.QUANTIDADE / NULLIF(NVL(B.PESO_MEDIO_ESTOQUE, NVL(B.PESO_LIQUIDO, 0)), 0) END) QUANTIDADE_ITEM_FATOR,
               TO_CHAR(0, 'FM9999990D0000') PRECO_MINIMO,
               NVL(B.PESO_MEDIO_ESTOQUE, B.PESO_LIQUIDO) PESO_MEDIO,
               B.TABELA SEQUENCIAL_TABELA_PRECO, B.NUMERO_TABELA, B.DESCRICAO_TABELA
          FROM (SELECT IT.SEQUENCIAL_ITEM_PEDIDO, IT.SEQUENCIAL_PEDIDO, IT.SEQUENCIAL_PRODUTO, IT.QUANTIDADE, IT.QUANTIDADE_ORIGINAL,
                       IT.VALOR_UNITARIO, IT.VALOR_UNITARIO_TABELA, IT.VALOR_UNITARIO_MINIMO, IT.ACRESCIMO_FINANCEIRO, IT.DESCONTO,
                       IT.TIPO_UNIDADE_MEDIDA, IT.DATA_VALIDADE, IT.MODO_EMBARQUE, IT.PRECO_CUSTO, IT.EXPEDIDO,
                       IT.PESO_MINIMO_EXPEDICAO, IT.COMISSAO, IT.PERMITE_CARREGAR_PRODUCAO_DIA, IT.SEQUENCIAL_PRODUTO_FATURAMENTO,
                       IT.UNIDADE_MEDIDA_FATURAMENTO, IT.QUANTIDADE_FATURAMENTO, IT.VALOR_UNITARIO_FATURAMENTO,
                       IT.DESATIVAR_CONTRATO, IT.ID_ORDEM_VENDA, IT.LIMITE_CREDITO_CLIENTE, IT.ID_DESTINO_ABATE,
                       IT.QUANTIDADE_EXPEDIDO, IT.QUANTIDADE_PESO, IT.QUANTIDADE_PESO_BRUTO, IT.PESO_MINIMO_NEGOCIADO,
                       IT.CODIGO_ITEM_PEDIDO_CLIENTE, IT.CODIGO_PRODUTO_CLIENTE, IT.QUANTIDADE_AUXILIAR, IT.OBSERVACAO,
                       IT.PESO_MEDIO_ESTOQUE, IT.NUMERO_DRAWNBACK, NVL(IT.ID_CAMPANHA_FIFO, 0) ID_CAMPANHA_FIFO, IT.ROTULO,
                       NVL(IT.QUANTIDADE_CORTE, 0) QUANTIDADE_CORTE, NVL(IT.TRAVA_QTDE_ITEM_REFATURADO, 0) TRAVA_QTDE_ITEM_REFATURADO,
                       IT.VALOR_UNITARIO_US, IT.ID_CONTRATO, IT.ID_TABELA_PCP,
                       DA.DESCRICAO DESCRICAO_DESTINO_ABATE, OV.DESCRICAO DESC_ORDEM_VENDA, UF.DESCRICAO DESC_UNIDADE_MEDIDA_FAT,
                       PF.CODIGO_PRODUTO CODIGO_PRODUTO_FATURAMENTO, PF.DESCRICAO NOME_PRODUTO_FATURAMENTO,
                       UP.DESCRICAO DESC_UNIDADE_PRODUTO, CF.DESCRICAO DESCRICAO_CAMPANHA,
                       PR.CODIGO_PRODUTO, PR.DESCRICAO NOME, PR.SEQUENCIAL_LINHA, PR.TIPO_CLASSIFICACAO, PR.QUANTIDADE_EMBALAGEM,
                       PR.PESO_LIQUIDO, NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) UNIDADE_PRODUTO,
                       TP.SEQUENCIAL_TABELA_PRECO TABELA, TP.NUMERO_TABELA, TP.DESCRICAO DESCRICAO_TABELA,
                       CASE WHEN CFG.CODIGO_PAIS_EMPRESA = 5860 AND :V_INDICE_DOLAR = CFG.MOEDA_ESTRANGEIRA1
                            THEN ROUND(IT.QUANTIDADE, 3) ELSE IT.QUANTIDADE END Q,
                       CASE WHEN CFG.CODIGO_PAIS_EMPRESA = 5860 AND :V_INDICE_DOLAR = CFG.MOEDA_ESTRANGEIRA1
                            THEN ROUND(IT.QUANTIDADE_PESO, 3) ELSE IT.QUANTIDADE_PESO END QP
                  FROM ORVEK_VEN.ITEM_PEDIDO IT
                  JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
                  JOIN ORVEK_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = IT.SEQUENCIAL_PEDIDO
                  JOIN ORVEK_VEN.TABELA_PRECO TP ON TP.SEQUENCIAL_TABELA_PRECO = NVL(IT.SEQUENCIAL_TABELA_PRECO, P.SEQUENCIAL_TABELA_PRECO)
                  CROSS JOIN ORVEK.CONFIG_ORVEK CFG
                  LEFT JOIN ORVEK_VEN.PRODUTO PF ON PF.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO_FATURAMENTO
                  LEFT JOIN ORVEK_VEN.CAMPANHA_FIFO CF ON CF.ID_CAMPANHA_FIFO = IT.ID_CAMPANHA_FIFO
                  LEFT JOIN ORVEK_MAT.UNIDADE_MEDIDA UF ON UF.CODIGO_UNIDADE_MEDIDA = IT.UNIDADE_MEDIDA_FATURAMENTO
                  LEFT JOIN ORVEK_MAT.UNIDADE_MEDIDA UP ON UP.CODIGO_UNIDADE_MEDIDA = NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA)
                  LEFT JOIN ORVEK_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = IT.ID_DESTINO_ABATE
                  LEFT JOIN ORVEK_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA
                 WHERE IT.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
                   AND IT.SEQUENCIAL_ITEM_PEDIDO > 0) B
         ORDER BY B.SEQUENCIAL_ITEM_PEDIDO) X)SQL";

// QUANTIDADE is bound twice, so a new item starts with its original quantity equal to its
// quantity. EXPEDIDO takes EXPEDIDO_ITEM because the item query uses the name EXPEDIDO for the
// number of lots, not for the stored column. A null ACRESCIMO_FINANCEIRO or DESATIVAR_CONTRATO is
// stored as 0. DATA_VALIDADE and the shipped quantities are not listed and are left to the table.
constexpr const char* kUpdQ_Item_Pedido_Insert = R"SQL(INSERT /*PRG#270*/ INTO ORVEK_VEN.ITEM_PEDIDO
  (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, QUANTIDADE_ORIGINAL, VALOR_UNITARIO,
   VALOR_UNITARIO_TABELA, VALOR_UNITARIO_MINIMO, ACRESCIMO_FINANCEIRO, DESCONTO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE,
   PRECO_CUSTO, EXPEDIDO, PESO_MINIMO_EXPEDICAO, COMISSAO, PERMITE_CARREGAR_PRODUCAO_DIA, PESO_BRUTO,
   SEQUENCIAL_PRODUTO_FATURAMENTO, UNIDADE_MEDIDA_FATURAMENTO, QUANTIDADE_FATURAMENTO, VALOR_UNITARIO_FATURAMENTO,
   DESATIVAR_CONTRATO, ID_ORDEM_VENDA, LIMITE_CREDITO_CLIENTE, ID_DESTINO_ABATE, PESO_MINIMO_NEGOCIADO,
   CODIGO_ITEM_PEDIDO_CLIENTE, CODIGO_PRODUTO_CLIENTE, QUANTIDADE_AUXILIAR, OBSERVACAO, PESO_MEDIO_ESTOQUE,
   NUMERO_DRAWNBACK, ID_CAMPANHA_FIFO, SEQUENCIAL_TABELA_PRECO)
VALUES
  (:SEQUENCIAL_ITEM_PEDIDO, :SEQUENCIAL_PEDIDO, :SEQUENCIAL_PRODUTO, :QUANTIDADE, :QUANTIDADE, :VALOR_UNITARIO,
   :VALOR_UNITARIO_TABELA, :VALOR_UNITARIO_MINIMO, DECODE(:ACRESCIMO_FINANCEIRO, NULL, 0, :ACRESCIMO_FINANCEIRO), :DESCONTO,
   :TIPO_UNIDADE_MEDIDA, :MODO_EMBARQUE, :PRECO_CUSTO, :EXPEDIDO_ITEM, :PESO_MINIMO_EXPEDICAO, :COMISSAO,
   :PERMITE_CARREGAR_PRODUCAO_DIA, :PESO_BRUTO, :SEQUENCIAL_PRODUTO_FATURAMENTO, :UNIDADE_MEDIDA_FATURAMENTO,
   :QUANTIDADE_FATURAMENTO, :VALOR_UNITARIO_FATURAMENTO, NVL(:DESATIVAR_CONTRATO, 0), :ID_ORDEM_VENDA,
   :LIMITE_CREDITO_CLIENTE, :ID_DESTINO_ABATE, :PESO_MINIMO_NEGOCIADO, :CODIGO_ITEM_PEDIDO_CLIENTE,
   :CODIGO_PRODUTO_CLIENTE, :QUANTIDADE_AUXILIAR, :OBSERVACAO, :PESO_MEDIO_ESTOQUE, :NUMERO_DRAWNBACK,
   :ID_CAMPANHA_FIFO, :SEQUENCIAL_TABELA_PRECO))SQL";

// The default alteration. It leaves COMISSAO, QUANTIDADE_ORIGINAL, ID_CAMPANHA_FIFO and the owning
// order as stored, so a change made to those in the row does not reach the table by this path. The
// row is found by the key's old value. As in the insert, the stored EXPEDIDO comes from
// EXPEDIDO_ITEM.
constexpr const char* kUpdQ_Item_Pedido_Modify = R"SQL(UPDATE /*PRG#270*/ ORVEK_VEN.ITEM_PEDIDO SET
       SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO, QUANTIDADE = :QUANTIDADE, VALOR_UNITARIO = :VALOR_UNITARIO,
       VALOR_UNITARIO_TABELA = :VALOR_UNITARIO_TABELA, VALOR_UNITARIO_MINIMO = :VALOR_UNITARIO_MINIMO,
       ACRESCIMO_FINANCEIRO = DECODE(:ACRESCIMO_FINANCEIRO, NULL, 0, :ACRESCIMO_FINANCEIRO), DESCONTO = :DESCONTO,
       TIPO_UNIDADE_MEDIDA = :TIPO_UNIDADE_MEDIDA, DATA_VALIDADE = :DATA_VALIDADE, MODO_EMBARQUE = :MODO_EMBARQUE,
       PRECO_CUSTO = :PRECO_CUSTO, EXPEDIDO = :EXPEDIDO_ITEM, PESO_MINIMO_EXPEDICAO = :PESO_MINIMO_EXPEDICAO,
       PERMITE_CARREGAR_PRODUCAO_DIA = :PERMITE_CARREGAR_PRODUCAO_DIA, PESO_BRUTO = :PESO_BRUTO,
       SEQUENCIAL_PRODUTO_FATURAMENTO = :SEQUENCIAL_PRODUTO_FATURAMENTO, UNIDADE_MEDIDA_FATURAMENTO = :UNIDADE_MEDIDA_FATURAMENTO,
       QUANTIDADE_FATURAMENTO = :QUANTIDADE_FATURAMENTO, VALOR_UNITARIO_FATURAMENTO = :VALOR_UNITARIO_FATURAMENTO,
       DESATIVAR_CONTRATO = NVL(:DESATIVAR_CONTRATO, 0), ID_ORDEM_VENDA = :ID_ORDEM_VENDA,
       LIMITE_CREDITO_CLIENTE = :LIMITE_CREDITO_CLIENTE, ID_DESTINO_ABATE = :ID_DESTINO_ABATE,
       QUANTIDADE_EXPEDIDO = :QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO = :QUANTIDADE_PESO,
       QUANTIDADE_PESO_BRUTO = :QUANTIDADE_PESO_BRUTO, PESO_MINIMO_NEGOCIADO = :PESO_MINIMO_NEGOCIADO,
       CODIGO_ITEM_PEDIDO_CLIENTE = :CODIGO_ITEM_PEDIDO_CLIENTE, CODIGO_PRODUTO_CLIENTE = :CODIGO_PRODUTO_CLIENTE,
       QUANTIDADE_AUXILIAR = :QUANTIDADE_AUXILIAR, OBSERVACAO = :OBSERVACAO, PESO_MEDIO_ESTOQUE = :PESO_MEDIO_ESTOQUE,
       NUMERO_DRAWNBACK = :NUMERO_DRAWNBACK, SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO
 WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO)SQL";

// Removes only the item row. The export and distribution rows that point to it are deleted
// earlier, by the before-delete handler.
constexpr const char* kUpdQ_Item_Pedido_Delete =
    "DELETE /*PRG#270*/ FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO";

// Altering an item when its commission may be altered: the commission is written and the
// original quantity reset; the client references, remark, shipped figures, average weight,
// drawback and the item's own table stay as stored.
constexpr const char* kQ_UpdateItemPedido = R"SQL(UPDATE /*PRG#270*/ ORVEK_VEN.ITEM_PEDIDO SET
       SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO, QUANTIDADE = :QUANTIDADE, VALOR_UNITARIO = :VALOR_UNITARIO,
       VALOR_UNITARIO_TABELA = :VALOR_UNITARIO_TABELA,
       ACRESCIMO_FINANCEIRO = DECODE(:ACRESCIMO_FINANCEIRO, NULL, 0, :ACRESCIMO_FINANCEIRO), DESCONTO = :DESCONTO,
       TIPO_UNIDADE_MEDIDA = :TIPO_UNIDADE_MEDIDA, DATA_VALIDADE = :DATA_VALIDADE, MODO_EMBARQUE = :MODO_EMBARQUE,
       PRECO_CUSTO = :PRECO_CUSTO, EXPEDIDO = :EXPEDIDO_ITEM, PESO_MINIMO_EXPEDICAO = :PESO_MINIMO_EXPEDICAO,
       COMISSAO = :COMISSAO, QUANTIDADE_ORIGINAL = :QUANTIDADE,
       PERMITE_CARREGAR_PRODUCAO_DIA = :PERMITE_CARREGAR_PRODUCAO_DIA, PESO_BRUTO = :PESO_BRUTO,
       SEQUENCIAL_PRODUTO_FATURAMENTO = :SEQUENCIAL_PRODUTO_FATURAMENTO, UNIDADE_MEDIDA_FATURAMENTO = :UNIDADE_MEDIDA_FATURAMENTO,
       QUANTIDADE_FATURAMENTO = :QUANTIDADE_FATURAMENTO, VALOR_UNITARIO_FATURAMENTO = :VALOR_UNITARIO_FATURAMENTO,
       DESATIVAR_CONTRATO = NVL(:DESATIVAR_CONTRATO, 0), ID_ORDEM_VENDA = :ID_ORDEM_VENDA,
       LIMITE_CREDITO_CLIENTE = :LIMITE_CREDITO_CLIENTE, ID_DESTINO_ABATE = :ID_DESTINO_ABATE,
       PESO_MINIMO_NEGOCIADO = :PESO_MINIMO_NEGOCIADO, VALOR_UNITARIO_MINIMO = :VALOR_UNITARIO_MINIMO
 WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO)SQL";

// Asks the database for the same factor that the item query returns as QUANTIDADE_ITEM_FATOR, but
// for a table, product and quantity given by the caller, so it also works for values not yet
// stored.
constexpr const char* kQ_CALCULA_FATOR =
    "SELECT ORVEK_VEN.PKG_ITEM_PRECO.CALCULA_FATOR(:sequencial_tabela_preco, :sequencial_produto, :quantidade) quantidade_fator FROM dual";

// Returns one row for each lot tied to the item and none when it has no lots; being empty or not
// is the answer. The item query counts the same rows under the name EXPEDIDO.
constexpr const char* kQ_VerificaExpedicao =
    "SELECT 1 FROM ORVEK_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO";

// Weighs the stored items, using the raw unit codes and not the decoded ones of the item query. A
// quantity of type P is already a weight. For others the product's net weight counts per unit when
// its unit is KG, and per package otherwise: 20 net in a package of 4, quantity 6, gives 20 / 4 *
// 6 = 30. A package quantity of 0 yields null, which SUM leaves out. An order without items gives
// one row holding null.
constexpr const char* kQ_Peso = R"SQL(SELECT /*PRG#270*/ SUM(CASE WHEN NVL(IT.ROTULO, ' ') = 'CANCELADO' THEN 0
                WHEN IT.TIPO_UNIDADE_MEDIDA = 'P' THEN IT.QUANTIDADE
                WHEN NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG' THEN PR.PESO_LIQUIDO * IT.QUANTIDADE
                ELSE PR.PESO_LIQUIDO / NULLIF(PR.QUANTIDADE_EMBALAGEM, 0) * IT.QUANTIDADE END) PESO_BRUTO
  FROM ORVEK_VEN.ITEM_PEDIDO IT
  JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
 WHERE IT.SEQUENCIAL_PEDIDO = :sequencial_pedido)SQL";

// The price function returns its result as a table, so it is read like any query. AbrePrecoTabela
// binds the parameters by these names; a name changed here must be changed there too.
constexpr const char* kQ_PPL_TABELA_PRECO =
    "SELECT PPL.* FROM TABLE(ORVEK_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(:SEQ_TABELA_PRECO, :SEQ_PRODUTO, :CODIGO_EMPRESA,"
    " :CODIGO_CLIENTE, :SEQ_CONDICAO_PAGAMENTO, :DATA, :SEQUENCIAL_LINHA, :SEQUENCIAL_REGIAO_VENDA, :CODIGO_REPRESENTANTE,"
    " :SEQ_ESPECIE_COBRANCA, :ID_SECAO_COMERCIAL, :PESO, :QUANTIDADE_PREVISTA, :SEQUENCIAL_ITEM_PEDIDO, :ID_CAMPANHA_FIFO)) PPL";

// The store columns of the order's distribution rows; the block below copies them into a new
// item's row (all empty when the order has none yet).
constexpr const char* kDistribuicaoItem = R"SQL(DECLARE
  V_ITEM NUMBER;
BEGIN
  UPDATE /*PRG#270*/ ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE SET SEQUENCIAL_ITEM_PEDIDO = ::SEQUENCIAL_ITEM_PEDIDO
   WHERE SEQUENCIAL_ITEM_PEDIDO = ::SEQUENCIAL_ITEM_PEDIDO;
  IF SQL%NOTFOUND THEN
    INSERT INTO ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE (ID_PEDIDO_DISTRIBUICAO_REDE, SEQUENCIAL_ITEM_PEDIDO, @COLUNAS@)
    SELECT ORVEK_VEN.SQ_PEDIDO_DISTRIBUICAO_REDE.NEXTVAL, ::SEQUENCIAL_ITEM_PEDIDO, @VALORES@
      FROM DUAL
      LEFT JOIN (SELECT D.* FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE D, ORVEK_VEN.ITEM_PEDIDO I
                  WHERE I.SEQUENCIAL_ITEM_PEDIDO = D.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = ::SEQUENCIAL_PEDIDO
                    AND D.SEQUENCIAL_ITEM_PEDIDO <> ::SEQUENCIAL_ITEM_PEDIDO AND ROWNUM = 1) R ON 1 = 1;
  END IF;
END;)SQL";

// Builds the block that gives an item its distribution row. The update sets the key to itself,
// merely to learn whether the row exists: if so nothing changes, and altering an item does not add
// a second row. Otherwise a row is inserted with the stores of one other row of the order. The
// outer join from DUAL makes the insert happen even when there is no such row.
std::string TextoDistribuicaoItem() {
    std::string colunas, valores;
    // Both lists come from one loop so that column and value stay in the same position:
    // CODIGO_CLIENTE_1, CODIGO_CLIENTE_2 and on to 50, against R.CODIGO_CLIENTE_1,
    // R.CODIGO_CLIENTE_2 and on.
    for (int n = 1; n <= 50; ++n) {
        const std::string c = "CODIGO_CLIENTE_" + std::to_string(n);
        colunas += (n > 1 ? ", " : "") + c;
        valores += (n > 1 ? ", R." : "R.") + c;
    }
    std::string s = kDistribuicaoItem;
    // Each marker is nine characters long, counting both @ signs, and stands once in the text.
    // Renaming a marker means changing the length here as well, or part of it would stay in the
    // statement.
    s.replace(s.find("@COLUNAS@"), 9, colunas);
    s.replace(s.find("@VALORES@"), 9, valores);
    // The block's colons are literal: one value per name, bound below.
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        // A doubled colon becomes a single one and the extra step of the index skips its second
        // half, so ::SEQUENCIAL_PEDIDO turns into :SEQUENCIAL_PEDIDO. Other characters are copied
        // as they are.
        if (s.compare(i, 2, "::") == 0) {
            r += ':';
            ++i;
        } else {
            r += s[i];
        }
    }
    return r;
}

std::string Aparado(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // A text of blanks alone has no first character to keep. Without this return, substr would be
    // called with npos and throw.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

// Gives a reference into the header state, so the button handlers assign through the call. Adding
// an item sets it to false; altering one while the order is being edited sets it to true. The
// after-post handler reads it to decide whether the old quantity counts as available stock.
bool& TF_DigitacaoPedidoDetalhe::modifica_item() { return cabecalho_.modifica_item; }

// ---- Building (from FormCreate of the screen part)

void TF_DigitacaoPedidoDetalhe::ConfiguraItens() {
    // The text comes before the parameter, which is looked up by its name in it.
    Q_Item_Pedido.SQL().setText(kQ_Item_Pedido);
    // Without an index the totals keep their own currency (the comparison is never true).
    Q_Item_Pedido.ParamByName("V_INDICE_DOLAR") = core::Variant();
    // The query is a join with computed columns, so it cannot be written back by itself: posts and
    // deletes wait in the cache until ApplyUpdates sends them through the statements of the update
    // object.
    Q_Item_Pedido.CachedUpdates = true;
    Q_Item_Pedido.UpdateObject = &UpdQ_Item_Pedido;
    UpdQ_Item_Pedido.SetDataSet(&Q_Item_Pedido);
    UpdQ_Item_Pedido.InsertSQL.setText(kUpdQ_Item_Pedido_Insert);
    // This is the statement until LeConfiguracaoItens runs, which may put the one that also writes
    // the commission in its place.
    UpdQ_Item_Pedido.ModifySQL.setText(kUpdQ_Item_Pedido_Modify);
    // Another desk's change to the item is never overwritten. The item query reads these columns
    // otherwise than the table holds them (the unit decoded, the gross weight from the product,
    // the order's table where the item has none, the original quantity written from the
    // quantity), so comparing them would see changes nobody made.
    UpdQ_Item_Pedido.UncheckedColumns = {"TIPO_UNIDADE_MEDIDA", "PESO_BRUTO", "SEQUENCIAL_TABELA_PRECO", "QUANTIDADE_ORIGINAL"};
    // Names a row by product and key, for example "O item do produto 120 (sequencial 45)". The
    // columns are looked up without raising, so a dataset lacking either one gets an empty name
    // and not a second error.
    UpdQ_Item_Pedido.RecordName = [](db::DataSet& d) {
        const db::Field* produto = d.FindField("CODIGO_PRODUTO");
        const db::Field* sequencial = d.FindField("SEQUENCIAL_ITEM_PEDIDO");
        if (!produto || !sequencial) return std::string();
        return "O item do produto " + produto->AsString() + " (sequencial " + sequencial->AsString() + ")";
    };
    UpdQ_Item_Pedido.DeleteSQL.setText(kUpdQ_Item_Pedido_Delete);
    // Used as the holder of a text: LeConfiguracaoItens copies it into the update object, which
    // then binds the row's values. Its text must be set here before that method is called.
    Q_UpdateItemPedido.Name = "Q_UpdateItemPedido";
    Q_UpdateItemPedido.SQL().setText(kQ_UpdateItemPedido);
    Q_CALCULA_FATOR.Name = "Q_CALCULA_FATOR";
    Q_CALCULA_FATOR.SQL().setText(kQ_CALCULA_FATOR);
    Q_VerificaExpedicao.Name = "Q_VerificaExpedicao";
    Q_VerificaExpedicao.SQL().setText(kQ_VerificaExpedicao);
    Q_PPL_TABELA_PRECO.Name = "Q_PPL_TABELA_PRECO";
    Q_PPL_TABELA_PRECO.SQL().setText(kQ_PPL_TABELA_PRECO);
    Q_Peso.Name = "Q_Peso";
    Q_Peso.SQL().setText(kQ_Peso);
    // The format belongs to a field of the opened result, so it is set again after each opening.
    Q_Peso.AfterOpen = [this](db::DataSet&) { Q_Peso.FieldByName("PESO_BRUTO").DisplayFormat = "#,###,###,##0.000"; };
    DSQ_Peso = new ui::DataSource(this, "DSQ_Peso", &Q_Peso);

    // A change passes through these in order: the before handler may refuse it or prepare the
    // order, the cache takes it, and the after handler writes it to the table. The handlers work
    // on the members directly and ignore the dataset they are given.
    Q_Item_Pedido.BeforeOpen = [this](db::DataSet&) { Q_Item_PedidoBeforeOpen(); };
    Q_Item_Pedido.AfterOpen = [this](db::DataSet&) { Q_Item_PedidoAfterOpen(); };
    Q_Item_Pedido.BeforeInsert = [this](db::DataSet&) { Q_Item_PedidoBeforeInsert(); };
    Q_Item_Pedido.AfterInsert = [this](db::DataSet&) { Q_Item_PedidoAfterInsert(); };
    Q_Item_Pedido.BeforePost = [this](db::DataSet&) { Q_Item_PedidoBeforePost(); };
    Q_Item_Pedido.AfterPost = [this](db::DataSet&) { Q_Item_PedidoAfterPost(); };
    Q_Item_Pedido.BeforeDelete = [this](db::DataSet&) { Q_Item_PedidoBeforeDelete(); };
    Q_Item_Pedido.AfterDelete = [this](db::DataSet&) { Q_Item_PedidoAfterDelete(); };
    Q_Item_Pedido.AfterScroll = [this](db::DataSet&) { Q_Item_PedidoAfterScroll(); };

    // The grid: read-only, with the footer sums; hidden columns carry what the code reads.
    cxGridItens->SetShowFooter(true);
    struct Coluna {
        const char *nome, *campo, *titulo;
        int largura;
        bool visivel;
    };
    // The first name identifies the column and the second the field it shows, and they may differ:
    // the column ending in QUANTIDADE shows QUANTIDADE_ITEM, and UNIDADES_VENDIDAS shows
    // QUANTIDADE_ITEM_FATOR. Footers, drawing and the hint find columns by the first name, so
    // renaming one here switches those off without an error. Hidden columns have width 0 unless
    // they have a title.
    static constexpr Coluna colunas[] = {
        {"cxGridItensDBTVCODIGO_PRODUTO", "CODIGO_PRODUTO", "Produto", 60, true},
        {"cxGridItensDBTVNOME", "NOME", "Descrição", 240, true},
        {"cxGridItensDBTVDATA_VALIDADE", "DATA_VALIDADE", "Validade", 70, true},
        {"cxGridItensDBTVUNIDADES_VENDIDAS", "QUANTIDADE_ITEM_FATOR", "Nº Itens", 60, false},
        {"cxGridItensDBTVQUANTIDADE", "QUANTIDADE_ITEM", "Quantidade", 80, true},
        {"cxGridItensDBTVPESO", "PESO_ITEM", "Peso", 80, true},
        {"cxGridItensDBTVTIPO_UNIDADE_MEDIDA", "TIPO_UNIDADE_MEDIDA", "Und", 40, true},
        {"cxGridItensDBTVVALOR_UNITARIO", "VALOR_UNITARIO", "Unitário", 80, true},
        {"cxGridItensDBTVPRECO_MINIMO", "PRECO_MINIMO", "Preço Mínimo", 80, false},
        {"cxGridItensDBTVVALOR_TOTAL", "VALOR_TOTAL", "Total", 90, true},
        {"cxGridItensDBTVQUANTIDADE_ORIGINAL", "QUANTIDADE_ORIGINAL", "Qtde Original", 80, true},
        {"cxGridItensDBTVQUANTIDADE_EXPEDIDO", "QUANTIDADE_EXPEDIDO", "Unidade", 70, true},
        {"cxGridItensDBTVSEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_ITEM_PEDIDO", "", 0, false},
        {"cxGridItensDBTVSEQUENCIAL_PRODUTO", "SEQUENCIAL_PRODUTO", "", 0, false},
        {"cxGridItensDBTVTOTAL_QUANTIDADE_ITEM", "TOTAL_QUANTIDADE_ITEM", "", 0, false},
        {"cxGridItensDBTVSEQUENCIAL_LINHA", "SEQUENCIAL_LINHA", "", 0, false},
        {"cxGridItensDBTVQUANTIDADE_ITEM_FATOR", "QUANTIDADE_ITEM_FATOR", "", 0, false},
        {"cxGridItensDBTVID_CAMPANHA_FIFO", "ID_CAMPANHA_FIFO", "", 0, false},
        {"cxGridItensDBTVSEQUENCIAL_TABELA_PRECO", "SEQUENCIAL_TABELA_PRECO", "", 0, false},
        {"cxGridItensDBTVNUMERO_TABELA", "NUMERO_TABELA", "Código", 60, true},
        {"cxGridItensDBTVDESCRICAO_TABELA", "DESCRICAO_TABELA", "Tabela de Preço", 160, true},
    };
    for (const Coluna& c : colunas) {
        ui::GridColumn* coluna = cxGridItens->AddColumn(c.nome, c.campo, c.titulo, c.largura);
        coluna->SetVisible(c.visivel);
    }
    // Gives the named column a sum in the footer. A name that matches no column is passed over
    // silently.
    auto rodape = [&](const char* nome, const char* formato) {
        for (int i = 0; i < cxGridItens->ColumnCount(); ++i) {
            ui::GridColumn* c = cxGridItens->Columns(i);
            if (c->Name() != nome) continue;
            c->FooterKind = ui::SummaryKind::Sum;
            c->FooterFormat = formato;
        }
    };
    rodape("cxGridItensDBTVPESO", "###,##0.000");
    // Only the starting format: each opening of the items sets it again, with two or three
    // decimals according to the currency.
    rodape("cxGridItensDBTVVALOR_TOTAL", "###,##0.00");
    rodape("cxGridItensDBTVQUANTIDADE", "###,##0");
    rodape("cxGridItensDBTVQUANTIDADE_ORIGINAL", "###,##0.000");
    rodape("cxGridItensDBTVQUANTIDADE_ITEM_FATOR", "###,##0");
    rodape("cxGridItensDBTVUNIDADES_VENDIDAS", ",##0");
    for (int i = 0; i < cxGridItens->ColumnCount(); ++i) {
        ui::GridColumn* c = cxGridItens->Columns(i);
        // The query delivers the minimum price as text, made with TO_CHAR, so the column does not
        // get its alignment from a number and is set by hand.
        if (c->Name() == "cxGridItensDBTVPRECO_MINIMO") c->SetAlignment(ui::Alignment::Right);
    }
    cxGridItens->SetDataSource(DS_Item_Pedido);
    cxGridItens->OnCustomDrawCell = [this](ui::GridCell& cell) { cxGridItensDBTVCustomDrawCell(cell); };
    cxGridItens->OnDblClick = [this] { cxGridItensDBTVDblClick(); };
    cxGridItens->OnMouseMove = [this](int row, ui::GridColumn* column) { cxGridItensDBTVMouseMove(row, column); };
    cxGridItens->OnMouseLeave = [this] { cxGridItensDBTVMouseLeave(); };

    // The three buttons sit in a panel of their own so that HabilitaControles can switch them
    // together when the current item changes. The panel starts at 940, just right of the grid,
    // which is 936 wide.
    Panel2 = new ui::Panel(this, tsProdutos, "Panel2");
    Panel2->SetBounds(940, 28, 36, 200);
    // Each button is 28 high and the calls step y by 32 (4, 36, 68), which leaves a gap of 4
    // between them.
    auto botao = [&](const char* nome, const char* dica, const char* texto, int y) {
        auto* b = new ui::SpeedButton(this, Panel2, nome);
        b->SetHint(dica);
        b->SetCaption(texto);
        b->SetBounds(4, y, 28, 28);
        return b;
    };
    B_Adiciona = botao("B_Adiciona", "Inclui Itens Pedido", "+", 4);
    B_Altera = botao("B_Altera", "Altera Itens Pedido", "~", 36);
    B_Exclui = botao("B_Exclui", "Exclui Itens Pedido", "-", 68);
    B_Adiciona->OnClick = [this] { B_AdicionaClick(); };
    B_Altera->OnClick = [this] { B_AlteraClick(); };
    B_Exclui->OnClick = [this] { B_ExcluiClick(); };
    cxGridItens->SetBounds(0, 28, 936, 380);
    pnlMensagemGrid = new ui::Panel(this, tsProdutos, "pnlMensagemGrid");
    pnlMensagemGrid->SetBounds(0, 410, 600, 20);
    auto* aviso = new ui::Label(this, pnlMensagemGrid, "lblMensagemGrid", "* Preço unitário venda menor que o preço mínimo permitido");
    aviso->SetBounds(4, 2, 590, 16);
    aviso->SetFontColor(QColor(Qt::red));
    // Hidden until the drawing of a cell finds a price below its minimum.
    pnlMensagemGrid->SetVisible(false);
    // The grid takes the page's height as the header above grows or shrinks, the warning line
    // staying under it.
    new AlturaDaPagina(tsProdutos, [this](int altura) {
        // 28 pixels are kept above the grid and 24 below it. With a page of 500 the grid is 448
        // high and ends at 476, and the warning line takes 478 to 498. The floor of 60 keeps the
        // height positive on a very low page: at 100 the grid stays 60 high and the warning sits
        // at 90, still under it.
        cxGridItens->SetHeight(std::max(60, altura - 28 - 24));
        pnlMensagemGrid->SetTop(std::max(60, altura - 28 - 24) + 30);
    });

    PopupMenu5 = new ui::PopupMenu(this, "PopupMenu5");
    auto* adiciona = new ui::MenuItem(PopupMenu5, "Adiciona2", "&Adiciona", ui::ShortCut{ui::VK_INSERT, {}});
    // The menu and its shortcut call the handler directly, whatever the state of the button. That
    // is why the work done by the handler tests Enabled again before it touches the items.
    adiciona->OnClick = [this] { B_AdicionaClick(); };
    new ui::MenuItem(PopupMenu5, "Modifica2", "&Modifica", ui::ShortCut{ui::VK_RETURN, ui::ShiftState{ui::ssCtrl}});
    auto* exclui = new ui::MenuItem(PopupMenu5, "Exclui2", "Exclui", ui::ShortCut{ui::VK_DELETE, ui::ShiftState{ui::ssCtrl}});
    exclui->OnClick = [this] { B_ExcluiClick(); };
    ListaCortes2 = new ui::MenuItem(PopupMenu5, "ListaCortes2", "Lista de Cortes de Produtos");
    ListaCortes2->OnClick = [this] { btnListaCortesProdutosClick(); };
    CortarProduto2 = new ui::MenuItem(PopupMenu5, "CortarProduto2", "Cortar Produto");
    CortarProduto2->OnClick = [this] { btnCortarProdutoPedidoClick(); };
    ui::SetPopupMenu(cxGridItens, PopupMenu5);
}

// ---- The item query's events

void TF_DigitacaoPedidoDetalhe::Q_Item_PedidoBeforeOpen() {
    // The item limits and the modify statement are read once when the editor shows.
    v_codigo_pais_empresa = static_cast<int>(RetornaConfiguracao("CODIGO_PAIS_EMPRESA").toInt64());
    // Only a company of country 5860 binds the index. For the others the parameter keeps the null
    // given in ConfiguraItens, so the query never takes its rounded quantities, and the shared
    // value returns to 0 so that an index left by another order is not used. The country is kept
    // in a member because the after-open handler needs the same answer.
    if (v_codigo_pais_empresa != 5860)
        vIndiceDolar = 0;
    else
        Q_Item_Pedido.ParamByName("V_INDICE_DOLAR") = vIndiceDolar;
}

// Must run after ConfiguraItens, which fills the text copied here and would otherwise put the
// default statement back. The choice holds for the alterations that follow until this runs again,
// so a changed parameter is not seen in between.
void TF_DigitacaoPedidoDetalhe::LeConfiguracaoItens() {
    // Altering the commission takes the other modify statement.
    const bool comissao = ParametroVenda("ALTERA_COMISSAO_ITEM_PEDIDO") != 0;
    // With the parameter on, an alteration also resets the original quantity and no longer writes
    // the client references, remark or shipped figures. The two statements are thus not
    // interchangeable: a new editable column has to be considered for both.
    UpdQ_Item_Pedido.ModifySQL.setText(comissao ? Q_UpdateItemPedido.SQL().text() : std::string(kUpdQ_Item_Pedido_Modify));
    limite_itens_pedido = static_cast<int>(RetornaConfiguracao("LIMITE_ITENS_PEDIDO").toInt64());
    v_total_itens_nota = static_cast<int>(RetornaConfiguracao("TOTAL_ITENS_NOTA").toInt64());
}

// Finishes each opening in three steps: display formats, the figures kept on the order, and the
// lookups that depend on the rows just read. The minimum prices come last since they need the rows
// and the order's current values.
void TF_DigitacaoPedidoDetalhe::Q_Item_PedidoAfterOpen() {
    // A column missing from the result is skipped, so a format for an optional field cannot stop
    // the items from opening.
    auto formato = [&](const char* campo, const char* mascara) {
        if (db::Field* f = Q_Item_Pedido.FindField(campo)) f->DisplayFormat = mascara;
    };
    formato("DESCONTO", "#,###,###,##0.00");
    formato("VALOR_UNITARIO", "###,##0.0000");
    formato("VALOR_UNITARIO_FATURAMENTO", "###,##0.0000");
    for (const char* c : {"PRECO_CUSTO", "PESO_MINIMO_EXPEDICAO", "VALOR_TOTAL_FATURAMENTO"}) formato(c, "###,##0.00");
    for (const char* c : {"QUANTIDADE_FATURAMENTO", "QUANTIDADE_AUXILIAR", "QUANTIDADE_EXPEDIDO", "PESO_ITEM"}) formato(c, "###,###0.000");
    // The last digit is optional: 12 shows without decimals, and 12.5 shows with one.
    formato("QUANTIDADE_ITEM", "###,##0.#");
    // Totals in the foreign currency of a country-5860 company take three decimals. The country
    // was read by this open's before-open handler.
    const bool tresCasas = v_codigo_pais_empresa == 5860 &&
                           RetornaConfiguracao("MOEDA_ESTRANGEIRA1").toDouble() == vIndiceDolar;
    // The index may change between two openings, so both outcomes are written each time and three
    // decimals do not linger after a change of price table.
    formato("VALOR_TOTAL", tresCasas ? "###,###0.000" : "#,###,###,##0.00");
    formato("VALOR_TOTAL_GERAL_PEDIDO", tresCasas ? "###,##0.000" : "###,##0.00");
    for (int i = 0; i < cxGridItens->ColumnCount(); ++i)
        if (cxGridItens->Columns(i)->Name() == "cxGridItensDBTVVALOR_TOTAL")
            cxGridItens->Columns(i)->FooterFormat = tresCasas ? "###,##0.000" : "###,##0.00";
    db::Query& p = Pedido();
    if (lista_.vExibirQtdeNegociadaMixProduto != 0 && p.FindField("RESTANTE_MIX_PRODUTO")) {
        // The total is a window sum repeated on each row; with no items there is no row to read it
        // from, so it counts as zero.
        const core::Currency total = Q_Item_Pedido.IsEmpty() ? core::Currency() : Q_Item_Pedido.FieldByName("TOTAL_QUANTIDADE_ITEM").AsCurrency();
        // The difference taken exactly, so a half (40.3 - 14.8) is a half when it goes to the even unit.
        double restante = std::nearbyint((p.FieldByName("QUANTIDADE_PREVISTA").AsCurrency() - total).toDouble());
        // Going beyond the planned quantity shows nothing left and not a negative number: 10
        // planned and 14 in the items gives -4, stored as 0.
        if (restante < 0) restante = 0;
        // A field can be assigned only while the order is being edited or inserted. As a result,
        // merely reading the items can leave the order in edit state, which the button handlers
        // take into account through editando().
        if (p.State() == db::DataSetState::Browse) p.Edit();
        p.FieldByName("RESTANTE_MIX_PRODUTO") = restante;
    }
    // Closed first so that the next opening uses the new key. The weight is summed from the table,
    // so it reflects items already applied and not ones waiting in the cache.
    Q_Peso.Close();
    Q_Peso.ParamByName("sequencial_pedido") = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
    Q_Peso.Open();
    CarregaPrecoMinimoGrid();
}

// Refuses a new item before the row exists and before a sequence number is taken. The user gets
// the message here; the Abort then travels through ExecutaEditorItens, which frees the item editor
// and reads the items again.
void TF_DigitacaoPedidoDetalhe::Q_Item_PedidoBeforeInsert() {
    db::Query& p = Pedido();
    if (p.FieldByName("SITUACAO_SINTEGRA").AsString() == "B") {
        ui::MessageDlg("Operação não permitida! O Cliente está com a Situação Bloqueado na Sefaz", ui::MsgDlgType::Error, ui::mbOK);
        throw core::Abort();
    }
    if (lista_.vExibirQtdeNegociadaMixProduto != 0 && p.FieldByName("QUANTIDADE_PREVISTA").AsFloat() <= 0) {
        ui::MessageDlg("Operação não permitida, foi utilizado Tabela de Preço que possui Quantidade Negociada por Pedido (Mix de "
                       "Produtos) e não foi informado a Quantidade Prevista!",
                       ui::MsgDlgType::Error, ui::mbOK);
        throw core::Abort();
    }
}

// Fills the new row so that it can be posted and shown at once. The key is drawn now and not at
// the post, so an insert that is given up leaves a gap in the sequence.
void TF_DigitacaoPedidoDetalhe::Q_Item_PedidoAfterInsert() {
    auto f = [&](const char* c) -> db::Field& { return Q_Item_Pedido.FieldByName(c); };
    f("SEQUENCIAL_ITEM_PEDIDO") = ProximaSequencia("ORVEK_VEN.SQ_ITEM_PEDIDO");
    f("SEQUENCIAL_PEDIDO") = Pedido().FieldByName("SEQUENCIAL_PEDIDO").Value();
    // The raw code that the table stores; rows read by the item query carry UN or KG instead. Code
    // that tests the unit must know which of the two it has.
    f("TIPO_UNIDADE_MEDIDA") = "U";
    f("DESCONTO") = 0;
    // B applies when manual shipping is simplified or the return note panel is visible, L
    // otherwise. The after-post handler compares the quantity with the stock only for L.
    f("MODO_EMBARQUE") = (lista_.ProcessoSimplificadoExpedicaoManual != 0 || pnlNotaDevolucao->Visible()) ? "B" : "L";
    f("PRECO_CUSTO") = 0;
    f("DESATIVAR_CONTRATO") = 0;
    f("PERMITE_CARREGAR_PRODUCAO_DIA") = RetornaConfiguracao("CALCULO_FATURAMENTO").toString() == "METODO_J" ? 1 : 0;
    // The new row carries the order's total as its items stand now, the ones saved since the
    // query was read included, as every row the query read does: the item editor shows it.
    core::Currency total;
    const db::Field& rotulo = Q_Item_Pedido.FieldByName("ROTULO");
    const db::Field& valorTotal = Q_Item_Pedido.FieldByName("VALOR_TOTAL");
    // The rows are read by position, without moving the cursor: leaving the row being inserted
    // would end its insert.
    for (int linha = 0; linha < Q_Item_Pedido.RecordCount(); ++linha) {
        // Same rule as the query's own total. Rows of 100.00, 50.00 cancelled and 25.50 give
        // 125.50.
        if (Q_Item_Pedido.ValueAt(linha, rotulo).toString() == "CANCELADO") continue;
        const core::Variant v = Q_Item_Pedido.ValueAt(linha, valorTotal);
        // A row whose total is not filled yet, such as the new one, adds nothing.
        if (!v.isNullOrEmpty()) total += v.toCurrency();
    }
    f("VALOR_TOTAL_GERAL_PEDIDO") = core::Variant(total);
    // Read again only if it is already open; an insert does not open it.
    if (Q_Credito_Cliente.Active()) {
        Q_Credito_Cliente.Close();
        Q_Credito_Cliente.Open();
    }
}

// Runs once the row is in the cache: it writes the row, refreshes what depends on the items, warns
// about stock and completes the distribution. As the item is stored before those later steps, an
// error in one of them does not by itself take the write back.
void TF_DigitacaoPedidoDetalhe::Q_Item_PedidoAfterPost() {
    // Written at once, inside the item editor's save; forgotten by the cache so that the save's
    // own apply does not write the row twice.
    Q_Item_Pedido.ApplyUpdates();
    Q_Item_Pedido.CommitUpdates();
    // Cleared before CarregaCreditoCliente is called, here and after a delete, because the items
    // have just changed.
    vExecutouAtualizacaoLimiteCredCliente = false;
    HabilitaCondicaoPagamento();
    CarregaCreditoCliente();
    db::Query& p = Pedido();
    const auto item = [&](const char* c) -> db::Field& { return Q_Item_Pedido.FieldByName(c); };
    const bool corteAutomatico = ParametroVenda("CORTE_AUTOMATICO_PEDIDO") == 1;
    // The stock query belongs to the item editor, so a post made while no such editor exists skips
    // the check.
    if (corteAutomatico && item("MODO_EMBARQUE").AsString() == "L" && itens_produto::Existe()) {
        db::Query* estoque = itens_produto::Q_Estoque_venda();
        // Stock and quantities compared exactly: a quantity equal to what is available is served.
        core::Currency disponivel;
        if (estoque && estoque->Active() && !estoque->IsEmpty())
            disponivel = estoque->FieldByName(item("TIPO_UNIDADE_MEDIDA").AsString() != "U" ? "DISPONIVEL_PESO" : "DISPONIVEL_CAIXA").AsCurrency();
        const core::Variant anterior = item("QUANTIDADE").OldValue();
        // An alteration counts the old quantity as available too: with 5 in stock and an old value
        // of 10, up to 15 passes without a message and 16 shows it.
        if (modifica_item() && !anterior.isNullOrEmpty()) disponivel += anterior.toCurrency();
        // Only informs the user; the row has already been written and stays as it is.
        if (item("QUANTIDADE").AsCurrency() > disponivel)
            ui::MessageDlg("Estoque disponível insuficiente, a quantidade remanescente será incluída no corte de pedidos!",
                           ui::MsgDlgType::Information, ui::mbOK);
    }
    // Only orders distributed among stores need the extra row. It comes after the apply, when the
    // item is already in the table, and can be repeated without adding rows for the same item.
    if (p.FieldByName("DISTRIBUICAO_REDE").AsInteger() == 1) {
        db::Query bloco("Data_Base");
        bloco.SQL().setText(TextoDistribuicaoItem());
        bloco.ParamByName("SEQUENCIAL_ITEM_PEDIDO") = item("SEQUENCIAL_ITEM_PEDIDO").Value();
        bloco.ParamByName("SEQUENCIAL_PEDIDO") = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
        bloco.ExecSQL();
    }
}

// Prepares the order for losing the current item, while its values can still be read. The order is
// settled first, then the dependent rows go; the item row itself is sent by the after-delete
// handler.
void TF_DigitacaoPedidoDetalhe::Q_Item_PedidoBeforeDelete() {
    db::Query& p = Pedido();
    // Kept in a member because after the delete the current row is another one.
    old_sequencial_produto = Q_Item_Pedido.FieldByName("SEQUENCIAL_PRODUTO").AsFloat();
    if (p.State() == db::DataSetState::Browse) p.Edit();
    // Takes the item's share off the order: 150.00 with an item of 50.00 leaves 100.00. The order
    // has to be in edit state by now, which the line above ensures.
    p.FieldByName("VALOR_TOTAL") = p.FieldByName("VALOR_TOTAL").AsFloat() - Q_Item_Pedido.FieldByName("VALOR_TOTAL").AsFloat();
    if (editando()) GravaEEdita();
    const core::Variant chave = Q_Item_Pedido.FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value();
    // Export and distribution rows name the item by its key, so they are removed before the item
    // row they point to.
    ExecutaComando("DELETE /*PRG#270*/ FROM ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO WHERE sequencial_item_pedido = :ITEM", {{"ITEM", chave}});
    ExecutaComando("BEGIN DELETE /*PRG#270*/ FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE SEQUENCIAL_ITEM_PEDIDO = :ITEM; END;",
                   {{"ITEM", chave}});
}

void TF_DigitacaoPedidoDetalhe::Q_Item_PedidoAfterDelete() {
    // Sends the delete, then empties the cache so that a later apply does not send it again.
    Q_Item_Pedido.ApplyUpdates();
    Q_Item_Pedido.CommitUpdates();
    HabilitaCondicaoPagamento();
    vExecutouAtualizacaoLimiteCredCliente = false;
    CarregaCreditoCliente();
}

// Decides, for the item the cursor is on, which actions are open. The tests run from the strictest
// down: a closed or derived order, then the configured way of billing, then the state of the order
// and the item's lots. Controls that a branch does not name keep the state left by the previous
// row, so a new branch should set the ones it cares about.
void TF_DigitacaoPedidoDetalhe::Q_Item_PedidoAfterScroll() {
    db::Query& p = Pedido();
    auto texto = [&](const char* c) { return p.FieldByName(c).AsString(); };
    auto cortes = [&](bool habilita) {
        btnListaCortesProdutos->SetEnabled(habilita);
        btnCortarProdutoPedido->SetEnabled(habilita);
    };
    auto grade = [&](bool habilita) { HabilitaControles(cxGridItens, habilita); };
    const bool reFaturamento = lista_.origem == "BO";
    // EXPEDIDO is here the number of lots counted by the query, not the item's shipped flag. An
    // empty query has no row to read and counts as 0.
    const int lotes = Q_Item_Pedido.IsEmpty() ? 0 : static_cast<int>(Q_Item_Pedido.FieldByName("EXPEDIDO").AsInteger());
    // A closed order, or one that came from another order, accepts no additions, deletions or
    // cuts; the alter button remains enabled.
    if (p.FieldByName("FECHADO").AsInteger() == 1 || !p.FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").IsNull()) {
        B_Adiciona->SetEnabled(false);
        B_Exclui->SetEnabled(false);
        B_Altera->SetEnabled(true);
        cortes(false);
        grade(false);
        return;
    }
    // With this method the buttons stay as they were; the calculate button at the end is not
    // touched either.
    if (RetornaConfiguracao("CALCULO_FATURAMENTO").toString() == "METODO_C") return;
    // Not each query behind Pedido() carries this column, so it is looked up first; an absent
    // column means not re-invoiced.
    const bool refaturado = p.FindField("PEDIDO_REFATURADO") && p.FieldByName("PEDIDO_REFATURADO").AsInteger() == 1;
    if (RetornaConfiguracao("FORMA_FATURAMENTO").toString() != "R") {
        if (texto("CONDICAO_PEDIDO") == "FATURADO" || (refaturado && !reFaturamento)) {
            B_Adiciona->SetEnabled(false);
            B_Exclui->SetEnabled(false);
            cortes(false);
            grade(false);
        } else if (!reFaturamento) {
            // An item without lots opens the whole button panel. With one or more lots it can
            // still be altered but no longer deleted or cut.
            if (lotes <= 0) {
                HabilitaControles(Panel2, true);
                grade(true);
            } else {
                B_Altera->SetEnabled(true);
                B_Exclui->SetEnabled(false);
                cortes(false);
            }
        } else {
            // When re-invoicing, existing items may be altered or deleted, but none added.
            B_Adiciona->SetEnabled(false);
            B_Altera->SetEnabled(true);
            B_Exclui->SetEnabled(true);
            cortes(false);
            grade(true);
        }
    } else {
        const std::string situacao = p.FindField("SITUACAO_PED") ? texto("SITUACAO_PED") : std::string();
        // Uses the seal number of the order's own row when the query brings it, and otherwise
        // reads it from the order's ROMANEIO. A null or empty number means not sealed.
        const bool semLacre = p.FindField("NUMERO_LACRE")
                                  ? p.FieldByName("NUMERO_LACRE").IsNull()
                                  : ValorConsulta("SELECT NUMERO_LACRE FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R",
                                                  {{"R", p.FieldByName("SEQUENCIAL_ROMANEIO").Value()}})
                                        .toString()
                                        .empty();
        const int modoEmbarque = p.FindField("MODO_EMBARQUE") ? static_cast<int>(p.FieldByName("MODO_EMBARQUE").AsInteger()) : 0;
        // Two ways lead here: the screen was called from CA and there is no seal yet, or there is
        // a shipping mode above 0 and the order is neither Faturado nor re-invoiced. Adding is
        // allowed in both; the lots of the current item then decide about altering and deleting.
        if ((semLacre && lista_.origem == "CA") || (modoEmbarque > 0 && situacao != "Faturado" && !refaturado)) {
            B_Adiciona->SetEnabled(true);
            if (lotes <= 0) {
                HabilitaControles(Panel2, true);
                grade(true);
            } else {
                B_Altera->SetEnabled(true);
                B_Exclui->SetEnabled(false);
                grade(false);
                cortes(false);
            }
        } else if (reFaturamento && situacao != "Faturado") {
            B_Adiciona->SetEnabled(false);
            B_Altera->SetEnabled(true);
            B_Exclui->SetEnabled(true);
            cortes(false);
            grade(true);
        } else {
            // What is left keeps the alter button and opens the cuts; adding and deleting are not
            // changed here.
            B_Altera->SetEnabled(true);
            cortes(true);
        }
    }
    if (lista_.vExibirQtdeNegociadaMixProduto != 0) btnCalcular->SetEnabled(!Q_Item_Pedido.IsEmpty());
}

// ---- Buttons

void TF_DigitacaoPedidoDetalhe::ReabreItens() {
    // An open query would go on showing the rows it has. Closing also drops changes still in the
    // cache, so whatever must be kept has to be applied before this.
    Q_Item_Pedido.Close();
    AbreItens();
}

// Wraps the work of the three item buttons. The action runs with the item editor already created
// and must not free it itself.
void TF_DigitacaoPedidoDetalhe::ExecutaEditorItens(ui::SpeedButton* botao, const std::function<void()>& acao) {
    // A second click while the item editor runs does nothing; every way out gives the handler
    // back, frees the item editor and shows what is stored.
    ui::NotifyEvent handler = botao->OnClick;
    botao->OnClick = nullptr;
    // The order matters. The item editor works on the query being read again, so it goes first;
    // the handler returns before the items are reopened, so that an error while reading them does
    // not leave the button dead.
    auto encerra = [&] {
        itens_produto::Libera();
        botao->OnClick = handler;
        ReabreItens();
    };
    // Creation is inside the try, so a failure there also restores the button. Catching everything
    // covers the Abort used to stop an insert.
    try {
        itens_produto::Cria(*this);
        acao();
    } catch (...) {
        try {
            encerra();
        } catch (const std::exception&) {
            // The item editor's error is the one the user must see.
        }
        // Rethrows the original error, since the inner try has already ended by this point.
        throw;
    }
    // On success an error of the closing steps does reach the caller, unlike in the branch above.
    encerra();
}

// Customer and agent are fixed as soon as the order has items, because the price lookups of those
// items use the order's customer and representative. With the last item gone the fields open
// again.
void TF_DigitacaoPedidoDetalhe::TravaAgenteCliente() {
    const bool temItens = !Q_Item_Pedido.IsEmpty();
    for (ui::Control* c : {static_cast<ui::Control*>(DBEdit1), static_cast<ui::Control*>(DBEdit4)}) {
        c->SetEnabled(!temItens);
        c->SetColor(temItens ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white));
    }
    B_Cliente->SetEnabled(!temItens);
    if (temItens) {
        b_representante->SetEnabled(false);
        realiza_consulta = 0;
        return;
    }
    // When the typing filter is E and a representative is typing, only the types S and G may
    // choose another representative; in other cases the button is free.
    const bool restrito = vFiltroDigitacao == "E" && vRepresentanteDigitando;
    b_representante->SetEnabled(!restrito || vTipoRepresentante == "S" || vTipoRepresentante == "G");
}

void TF_DigitacaoPedidoDetalhe::B_AdicionaClick() {
    if (lista_.vExibirQtdeNegociadaMixProduto != 0) {
        // Looks at what is on the screen, before any item editor is created. Only an empty text or
        // exactly 0 is refused here; the before-insert handler tests the number held by the order.
        const std::string prevista = Aparado(edtQuantidadePrevista->Text());
        if (prevista.empty() || prevista == "0") {
            ui::MessageDlg("Por favor Informe a Quantidade Prevista, não pode ser 0", ui::MsgDlgType::Information, ui::mbOK);
            throw core::Abort();
        }
    }
    Visualiza_Descontos();
    // The order is saved first so that the item has a stored order to belong to. Leftovers are
    // then dropped from the cache, so that the apply after the post writes the new row alone.
    ExecutaEditorItens(B_Adiciona, [this] {
        if (!B_Adiciona->Enabled()) return;
        modifica_item() = false;
        if (editando()) GravaEEdita();
        Q_Item_Pedido.CancelUpdates();
        if (auto* editor = itens_produto::Editor()) editor->NovoRegistro(Q_Item_Pedido);
    });
    // Reached only when the item editor ended without an error. The items have been read again by
    // then, so the test for an empty list sees what is stored.
    TravaAgenteCliente();
}

void TF_DigitacaoPedidoDetalhe::B_AlteraClick() {
    // Without a current item there is nothing to alter, so the item editor is not created;
    // realiza_consulta is left at 1 to mark this outcome.
    if (Q_Item_Pedido.IsEmpty()) {
        realiza_consulta = 1;
        return;
    }
    realiza_consulta = 0;
    ExecutaEditorItens(B_Altera, [this] {
        if (!B_Altera->Enabled()) return;
        if (editando()) {
            modifica_item() = true;
            // Pending changes of the order are saved if it may be altered and given up if not;
            // either way the order is settled before Altera and the item editor run.
            if (alterarPedido())
                Grava();
            else
                Pedido().Cancel();
            Altera();
        }
        if (auto* editor = itens_produto::Editor()) editor->AlteraRegistro(Q_Item_Pedido);
    });
}

void TF_DigitacaoPedidoDetalhe::B_ExcluiClick() {
    if (Q_Item_Pedido.IsEmpty()) {
        realiza_consulta = 1;
        return;
    }
    realiza_consulta = 0;
    ExecutaEditorItens(B_Exclui, [this] {
        if (!B_Exclui->Enabled()) return;
        // Saved before the delete, whose before handler changes the order's total and saves once
        // more.
        if (editando()) GravaEEdita();
        if (auto* editor = itens_produto::Editor()) editor->ExcluiRegistro(Q_Item_Pedido, true, 0);
    });
}

void TF_DigitacaoPedidoDetalhe::cxGridItensDBTVDblClick() { B_AlteraClick(); }

// ---- The grid's drawing and hint

void TF_DigitacaoPedidoDetalhe::cxGridItensDBTVCustomDrawCell(ui::GridCell& cell) {
    // Without an open query or a real row there are no values to ask for.
    if (!Q_Item_Pedido.Active() || cell.row < 0) return;
    auto valor = [&](const char* campo) { return cxGridItens->Value(cell.row, campo); };
    cell.fontColor = QColor(Qt::black);
    // Cancelled items are red. An item cut entirely, with quantity 0 and a cut above 0, is dark
    // green; one cut only in part, say 3 left and 2 cut, stays black.
    if (valor("ROTULO").toString() == "CANCELADO")
        cell.fontColor = QColor(Qt::red);
    else if (valor("QUANTIDADE").toDouble() == 0 && valor("QUANTIDADE_CORTE").toDouble() > 0)
        cell.fontColor = QColor(Qt::darkGreen);
    // The selection replaces these colours, so a selected cancelled item is white on the
    // selection's background.
    if (cell.selected) {
        cell.background = ui::ColorFromNumber(6956042);
        cell.fontColor = QColor(Qt::white);
    }
    if (cell.column && cell.column->Name() == "cxGridItensDBTVPRECO_MINIMO")
        cell.text = PrecoMinimoGrid(valor("SEQUENCIAL_ITEM_PEDIDO"));
    const auto estado = Q_Item_Pedido.State();
    // The comparison with the minimum needs the permission and a query at rest: a row being typed
    // may hold half-finished prices.
    if (!vPERMITE_LIBERAR_PRECO_VENDA || estado == db::DataSetState::Insert || estado == db::DataSetState::Edit) return;
    const std::string minimo = PrecoMinimoGrid(valor("SEQUENCIAL_ITEM_PEDIDO"));
    double unitario = 0, precoMinimo = 0;
    try {
        unitario = valor("VALOR_UNITARIO").toDouble();
        // An empty text means that no minimum was found, and so nothing to compare with.
        if (minimo.empty()) return;
        precoMinimo = core::StrToFloat(minimo);
    } catch (const std::exception&) {
        return;  // a text that is no number is no price
    }
    // A unit price of 9.90 against a minimum of 10.00 turns the text red, even on a selected row,
    // and an equal price does not. Drawing only ever shows the warning line; it is hidden again
    // elsewhere.
    if (unitario < precoMinimo) {
        cell.fontColor = QColor(Qt::red);
        pnlMensagemGrid->SetVisible(true);
    }
}

void TF_DigitacaoPedidoDetalhe::cxGridItensDBTVMouseMove(int row, ui::GridColumn* column) {
    if (row < 0 || !column || column->Name() != "cxGridItensDBTVUNIDADES_VENDIDAS") {
        cxGridItensDBTVMouseLeave();
        return;
    }
    // The mouse moves many times within one cell; the hint is shown once per row and not on each
    // move.
    if (row == hintLinha_) return;
    hintLinha_ = row;
    hintItens_ = "Base de calculo para variação de preços por unidade vendida";
    cxGridItens->ShowHint(hintItens_);
}

void TF_DigitacaoPedidoDetalhe::cxGridItensDBTVMouseLeave() {
    // Only a hint now on display is taken away. The row -1 means none, so repeated calls do
    // nothing more.
    if (hintLinha_ >= 0) cxGridItens->ShowHint({});
    hintLinha_ = -1;
    hintItens_.clear();
}

// Reads the map filled at the last load. A null key or an item not in it, such as one inserted
// since, gives an empty text, which the drawing takes as having no minimum.
std::string TF_DigitacaoPedidoDetalhe::PrecoMinimoGrid(const core::Variant& sequencialItemPedido) const {
    if (sequencialItemPedido.isNull()) return {};
    auto it = precoMinimoGrid_.find(sequencialItemPedido.toInt64());
    return it == precoMinimoGrid_.end() ? std::string() : it->second;
}

// ---- The price lookup

void TF_DigitacaoPedidoDetalhe::AbrePrecoTabela(const core::Variant& sequencialTabelaPreco, const core::Variant& sequencialProduto,
                                                const core::Variant& codigoEmpresa, const core::Variant& codigoCliente,
                                                const core::Variant& sequencialCondicaoPagamento, const core::Variant& data,
                                                const core::Variant& sequencialLinha, const core::Variant& sequencialRegiaoVenda,
                                                const core::Variant& codigoRepresentante, const core::Variant& especieCobranca,
                                                const core::Variant& secaoComercial, const core::Variant& peso,
                                                const core::Variant& quantidade, const core::Variant& sequencialItemPedido,
                                                const core::Variant& campanhaFifo) {
    // Binds each parameter anew, so nothing remains from the previous product. The query is left
    // open for the caller to read the price.
    Q_PPL_TABELA_PRECO.Close();
    Q_PPL_TABELA_PRECO.ParamByName("SEQ_TABELA_PRECO") = sequencialTabelaPreco;
    Q_PPL_TABELA_PRECO.ParamByName("SEQ_PRODUTO") = sequencialProduto;
    Q_PPL_TABELA_PRECO.ParamByName("CODIGO_EMPRESA") = codigoEmpresa;
    Q_PPL_TABELA_PRECO.ParamByName("CODIGO_CLIENTE") = codigoCliente;
    Q_PPL_TABELA_PRECO.ParamByName("SEQ_CONDICAO_PAGAMENTO") = sequencialCondicaoPagamento;
    // A date may arrive as another type and is converted to a real date and time; null is passed
    // on as null, without conversion.
    Q_PPL_TABELA_PRECO.ParamByName("DATA") = data.isNull() ? data : core::Variant(data.toDateTime());
    Q_PPL_TABELA_PRECO.ParamByName("SEQUENCIAL_LINHA") = sequencialLinha;
    Q_PPL_TABELA_PRECO.ParamByName("SEQUENCIAL_REGIAO_VENDA") = sequencialRegiaoVenda;
    Q_PPL_TABELA_PRECO.ParamByName("CODIGO_REPRESENTANTE") = codigoRepresentante;
    Q_PPL_TABELA_PRECO.ParamByName("SEQ_ESPECIE_COBRANCA") = especieCobranca;
    Q_PPL_TABELA_PRECO.ParamByName("ID_SECAO_COMERCIAL") = secaoComercial;
    Q_PPL_TABELA_PRECO.ParamByName("PESO") = peso;
    Q_PPL_TABELA_PRECO.ParamByName("QUANTIDADE_PREVISTA") = quantidade;
    Q_PPL_TABELA_PRECO.ParamByName("SEQUENCIAL_ITEM_PEDIDO") = sequencialItemPedido;
    Q_PPL_TABELA_PRECO.ParamByName("ID_CAMPANHA_FIFO") = campanhaFifo;
    Q_PPL_TABELA_PRECO.Open();
}

void TF_DigitacaoPedidoDetalhe::CarregaPrecoMinimoGrid() {
    db::Query& p = Pedido();
    // A closed order returns before the map is cleared, so no lookup is made for it.
    if (p.FieldByName("FECHADO").AsInteger() > 0) return;
    if (p.FindField("VARIACAO_UNIDADE_VENDIDA") && p.FieldByName("VARIACAO_UNIDADE_VENDIDA").AsInteger() > 0)
        pnlMensagemGrid->SetVisible(false);
    // Emptied before loading so that deleted items, or those of another order, leave no price
    // behind.
    precoMinimoGrid_.clear();
    if (!Q_Item_Pedido.Active()) return;
    const bool mix = lista_.vExibirQtdeNegociadaMixProduto != 0;
    const double prevista = p.FieldByName("QUANTIDADE_PREVISTA").AsFloat();
    // Each row's own lookup, the rows of this load sent together.
    std::vector<PrecosMinimosGrade::Linha> linhas;
    linhas.reserve(static_cast<std::size_t>(Q_Item_Pedido.RecordCount()));
    // The columns looked up once for all the rows.
    const db::Field& totalItem = Q_Item_Pedido.FieldByName("TOTAL_QUANTIDADE_ITEM");
    const db::Field& fator = Q_Item_Pedido.FieldByName("QUANTIDADE_ITEM_FATOR");
    const db::Field& tabelaItem = Q_Item_Pedido.FieldByName("SEQUENCIAL_TABELA_PRECO");
    const db::Field& produto = Q_Item_Pedido.FieldByName("SEQUENCIAL_PRODUTO");
    const db::Field& linhaProduto = Q_Item_Pedido.FieldByName("SEQUENCIAL_LINHA");
    const db::Field& item = Q_Item_Pedido.FieldByName("SEQUENCIAL_ITEM_PEDIDO");
    const db::Field& campanha = Q_Item_Pedido.FieldByName("ID_CAMPANHA_FIFO");
    const core::Variant tabelaPedido = p.FieldByName("SEQUENCIAL_TABELA_PRECO").Value();
    for (int linha = 0; linha < Q_Item_Pedido.RecordCount(); ++linha) {
        double quantidade;
        if (mix) {
            const double total = Q_Item_Pedido.ValueAt(linha, totalItem).toDouble();
            // With a mix the whole order decides the price range, by the larger of planned and
            // actual: 100 planned and 80 in the items looks up 100, while 120 in the items looks
            // up 120. Without a mix each item uses its own factor quantity.
            quantidade = prevista >= total ? prevista : total;
        } else {
            quantidade = Q_Item_Pedido.ValueAt(linha, fator).toDouble();
        }
        core::Variant tabela = Q_Item_Pedido.ValueAt(linha, tabelaItem);
        // An item without its own price table takes the order's, as the item query does.
        if (tabela.isNull() || tabela.toString().empty()) tabela = tabelaPedido;
        linhas.push_back({tabela, Q_Item_Pedido.ValueAt(linha, produto), Q_Item_Pedido.ValueAt(linha, linhaProduto), core::Variant(quantidade),
                          Q_Item_Pedido.ValueAt(linha, item), Q_Item_Pedido.ValueAt(linha, campanha)});
    }
    // The values shared by the order are given once and the rows as a list. The answer is matched
    // to the rows by position, so one figure per row in the same order is expected below.
    const std::vector<double> minimos = precosMinimosGrade_.Consulta(
        {p.FieldByName("CODIGO_EMPRESA").Value(), p.FieldByName("CODIGO_CLIENTE").Value(),
         p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value(), p.FieldByName("DATA_EMISSAO").Value(),
         p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value(), p.FieldByName("CODIGO_REPRESENTANTE").Value(),
         p.FieldByName("ID_ESPECIE_COBRANCA").Value(), p.FieldByName("ID_SECAO_COMERCIAL").Value(), core::Variant(0)},
        linhas);
    // Items of one product and table share their minimum: each figure is formatted once.
    // (keyed by the bits, so -0 and NaN keep their own text)
    std::map<std::uint64_t, std::string> textos;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const auto bits = std::bit_cast<std::uint64_t>(minimos[i]);
        auto texto = textos.find(bits);
        // Two items with a minimum of 10.5 have the same bits, so the second reuses the text made
        // for the first.
        if (texto == textos.end()) texto = textos.emplace(bits, core::FormatFloat("###,##0.0000", minimos[i])).first;
        precoMinimoGrid_[linhas[i].item.toInt64()] = texto->second;
    }
    Q_PPL_TABELA_PRECO.Close();
    // The prices live in the map and not in the query, so the grid has to be told to draw again.
    cxGridItens->Invalidate();
}

// ---- Services other screens call

double TF_DigitacaoPedidoDetalhe::QuantidadeItensPedido(const core::Variant& pedido) {
    // Counts in the table, so items waiting in the cache are not included, while cancelled ones
    // are. A null answer counts as 0.
    const core::Variant n = ValorConsulta("SELECT /*PRG#4189*/ count(1) QTD_ITENS FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :PEDIDO",
                                          {{"PEDIDO", pedido}});
    return n.isNull() ? 0 : n.toDouble();
}

void TF_DigitacaoPedidoDetalhe::ValidaIndiceDolar() {
    // Other countries leave the value alone here; the before-open handler sets it to 0 for them.
    if (RetornaConfiguracao("CODIGO_PAIS_EMPRESA").toString() != "5860") return;
    const core::Variant indice = ValorConsulta(
        "SELECT I.CODIGO_INDICE FROM ORVEK_VEN.TABELA_PRECO P, ORVEK_FIN.INDICE I WHERE P.NUMERO_TABELA = :NUMERO_TABELA"
        " AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.CODIGO_INDICE = I.CODIGO_INDICE",
        {{"NUMERO_TABELA", Pedido().FieldByName("NUMERO_TABELA").AsString()},
         {"CODIGO_EMPRESA", lista_.Empresa().FieldByName("CODIGO_EMPRESA").AsString()}});
    // Takes effect at the next opening of the items, which binds it to the query. A price table
    // without a matching index gives 0.
    vIndiceDolar = indice.isNull() ? 0 : indice.toDouble();
}

// True means that the item may be cut. The outer join keeps the item's row when it has no lots,
// and COUNT over the lot's key then gives 0 and not 1.
bool TF_DigitacaoPedidoDetalhe::ValidaCorteItem(const core::Variant& sequencialItemPedido) {
    db::Query q("Data_Base");
    q.SQL().setText(
        "SELECT ip.expedido, p.codigo_produto || ' - ' || p.descricao descricao, COUNT(ipl.id_item_pedido_lote) tem_item_lote"
        "  FROM ORVEK_VEN.ITEM_PEDIDO ip"
        "  JOIN ORVEK_VEN.PRODUTO p ON p.sequencial_produto = ip.sequencial_produto"
        "  LEFT JOIN ORVEK_VEN.ITEM_PEDIDO_LOTE ipl ON ipl.sequencial_item_pedido = ip.sequencial_item_pedido"
        " WHERE ip.sequencial_item_pedido = :ITEM"
        " GROUP BY p.codigo_produto || ' - ' || p.descricao, ip.expedido");
    q.ParamByName("ITEM") = sequencialItemPedido;
    q.Open();
    // An item that does not exist gives no row at all and is treated like one without lots; only
    // an item with lots shows the message and returns false.
    if (q.IsEmpty() || q.FieldByName("tem_item_lote").AsInteger() <= 0) return true;
    ui::MessageDlg("ATENÇÃO: O produto " + q.FieldByName("descricao").AsString() +
                       " encontra-se em expedição! Não será possível realizar o corte de produtos.",
                   ui::MsgDlgType::Information, ui::mbOK);
    return false;
}

// ---- What the item editor asks of the order editor

bool TF_DigitacaoPedidoDetalhe::NotaDevolucaoVisivel() { return pnlNotaDevolucao && pnlNotaDevolucao->Visible(); }

void TF_DigitacaoPedidoDetalhe::FocaAposEditorItens() {
    // The first control able to take the focus gets it. DBEdit1 is disabled once the order has
    // items, so after a successful insert the focus normally goes on to dbEquipeVenda or the page
    // control.
    for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit1, dbEquipeVenda, PageControl1})
        if (c && c->CanFocus()) {
            SetActiveControl(c);
            break;
        }
}
