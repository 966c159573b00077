-- Demo rows of the customer history (db/89_historico_parceiro.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_historico_parceiro() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_historico_parceiro();
-- the public file store of the demo configuration, where the packed attachments of the demo mail lie (a copy of
-- db/demo/arquivos made by whoever loads the demo and names it in the psql variable pasta_arquivos_demo)
\if :{?pasta_arquivos_demo}
UPDATE kv_cfg SET path_arquivos = :'pasta_arquivos_demo';
\endif
\endif
