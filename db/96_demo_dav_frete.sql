-- Demo rows of the DAV freight (db/87_dav_frete.sql), after the DAV area's demo rows.
-- Not loaded into the test template: the tests that want them call carrega_demo_frete() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_frete();
\endif
