-- Demo rows of the DAV's kit and tint items (db/86_dav_tintas.sql), after the DAV area's demo rows.
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_tintas() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_tintas();
\endif
