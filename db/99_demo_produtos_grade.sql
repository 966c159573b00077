-- Demo rows of the grade search (db/89_pesquisa_grade.sql) over those of the finders (loaded just before).
-- Not loaded into the test template: the tests that want them call both functions themselves.
-- Last of the demo files: the store's products then read as the search reads them, their names in upper case
-- (the search's name fields are typed in upper case), every product and price row of the demo active, and every
-- product the store sells with its ICMS definition for the store's state (SP) and its customers' (RJ), taxed at
-- 18 % as the roller of the DAV tax demo.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_pesquisa_grade();
UPDATE kv_pro SET desmat = upper(desmat) WHERE desmat <> upper(desmat);
UPDATE kv_pro SET signat = 1 WHERE signat IS NULL;
UPDATE kv_pre SET flgest = 'T' WHERE flgest IS NULL;
INSERT INTO kv_iuf (filmat, codmat, estado, regesp, subtri, resicm, calsub, mvaven, flgred)
SELECT pro.filmat, pro.codmat, uf.estado, 0, '0', 371, 'R', 0, 'C'
  FROM kv_pro pro
 CROSS JOIN (VALUES ('SP'), ('RJ')) AS uf (estado)
 WHERE EXISTS (SELECT 1 FROM td_icm WHERE codtab = 371)
   AND EXISTS (SELECT 1 FROM kv_pre pre WHERE pre.filmat = pro.filmat AND pre.codmat = pro.codmat)
   AND NOT EXISTS (SELECT 1 FROM kv_iuf iuf WHERE iuf.filmat = pro.filmat AND iuf.codmat = pro.codmat
                                             AND iuf.estado = uf.estado)
ON CONFLICT DO NOTHING;
\endif
