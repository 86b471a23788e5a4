-- Card payments of orders: one history row per gateway event, the gateway's refusal reasons and
-- the payment-link notifications waiting to be sent.

CREATE TABLE ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO (
    ID_HISTORICO_TRANSACAO_CARTAO  NUMBER(15)     NOT NULL PRIMARY KEY,
    SEQUENCIAL_PEDIDO              NUMBER(10)     NOT NULL,
    OPERACAO                       VARCHAR2(1)    NOT NULL,
    DATA                           DATE,
    DATA_EVENTO                    DATE,
    VIGENCIA_AUTORIZACAO           DATE,
    VALOR                          NUMBER(15,2),
    STATUS                         NUMBER(2),
    MOTIVO                         VARCHAR2(10),
    LINK_PREAUTORIZACAO            VARCHAR2(500),
    BANDEIRA                       VARCHAR2(30),
    CODIGO_AUTORIZACAO             VARCHAR2(30)
);
CREATE SEQUENCE ORVEK_VEN.SQ_HISTORICO_TRANSACAO_CARTAO START WITH 1;
CREATE INDEX ORVEK_VEN.IX_HIST_TRANS_CARTAO_PEDIDO ON ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO (SEQUENCIAL_PEDIDO);


CREATE TABLE ORVEK_VEN.NOTIFICACAO_LINK_PGTO (
    SEQUENCIAL_PEDIDO  NUMBER(10)  NOT NULL,
    DATA               DATE        DEFAULT SYSDATE,
    ENVIADA            NUMBER(1)   DEFAULT 0
);
