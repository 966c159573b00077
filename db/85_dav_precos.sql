-- Demo rows of the DAV's item pricing: a second price table that asks for the total quantity, an IPI rate,
-- a promotion with a quota, one with a minimum quantity, one of a single plan on a product whose CODMAT holds
-- an apostrophe, the sale and return natures the quota count reads, and two DAVs with those products.

SET search_path = public, dialeto, oracle, pg_catalog;

CREATE FUNCTION carrega_demo_precos()
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    hoje timestamp := date_trunc('day', localtimestamp);
BEGIN
    INSERT INTO kv_tpr (codfil, codpre, despre, varejo, signat) VALUES ('001', 1, 'Varejo', 2, 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_tpr (codfil, codpre, despre, varejo, categ2, signat, totqtd)
        VALUES ('001', 4, 'Obras', 2, 3, 2, 'T') ON CONFLICT DO NOTHING;
    INSERT INTO td_ipi (codtab, resipi, ipiati) VALUES (10, 10, 'T') ON CONFLICT DO NOTHING;
    INSERT INTO td_nat (codtab, nature, natati, tribut, tipnat, natden, lanven, movest)
        VALUES (71, 'Venda em promoção', 'T', 'T', 'V', 5405, 'T', 'T'),
               (72, 'Devolução de venda', 'T', 'T', 'D', 1202, 'F', 'T')
        ON CONFLICT DO NOTHING;

    -- Units of sale, package and application (shown by the pharmacy panel of the DAV screen).
    INSERT INTO td_med (codtab, unimed, medati, desmed)
        VALUES (911, 'UN', 'T', 'Unidade'), (912, 'SC', 'T', 'Saco'), (913, 'KG', 'T', 'Quilograma'),
               (914, 'FL', 'T', 'Folha')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_pro (filmat, codmat, desmat, descri, refbas, tippro, pesbru, pesliq, fatcon, usalot, montar, codipi,
                        unidad, qtdemb, uniemb, uniapl, conapl)
        VALUES ('001', '000040', 'Massa Corrida 25kg', 'Massa Corrida 25kg', 'MC25', 0, 25, 25, 1, 'F', 'F', 10,
                912, 25, 913, 913, 1),
               ('001', '000050', 'Lixa 120', 'Lixa 120', 'LX120', 0, 0.01, 0.01, 1, 'F', 'F', NULL, 911, 1, 914, 914, 1),
               ('001', 'D''AGU', 'Rolo D''Água', 'Rolo D''Água', 'RDA', 0, 0.3, 0.3, 1, 'F', 'F', NULL, 911, 1, 911, 911,
                1)
        ON CONFLICT DO NOTHING;
    -- each cell keeps its retail price, the one of table 1 below, as the back office writes it
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, precov) VALUES
        ('001', '000040', '00', 'UN', 'MC25', 100), ('001', '000050', '00', 'UN', 'LX120', 10),
        ('001', 'D''AGU', '00', 'UN', 'RDA''9', 50)
        ON CONFLICT DO NOTHING;
    -- Table 1 prices every product, table 4 all but the sandpaper; the sandpaper may be sold 5 % below its price.
    INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, sequen, deside, desmax) VALUES
        ('001', 1, '001', '000040', '00', 'UN', 100, '401', 10, NULL),
        ('001', 1, '001', '000050', '00', 'UN', 10, '501', NULL, 5),
        ('001', 1, '001', 'D''AGU', '00', 'UN', 50, '601', NULL, NULL),
        ('001', 4, '001', '000040', '00', 'UN', 90, '404', NULL, NULL),
        ('001', 4, '001', 'D''AGU', '00', 'UN', 40, '604', NULL, NULL)
        ON CONFLICT DO NOTHING;
    -- The quota promotion of the putty, the sandpaper's from 5 units, the roller's for the plan 000010.
    INSERT INTO kv_cpm (codfil, sequen, filmat, codmat, codcor, codtam, filpgt, codpgt, datini, datfim, precpm,
                        filpre, seqpre, qtdcpm, qtdmin)
        VALUES ('001', '40', '001', '000040', '00', 'UN', NULL, NULL, hoje - interval '5 days',
                hoje + interval '5 days', 80, '001', '401', 10, NULL),
               ('001', '50', '001', '000050', '00', 'UN', NULL, NULL, hoje - interval '5 days',
                hoje + interval '5 days', 8, '001', '501', NULL, 5),
               ('001', '60', '001', 'D''AGU', '00', 'UN', '001', '000010', hoje - interval '5 days',
                hoje + interval '5 days', 45, '001', '601', NULL, NULL)
        ON CONFLICT DO NOTHING;

    -- 00000030: the putty, the sandpaper and the roller; 00000031: the sandpaper twice.
    INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, ped_em, flgest, filpgt, codpgt, tipent, filven,
                        codven, filusu, codusu, filpre, codpre, predav, signat)
    SELECT '001', 'O', d.numped, '001', '000100', localtimestamp(0), 'A', '001', '000001', '1', '001', '000010', '001',
           '000011', '001', 1, 'D', 4
      FROM (VALUES ('00000030'), ('00000031')) AS d (numped)
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, vlrent,
                        vlrcus, flgest, promoc, flgenc, tipent, filres, codmul, signat, datinc)
    SELECT '001', 'O', i.numped, i.numite, i.numite, '001', i.codmat, '00', 'UN', i.qtdite, i.vlrite, i.vlrite,
           i.qtdite * i.vlrite, 'A', 'N', 'F', '1', '001', 0, 1, localtimestamp(0)
      FROM (VALUES ('00000030', 1, '000040', 2, 100), ('00000030', 2, '000050', 3, 10),
                   ('00000030', 3, 'D''AGU', 1, 50), ('00000031', 1, '000050', 3, 10),
                   ('00000031', 2, '000050', 3, 10)) AS i (numped, numite, codmat, qtdite, vlrite)
    ON CONFLICT DO NOTHING;
END;
$$;
