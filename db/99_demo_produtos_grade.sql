-- Demo rows of the grade search (db/89_pesquisa_grade.sql) over those of the finders (loaded just before).
-- Not loaded into the test template: the tests that want them call both functions themselves.
-- Last of the demo files: the store's products then read as the search reads them, their names in upper case
-- (the search's name fields are typed in upper case), every product and price row of the demo active.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_pesquisa_grade();
UPDATE kv_pro SET desmat = upper(desmat) WHERE desmat <> upper(desmat);
UPDATE kv_pro SET signat = 1 WHERE signat IS NULL;
UPDATE kv_pre SET flgest = 'T' WHERE flgest IS NULL;
\endif
