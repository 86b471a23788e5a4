-- Outside credit bureaus: a client whose FORMA_ANALISE_CREDITO is 2 is analysed by one of them,
-- and the order editor shows the bureau's logo instead of the refresh and request buttons.
CREATE TABLE ORVEK_FIN.TIPO_ANALISE_CREDITO (
    ID_TIPO_ANALISE_CREDITO  NUMBER(10)    NOT NULL PRIMARY KEY,
    DESCRICAO                VARCHAR2(60)  NOT NULL,
    SUPPLIER_LOGOTIPO        BLOB
);
