-- Customers' debts; a row whose REGEXC is set was written off.
CREATE TABLE kv_dev (
    codfil   VARCHAR(3) NOT NULL,
    sequen   INTEGER NOT NULL,
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    datven   TIMESTAMP,
    vlrdev   NUMERIC(15,2),
    regexc   TIMESTAMP,
    CONSTRAINT pk_dev PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_dev_cli ON kv_dev (filcli, codcli);
