-- A second port of origin for export orders.
INSERT INTO ORVEK_VEN.PORTO (SEQUENCIAL_PORTO, DESCRICAO) VALUES (2, 'Porto de Paranaguá');
