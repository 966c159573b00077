-- Demo rows of the fiscal library's back-office data access (db/80_retaguarda.sql), after the DAV area's.
-- Not loaded into the test template: the tests that want them call carrega_demo_retaguarda() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_retaguarda();
SELECT carrega_demo_parceiros();
SELECT carrega_demo_dav_retaguarda();
SELECT carrega_demo_titulos();
\endif
