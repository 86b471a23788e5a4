-- Freight modalities of the electronic invoice (0 issuer, 1 recipient, 2 third party, 3 own
-- transport of the issuer, 4 own transport of the recipient, 9 no freight).
CREATE TABLE ORVEK_FIS.MODALIDADE_FRETE_NFE (
    CODIGO_MODALIDADE_FRETE  NUMBER(1)     NOT NULL PRIMARY KEY,
    DESCRICAO                VARCHAR2(100) NOT NULL
);
