-- The company's line of business ("FRIG" for meat packers).
ALTER TABLE ORVEK_FIS.EMPRESA ADD RAMO_ATIVIDADE VARCHAR2(10);
