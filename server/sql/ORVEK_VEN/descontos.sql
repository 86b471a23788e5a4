-- Discounts an agent may grant: fixed rates and maxima by company, agent, client, charge species
-- and payment condition; an empty key matches any order, the most specific row wins.
CREATE TABLE ORVEK_VEN.CONDICAO_DESCONTO_PEDIDO (
    ID_CONDICAO_DESCONTO_PEDIDO    NUMBER(10)    NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA                 NUMBER(5),
    CODIGO_REPRESENTANTE           NUMBER(10),
    CODIGO_CLIENTE                 NUMBER(10),
    ID_ESPECIE_COBRANCA            NUMBER(10),
    SEQUENCIAL_CONDICAO_PAGAMENTO  NUMBER(10),
    DESCONTO_PROMOCIONAL           NUMBER(7,4)   DEFAULT 0,
    DESCONTO_PROMOCIONAL_ATE       NUMBER(7,4)   DEFAULT 0,
    DESCONTO_ESPECIAL              NUMBER(7,4)   DEFAULT 0,
    DESCONTO_ESPECIAL_ATE          NUMBER(7,4)   DEFAULT 0,
    DESCONTO_FINANCEIRO            NUMBER(7,4)   DEFAULT 0,
    DESCONTO_FINANCEIRO_ATE        NUMBER(7,4)   DEFAULT 0
);
