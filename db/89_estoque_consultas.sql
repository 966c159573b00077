-- Stock queries of the sales program: the movement view TV_MOV that the movement list reads, and demo function
-- demo rows (99_demo_saldo_movimentos.sql after the balance by grade's rows; the
-- tests call it themselves).

SET search_path = public, dialeto, oracle, pg_catalog;

-- The movements of the grade cells, development form: the items of the issued documents (KV_IVE of KV_VEN, with
-- the document's nature) leave the stock (negative QTDMOV), the items of the purchase invoices (KV_ICO of KV_COM)
-- enter it; both in sub-stock 0. LANEST 'S' or 'C' moves stock, anything else does not; SITMOV 'C' is cancelled.
CREATE VIEW tv_mov AS
SELECT ive.codfil, ive.filmat, ive.codmat, ive.codcor, ive.codtam, 0 AS codmul, ven.dathor AS datmov,
       CAST('V' AS VARCHAR(2)) AS tipmov,
       CAST(coalesce(ven.codser || ' ', '') || coalesce(ven.numnot, ven.sequen) AS VARCHAR(30)) AS docume,
       CAST(nat.nature AS VARCHAR(60)) AS nature, -ive.qtdmov AS qtdmov, ive.vlrmov,
       coalesce(ive.sitmov, 'N') AS sitmov, CAST(coalesce(ive.lanest, 'S') AS VARCHAR(10)) AS lanest,
       ven.filusu, ven.codusu, ven.filcli AS filpar, ven.codcli AS codpar
  FROM kv_ive ive
  JOIN kv_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
  LEFT JOIN td_nat nat ON nat.codtab = ven.codnat
UNION ALL
SELECT ico.codfil, ico.filmat, ico.codmat, ico.codcor, ico.codtam, 0, com.datent, CAST('C' AS VARCHAR(2)),
       CAST(coalesce(com.codser || ' ', '') || coalesce(com.numnot, com.sequen) AS VARCHAR(30)),
       CAST('Compra' AS VARCHAR(60)), ico.qtdmov, ico.vlrmov,
       CASE WHEN com.flgest = 'D' THEN 'C' ELSE coalesce(ico.sitmov, 'N') END, CAST('S' AS VARCHAR(10)),
       NULL, NULL, com.filfor, com.codfor
  FROM kv_ico ico
  JOIN kv_com com ON com.codfil = ico.codfil AND com.sequen = ico.sequen;

-- Rewrites the current balance of a cell in a branch and sub-stock from its movements up to today (inserts the
-- balance row when the cell has none there).
CREATE FUNCTION atualizamov(pcodfil varchar, pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar,
                            pcodmul integer)
RETURNS numeric
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    saldo numeric := saldodafilial(agora(), pfilmat, pcodmat, pcodcor, pcodtam, pcodfil, pcodmul);
BEGIN
    UPDATE kv_sal SET qtdest = saldo, atu_em = localtimestamp
     WHERE codfil = pcodfil AND filmat = pfilmat AND codmat = pcodmat AND codcor = pcodcor AND codtam = pcodtam
       AND codmul = pcodmul;
    IF NOT FOUND THEN
        INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv, atu_em)
        VALUES (pcodfil, pfilmat, pcodmat, pcodcor, pcodtam, pcodmul, saldo, 0, localtimestamp);
    END IF;
    RETURN saldo;
END
$$;

