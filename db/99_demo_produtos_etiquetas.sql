-- Demo rows of the label screen (db/89_etiquetas.sql) over those of the product finders (loaded before).
-- Not loaded into the test template: the tests that want them call carrega_demo_etiquetas() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_etiquetas();
\endif
