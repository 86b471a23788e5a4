-- Slaughter destinations an order item may be bound to.
CREATE TABLE ORVEK_PEC.DESTINO_ABATE (
    ID_DESTINO_ABATE  NUMBER(10)    NOT NULL PRIMARY KEY,
    DESCRICAO         VARCHAR2(60)  NOT NULL,
    SIGLA             VARCHAR2(10),
    ATIVO             NUMBER(1)     DEFAULT 1
);
