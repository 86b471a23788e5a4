-- Replicated credit history of the clients: one row per refresh; the order editor shows the
-- latest row of a client when the company works with replicated figures.
CREATE TABLE ORVEK_VEN.HISTORICO_LIMITE_CREDITO_RPL (
    ID_HISTORICO_LIMITE_CREDITO     NUMBER(10)     NOT NULL PRIMARY KEY,
    CODIGO_CLIENTE                  NUMBER(10)     NOT NULL,
    DATA_ATUALIZACAO                DATE           NOT NULL,
    VALOR_CREDITO_TOTAL             NUMBER(15,2),
    VALOR_DEBITO_FINANCEIRO         NUMBER(15,2),
    VALOR_DEBITO_PEDIDOS_PENDENTES  NUMBER(15,2),
    VALOR_DEBITO_TOTAL              NUMBER(15,2),
    VALOR_DISPONIVEL                NUMBER(15,2),
    OBSERVACAO_ATUALIZACAO          VARCHAR2(200),
    SITUACAO_ATUALIZACAO            NUMBER(1)
);

