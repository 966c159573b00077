-- Demo rows of the sales program foundation (db/60_vendalo.sql), after the general demo data.
-- Not loaded into the test template: the tests that want them call carrega_demo_vendalo() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_vendalo();
\endif
