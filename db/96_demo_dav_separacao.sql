-- Demo rows of the goods separation of a DAV (db/86_dav_separacao.sql), after the DAV area's demo rows.
-- Not loaded into the test template: the tests that want them call carrega_demo_separacao() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo DAV O 00000040 of branch 001 (after carrega_demo_dav()):
--   item 1  separated in the open packing list 001/0000000040 (state 'D')
--   item 2  separated in the closed packing list 001/0000000041 (state 'E')
--   item 3  bought from the supplier for the customer (an open KV_IVEXIPE row), a cancelled separation ('C')
--   item 4  sold item 001/0000000040/1, separated through the sold item (state 'P')
CREATE OR REPLACE FUNCTION carrega_demo_separacao()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, ped_em, flgest, vlrtot, vlrfre, vlrdes, filpgt, codpgt,
                        tipent, filven, codven, filusu, codusu, filpre, codpre, predav, signat)
        VALUES ('001', 'O', '00000040', '001', '000100', localtimestamp(0), 'A', 100, 0, 0, '001', '000001', '1', '001',
                '000010', '001', '000011', '001', 1, 'D', 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, vlrent,
                        flgest, promoc, flgenc, tipent, filres, codmul, filive, seqive, numive, signat)
        VALUES ('001', 'O', '00000040', 1, 1, '001', '000020', '00', 'UN', 1, 25, 25, 'A', 'N', 'F', '1', '001', 0,
                NULL, NULL, NULL, 1),
               ('001', 'O', '00000040', 2, 2, '001', '000020', '00', 'UN', 1, 25, 25, 'A', 'N', 'F', '1', '001', 0,
                NULL, NULL, NULL, 1),
               ('001', 'O', '00000040', 3, 3, '001', '000020', '00', 'UN', 1, 25, 25, 'A', 'N', 'T', '1', '001', 0,
                NULL, NULL, NULL, 1),
               ('001', 'O', '00000040', 4, 4, '001', '000020', '00', 'UN', 1, 25, 25, 'E', 'N', 'F', '1', '001', 0,
                '001', '0000000040', 1, 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ven (codfil, sequen, flgest) VALUES ('001', '0000000040', 'A') ON CONFLICT DO NOTHING;
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov)
        VALUES ('001', '0000000040', 1, '001', '000020', '00', 'UN', 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_rom (codfil, sequen, datrom, flgest)
        VALUES ('001', '0000000040', localtimestamp(0), 'A'), ('001', '0000000041', localtimestamp(0), 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ivo (filvol, sequen, filrom, seqrom, filped, tipped, numped, numite, qtdsep, flgest, filive, seqive,
                        numive)
        VALUES ('001', '      9040', '001', '0000000040', '001', 'O', '00000040', 1, NULL, 'D', NULL, NULL, NULL),
               ('001', '      9041', '001', '0000000041', '001', 'O', '00000040', 2, NULL, 'E', NULL, NULL, NULL),
               ('001', '      9042', '001', '0000000040', '001', 'O', '00000040', 3, NULL, 'C', NULL, NULL, NULL),
               ('001', '      9043', '001', '0000000040', NULL, NULL, NULL, NULL, 1, 'P', '001', '0000000040', 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ivexipe (codfil, tipped, numped, numite, sequen, filipe, numipe, iteipe, flgest)
        VALUES ('001', 'O', '00000040', 3, 1, '001', '00000040', 1, 'A')
        ON CONFLICT DO NOTHING;

    -- The separation screen's documents of branch 001, over three goods and a service of their own:
    --   DAV O 00000170  three goods items and a service, no rows yet
    --   DAV O 00000171  a service only
    --   DAV O 00000172  sold (FLGEST 'E')
    --   DAV O 00000173  a row packed in a box (SEQVOL)
    --   invoice 001 / 01 / 001 - 170 (sequence 0000000170) with two goods items
    --   replenishment order 001 / 00000170 (supplier "     0") with two items
    -- and the stock-room operator SEPARA (badge 0000000170, permissions 83 and 176, password "Separa70") and the
    -- stock-room head CONFERE (badge 0000000171, permissions 83 and 431, password "Confere71").
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'Loja Centro', 'T', 'SP') ON CONFLICT DO NOTHING;
    INSERT INTO kv_pro (filmat, codmat, desmat, espmat, refbas, tippro, nomimg) VALUES
        ('001', '000701', 'Parafuso Sextavado', '8 x 40 mm', 'PS840', 0, NULL),
        ('001', '000702', 'Arruela Lisa', '8 mm', 'AL8', 0, NULL),
        ('001', '000703', 'Cabo Flexível', '2,5 mm² metro', 'CF25', 0, NULL),
        ('001', '000709', 'Montagem', NULL, 'MONT', 1, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, itediv, itesub, locali) VALUES
        ('001', '000701', '00', 'UN', 'PS840', 'ZINCADO', 'UNIDADE', 'A0102'),
        ('001', '000702', '00', 'UN', 'AL8', 'ZINCADO', 'UNIDADE', 'A0103'),
        ('001', '000703', '00', 'MT', 'CF25', 'AZUL', 'METRO', 'B0201'),
        ('001', '000709', '00', 'UN', 'MONT', NULL, NULL, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv) VALUES
        ('001', '001', '000701', '00', 'UN', 0, 120, 0), ('001', '001', '000702', '00', 'UN', 0, 300, 0),
        ('001', '001', '000703', '00', 'MT', 0, 85.5, 0)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, ped_em, flgest, vlrtot, vlrfre, vlrdes, filpgt, codpgt,
                        tipent, filven, codven, filusu, codusu, filpre, codpre, predav, signat)
    SELECT '001', 'O', n, '001', '000100', localtimestamp(0), CASE n WHEN '00000172' THEN 'E' ELSE 'A' END, 100, 0,
           0, '001', '000001', '1', '001', '000010', '001', '000011', '001', 1, 'D', 1
      FROM unnest(ARRAY['00000170', '00000171', '00000172', '00000173']) n
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, vlrent,
                        flgest, promoc, flgenc, tipent, filres, codmul, signat)
        VALUES ('001', 'O', '00000170', 1, 1, '001', '000701', '00', 'UN', 5, 1.25, 1.25, 'A', 'N', 'F', '1', '001', 0, 1),
               ('001', 'O', '00000170', 2, 2, '001', '000702', '00', 'UN', 10, 0.35, 0.35, 'A', 'N', 'F', '1', '001', 0, 1),
               ('001', 'O', '00000170', 3, 3, '001', '000703', '00', 'MT', 7.5, 4.9, 4.9, 'A', 'N', 'F', '1', '001', 0, 1),
               ('001', 'O', '00000170', 4, 4, '001', '000709', '00', 'UN', 1, 30, 30, 'A', 'N', 'F', '1', '001', 0, 1),
               ('001', 'O', '00000171', 1, 1, '001', '000709', '00', 'UN', 1, 30, 30, 'A', 'N', 'F', '1', '001', 0, 1),
               ('001', 'O', '00000172', 1, 1, '001', '000701', '00', 'UN', 2, 1.25, 1.25, 'E', 'N', 'F', '1', '001', 0, 1),
               ('001', 'O', '00000173', 1, 1, '001', '000702', '00', 'UN', 4, 0.35, 0.35, 'A', 'N', 'F', '1', '001', 0, 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ivo (filvol, sequen, filped, tipped, numped, numite, contem, flgest, seqvol)
        VALUES ('001', '      9173', '001', 'O', '00000173', 1, 4, 'P', '0000000001')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, filcli, codcli, dathor, flgest)
        VALUES ('001', '0000000170', '001', '01', '   170', '001', '000100', localtimestamp(0), 'A')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov)
        VALUES ('001', '0000000170', 1, '001', '000701', '00', 'UN', 3, 1.25),
               ('001', '0000000170', 2, '001', '000703', '00', 'MT', 2.5, 4.9)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ped (codfil, numped, datped, filfor, codfor, flgest)
        VALUES ('001', '00000170', localtimestamp(0), '001', '     0', 'A')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ipe (codfil, numped, numite, flgest, filmat, codmat, codcor, codtam, qtdite, vlruni)
        VALUES ('001', '00000170', 1, 'A', '001', '000702', '00', 'UN', 20, 0.333),
               ('001', '00000170', 2, 'A', '001', '000701', '00', 'UN', 6, 1.25)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_usu (filusu, codusu, apeusu, codext, nomusu, csenha, permis, nivusu, cfgini, signat)
        VALUES ('001', '000170', 'SEPARA', '0000000170', 'Separador do Estoque', upper(md5('Separa70')),
                repeat('N', 82) || 'S' || repeat('N', 92) || 'S' || repeat('N', 824), 2, 'F', 2),
               ('001', '000171', 'CONFERE', '0000000171', 'Chefe do Estoque', upper(md5('Confere71')),
                repeat('N', 82) || 'S' || repeat('N', 347) || 'S' || repeat('N', 569), 1, 'F', 2)
        ON CONFLICT DO NOTHING;
    -- the goods' bar codes, and DAV O 00000174 with two rows of one product (2 and 3 units)
    INSERT INTO kv_ean (codean, filmat, codmat, codcor, codtam) VALUES
        ('7891700000701', '001', '000701', '00', 'UN'), ('7891700000702', '001', '000702', '00', 'UN'),
        ('7891700000703', '001', '000703', '00', 'MT')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, ped_em, flgest, vlrtot, vlrfre, vlrdes, filpgt, codpgt,
                        tipent, filven, codven, filusu, codusu, filpre, codpre, predav, signat)
        VALUES ('001', 'O', '00000174', '001', '000100', localtimestamp(0), 'A', 6.25, 0, 0, '001', '000001', '1',
                '001', '000010', '001', '000011', '001', 1, 'D', 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, vlrent,
                        flgest, promoc, flgenc, tipent, filres, codmul, signat)
        VALUES ('001', 'O', '00000174', 1, 1, '001', '000701', '00', 'UN', 2, 1.25, 1.25, 'A', 'N', 'F', '1', '001', 0, 1),
               ('001', 'O', '00000174', 2, 2, '001', '000701', '00', 'UN', 3, 1.25, 1.25, 'A', 'N', 'F', '1', '001', 0, 1)
        ON CONFLICT DO NOTHING;
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_separacao();
\endif
