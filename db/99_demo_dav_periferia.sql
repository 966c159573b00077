-- Demo rows of the DAV screen's pharmacy side (db/86_dav_periferia.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_periferia() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

CREATE OR REPLACE FUNCTION carrega_demo_dav_periferia() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    UPDATE kv_cfg SET tipfar = 'T';
    INSERT INTO kv_dou (codfil, nomdou, numcrm, sigest) VALUES
        ('001', 'HELENA MARQUES', '52310', 'SP'),
        ('001', 'RAFAEL TEIXEIRA', '48822', 'SP'),
        ('002', 'BEATRIZ NOGUEIRA', '30117', 'RJ');
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_periferia();
\endif
