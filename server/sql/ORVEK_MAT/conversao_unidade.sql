-- Units a material may be invoiced in besides its own (the billing unit of an order item).
CREATE TABLE ORVEK_MAT.CONVERSAO_UNIDADE (
    CODIGO_MATERIAL           NUMBER(10)    NOT NULL,
    UNIDADE_MEDIDA_CONVERSAO  VARCHAR2(3)   NOT NULL,
    FATOR_CONVERSAO           NUMBER(15,6)  DEFAULT 1,
    PRIMARY KEY (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO)
);
