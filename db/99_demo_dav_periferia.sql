-- Demo rows of the DAV screen's pharmacy side (db/86_dav_periferia.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_periferia() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_periferia();
\endif
