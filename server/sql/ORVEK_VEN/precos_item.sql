-- Price side of the item editor: the kinds of price table (whether the user may change the
-- price of an item priced in a table of that kind).
CREATE TABLE ORVEK_VEN.TIPO_TABELA (
    ID_TIPO_TABELA          NUMBER(10)    NOT NULL PRIMARY KEY,
    DESCRICAO               VARCHAR2(60)  NOT NULL,
    PERMITIR_ALTERAR_PRECO  NUMBER(1)     DEFAULT 1
);
