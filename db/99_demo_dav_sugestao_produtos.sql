-- Demo rows of the complementary-product suggestions (db/86_dav_sugestao_produtos.sql), after the DAV pricing's.
-- Not loaded into the test template: the tests that want them call carrega_demo_sugestao_produtos() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Needs carrega_demo_precos(): the putty 001/000040 suggests a brush sold in pairs (by product), a roller
-- without price in table 1 (by product) and every product of class "ACESSORIOS" (by rule); the sandpaper
-- suggests the tape in size "G" only. DAV 00000032 holds the putty and the tray, which is not suggested then.
CREATE OR REPLACE FUNCTION carrega_demo_sugestao_produtos()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO kv_pro (filmat, codmat, desmat, descri, refbas, tippro, pesbru, pesliq, fatcon, usalot, montar,
                        class1, decima, qtdmul, signat)
        VALUES ('001', '000070', 'Pincel 2"', 'Pincel 2"', 'PC2', 0, 0.1, 0.1, 1, 'F', 'F', NULL, 0, 2, 1),
               ('001', '000071', 'Fita Crepe', 'Fita Crepe', 'FC', 0, 0.1, 0.1, 1, 'F', 'F', 'ACESSORIOS', 1, NULL,
                1),
               ('001', '000072', 'Bandeja de Pintura', 'Bandeja de Pintura', 'BJ', 0, 0.3, 0.3, 1, 'F', 'F',
                'ACESSORIOS', 0, NULL, 1),
               ('001', '000073', 'Rolo de Lã', 'Rolo de Lã', 'RL', 0, 0.3, 0.3, 1, 'F', 'F', NULL, 0, NULL, 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, itediv, itesub) VALUES
        ('001', '000070', '00', 'UN', 'PC2', NULL, NULL),
        ('001', '000071', '00', 'P', 'FC-P', NULL, 'Pequena'), ('001', '000071', '00', 'G', 'FC-G', NULL, 'Grande'),
        ('001', '000072', '00', 'UN', 'BJ', NULL, NULL), ('001', '000073', '00', 'UN', 'RL', NULL, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, sequen) VALUES
        ('001', 1, '001', '000070', '00', 'UN', 12.5, '701'), ('001', 1, '001', '000071', '00', 'P', 6, '711'),
        ('001', 1, '001', '000071', '00', 'G', 9, '712'), ('001', 1, '001', '000072', '00', 'UN', 20, '721'),
        ('001', 1, '001', '000073', '00', 'UN', 0, '731')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_cxg (filmat, codmat, filcxg, codcxg, class1) VALUES
        ('001', '000040', '001', '000070', NULL), ('001', '000040', '001', '000073', NULL),
        ('001', '000040', NULL, NULL, 'ACESSORIOS');
    INSERT INTO kv_cxg (filmat, codmat, filcxg, codcxg, tamcxg) VALUES ('001', '000050', '001', '000071', 'G');

    INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, ped_em, flgest, filpgt, codpgt, tipent, filven,
                        codven, filusu, codusu, filpre, codpre, predav, signat)
        VALUES ('001', 'O', '00000032', '001', '000100', localtimestamp(0), 'A', '001', '000001', '1', '001',
                '000010', '001', '000011', '001', 1, 'D', 4)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, vlrent,
                        flgest, promoc, flgenc, tipent, filres, codmul, signat, datinc)
    SELECT '001', 'O', '00000032', i.numite, i.numite, '001', i.codmat, '00', 'UN', 1, i.vlrite, i.vlrite, 'A', 'N',
           'F', '1', '001', 0, 1, localtimestamp(0)
      FROM (VALUES (1, '000040', 100), (2, '000072', 20)) AS i (numite, codmat, vlrite)
    ON CONFLICT DO NOTHING;
END;
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_sugestao_produtos();
\endif
