-- Demo rows of the DAV screen's stock checks, lot frame and similar products (db/86_dav_estoque.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_estoque() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows (called by 99_demo_dav_estoque.sql; the tests call it themselves after carrega_demo_vendalo() and
-- carrega_demo_dav()): branch 004, whose name holds a double quote; the paint ESM in three colours with stock at
-- branches 001 and 002, the first colour with two similar products; the cement CPL with lots (one with stock at
-- two locations, one with none, one inactive) of the supplier 000400; the kit KPT of two ESM colours; the mortar ACI
-- sold by the bag SC and the bale FD of 10 bags, whose batch sits on the bag that keeps the stock.
CREATE OR REPLACE FUNCTION carrega_demo_dav_estoque() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('004', 'Loja "Praia"', 'T', 'RJ')
        ON CONFLICT DO NOTHING;
    INSERT INTO td_mul (codtab, desmul, mulati) VALUES (0, 'Loja', 'T'), (1, 'Depósito', 'T') ON CONFLICT DO NOTHING;

    INSERT INTO kv_pro (filmat, codmat, desmat, espmat, refbas, tippro, pesbru, pesliq, fatcon, usalot, montar,
                        valest, signat) VALUES
        ('001', '000700', 'Esmalte Sintético', '900 ml', 'ESM', 0, 1, 0.9, 1, 'F', 'F', 'T', 2),
        ('001', '000710', 'Cimento Portland', '50 kg', 'CPL', 0, 50, 50, 1, 'T', 'F', 'T', 2),
        ('001', '000720', 'Kit Esmalte', 'Duas cores', 'KPT', 0, 2, 1.8, 1, 'F', 'F', 'T', 2),
        ('001', '000730', 'Esmalte Base Água', '900 ml', 'EBA', 0, 1, 0.9, 1, 'F', 'F', 'T', 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, itediv, itesub, precov) VALUES
        ('001', '000700', 'AZ', 'UN', 'ESM-AZ', 'Azul', 'Unidade', 39.9),
        ('001', '000700', 'VM', 'UN', 'ESM-VM', 'Vermelho', 'Unidade', 39.9),
        ('001', '000700', 'BR', 'UN', 'ESM-BR', 'Branco', 'Unidade', 35.5),
        ('001', '000710', '00', 'UN', 'CPL-50', NULL, NULL, 32),
        ('001', '000720', '00', 'UN', 'KPT-01', NULL, NULL, 75),
        ('001', '000730', 'AZ', 'UN', 'EBA-AZ', 'Azul', 'Unidade', 45),
        ('001', '000730', 'BR', 'UN', 'EBA-BR', 'Branco', 'Unidade', 44)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv) VALUES
        ('001', '001', '000700', 'AZ', 'UN', 0, 10, 0), ('001', '001', '000700', 'VM', 'UN', 0, 5, 1),
        ('001', '001', '000700', 'BR', 'UN', 0, 2.5, 0), ('001', '001', '000700', 'AZ', 'UN', 1, 100, 0),
        ('002', '001', '000700', 'AZ', 'UN', 0, 1, 0), ('002', '001', '000700', 'VM', 'UN', 0, 2, 0),
        ('002', '001', '000700', 'BR', 'UN', 0, 3, 0), ('004', '001', '000700', 'BR', 'UN', 0, 7, 0),
        ('001', '001', '000720', '00', 'UN', 0, 0, 0)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_kit (filmat, codmat, codcor, codtam, sequen, filite, codite, corite, tamite, qtdite) VALUES
        ('001', '000720', '00', 'UN', 1, '001', '000700', 'AZ', 'UN', 2),
        ('001', '000720', '00', 'UN', 2, '001', '000700', 'VM', 'UN', 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_sim (filmat, codmat, codcor, codtam, filsim, codsim, corsim, tamsim) VALUES
        ('001', '000700', 'AZ', 'UN', '001', '000730', 'AZ', 'UN'),
        ('001', '000700', 'AZ', 'UN', '001', '000730', 'BR', 'UN'),
        ('001', '000730', 'BR', 'UN', '001', '000700', 'BR', 'UN')
        ON CONFLICT DO NOTHING;

    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, flgtip, signat) VALUES
        ('001', '000400', 'Cimentos do Vale', 'Vale Cimentos', 1, 2),
        ('001', '000401', 'Argamassas do Sul', 'Sul Argamassas', 1, 2) ON CONFLICT DO NOTHING;
    INSERT INTO kv_rel (filpar, codpar, tippar) VALUES ('001', '000400', 'F'), ('001', '000401', 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, datval, lotati, flgpon, peraba,
                        filfor, codfor, tonali, tamanh) VALUES
        ('001', '       901', '001', '000710', '00', 'UN', 'L2026-A', TIMESTAMP '2027-03-31 00:00:00', 'T', 'F', 8,
         '001', '000400', 'Cinza', '50 kg'),
        ('001', '       902', '001', '000710', '00', 'UN', 'L2026-B', TIMESTAMP '2027-05-31 00:00:00', 'T', 'T', NULL,
         '001', '000400', 'Cinza claro', '50 kg'),
        ('001', '       903', '001', '000710', '00', 'UN', 'L2025-Z', TIMESTAMP '2026-01-31 00:00:00', 'F', 'F', NULL,
         '001', '000400', NULL, NULL),
        ('001', '       904', '001', '000710', '00', 'UN', 'L2026-A', TIMESTAMP '2027-04-30 00:00:00', 'T', 'F', 3,
         '001', '000401', 'Cinza', '50 kg'),
        ('001', '       905', '001', '000710', '00', 'UN', 'L2026-C', TIMESTAMP '2027-08-31 00:00:00', 'T', 'F', NULL,
         '001', '000401', 'Cinza escuro', '50 kg')
        ON CONFLICT DO NOTHING;
    -- the batch 905 came in by the purchase invoice NF 1 4455
    INSERT INTO kv_com (codfil, sequen, codser, subser, numnot, datent, datope, flgest, filfor, codfor)
    VALUES ('001', 'LT00000001', 'NF', '  1', '     4455', trunc(agora()) - 20, trunc(agora()) - 20, 'F', '001',
            '000401') ON CONFLICT DO NOTHING;
    INSERT INTO kv_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov, fillot, seqlot)
    VALUES ('001', 'LT00000001', 1, '001', '000710', '00', 'UN', 7, 210, 'N', '001', '       905')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_slt (codfil, fillot, seqlot, codmul, qtdest, reserv) VALUES
        ('001', '001', '       901', 0, 12, 2), ('001', '001', '       901', 1, 30, 0),
        ('002', '001', '       901', 0, 0, 0), ('001', '001', '       902', 0, 0, 0),
        ('001', '001', '       903', 0, 40, 0), ('001', '001', '       904', 0, 5, 0),
        ('002', '001', '       905', 0, 7, 1)
        ON CONFLICT DO NOTHING;

    -- a packaged size: the bale FD holds no stock of its own, its batch is the bag's
    INSERT INTO td_gra (codtab, nomgra, graati, codsub) VALUES (12, 'Argamassas', 'T', 12) ON CONFLICT DO NOTHING;
    INSERT INTO kv_sub (codsub, codite, nomite, ordsub, fatcon)
    VALUES (12, 'SC', 'Saco 20 kg', 1, 1), (12, 'FD', 'Fardo 10 sacos', 2, 10) ON CONFLICT DO NOTHING;
    INSERT INTO td_sub (codtab, nomsub, codsal) VALUES (12, 'Argamassas', 'SC') ON CONFLICT DO NOTHING;
    INSERT INTO kv_pro (filmat, codmat, desmat, espmat, refbas, tippro, pesbru, pesliq, fatcon, usalot, montar,
                        valest, signat, codgra) VALUES
        ('001', '000711', 'Argamassa Colante', 'AC-II', 'ACI', 0, 20, 20, 1, 'T', 'F', 'T', 2, 12)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, itediv, itesub, precov) VALUES
        ('001', '000711', '00', 'SC', 'ACI-SC', NULL, 'Saco 20 kg', 24),
        ('001', '000711', '00', 'FD', 'ACI-FD', NULL, 'Fardo 10 sacos', 230)
        ON CONFLICT DO NOTHING;
    -- the cement and the mortar in the price table 1 of branch 001
    INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, sequen) VALUES
        ('001', 1, '001', '000710', '00', 'UN', 32, '710'), ('001', 1, '001', '000711', '00', 'SC', 24, '711'),
        ('001', 1, '001', '000711', '00', 'FD', 230, '712')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, datval, lotati, flgpon, peraba,
                        filfor, codfor, tonali, tamanh) VALUES
        ('001', '       906', '001', '000711', '00', 'SC', 'AC-0426', TIMESTAMP '2027-04-30 00:00:00', 'T', 'F', NULL,
         '001', '000401', NULL, '20 kg')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_slt (codfil, fillot, seqlot, codmul, qtdest, reserv) VALUES ('001', '001', '       906', 0, 60, 0)
        ON CONFLICT DO NOTHING;
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_estoque();
\endif
