-- Requests for a new credit limit of a client. Born 'P' (pending) with their origin; the credit
-- department's evaluation elsewhere moves them to 'E', 'A' or 'C' and fills the approval columns.
CREATE TABLE ORVEK_FIN.LIMITE_SOLICITACAO (
    ID_LIMITE_SOLICITACAO        NUMBER(10)     NOT NULL PRIMARY KEY,
    CODIGO_CLIENTE               NUMBER(10)     NOT NULL,
    DATA                         DATE           NOT NULL,
    USUARIO                      VARCHAR2(30)   NOT NULL,
    VALOR_SOLICITADO             NUMBER(15,2),
    MOTIVO                       VARCHAR2(128),
    SITUACAO                     VARCHAR2(1)    DEFAULT 'P' NOT NULL,
    ORIGEM                       VARCHAR2(2),
    DATA_SITUACAO                DATE,
    VALOR_ANTERIOR               NUMBER(15,2),
    VALOR_APROVADO               NUMBER(15,2),
    VALOR_RECOMENDADO            NUMBER(15,2),
    OBSERVACAO                   VARCHAR2(2000),
    SEQUENCIAL_SITUACAO_CLIENTE  NUMBER(10),
    SITUACAO_APROVADA            VARCHAR2(1),
    DATA_APROVACAO               DATE,
    USUARIO_APROVACAO            VARCHAR2(30)
);
CREATE SEQUENCE ORVEK_FIN.SQ_LIMITE_SOLICITACAO START WITH 1;
