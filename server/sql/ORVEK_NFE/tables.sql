-- Settings of the e-document manager per company (its address, group and credentials).

CREATE TABLE ORVEK_NFE.PARAMETROS (
    CODIGO_EMPRESA  NUMBER(5)      NOT NULL PRIMARY KEY,
    EDOC_HOST       VARCHAR2(200),
    EDOC_PORTA      NUMBER(6),
    EDOC_GRUPO      VARCHAR2(60),
    EDOC_USUARIO    VARCHAR2(60),
    EDOC_SENHA      VARCHAR2(100)
);
