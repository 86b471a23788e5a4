-- Prices besides the price tables: promotional prices of a product (in one table or in all the
-- company's tables) and commercial agreements with a client, each valid over a period.

CREATE TABLE ORVEK_VEN.PROMOCAO_PRECO (
    ID_PROMOCAO_PRECO        NUMBER(10)    NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA           NUMBER(5)     NOT NULL,
    SEQUENCIAL_TABELA_PRECO  NUMBER(10),
    SEQUENCIAL_PRODUTO       NUMBER(10)    NOT NULL,
    PRECO                    NUMBER(15,4)  NOT NULL,
    DATA_INICIO              DATE          NOT NULL,
    DATA_FIM                 DATE
);

CREATE TABLE ORVEK_VEN.ACORDO_COMERCIAL_PRECO (
    ID_ACORDO_COMERCIAL_PRECO NUMBER(10)   NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA           NUMBER(5)     NOT NULL,
    CODIGO_CLIENTE           NUMBER(10)    NOT NULL,
    SEQUENCIAL_PRODUTO       NUMBER(10)    NOT NULL,
    PRECO                    NUMBER(15,4)  NOT NULL,
    DATA_INICIO              DATE          NOT NULL,
    DATA_FIM                 DATE
);
