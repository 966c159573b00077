-- DAV printing and the customer history: the customer's indicators (TV_IND_CLI), one row per customer, counting the
-- instalments of the customer's sales: settled on time or late, open with payment started or not, each on time or
-- overdue, and the renegotiated ones.

SET search_path = public, dialeto, oracle, pg_catalog;

CREATE VIEW tv_ind_cli AS
SELECT cli.filcli, cli.codcli,
       CAST(COALESCE(SUM(CASE WHEN rec.flgest = 'P' AND rec.pagame <= rec.datven THEN 1 END), 0) AS INTEGER) AS quit_p,
       CAST(COALESCE(SUM(CASE WHEN rec.flgest = 'P' AND rec.pagame > rec.datven THEN 1 END), 0) AS INTEGER) AS quit_a,
       CAST(COALESCE(SUM(CASE WHEN rec.flgest = 'A' AND COALESCE(rec.vlrpgt, 0) > 0
                              AND rec.datven >= CURRENT_DATE THEN 1 END), 0) AS INTEGER) AS aber_p,
       CAST(COALESCE(SUM(CASE WHEN rec.flgest = 'A' AND COALESCE(rec.vlrpgt, 0) > 0
                              AND rec.datven < CURRENT_DATE THEN 1 END), 0) AS INTEGER) AS aber_a,
       CAST(COALESCE(SUM(CASE WHEN rec.flgest = 'A' AND COALESCE(rec.vlrpgt, 0) = 0
                              AND rec.datven >= CURRENT_DATE THEN 1 END), 0) AS INTEGER) AS aber_f,
       CAST(COALESCE(SUM(CASE WHEN rec.flgest = 'A' AND COALESCE(rec.vlrpgt, 0) = 0
                              AND rec.datven < CURRENT_DATE THEN 1 END), 0) AS INTEGER) AS aber_s,
       CAST(COALESCE(SUM(CASE WHEN rec.flgest = 'C' OR rec.seqren IS NOT NULL THEN 1 END), 0) AS VARCHAR(20)) AS renego
  FROM kv_cli cli
  LEFT JOIN kv_ven ven ON ven.filcli = cli.filcli AND ven.codcli = cli.codcli AND ven.flgest <> 'C'
  LEFT JOIN kv_rec rec ON rec.codfil = ven.codfil AND rec.sequen = ven.sequen
 GROUP BY cli.filcli, cli.codcli;
