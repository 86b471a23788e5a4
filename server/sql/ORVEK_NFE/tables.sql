-- Settings of the e-document manager per company (its address, group and credentials).

CREATE TABLE ORVEK_NFE.PARAMETROS (
    CODIGO_EMPRESA  NUMBER(5)      NOT NULL PRIMARY KEY,
    EDOC_HOST       VARCHAR2(200),
    EDOC_PORTA      NUMBER(6),
    EDOC_GRUPO      VARCHAR2(60),
    EDOC_USUARIO    VARCHAR2(60),
    EDOC_SENHA      VARCHAR2(100)
);

-- Electronic invoices: the state of the invoice behind an outgoing note.

CREATE TABLE ORVEK_NFE.NOTA_FISCAL (
    ID_NOTA_FISCAL         NUMBER(10)   NOT NULL PRIMARY KEY,
    SEQUENCIAL_NOTA        NUMBER(10)   NOT NULL,
    TIPO_DOCUMENTO         NUMBER(2),
    SITUACAO               VARCHAR2(1)
);
CREATE INDEX ORVEK_NFE.IX_NOTA_FISCAL_SAIDA ON ORVEK_NFE.NOTA_FISCAL (SEQUENCIAL_NOTA);
