-- Demo DAVs of the DAV search dialog (db/89_dav_pesquisa.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_pesquisa_dav() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- The DAV search dialog: demo DAVs of branch 001 in March 2026, one in every situation, kind and approval the
-- dialog filters by (the KV_ORC indexes it searches with are beside the table).
CREATE OR REPLACE FUNCTION carrega_demo_pesquisa_dav() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'Loja Centro', 'T', 'SP') ON CONFLICT DO NOTHING;
    INSERT INTO td_ctr (codtab, desctr, ctrati) VALUES (1, 'Varejo', 'T'), (2, 'Atacado', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO td_sit (codtab, dessit) VALUES (1, 'Aberta'), (2, 'Encerrada') ON CONFLICT DO NOTHING;
    INSERT INTO td_apr (codtab, desapr, aprova, apraati) VALUES
        (1, 'Crédito aprovado pela gerência', 'A', 'T'),
        (2, 'Cadastro incompleto', 'R', 'T'),
        (3, 'Restrição no cadastro', 'R', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_dom (codarq, nomcpo, codchr, desdom) VALUES
        ('ORC', 'TIPENT', '1', 'Entrega Direta'),
        ('ORC', 'TIPENT', '6', 'Não Entrega (Apenas Orçamento)'),
        ('IOR', 'FLGEST', 'A', 'Em aberto'),
        ('IOR', 'FLGEST', 'C', 'Cancelado'),
        ('IOR', 'FLGEST', 'E', 'Vendido'),
        ('IOR', 'FLGEST', 'O', 'Concluído')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_usu (filusu, codusu, apeusu, nomusu, signat, codctr) VALUES
        ('001', '090', 'PEDRO', 'Pedro Vendedor', 2, 1),
        ('001', '000091', 'LUIZA', 'Luiza Atacadista', 2, 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, flgtip, signat) VALUES
        ('001', '   900', 'Bruno', 'Pesquisa', 0, 2),
        ('001', '   901', 'Carla', NULL, 0, 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_pro (filmat, codmat, desmat, espmat, refbas, tippro, fatcon, usalot, montar) VALUES
        ('001', '000900', 'Lixa Pesquisa', 'Grão 120', 'LX900', 0, 1, 'F', 'F'),
        ('001', '000901', 'Massa Corrida', NULL, 'MC901', 0, 1, 'F', 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, itediv, itesub) VALUES
        ('001', '000900', '00', 'UN', 'LX900', 'GRAO', 'FINO'),
        ('001', '000901', '00', 'UN', 'MC901', NULL, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_tin (codfil, sequen, desmat, espmat, flgest) VALUES ('001', '900', 'Azul Sereno', 'Fosco', 'A')
        ON CONFLICT DO NOTHING;

    INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, ped_em, datent, flgest, vlrtot, tipent, filven, codven,
                        aprova, chvapr, aprcli, numblo, numres, comand, predav, placas, qtd_km, flgbon, signat)
    SELECT '001', d.tipped, d.numped, '001', d.codcli, d.ped_em, d.ped_em + interval '2 days', d.flgest, d.vlrtot,
           d.tipent, '001', d.codven, d.aprova, d.chvapr, d.aprcli, d.numblo, d.numres, d.comand,
           CASE WHEN d.tipped = 'P' THEN 'P' ELSE 'D' END, d.placas, d.qtd_km, d.flgbon, 1
      FROM (VALUES
        ('O', '00000901', '   900', TIMESTAMP '2026-03-10 10:00:00', 'A', 150.5, '1', '090', NULL, NULL::integer, 'A',
         NULL, NULL, 'F', 'ABC1D23', 1500::numeric, 'F'),
        ('O', '00000902', '   900', TIMESTAMP '2026-03-11 09:00:00', 'C', 80, '1', '090', NULL, NULL, 'A', NULL, NULL,
         'F', NULL, NULL, 'F'),
        ('O', '00000903', '   901', TIMESTAMP '2026-03-12 11:00:00', 'E', 300, '1', '000091',
         NULL, NULL, '1', NULL, NULL, 'F', NULL, NULL, 'F'),
        ('O', '00000904', '   901', TIMESTAMP '2026-03-12 15:00:00', 'O', 45, '1', '000091',
         NULL, NULL, '2', NULL, NULL, 'F', NULL, NULL, 'F'),
        ('O', '00000905', '   901', TIMESTAMP '2026-03-15 23:59:59.5', 'A', 60, '1', '000091',
         NULL, NULL, 'A', NULL, 'R77', 'F', NULL, NULL, 'F'),
        ('O', '00000906', '   900', TIMESTAMP '2026-03-13 08:00:00', 'A', 500, '6', '090', 'E', NULL, 'A', NULL, NULL,
         'F', NULL, NULL, 'F'),
        ('O', '00000907', '   900', TIMESTAMP '2026-03-13 08:30:00', 'A', 700, '1', '090', 'E', NULL, 'A', NULL, NULL,
         'F', NULL, NULL, 'F'),
        ('O', '00000908', '   901', TIMESTAMP '2026-03-14 10:00:00', 'A', 90, '1', '000091',
         NULL, NULL, 'A', '00001234', NULL, 'F', NULL, NULL, 'F'),
        ('P', '00000909', '   901', TIMESTAMP '2026-03-14 12:00:00', 'A', 35, '1', '000091',
         NULL, NULL, 'A', NULL, NULL, 'T', NULL, NULL, 'F'),
        ('S', '00000910', '   900', TIMESTAMP '2026-03-14 14:00:00', 'A', 250, '1', '090', NULL, NULL, 'A', NULL, NULL,
         'F', NULL, NULL, 'F'),
        ('S', '00000911', '   900', TIMESTAMP '2026-03-14 16:00:00', 'A', 120, '1', '090', NULL, NULL, 'A', NULL, NULL,
         'F', NULL, NULL, 'F'),
        ('O', '00000912', '   901', TIMESTAMP '2026-03-09 17:00:00', 'A', 410, '1', '000091', 'A', 1, 'A', NULL, NULL,
         'F', NULL, NULL, 'T'))
        AS d (tipped, numped, codcli, ped_em, flgest, vlrtot, tipent, codven, aprova, chvapr, aprcli, numblo, numres,
              comand, placas, qtd_km, flgbon)
    ON CONFLICT DO NOTHING;

    INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrite, flgest, signat)
    SELECT '001', i.tipped, i.numped, i.numite, '001', i.codmat, '00', 'UN', i.qtdite, i.vlrite, i.flgest, 1
      FROM (VALUES ('O', '00000901', 1, '000900', 2::numeric, 50.25::numeric, 'A'),
                   ('O', '00000901', 2, '000901', 1, 50, 'C'),
                   ('O', '00000902', 1, '000901', 1, 80, 'C'),
                   ('O', '00000903', 1, '000900', 6, 50, 'E'),
                   ('O', '00000904', 1, '000901', 1, 45, 'O'),
                   ('O', '00000905', 1, '000900', 1, 60, 'A'),
                   ('O', '00000906', 1, '000900', 10, 50, 'A'),
                   ('O', '00000907', 1, '000901', 14, 50, 'A'),
                   ('O', '00000908', 1, '000900', 1, 90, 'A'),
                   ('P', '00000909', 1, '000901', 1, 35, 'A'),
                   ('S', '00000910', 1, '000900', 5, 50, 'A'),
                   ('S', '00000911', 1, '000900', 2, 60, 'A'),
                   ('O', '00000912', 1, '000901', 1, 410, 'A'))
        AS i (tipped, numped, numite, codmat, qtdite, vlrite, flgest)
    ON CONFLICT DO NOTHING;
    -- the task of the DAV-OS item, and the tint formula of the bonus DAV's item
    INSERT INTO kv_wor (codfil, sequen, destar, filped, tipped, numped, iteped, flgsit, filcli, codcli)
        VALUES ('001', '0000000900', 'Lixamento', '001', 'S', '00000910', 1, 1, '001', '   900')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_bsc (codfil, id, filped, tipped, numped, iteped, flgest, filtin, seqtin)
        VALUES ('001', 9001, '001', 'O', '00000912', 1, 'A', '001', '900')
        ON CONFLICT DO NOTHING;
END;
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_pesquisa_dav();
\endif
