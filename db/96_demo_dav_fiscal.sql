-- Demo rows of the DAVs of the fiscal files (db/84_dav_fiscal.sql), after the DAV area's.
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_fiscal() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

CREATE OR REPLACE FUNCTION carrega_demo_dav_fiscal()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja, regesp, codcid, cgcfil)
        VALUES ('001', 'Loja Centro', 'T', 'SP', 0, '3550308', '11222333000181') ON CONFLICT DO NOTHING;
    IF NOT EXISTS (SELECT 1 FROM kv_cfg) THEN
        INSERT INTO kv_cfg (ckpapredec) VALUES (2);
    END IF;
    INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, ultnom, flgtip)
        VALUES ('001', '000901', 'Clara Fiscal', '39053344705', 'Clara', 0) ON CONFLICT DO NOTHING;
    INSERT INTO td_med (codtab, unimed, medati, desmed) VALUES (901, 'UN', 'T', 'Unidade') ON CONFLICT DO NOTHING;
    INSERT INTO td_icm (codtab, resicm) VALUES (901, 18) ON CONFLICT DO NOTHING;
    INSERT INTO td_iss (codtab, resiss) VALUES (901, 5) ON CONFLICT DO NOTHING;
    INSERT INTO kv_pro (filmat, codmat, desmat, tippro, codfps, arrtru, iiptpr)
        VALUES ('001', '  901', 'Lâmpada LED', 0, '00', 'A', 'T'), ('001', '  902', 'Instalação elétrica', 1, '09', 'A', 'P')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, refpro, unidad)
        VALUES ('001', '  901', '0', '0', '0000000901', '7890000009012', 901),
               ('001', '  902', '0', '0', '0000000902', NULL, 901)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_iuf (filmat, codmat, estado, regesp, subtri, resicm)
        VALUES ('001', '  901', 'SP', 0, '0', 901), ('001', '  902', 'SP', 0, '0', 901) ON CONFLICT DO NOTHING;
    INSERT INTO kv_imu (filmat, codmat, codcid, resiss) VALUES ('001', '  902', '3550308', 901) ON CONFLICT DO NOTHING;
    INSERT INTO td_ecf (codtab, filecf, numecf, serecf, ecfmfa, ecftip, marecf, modecf, vswecf, dswecf, codori)
        SELECT 901, '001', '901', 'DM0901000000001', 'A', 'ECF-IF', 'DEMO', 'DEMO 1', '01.00.00', DATE '2024-01-02', '1'
         WHERE NOT EXISTS (SELECT 1 FROM td_ecf WHERE filecf = '001' AND numecf = '901');

    INSERT INTO kv_orc (codfil, tipped, numped, flgest, numped_paf, ped_em, datval, vlrtot, vlrdes, codemp, cooorc,
                        numecf, filcli, codcli, filusu, codusu, aprova, aprcli, tipent, signat)
        VALUES ('001', 'O', '00009001', 'A', '0000000009001', TIMESTAMP '2026-03-10 10:00:00', DATE '2026-03-20',
                89.8, -0.2, 0, 9001, '901', '001', '000901', '001', '000010', 'A', '1', '0', 0),
               ('001', 'S', '00009002', 'E', '0000000009002', TIMESTAMP '2026-03-10 15:30:00', DATE '2026-03-20',
                120, 0, 0, 9002, '901', '001', '000901', '001', '000010', 'A', '1', '0', 0)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrite, descon, vlrpgt,
                        vlrcus, flgest, numite_paf, cooven, ecfven, datinc, ordite)
        VALUES ('001', 'O', '00009001', 1, '001', '  901', '0', '0', 3, 10, -0.2, 30, 29.8, 'A', 1, NULL, NULL,
                TIMESTAMP '2026-03-10 10:01:00', 1),
               ('001', 'O', '00009001', 2, '001', '  902', '0', '0', 1, 60, 0, 60, 60, 'A', 2, NULL, NULL,
                TIMESTAMP '2026-03-10 10:02:00', 2),
               ('001', 'S', '00009002', 1, '001', '  902', '0', '0', 2, 60, 0, 120, 120, 'E', 1, '009002', '901',
                TIMESTAMP '2026-03-10 15:31:00', 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_rdv (codfil, tipped, numped, tiprdv, datven, vlrdoc, qtdpar, vlrjur, numaut, numcar)
        SELECT '001', 'S', '00009002', 'M', DATE '2026-04-10', 120, 2, 0, 445566, '5500********0004'
         WHERE NOT EXISTS (SELECT 1 FROM kv_rdv WHERE codfil = '001' AND tipped = 'S' AND numped = '00009002');
    INSERT INTO tl_ior_paf (codtab, codfil, tipped, numped, numite, tiplog, indcan, filmat, codmat, codcor, codtam,
                            qtdite, vlrite, descon, vlrpgt, datope, filusu, codusu)
        SELECT t.* FROM (VALUES
            (9001, '001', 'O', '00009001', 1, 'I', 'F', '001', '  901', '0', '0', 2, 10, 0, 20,
             TIMESTAMP '2026-03-10 10:01:00', '001', '000010'),
            (9002, '001', 'O', '00009001', 1, 'A', 'F', '001', '  901', '0', '0', 3, 10, -0.2, 30,
             TIMESTAMP '2026-03-10 10:03:00', '001', '000010'),
            (9003, '001', 'O', '00009001', 2, 'I', 'F', '001', '  902', '0', '0', 1, 60, 0, 60,
             TIMESTAMP '2026-03-10 10:02:00', '001', '000010')) AS t
         WHERE NOT EXISTS (SELECT 1 FROM tl_ior_paf WHERE codtab BETWEEN 9001 AND 9003);

    -- the row texts of fiscal/dataaccess/signatures/data/tabelas_assinadas.txt
    PERFORM assina_linhas_demo('KV_ORC', 'ASSINA', 'CODFIL T, TIPPED T, NUMPED T, NUMPED_PAF T, PED_EM D, VLRTOT V, '
                               'CODEMP I, COOORC I, NUMECF T', 'numped IN (''00009001'', ''00009002'')');
    PERFORM assina_linhas_demo('KV_IOR', 'ASSINA', 'CODFIL T, TIPPED T, NUMPED T, NUMITE I, COOVEN T, ECFVEN T, '
                               'QTDITE V, VLRITE V, DESCON V, VLRPGT V, FLGEST T, NUMITE_PAF I, FLGEST_PAF T, DATINC D',
                               'numped IN (''00009001'', ''00009002'')');
    PERFORM assina_linhas_demo('TL_IOR_PAF', 'ASSINA', 'CODFIL T, TIPPED T, NUMPED T, NUMITE I, TIPLOG T, INDCAN T, '
                               'QTDITE V, VLRITE V, DESCON V, VLRPGT V, DATOPE D', 'codtab BETWEEN 9001 AND 9003');
    PERFORM assina_linhas_demo('KV_PRO', 'ASSINA', 'FILMAT T, CODMAT T, DESMAT T, ARRTRU T, IIPTPR T, TIPPRO I',
                               'codmat IN (''  901'', ''  902'')');
    PERFORM assina_linhas_demo('KV_GRA', 'ASSINA', 'FILMAT T, CODMAT T, CODCOR I, CODTAM I, REFPRO T, CODFIS T',
                               'codmat IN (''  901'', ''  902'')');
    PERFORM assina_linhas_demo('KV_IUF', 'ASSINA', 'FILMAT T, CODMAT T, ESTADO T, REGESP I, SUBTRI T, RESICM I',
                               'codmat IN (''  901'', ''  902'')');
    PERFORM assina_linhas_demo('KV_IMU', 'ASSINA', 'FILMAT T, CODMAT T, CODCID T, RESISS I', 'codmat = ''  902''');
    PERFORM assina_linhas_demo('TD_MED', 'ASSINA', 'UNIMED T, CODTAB I', 'codtab = 901');
    PERFORM assina_linhas_demo('TD_ICM', 'ASSINA', 'CODTAB I, RESICM V', 'codtab = 901');
    PERFORM assina_linhas_demo('TD_ISS', 'ASSINA', 'CODTAB I, RESISS V', 'codtab = 901');
    PERFORM assina_linhas_demo('KV_CLI', 'ASSINA', 'FILCLI T, CODCLI T, NOMCLI T, NUMDOC T, ULTNOM T',
                               'codcli = ''000901''');
    PERFORM assina_linhas_demo('TD_ECF', 'ASSINA', 'FILECF T, NUMECF T, SERECF T, ECFMFA T, ECFTIP T, MARECF T, '
                               'MODECF T, VSWECF T, DSWECF D, CODORI T', 'numecf = ''901''');
    PERFORM assina_linhas_demo('KV_CFG', 'FISCORA_ASSINA', 'CKPAPREDEC T', 'fiscora_assina IS NULL');
END;
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_fiscal();
\endif
