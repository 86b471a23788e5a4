-- Fleet: the vehicles (equipment) that carry the load lists.

CREATE TABLE ORVEK_FRO.EQUIPAMENTO (
    CODIGO_EQUIPAMENTO  NUMBER(10)     NOT NULL PRIMARY KEY,
    DESCRICAO           VARCHAR2(200)  NOT NULL,
    PLACA               VARCHAR2(8)
);
