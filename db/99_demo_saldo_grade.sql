-- Demo rows of the balance by grade (db/89_estoque_grade.sql) over those of the finders and of the grade search
-- (loaded just before).
-- Not loaded into the test template: the tests that want them call the three functions themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_saldo_grade();
\endif
