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

-- Credit of the customers by document: the limit the back office granted and the open debts.
CREATE VIEW tv_cre_001 AS
SELECT cli.numdoc, max(cli.limpar) AS limite,
       (SELECT sum(dev.vlrdev) FROM kv_dev dev JOIN kv_cli dcli ON dcli.filcli = dev.filcli AND dcli.codcli = dev.codcli
         WHERE dcli.numdoc = cli.numdoc AND dev.regexc IS NULL) AS divida
  FROM kv_cli cli
 WHERE cli.numdoc IS NOT NULL
 GROUP BY cli.numdoc;
