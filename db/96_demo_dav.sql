-- Demo rows of the DAV area (db/79_dav_funcoes.sql), its payment plans (db/81_dav_planos.sql) and its item pricing
-- (db/85_dav_precos.sql), after the sales program's demo rows.
-- Not loaded into the test template: the tests that want them call carrega_demo_dav(),
-- carrega_demo_planos() and carrega_demo_precos() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav();
SELECT carrega_demo_planos();
SELECT carrega_demo_precos();
\endif
