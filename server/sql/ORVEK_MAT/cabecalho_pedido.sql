-- Categories of entry invoices: a category that asks for an occurrence bulletin marks the
-- return invoices an order may name.
CREATE TABLE ORVEK_MAT.CATEGORIA_NOTA_ENTRADA (
    ID_CATEGORIA_NOTA_ENTRADA     NUMBER(10)    NOT NULL PRIMARY KEY,
    DESCRICAO                     VARCHAR2(60)  NOT NULL,
    SOLICITAR_BOLETIM_OCORRENCIA  NUMBER(1)     DEFAULT 0
);
