-- Demo rows of the prescriptions, lost sales and profitability view (db/86_dav_receitas_lucratividade.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_receitas() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows (after carrega_demo_vendalo, carrega_demo_dav and carrega_demo_dav_tintas): the controlled lists, a
-- controlled-list product, two prescriptions of one number, the lost-sale reasons and business units, and DAV
-- 00000047 (a copy of 00000012) with the values of the profitability view, its third item a tint.
CREATE OR REPLACE FUNCTION carrega_demo_dav_receitas() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    UPDATE td_lpc SET deslpc = 'Antimicrobianos', lpcati = 'T', tiprce = 'T' WHERE codtab = 1;
    UPDATE td_lpc SET deslpc = 'Psicotrópicos', lpcati = 'T', tiprce = 'F' WHERE codtab = 2;
    UPDATE kv_pro SET codlpc = 1 WHERE filmat = '001' AND codmat = '000030';
    INSERT INTO kv_rct (codfil, numrct, datrct, nompac, rg_pac) VALUES
        ('001', '4455', DATE '2026-11-03', 'Zélia Prado', '123456789'),
        ('002', '4455', DATE '2026-11-20', 'Bento Alves', '987654321');
    UPDATE td_vpe SET motvpe = 'Falta de estoque' WHERE codtab = 1;
    INSERT INTO td_vpe (codtab, motvpe, vpeati) VALUES (3, 'Preço alto', 'T') ON CONFLICT DO NOTHING;
    UPDATE td_ctr SET desctr = 'Varejo' WHERE codtab = 1;

    UPDATE kv_cfg SET taxfin = 3, prafin = 30, custo_lucro_markup = '1', base_markup = 'R';
    INSERT INTO kv_dom (codarq, nomcpo, codint, desdom) VALUES
        ('PLA', 'COMSOB', 1, 'Valor da venda '),
        ('PLA', 'FORMUL', 0, ' Preço à vista');
    UPDATE kv_pla SET comsob = '1', formul = '0', period = 30 WHERE filpgt = '001' AND codpgt = '000001';

    CREATE TEMP TABLE demo_orc ON COMMIT DROP AS
        SELECT * FROM kv_orc WHERE codfil = '001' AND tipped = 'O' AND numped = '00000012';
    UPDATE demo_orc SET numped = '00000047', vlrtot = 1000, vlrfre = 10, vlrdes = 5, sinal = 100, vlrpar = 300,
                        qtdpar = 3, datpri = localtimestamp, datseg = localtimestamp + INTERVAL '30 days';
    INSERT INTO kv_orc SELECT * FROM demo_orc;
    CREATE TEMP TABLE demo_ior ON COMMIT DROP AS
        SELECT * FROM kv_ior WHERE codfil = '001' AND tipped = 'O' AND numped = '00000012' AND numite <= 4;
    UPDATE demo_ior SET numped = '00000047', vlrcus = NULL, desrat = 0, vlrfre = 0, vlrseg = NULL, vlricm = 0,
                        vlripi = 0, vlrpis = 0, vlrcof = 0, vlrsoc = 0, vlrirr = 0, vlrope = 0, vlropefix = 0,
                        vlrcom = NULL, cusmar = 0, cuspro = 0;
    -- PT 410, IV 40, IF 8, CO 25, C 12, CB 50 x 4, CP 45 x 4
    UPDATE demo_ior SET qtdite = 4, vlrcus = 400, vlrfre = 10, vlricm = 40, vlrpis = 3, vlrcof = 5, vlrope = 20,
                        vlropefix = 5, vlrcom = 12, cusmar = 50, cuspro = 45 WHERE numite = 1;
    -- PT 300 + 0.5 insurance, IV 36 + 6, IF 4, CB 100 x 2, CP 90 x 2
    UPDATE demo_ior SET qtdite = 2, vlrcus = 300, vlrseg = 0.5, vlricm = 36, vlripi = 6, vlrsoc = 1.5, vlrirr = 2.5,
                        cusmar = 100, cuspro = 90 WHERE numite = 2;
    UPDATE demo_ior SET qtdite = 1, vlrcus = 60, cusmar = 30, cuspro = 28 WHERE numite = 3;
    -- cancelled: left out of the view
    UPDATE demo_ior SET qtdite = 3, vlrcus = 999, flgest = 'C' WHERE numite = 4;
    INSERT INTO kv_ior SELECT * FROM demo_ior;
    INSERT INTO kv_bsc (codfil, id, filped, tipped, numped, iteped, filtin, seqtin, flgest)
        VALUES ('001', 547, '001', 'O', '00000047', 3, '001', '1', 'A');
END $$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_receitas();
\endif
