-- Demo rows of the technical production index (db/71_paf_servicos.sql), after the general demo data.
-- Not loaded into the test template: the tests that want them call carrega_demo_paf_servicos() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo: one own product (a mixed paint) with two inputs. Tests call it in their own databases.
CREATE OR REPLACE FUNCTION carrega_demo_paf_servicos() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_med (codtab, unimed) VALUES (901, 'L'), (902, 'KG') ON CONFLICT DO NOTHING;
    INSERT INTO kv_pro (filmat, codmat, desmat, refbas) VALUES
        ('001', '900001', 'Tinta Preparada Verde', 'TPV'),
        ('001', '900002', 'Base Acrílica', 'BAS'),
        ('001', '900003', 'Pigmento Verde', 'PIG');
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, unidad) VALUES
        ('001', '900001', '1', '1', 'TPV-18', 901),
        ('001', '900002', '1', '1', 'BAS-18', 901),
        ('001', '900003', '1', '1', 'PIG-01', 902);
    INSERT INTO kv_itp (filmat, codmat, codcor, codtam, filins, codins, corins, tamins, qtdins) VALUES
        ('001', '900001', '1', '1', '001', '900002', '1', '1', 17.5),
        ('001', '900001', '1', '1', '001', '900003', '1', '1', 0.25);
END;
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_paf_servicos();
\endif
