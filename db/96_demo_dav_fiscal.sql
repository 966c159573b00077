-- Demo rows of the DAVs of the fiscal files (db/84_dav_fiscal.sql), after the DAV area's.
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_fiscal() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_fiscal();
\endif
