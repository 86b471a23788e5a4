-- Companies (plants) and the accounting inconsistencies of the online bookkeeping.

CREATE TABLE ORVEK_FIS.EMPRESA (
    CODIGO_EMPRESA      NUMBER(5)      NOT NULL PRIMARY KEY,
    RAZAO_SOCIAL        VARCHAR2(100)  NOT NULL,
    NOME_FANTASIA       VARCHAR2(60),
    CGC                 VARCHAR2(18),
    INSCRICAO_ESTADUAL  VARCHAR2(20),
    SIF                 NUMBER(6),
    CIDADE              VARCHAR2(60),
    UF                  VARCHAR2(2),
    LOGOTIPO            BLOB,
    ENDERECO            VARCHAR2(100),
    NUMERO              VARCHAR2(10),
    ESTABELECIMENTO_ORIGEM  VARCHAR2(100)
);

CREATE TABLE ORVEK_FIS.INCONSISTENCIA_CONTABILIZACAO (
    CODIGO_EMPRESA  NUMBER(5),
    DATA            DATE,
    CHAVE           VARCHAR2(60),
    ESPECIE         VARCHAR2(30),
    DOCUMENTO       VARCHAR2(30),
    DESCRICAO_ERRO  VARCHAR2(4000)
);

-- What the online bookkeeping found wrong in the session's last posting, waiting to be
-- recorded by PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA.
CREATE TABLE ORVEK_FIS.INCONSISTENCIA_CONTABIL_PENDENTE (
    USERNAME        VARCHAR2(30)   NOT NULL,
    CODIGO_EMPRESA  NUMBER(5),
    DATA            DATE,
    CHAVE           VARCHAR2(60),
    ESPECIE         VARCHAR2(30),
    DOCUMENTO       VARCHAR2(30),
    DESCRICAO_ERRO  VARCHAR2(4000)
);
