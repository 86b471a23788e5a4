-- Registry answers kept for a day, so a customer is not asked about twice in a row.

CREATE TABLE ORVEK.CACHE_CADASTRO (
    CNPJ  VARCHAR2(20)    NOT NULL,
    UF    VARCHAR2(2)     NOT NULL,
    XML   VARCHAR2(4000),
    DATA  DATE            DEFAULT SYSDATE
);
