-- Demo rows of the DAV movement screen and the online-shop sales control (db/89_movimentacao_dav.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_movimentacao_dav() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows of both screens, branch 001:
--   DAV O 00000181  open, 50 down payment and 3 instalments, item 1 (priced 90 against 100) to an address of region
--                   1 and sold in sale 0000001810, returned in 0000001811; item 2 to an address of region 2,
--                   separated in delivery list 001/0000000181 (item 1 too, through the sale)
--   DAV O 00000182  sold, no down payment
--   DAV O 00000183  online shop, "T" payment under analysis, two receipt rows (cards)
--   DAV O 00000184  online shop, "P" payment approved
--   DAV O 00000185  online shop, "E" product sent, with its tracking code
CREATE OR REPLACE FUNCTION carrega_demo_movimentacao_dav() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'Loja Centro', 'T', 'SP') ON CONFLICT DO NOTHING;
    INSERT INTO td_reg (codtab, regiao, regati) VALUES (1, 'Centro', 'T'), (2, 'Litoral', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO td_nat (codtab, nature, natati, tribut, tipnat, natden, natfor, financ, lanven, movest) VALUES
        (51, 'Venda de mercadoria', 'T', 'T', 'V', 5102, 6102, 'T', 'T', 'T'),
        (53, 'Devolução de venda', 'T', 'T', 'D', 1202, 2202, 'F', 'T', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_usu (filusu, codusu, apeusu, nomusu, signat) VALUES
        ('001', '000001', 'GERENTE', 'Gerente da Loja', 2),
        ('001', '000181', 'TERESA', 'Teresa Vendedora', 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt) VALUES ('001', '000181', 'Entrada + 3 vezes', 'E+3')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, flgtip, signat) VALUES
        ('001', '   181', 'Renata', 'Moreira', 0, 2),
        ('001', '   182', 'Transportes Rápidos', 'Rápidos', 1, 2),
        ('001', '   183', 'Caio', 'Motorista', 0, 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_rel (filpar, codpar, tippar) VALUES ('001', '   182', 'T'), ('001', '   183', 'O')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_end (filcli, codcli, filend, numend, endere, numero, bairro, sigest, regiao, signat) VALUES
        ('001', '   181', '001', 1, 'Rua Direita', '10', 'Centro', 'SP', 1, 0),
        ('001', '   181', '001', 2, 'Avenida da Praia', '200', 'Gonzaga', 'SP', 2, 0)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_pro (filmat, codmat, desmat, espmat, refbas, tippro, fatcon, usalot, montar) VALUES
        ('001', '000181', 'Tinta Acrílica', 'Branco 18 l', 'TA181', 0, 1, 'F', 'F'),
        ('001', '000182', 'Rolo de Lã', '23 cm', 'RL182', 0, 1, 'F', 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, pesbru, volume) VALUES
        ('001', '000181', '00', 'UN', 'TA181', 20, 0.025),
        ('001', '000182', '00', 'UN', 'RL182', 0.3, 0.002)
        ON CONFLICT DO NOTHING;

    INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, ped_em, datent, flgest, vlrtot, vlrfre, vlrdes, filpgt,
                        codpgt, tipent, filven, codven, filusu, codusu, filpre, codpre, predav, sinal, qtdpar, vlrpar,
                        filent, nument, flgeco, enveco, codras, datenv, przent, codsve, signat)
    SELECT '001', 'O', d.numped, '001', '   181', d.ped_em, d.ped_em + interval '3 days', d.flgest, d.vlrtot, 0, 0,
           '001', '000181', '1', '001', '000181', '001', '000001', '001', 1, 'D', d.sinal, d.qtdpar, d.vlrpar, '001', 1,
           d.flgeco, d.enveco, d.codras, d.datenv, d.przent, d.codsve, 1
      FROM (VALUES
        ('00000181', TIMESTAMP '2026-03-20 10:00:00', 'A', 200::numeric, 50::numeric, 3, 50::numeric, NULL, NULL, NULL,
         NULL::timestamp, NULL, NULL::integer),
        ('00000182', TIMESTAMP '2026-03-21 11:00:00', 'E', 60, 0, 1, 60, NULL, NULL, NULL, NULL, NULL, NULL),
        ('00000183', TIMESTAMP '2026-03-22 09:00:00', 'A', 100, 0, 2, 50, 'T', 'T', NULL, NULL, NULL, NULL),
        ('00000184', TIMESTAMP '2026-03-22 14:00:00', 'A', 100, 0, 1, 100, 'P', 'T', NULL, NULL, NULL, NULL),
        ('00000185', TIMESTAMP '2026-03-23 16:00:00', 'A', 100, 0, 1, 100, 'E', 'F', 'BR123456789BR',
         TIMESTAMP '2026-03-24 08:00:00', '5', 4014)
      ) AS d (numped, ped_em, flgest, vlrtot, sinal, qtdpar, vlrpar, flgeco, enveco, codras, datenv, przent, codsve)
        ON CONFLICT DO NOTHING;
    -- VLRCUS: the line total the DAV screen stores
    INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, vlrent,
                        vlrcus, flgest, promoc, flgenc, tipent, filres, codmul, filend, numend, filive, seqive, numive,
                        signat)
    SELECT '001', 'O', i.numped, i.numite, i.numite, '001', i.codmat, '00', 'UN', i.qtdite, i.vlrite, i.vlrent,
           round(i.qtdite * i.vlrite, 2), i.flgest, 'F', 'F', '1', '001', 0, '001', i.numend, i.filive, i.seqive, i.numive, 1
      FROM (VALUES
        ('00000181', 1, '000181', 2::numeric, 90::numeric, 100::numeric, 'E', 1, '001', '0000001810', 1),
        ('00000181', 2, '000182', 1, 20, 20, 'A', 2, NULL, NULL, NULL),
        ('00000182', 1, '000182', 3, 20, 20, 'E', 1, NULL, NULL, NULL),
        ('00000183', 1, '000181', 1, 100, 100, 'A', 1, NULL, NULL, NULL),
        ('00000184', 1, '000181', 1, 100, 100, 'A', 1, NULL, NULL, NULL),
        ('00000185', 1, '000181', 1, 100, 100, 'A', 1, NULL, NULL, NULL)
      ) AS i (numped, numite, codmat, qtdite, vlrite, vlrent, flgest, numend, filive, seqive, numive)
        ON CONFLICT DO NOTHING;
    -- DAV 182 as the print's full case: a discount, a service under its item, an additional service and two sellers
    UPDATE kv_orc SET vlrdes = -5 WHERE codfil = '001' AND tipped = 'O' AND numped = '00000182' AND vlrdes = 0;
    INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, vlrent,
                        vlrcus, flgest, serite, signat)
    VALUES ('001', 'O', '00000182', 2, 2, '001', '000181', '00', 'UN', 1, 6, 6, 6, 'E', '1', 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO td_sad (codtab, dessad) VALUES (181, 'Garantia estendida') ON CONFLICT DO NOTHING;
    INSERT INTO kv_sav (codfil, sequen, filped, tipped, numped, numite, codsad, valsad, tipval, valida, numser,
                        somtot)
    VALUES ('001', '0000000182', '001', 'O', '00000182', 1, 181, 9, 2, 12, 'SN-182', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO kv_vdd (codfil, sequen, filped, tipped, numped, filusu, codusu)
    SELECT '001', s.seq, '001', 'O', '00000182', '001', s.usu
      FROM (VALUES ('     18201', '000181'), ('     18202', '000001')) AS s (seq, usu)
        ON CONFLICT DO NOTHING;
    -- the DAVs' products in their price table, which the DAV's item statement (and so its print) reads
    INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, flgest)
    SELECT orc.filpre, orc.codpre, ior.filmat, ior.codmat, ior.codcor, ior.codtam, max(ior.vlrent), 'T'
      FROM kv_ior ior
      JOIN kv_orc orc ON orc.codfil = ior.codfil AND orc.tipped = ior.tipped AND orc.numped = ior.numped
     WHERE ior.numped BETWEEN '00000181' AND '00000185'
     GROUP BY orc.filpre, orc.codpre, ior.filmat, ior.codmat, ior.codcor, ior.codtam
        ON CONFLICT DO NOTHING;

    INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, filusu, codusu, filven, codven, filpgt,
                        codpgt, filcli, codcli, codnat, ufloja, vlrnot, vlrliq, descon, flgest, signat)
    VALUES ('001', '0000001810', '001', '1', '001810', 1, TIMESTAMP '2026-03-20 10:30:00', '001', '000001', '001',
            '000181', '001', '000181', '001', '   181', 51, 'T', 180, 180, 20, 'Q', 1),
           ('001', '0000001811', '001', '1', '001811', 1, TIMESTAMP '2026-03-25 09:00:00', '001', '000001', '001',
            '000181', '001', '000181', '001', '   181', 53, 'T', 90, 90, 0, 'Q', 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitkit, sitmov, tip001,
                        lanest, filori, numori, iteori)
    VALUES ('001', '0000001810', 1, '001', '000181', '00', 'UN', 2, 180, '2', 'N', 'M', 'S', NULL, NULL, NULL),
           ('001', '0000001811', 1, '001', '000181', '00', 'UN', -1, -90, '2', 'N', 'M', 'S', '001', '0000001810', 1)
        ON CONFLICT DO NOTHING;

    INSERT INTO kv_rom (codfil, sequen, datrom, placas, flgest, vlrfre, observ, datope, filusu, codusu, filtra, codtra,
                        filmot, codmot)
    VALUES ('001', '0000000181', TIMESTAMP '2026-03-26 07:00:00', 'KVL1A81', 'A', 35, 'Entregar pela manhã',
            TIMESTAMP '2026-03-26 07:00:00', '001', '000001', '001', '   182', '001', '   183')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ivo (filvol, sequen, filrom, seqrom, filped, tipped, numped, numite, flgest, contem, qtdsep,
                        qtdfal, filive, seqive, numive)
    VALUES ('001', '      9181', '001', '0000000181', NULL, NULL, NULL, NULL, 'P', 2, 2, 0, '001', '0000001810', 1),
           ('001', '      9182', '001', '0000000181', '001', 'O', '00000181', 2, 'A', 0, NULL, 0, NULL, NULL, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_iro (codfil, sequen, filvol, seqivo, entreg, filcli, codcli, datope)
    VALUES ('001', '0000000181', '001', '      9181', 'E', '001', '   181', TIMESTAMP '2026-03-26 11:00:00')
        ON CONFLICT DO NOTHING;

    INSERT INTO kv_rdv (codfil, tipped, numped, tiprdv, numdoc, datven, datemi, vlrdoc, qtdpar, numaut, numcar, id_trn)
    VALUES ('001', 'O', '00000183', 'A', 'PED-183-1', TIMESTAMP '2026-04-22 00:00:00', TIMESTAMP '2026-03-22 09:01:00',
            50, 1, 1831, '4111111111111111', 'NSU1831'),
           ('001', 'O', '00000183', 'A', 'PED-183-2', TIMESTAMP '2026-05-22 00:00:00', TIMESTAMP '2026-03-22 09:02:00',
            50, 1, 1832, '5555666677778888', 'NSU1832'),
           ('001', 'O', '00000184', 'B', 'PED-184', TIMESTAMP '2026-04-22 00:00:00', TIMESTAMP '2026-03-22 14:01:00',
            100, 1, 1840, '4000123412341234', 'NSU1840');
END;
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_movimentacao_dav();
\endif
