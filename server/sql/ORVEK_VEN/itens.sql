-- Order items: the sales orders items may refer to.
CREATE TABLE ORVEK_VEN.ORDEM_VENDA (
    ID_ORDEM_VENDA  NUMBER(10)    NOT NULL PRIMARY KEY,
    DESCRICAO       VARCHAR2(60)  NOT NULL
);
