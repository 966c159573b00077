-- Demo rows of the bonus redemption (db/89_bonus.sql), after the product and partner demos it completes.
-- Not loaded into the test template: the tests that want them call carrega_demo_bonus() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_bonus();
\endif
