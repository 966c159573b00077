-- Demo rows of the grade search (db/89_pesquisa_grade.sql) over those of the finders (loaded just before).
-- Not loaded into the test template: the tests that want them call both functions themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_pesquisa_grade();
\endif
