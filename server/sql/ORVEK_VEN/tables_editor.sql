-- What the order editor reads and writes beyond the order list: the export lines of an item,
-- and whether a customer requires its purchase order number on the order.
CREATE TABLE ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO (
    ID_ITEM_PEDIDO_EXPORTACAO  NUMBER(10)    NOT NULL PRIMARY KEY,
    SEQUENCIAL_ITEM_PEDIDO     NUMBER(10)    NOT NULL,
    QUANTIDADE                 NUMBER(15,3),
    DESCRICAO                  VARCHAR2(200),
    SEQUENCIAL_NOTA_ENTRADA    NUMBER(10),
    CODIGO_MATERIAL            NUMBER(10),
    QUANTIDADE_EXPORTADA       NUMBER(15,4),
    NUMERO_RE                  VARCHAR2(30)
);
CREATE INDEX ORVEK_VEN.IX_ITEM_PEDIDO_EXPORTACAO ON ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO (SEQUENCIAL_ITEM_PEDIDO);

-- What a card gateway's answer code means, shown in an order's transaction history.
CREATE TABLE ORVEK_VEN.MOTIVO_AUTORIZACAO_PAGAMENTO (
    CODIGO_RESPOSTA  VARCHAR2(10)    NOT NULL PRIMARY KEY,
    SIGNIFICADO      VARCHAR2(400)
);

-- Entities as the search dialogs show them: code, trade name, name and tax number.
CREATE VIEW ORVEK_VEN.V_ENTIDADE AS
SELECT ID_ENTIDADE, CODIGO_ENTIDADE, NVL(NOME_FANTASIA, NOME) FANTASIA, NOME, CPF_CNPJ, UF, ATIVA
  FROM ORVEK_VEN.ENTIDADE;
