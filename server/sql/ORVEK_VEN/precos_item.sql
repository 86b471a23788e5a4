-- Price side of the item editor: the kinds of price table (whether the user may change the
-- price of an item priced in a table of that kind) and the product lines each agent may sell,
-- with the discount the agent may grant on them.
CREATE TABLE ORVEK_VEN.TIPO_TABELA (
    ID_TIPO_TABELA          NUMBER(10)    NOT NULL PRIMARY KEY,
    DESCRICAO               VARCHAR2(60)  NOT NULL,
    PERMITIR_ALTERAR_PRECO  NUMBER(1)     DEFAULT 1
);
CREATE TABLE ORVEK_VEN.LINHA_REPRESENTANTE (
    SEQUENCIAL_LINHA      NUMBER(10)   NOT NULL,
    CODIGO_REPRESENTANTE  NUMBER(10)   NOT NULL,
    DESCONTO              NUMBER(5,2)  DEFAULT 0,
    PRIMARY KEY (SEQUENCIAL_LINHA, CODIGO_REPRESENTANTE)
);
