-- Demo rows of the DAV area (db/79_dav_funcoes.sql) and its payment plans (db/81_dav_planos.sql), after the sales program's demo rows.
-- Not loaded into the test template: the tests that want them call carrega_demo_dav() and
-- carrega_demo_planos() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav();
SELECT carrega_demo_planos();
\endif
