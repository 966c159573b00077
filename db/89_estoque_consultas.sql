-- Stock queries of the sales program: the movement view TV_MOV that the movement list reads, and demo function
-- carrega_demo_estoque_consultas() (called by 99_demo_estoque_consultas.sql after the balance by grade's rows; the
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

-- The shirt's CAM-PR-M in branch 001: a purchase of 12 on the third day before today (its movement row of
-- 89_estoque_grade.sql opens the balance), a sale of 2 on the last day before today, a cancelled sale of 1 that
-- day, and today a sale of 1 that does not move stock (LANEST 'N').
CREATE FUNCTION carrega_demo_estoque_consultas() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    dia3 timestamp := trunc(agora()) - 3 + interval '10 hours';
    dia1 timestamp := trunc(agora()) - 1 + interval '15 hours';
BEGIN
    INSERT INTO td_nat (codtab, nature, natati) VALUES (901, 'Venda ao consumidor', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO kv_com (codfil, sequen, codser, numnot, datent, flgest, filfor, codfor)
    VALUES ('001', 'HM00000001', '1', '5501', dia3, 'F', NULL, NULL);
    INSERT INTO kv_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov)
    VALUES ('001', 'HM00000001', 1, '001', '000801', 'PR', 'M', 12, 96, 'N');
    INSERT INTO kv_ven (codfil, sequen, codser, numnot, dathor, codnat, flgest) VALUES
        ('001', 'HM00000002', 'NFC', '7001', dia1, 901, 'F'),
        ('001', 'HM00000003', 'NFC', '7002', dia1 + interval '1 hour', 901, 'F'),
        ('001', 'HM00000004', 'NFC', '7003', trunc(agora()) + interval '9 hours', 901, 'F');
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov, lanest) VALUES
        ('001', 'HM00000002', 1, '001', '000801', 'PR', 'M', 2, 28, 'N', 'S'),
        ('001', 'HM00000003', 1, '001', '000801', 'PR', 'M', 1, 14, 'C', 'S'),
        ('001', 'HM00000004', 1, '001', '000801', 'PR', 'M', 1, 14, 'N', 'N');
END
$$;
