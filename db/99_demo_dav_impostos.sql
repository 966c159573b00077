-- The demo store's tax settings of the DAV (db/85_dav_impostos.sql): the consumer-sale nature and customer that
-- every tax run of the DAV screen reads, as a configured store has them.
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_impostos() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_impostos();
\endif
