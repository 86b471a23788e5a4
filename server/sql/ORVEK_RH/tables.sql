-- Employees; the sales rights of a user are columns of the employee row.

CREATE TABLE ORVEK_RH.FUNCIONARIO (
    CODIGO_FUNCIONARIO            NUMBER(10)    NOT NULL PRIMARY KEY,
    NOME                          VARCHAR2(60)  NOT NULL,
    USERNAME                      VARCHAR2(30)  UNIQUE,
    CODIGO_EMPRESA                NUMBER(5),
    PERMITE_REABRIR_PEDIDO        NUMBER(1)     DEFAULT 0,
    PERMITE_CLIENTE_DEV_ROMANEIO  NUMBER(1)     DEFAULT 0,
    ALTERAR_PEDIDOS               NUMBER(1)     DEFAULT 0,
    VISUALIZA_PEDIDOS_USUARIO     NUMBER(1)     DEFAULT 0,
    VISUALIZAR_PEDIDOS            NUMBER(1)     DEFAULT 0,
    VISUALIZAR_REGIOES            NUMBER(1)     DEFAULT 0
);
