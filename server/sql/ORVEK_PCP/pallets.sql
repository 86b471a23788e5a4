-- Pallets of produced boxes. SITUACAO: 'C' closed, 'I' in stock (both may be sold), others not.
CREATE TABLE ORVEK_PCP.PALLET (
    ID_PALLET                 NUMBER(10)   NOT NULL PRIMARY KEY,
    SITUACAO                  VARCHAR2(1),
    ID_ENDERECO_ALMOXARIFADO  NUMBER(10)
);
