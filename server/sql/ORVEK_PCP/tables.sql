-- Production: the produced lots (boxes) and the document that certified their shipment.

CREATE TABLE ORVEK_PCP.LOTE_ENTRADA (
    ID_LOTE_ENTRADA      NUMBER(10)    NOT NULL PRIMARY KEY,
    ID_ITEM_PEDIDO_LOTE  NUMBER(10),
    SEQUENCIAL_PRODUTO   NUMBER(10),
    CODIGO_SIF           VARCHAR2(10),
    PESO                 NUMBER(15,3),
    DATA_PRODUCAO        DATE,
    DATA_VALIDADE        DATE,
    -- 'C' certificate or 'G' transit guide, and its number: stamped when the document prints.
    TIPO_DOCUMENTO       VARCHAR2(1),
    NUMERO_DOCUMENTO     NUMBER(10),
    NUMERO_CAIXA         VARCHAR2(30),
    DATA_IMPRESSA        DATE,
    DATA_ETIQUETA        DATE,
    ID_PALLET            NUMBER(10),
    ID_ENDERECO_ALMOXARIFADO NUMBER(10),
    EXPEDIDO             NUMBER(1)     DEFAULT 0,
    CANCELADO            NUMBER(1)     DEFAULT 0,
    QUANTIDADE           NUMBER(15,3)
);
CREATE SEQUENCE ORVEK_PCP.SQ_LOTE_ENTRADA START WITH 900000;
CREATE INDEX ORVEK_PCP.IX_LOTE_ENTRADA_ITEM ON ORVEK_PCP.LOTE_ENTRADA (ID_ITEM_PEDIDO_LOTE);
