UPDATE ORVEK_VEN.T SET VALOR = :"Preço Anterior", NOME = :"Número Tabela" WHERE ID = :OLD_ID AND VALOR = :"OLD_Preço Anterior"
