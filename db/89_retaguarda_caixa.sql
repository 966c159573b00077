-- Summary of a cash closing (TR_CAI) by payment means: several rows per closing. One of CHEQUE, OUTROS,
-- CARTAO, TIPCCC, CAMBIO names the means; CODCAI is the cash code of a withdrawal or supply.
CREATE TABLE kv_cai (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    origem   CHAR(1),
    codser   VARCHAR(10),
    cartao   INTEGER,
    outros   INTEGER,
    cambio   INTEGER,
    cheque   VARCHAR(20),
    tipccc   INTEGER,
    codcai   INTEGER,
    vlrlan   NUMERIC(15,4),
    tipcar   VARCHAR(20)
);

CREATE INDEX ix_cai_fechamento ON kv_cai (codfil, sequen);
