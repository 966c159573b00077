-- Demo rows of the purchase simulation (db/62_simulacao_compra.sql), after the other demo data.
-- Not loaded into the test template: the tests that want them call carrega_demo_simulacao_compra() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo: branch 001 in SP buys product 001/00100 (two grade cells) from an in-state supplier (SP) and an
-- interstate one (MG); both cells have simulated prices from the interstate supplier, one cell from the
-- in-state one; product 001/00200 has a supplier record but no price. The simulation is switched on.
CREATE OR REPLACE FUNCTION carrega_demo_simulacao_compra() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    SET LOCAL search_path = public, dialeto, oracle, pg_catalog;
    INSERT INTO td_fil (codfil, nomfil, ufloja, regtri, ie_fil, desipi, tipluc)
        SELECT '001', 'Matriz', 'SP', 'N', '110042490114', 'F', 'R'
        WHERE NOT EXISTS (SELECT 1 FROM td_fil WHERE codfil = '001');
    UPDATE td_fil SET ufloja = 'SP', regtri = 'N', ie_fil = '110042490114', desipi = 'F', tipluc = 'R'
        WHERE codfil = '001';
    IF NOT EXISTS (SELECT 1 FROM kv_cfg) THEN
        INSERT INTO kv_cfg (fpv_preco_simulado, filcmp) VALUES ('T', '001');
    ELSE
        UPDATE kv_cfg SET fpv_preco_simulado = 'T', filcmp = '001';
    END IF;
    INSERT INTO td_rgc (codtab, desrgc, flgenc) VALUES (901, 'Regime da simulação', 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, codfre, codfre_enc) VALUES
        ('001', '000501', 'Fornecedor Paulista', 'Ltda', 1, NULL),
        ('001', '000502', 'Fornecedor Mineiro', 'S.A.', NULL, 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_pro (filmat, codmat, desmat, oripro, tippro, codrgc, signat) VALUES
        ('001', '00100', 'Tinta acrílica 18 L', 0, 0, 901, 1),
        ('001', '00200', 'Rolo de lã 23 cm', 0, 0, 901, 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, pesbru) VALUES
        ('001', '00100', '1', '10', 18.5),
        ('001', '00100', '2', '10', 18.5),
        ('001', '00200', '1', '1', 0.3)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ifo (codfil, sequen, filmat, codmat, filfor, codfor, uf_ori, flgsub, icmtip, peripi,
                        pericm_int_orig, pericm_int_dest, pericm_for_dest, redicm, flgred_icm_p_st, permva, oripro)
    VALUES ('001', '0000000001', '001', '00100', '001', '000501', 'SP', 'F', '0', 5, 18, 18, 18, 0, 'F', 0, 0),
           ('001', '0000000002', '001', '00100', '001', '000502', 'MG', 'F', '0', 5, 18, 18, 12, 0, 'F', 0, 0),
           ('001', '0000000003', '001', '00200', '001', '000501', 'SP', 'F', '0', 0, 18, 18, 18, 0, 'F', 0, 0)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, presim, dacsim, fresim) VALUES
        ('001', '00100', 1, 10, '001', '000501', 'F', 250.00, -5, 10.00),
        ('001', '00100', 1, 10, '001', '000502', 'F', 230.00, 0, 15.00),
        ('001', '00100', 2, 10, '001', '000502', 'F', 240.00, 2, 15.00)
        ON CONFLICT DO NOTHING;
END;
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_simulacao_compra();
\endif
