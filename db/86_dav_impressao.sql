-- DAV printing: the customer's indicators the DAV prints (TV_IND_CLI), one row per customer. The receivables
-- here carry no customer, so the counts of installments by state are unknown (NULL) until they do.

SET search_path = public, dialeto, oracle, pg_catalog;

CREATE VIEW tv_ind_cli AS
SELECT cli.filcli, cli.codcli,
       CAST(NULL AS INTEGER) AS quit_p, CAST(NULL AS INTEGER) AS quit_a,
       CAST(NULL AS INTEGER) AS aber_p, CAST(NULL AS INTEGER) AS aber_a,
       CAST(NULL AS INTEGER) AS aber_f, CAST(NULL AS INTEGER) AS aber_s,
       CAST(NULL AS VARCHAR(20)) AS renego
  FROM kv_cli cli;
