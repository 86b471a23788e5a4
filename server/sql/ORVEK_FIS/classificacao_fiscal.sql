-- Fiscal classifications of the products: the IPI rate an order print shows when the system
-- recovers IPI (CONFIG_ORVEK.RECUPERA_IPI) and the company is liable (EMPRESA.INCIDE_IPI).
CREATE TABLE ORVEK_FIS.CLASSIFICACAO_FISCAL (
    ID_CLASSIFICACAO_FISCAL  NUMBER(10)    NOT NULL PRIMARY KEY,
    CODIGO                   VARCHAR2(10)  NOT NULL,
    DESCRICAO                VARCHAR2(100),
    ALIQUOTA_IPI             NUMBER(7,4)   DEFAULT 0
);
