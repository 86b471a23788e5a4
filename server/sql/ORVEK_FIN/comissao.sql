-- Agents' commissions: the kinds of entry and each agent's current account, one row per
-- commission credited ('C') or taken back (any other operation), by order.

CREATE TABLE ORVEK_FIN.ESPECIE_COMISSAO (
    SEQUENCIAL_ESPECIE_COMISSAO  NUMBER(10)    NOT NULL PRIMARY KEY,
    NOME                         VARCHAR2(60)  NOT NULL,
    OPERACAO                     VARCHAR2(1)   NOT NULL
);

CREATE TABLE ORVEK_FIN.CONTA_CORRENTE_AGENTE (
    SEQUENCIAL_CONTA_CORRENTE_AGENTE  NUMBER(10)     NOT NULL PRIMARY KEY,
    CODIGO_REPRESENTANTE              NUMBER(10)     NOT NULL,
    CODIGO_EMPRESA                    NUMBER(5),
    SEQUENCIAL_PEDIDO                 NUMBER(10),
    SEQUENCIAL_ESPECIE_COMISSAO       NUMBER(10)     NOT NULL,
    DATA_CRIACAO                      DATE           DEFAULT SYSDATE,
    DATA                              DATE,
    DOCUMENTO                         VARCHAR2(30),
    SEQUENCIAL_TITULO_LIBERACAO       NUMBER(10),
    VALOR_BASE                        NUMBER(15,2)   DEFAULT 0,
    ALIQUOTA_COMISSAO                 NUMBER(7,4)    DEFAULT 0,
    VALOR                             NUMBER(15,2)   DEFAULT 0
);
CREATE INDEX ORVEK_FIN.IX_CONTA_CORRENTE_AGENTE_PED ON ORVEK_FIN.CONTA_CORRENTE_AGENTE (SEQUENCIAL_PEDIDO);
