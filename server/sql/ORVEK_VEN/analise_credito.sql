-- Who may ask for a new credit limit, per company (read by the credit-limit request list).
CREATE TABLE ORVEK_VEN.PERMISSAO_ANALISE_CREDITO (
    CODIGO_EMPRESA     NUMBER(5)     NOT NULL,
    USUARIO            VARCHAR2(30)  NOT NULL,
    SOLICITAR_CREDITO  NUMBER(1)     DEFAULT 0,
    PRIMARY KEY (CODIGO_EMPRESA, USUARIO)
);
