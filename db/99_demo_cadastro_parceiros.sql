-- Demo rows of the customer registration (db/89_cadastro_parceiros.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_cadastro_parceiros() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_cadastro_parceiros();
SELECT carrega_demo_questionario();
-- a configured store requires the partner's document and refuses an invalid one of an active partner
UPDATE kv_cfg SET usadoc = 'T', valida_numdoc = 'T';
\endif
