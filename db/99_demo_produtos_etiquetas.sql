-- Demo rows of the label screen (db/89_etiquetas.sql) over those of the product finders (loaded before).
-- Not loaded into the test template: the tests that want them call carrega_demo_etiquetas() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows over those of the product finders (the grade list 5 and the price table 001/1): label formats "0" (built
-- in) and "1" (a template file); the tank top REG of 001/000880 in colours PR and BR, size M, in format 1, its cell
-- REG-BR-M with the EAN 7890000008801; the documents in branch 003, so that other screens' demo rows stay as they
-- were: two purchases of today, the first with REG-BR-M (6) and REG-PR-M (4), the second with REG-BR-M (2); stock
-- 3 of REG-BR-M and 10 + 1 reserved of REG-PR-M; a programmed price of REG-BR-M (15.90) and an effective change of
-- REG-PR-M today; a sale of 2 REG-PR-M (invoice 7001); DAV 00001234 with 2 REG-BR-M and 1 REG-PR-M; two promotions
-- of REG-BR-M, one in January 2026 (no branch) and one in June 2026 (branch 001); the DAV's customer 003/ETQ001
-- "Loja D'Ávila" with the value "Atacado\Varejo" of characteristic 3 and the value "Canelado\Liso" of the tank
-- top's characteristic 2 (when the catalogue has them).
CREATE OR REPLACE FUNCTION carrega_demo_etiquetas() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    hoje timestamp := date_trunc('day', agora());
BEGIN
    UPDATE kv_cfg SET filpre = '001', codpre = 1 WHERE filpre IS NULL AND codpre IS NULL;
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja, cgcfil, razsoc, davnfs)
    VALUES ('003', 'LOJA 1', 'T', 'ES', '12345678000195', 'Casa Exemplo Vitoria Ltda', 'T')
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_tpr (codfil, codpre, despre, varejo, signat) VALUES ('001', 1, 'Varejo', 2, 2)
    ON CONFLICT DO NOTHING;
    -- the store's own formats replace the placeholder rows of the look-up lists
    INSERT INTO td_eti (codtab, deseti, etiati, rbfile) VALUES (0, 'Padrão', 'T', NULL),
        (1, 'Gôndola', 'T', 'EtiquetaGondola.rtm')
    ON CONFLICT (codtab) DO UPDATE SET deseti = excluded.deseti, etiati = excluded.etiati, rbfile = excluded.rbfile;
    UPDATE td_eti SET deseti = 'Etiqueta antiga' WHERE deseti = 'Segundo de td_eti';
    INSERT INTO kv_pro (filmat, codmat, desmat, espmat, refbas, tippro, contra, usalot, signat, codgra, etique,
                        fatcon, desecf)
    VALUES ('001', '000880', 'Regata Listrada', 'Malha canelada', 'REG', 0, 'N', 'F', 1, 5, 1, 0, 'REGATA LISTRADA');
    INSERT INTO tp_pro (filmat, codmat) VALUES ('001', '000880');
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, itediv, itesub, graati)
    VALUES ('001', '000880', 'PR', 'M', 'REG-PR-M', 'Preta', 'Média', 'T'),
           ('001', '000880', 'BR', 'M', 'REG-BR-M', 'Branca', 'Média', 'T');
    INSERT INTO kv_ean (codean, filmat, codmat, codcor, codtam) VALUES ('7890000008801', '001', '000880', 'BR', 'M');
    INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, flgest, sequen)
    VALUES ('001', 1, '001', '000880', 'PR', 'M', 10, 'T', 'ETQB1'),
           ('001', 1, '001', '000880', 'BR', 'M', 24.9, 'T', 'ETQB2');

    INSERT INTO kv_com (codfil, sequen, codser, subser, numnot, datent, datope, flgest, filfor, codfor, finnfe,
                        filusu, codusu)
    VALUES ('003', 'ETQ1', '1', NULL, '5001', hoje + interval '9 hours', hoje + interval '9 hours', 'N', '001',
            '000400', '1', '001', '000001'),
           ('003', 'ETQ2', '1', NULL, '5002', hoje + interval '10 hours', hoje + interval '10 hours', 'N', '001',
            '000400', '1', '001', '000001');
    INSERT INTO kv_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, qtdcom, sitmov, com_datope,
                        codmul, lanest)
    VALUES ('003', 'ETQ1', 1, '001', '000880', 'BR', 'M', 6, 6, 'N', hoje + interval '9 hours', 0, 'S'),
           ('003', 'ETQ1', 2, '001', '000880', 'PR', 'M', 4, 4, 'N', hoje + interval '9 hours', 0, 'S'),
           ('003', 'ETQ2', 1, '001', '000880', 'BR', 'M', 2, 2, 'N', hoje + interval '10 hours', 0, 'S');
    INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv, local1)
    VALUES ('003', '001', '000880', 'BR', 'M', 0, 3, 0, NULL), ('003', '001', '000880', 'PR', 'M', 0, 10, 1, NULL),
           ('001', '001', '000880', 'BR', 'M', 0, 0, 0, 'A1');

    INSERT INTO tw_pre (filpre, sequen, codpre, filmat, codmat, codcor, codtam, codmoe, precov, ultrea)
    VALUES ('001', 'ETQW1', 1, '001', '000880', 'BR', 'M', NULL, 15.9, hoje + interval '8 hours');
    INSERT INTO tl_pre (filpre, seqpre, filusu, codusu, datope, msglog)
    VALUES ('001', 'ETQB1', '001', '000001', hoje + interval '8 hours', 'Preço alterado de 9,00 para 10,00');

    INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, flgest, dathor, filven, codven)
    VALUES ('003', 'ETQV1', NULL, '1', '7001', 'N', hoje + interval '11 hours', '001', '000002');
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, sitmov, lanest, ven_dathor,
                        codmul)
    VALUES ('003', 'ETQV1', 1, '001', '000880', 'PR', 'M', 2, 'N', 'S', hoje + interval '11 hours', 0);

    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, propor, renego, signat)
    VALUES ('001', 'ETQ', 'Etiquetas à vista', 'ETQ', 0, NULL, 'F', 2)
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_orc (codfil, tipped, numped, ped_em, filpre, codpre, filpgt, codpgt, flgest, vlradi, atu_em)
    VALUES ('003', 'O', '00001234', hoje + interval '12 hours', '001', 1, '001', 'ETQ', 'A', 0,
            hoje + interval '12 hours');
    INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, qtdori, conclu)
    VALUES ('003', 'O', '00001234', 1, '001', '000880', 'BR', 'M', 2, 2, 'F'),
           ('003', 'O', '00001234', 2, '001', '000880', 'PR', 'M', 1, 1, 'F');

    -- the DAV's customer, an apostrophe in its name, and characterisation values with a "\" (only where the
    -- catalogue of the sales program's demo has the characteristics)
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom) VALUES ('003', 'ETQ001', 'Loja D''Ávila', 'D''Ávila');
    UPDATE kv_orc SET filcli = '003', codcli = 'ETQ001' WHERE codfil = '003' AND tipped = 'O' AND numped = '00001234';
    INSERT INTO kv_crtxcli (filcli, codcli, codcrt, usodet, descrt)
    SELECT '003', 'ETQ001', codtab, 'C', 'Atacado\Varejo' FROM td_crt WHERE codtab = 3 AND usodet = 'C';
    INSERT INTO kv_crtxpro (filmat, codmat, codcrt, usodet, descrt)
    SELECT '001', '000880', codtab, 'P', 'Canelado\Liso' FROM td_crt WHERE codtab = 2 AND usodet = 'P';

    INSERT INTO kv_cpm (codfil, sequen, filmat, codmat, codcor, codtam, datini, datfim, precpm, filpro, filpre, seqpre)
    VALUES ('001', 'ETQP1', '001', '000880', 'BR', 'M', '2026-01-10', '2026-01-20', 19.9, NULL, '001', 'ETQB2'),
           ('001', 'ETQP2', '001', '000880', 'BR', 'M', '2026-06-01', '2026-06-30', 18.5, '001', '001', 'ETQB2');
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_etiquetas();
-- the store's report folder, where the label templates lie (a copy of db/demo/relatorios made by whoever loads the
-- demo and names it in the psql variable pasta_relatorios_demo)
\if :{?pasta_relatorios_demo}
UPDATE kv_cfg SET rbpath = :'pasta_relatorios_demo';
\endif
\endif
