-- Prices of the demo products besides the tables: a promotion of the rump steak in table 100,
-- an agreement with the first client on the tenderloin, a maximum price, quantity bands and a
-- FIFO campaign price.

INSERT INTO ORVEK_VEN.PROMOCAO_PRECO (ID_PROMOCAO_PRECO, CODIGO_EMPRESA, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO, DATA_INICIO, DATA_FIM)
VALUES (1, 1, 1, 2, 40.9, TRUNC(SYSDATE) - 30, TRUNC(SYSDATE) + 30);
INSERT INTO ORVEK_VEN.ACORDO_COMERCIAL_PRECO (ID_ACORDO_COMERCIAL_PRECO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_PRODUTO, PRECO, DATA_INICIO, DATA_FIM)
VALUES (1, 1, 1, 3, 37.5, TRUNC(SYSDATE) - 30, NULL);
UPDATE ORVEK_VEN.ITEM_PRECO SET PRECO_MAXIMO = 79.9, PESO_MINIMO_NEGOCIADO = 10 WHERE SEQUENCIAL_TABELA_PRECO = 1 AND SEQUENCIAL_PRODUTO = 1;
-- Every other item of the demo tables gets a maximum price half above its table price: an item
-- priced under a maximum of 0 could not be sold at all.
UPDATE ORVEK_VEN.ITEM_PRECO SET PRECO_MAXIMO = ROUND(PRECO * 1.5, 2) WHERE PRECO_MAXIMO IS NULL AND SEQUENCIAL_PRODUTO <= 6;
