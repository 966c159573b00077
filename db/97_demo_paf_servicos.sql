-- Demo rows of the technical production index (db/71_paf_servicos.sql), after the general demo data.
-- Not loaded into the test template: the tests that want them call carrega_demo_paf_servicos() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_paf_servicos();
\endif
