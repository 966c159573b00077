-- Demo rows of the complementary-product suggestions (db/86_dav_sugestao_produtos.sql), after the DAV pricing's.
-- Not loaded into the test template: the tests that want them call carrega_demo_sugestao_produtos() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_sugestao_produtos();
\endif
