-- Load lists: what the load-list builders read beside ROMANEIO and PEDIDO.

-- Commission types of the agents; COMPOSICAO 'S' standard, 'O' over price, 'R' pass-through
-- (an agent of type 'R' who is the order's own customer makes a Marchant order), 'M' margin.
CREATE TABLE ORVEK_FIN.TIPO_COMISSAO (
    ID_TIPO_COMISSAO  NUMBER(10)    NOT NULL PRIMARY KEY,
    DESCRICAO         VARCHAR2(60)  NOT NULL,
    COMPOSICAO        VARCHAR2(1)   DEFAULT 'S'
);

-- Delivery places of an order (PEDIDO.SEQUENCIAL_LOCAL_ENTREGA).
CREATE TABLE ORVEK_FIN.LOCAL_ENTREGA (
    SEQUENCIAL_LOCAL_ENTREGA  NUMBER(10)    NOT NULL PRIMARY KEY,
    CODIGO_CLIENTE            NUMBER(10),
    ENDERECO                  VARCHAR2(100),
    NUMERO                    VARCHAR2(10),
    CIDADE                    VARCHAR2(60),
    UF                        VARCHAR2(2),
    BAIRRO                    VARCHAR2(60),
    CEP                       VARCHAR2(9)
);

-- Shipping's lines of a load list; a load list with lines is never deleted by the builders.
CREATE TABLE ORVEK_VEN.ITEM_ROMANEIO (
    ID_ITEM_ROMANEIO     NUMBER(10)  NOT NULL PRIMARY KEY,
    SEQUENCIAL_ROMANEIO  NUMBER(10)  NOT NULL,
    SEQUENCIAL_PEDIDO    NUMBER(10)
);
CREATE INDEX ORVEK_VEN.IX_ITEM_ROMANEIO_ROMANEIO ON ORVEK_VEN.ITEM_ROMANEIO (SEQUENCIAL_ROMANEIO);
