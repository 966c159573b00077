-- Demo rows of the customer history (db/89_historico_parceiro.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_historico_parceiro() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows of the customer history: the customer 001/"    48" with sales in every state (an open one with an
-- open instalment, a settled one, a cancelled one, an open one whose open instalment was paid by card), a cheque,
-- a DAV, a mail with two attachments, a registration change with its access register and a debt; and the two branches
-- of a company with debts.
CREATE OR REPLACE FUNCTION carrega_demo_historico_parceiro() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_fil (codfil, nomfil) VALUES ('001', 'Matriz') ON CONFLICT DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, numdoc)
    VALUES ('001', '    48', 'JOANA', 'PEREIRA', '86288366757') ON CONFLICT DO NOTHING;
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt) VALUES ('001', '004801', 'Crediário em 2 vezes', 'CRED 2X')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, dathor, vlrliq, vlrnot, flgest, filcli, codcli,
                        filpgt, codpgt, filusu, codusu)
    VALUES ('001', '0000048001', '001', 'D1', '  4801', TIMESTAMP '2026-11-03 10:15:00', 240, 240, 'A', '001',
            '    48', '001', '004801', '001', '000001'),
           ('001', '0000048002', '001', 'D1', '  4802', TIMESTAMP '2026-11-10 16:40:00', 99.90, 99.90, 'Q', '001',
            '    48', NULL, NULL, '001', '000001'),
           ('001', '0000048003', '001', 'D1', '  4803', TIMESTAMP '2026-11-18 09:05:00', 35, 35, 'C', '001',
            '    48', NULL, NULL, '001', '000001'),
           ('001', '0000048004', '001', 'D1', '  4804', TIMESTAMP '2026-12-01 11:30:00', 180, 180, 'A', '001',
            '    48', '001', '004801', '001', '000001');
    INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, vlrpgt, datven, pagame, cartao, filusu,
                        codusu)
    VALUES ('001', '0000048001', 1, ' 0', 'P', 120, 120, TIMESTAMP '2026-12-03', TIMESTAMP '2026-12-02', NULL,
            '001', '000001'),
           ('001', '0000048001', 2, ' 0', 'A', 120, NULL, TIMESTAMP '2027-01-03', NULL, NULL, '001', '000001'),
           ('001', '0000048002', 1, ' 0', 'P', 99.90, 99.90, TIMESTAMP '2026-11-10', TIMESTAMP '2026-11-10', NULL,
            '001', '000001'),
           ('001', '0000048004', 1, ' 0', 'A', 180, NULL, TIMESTAMP '2027-01-01', NULL, 1, '001', '000001');
    -- the open sale's items: a kit, its component (SITKIT '3') and a loose item
    INSERT INTO kv_pro (filmat, codmat, desmat, espmat, refbas, tippro, fatcon, usalot, montar) VALUES
        ('001', '048101', 'Kit Jardinagem', 'Pá e ancinho', 'KJ48', 0, 1, 'F', 'F'),
        ('001', '048102', 'Pá de Jardim', NULL, 'PJ48', 0, 1, 'F', 'F'),
        ('001', '048103', 'Regador', '5 litros', 'RG48', 0, 1, 'F', 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES
        ('001', '048101', '00', 'UN', 'KJ48'), ('001', '048102', '00', 'UN', 'PJ48'),
        ('001', '048103', '00', 'UN', 'RG48')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitkit)
    VALUES ('001', '0000048001', 1, '001', '048101', '00', 'UN', 1, 180, '1'),
           ('001', '0000048001', 2, '001', '048102', '00', 'UN', 1, 0, '3'),
           ('001', '0000048001', 3, '001', '048103', '00', 'UN', 1, 60, NULL);
    -- a purchase from the customer in the month of the first sale
    INSERT INTO kv_com (codfil, sequen, codser, numnot, datent, datope, datcmp, flgest, filfor, codfor, vlrnot, vlrliq)
    VALUES ('001', '0000048201', '1', '  4821', TIMESTAMP '2026-11-05 09:00:00', TIMESTAMP '2026-11-05 09:00:00',
            TIMESTAMP '2026-11-04 00:00:00', 'A', '001', '    48', 75, 75);
    INSERT INTO kv_orc (codfil, tipped, numped, ped_em, vlrtot, filcli, codcli, flgest, filpgt, codpgt, filusu,
                        codusu)
    VALUES ('001', 'S', '00004802', TIMESTAMP '2026-12-08 10:00:00', 95, '001', '    48', 'A', '001', '004801',
            '001', '000001');
    INSERT INTO kv_chr (codfil, sequen, flgest, codbco, codage, numche, datope, datven, filcli, codcli, vlrche,
                        filusu, codusu)
    VALUES ('001', '0000048101', 'A', '001', '1234', '000481', TIMESTAMP '2026-11-20 14:00:00',
            TIMESTAMP '2027-01-20', '001', '    48', 150, '001', '000001');
    INSERT INTO kv_orc (codfil, tipped, numped, ped_em, vlrtot, filcli, codcli, flgest, filpgt, codpgt, filusu,
                        codusu)
    VALUES ('001', 'O', '00004801', TIMESTAMP '2026-12-05 15:20:00', 310, '001', '    48', 'A', '001', '004801',
            '001', '000001');
    INSERT INTO kv_mai (codfil, sequen, datsol, datenv, mai_to, mai_fr, assunt, textos, anexos, filcli, codcli,
                        filusu, codusu, tipmsg)
    VALUES ('001', '    480001', TIMESTAMP '2026-12-06 08:30:00', TIMESTAMP '2026-12-06 08:31:00',
            'joana@exemplo.com.br', 'loja@exemplo.com.br', 'Segunda via do carnê',
            'Prezada cliente, segue a segunda via do seu carnê.', 'carne.pdf;recibo.pdf', '001', '    48', '001',
            '000001', 'T');
    INSERT INTO kv_anx (codfil, sequen, nomanx, anexo, seqmai)
    VALUES ('001', '    480001', 'carne.pdf', 'carne.pdf', '    480001'),
           ('001', '    480002', 'recibo.pdf', 'recibo.pdf', '    480001');
    INSERT INTO kv_uid (coduid, useros, datope, nommaq, verbas, versis, nomsis, termin)
    VALUES (48001, 'joana.caixa', TIMESTAMP '2026-10-01 09:00:00', 'CAIXA01', 412, '7.3.2', 'Vendalo', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO tl_cli (codfil, sequen, filcli, codcli, datope, filusu, codusu, msglog, coduid)
    VALUES ('001', '    480001', '001', '    48', TIMESTAMP '2026-10-01 09:02:00', '001', '000001',
            'Telefone alterado de (27) 3222-1000 para (27) 99988-7766', 48001);
    INSERT INTO kv_dev (codfil, sequen, filcli, codcli, datven, vlrdev, regexc)
    VALUES ('001', 48001, '001', '    48', TIMESTAMP '2026-09-15', 89.50, NULL);
    -- two branches of one company: their debts share the CNPJ root
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, numdoc)
    VALUES ('001', '    61', 'TEXTIL ALFA LTDA', 'MATRIZ', '11222333000181'),
           ('001', '    62', 'TEXTIL ALFA LTDA', 'FILIAL', '11222333000262') ON CONFLICT DO NOTHING;
    -- the sales count in the financial chart and are billed to the main address
    UPDATE kv_ven SET lanven = 'T', filfat = '001', endfat = 1 WHERE filcli = '001' AND codcli = '    48';
    -- the registration sheet: the customer's two addresses, categories, credit limit and a guarantor with two
    -- addresses of his own
    INSERT INTO td_ct1 (codtab, nomct1) VALUES (48, 'Varejo') ON CONFLICT DO NOTHING;
    INSERT INTO td_ct2 (codtab, nomct2) VALUES (48, 'Jardinagem') ON CONFLICT DO NOTHING;
    INSERT INTO td_ct3 (codtab, nomct3) VALUES (48, 'Bairro') ON CONFLICT DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, numdoc, insest)
    VALUES ('001', '  4849', 'MARCOS', 'PEREIRA', '52998224725', '1234567') ON CONFLICT DO NOTHING;
    UPDATE kv_cli SET filfia = '001', codfia = '  4849', categ1 = 48, categ2 = 48, categ3 = 48, valor1 = 1234.56,
                      filend = '001', numend = 1, datnas = TIMESTAMP '1985-03-05'
     WHERE filcli = '001' AND codcli = '    48';
    UPDATE kv_cli SET filend = '001', numend = 1 WHERE filcli = '001' AND codcli = '  4849';
    INSERT INTO kv_end (filcli, codcli, filend, numend, endere, numero, bairro, nomcid, sigest, codcep, codlog, codddd,
                        numfon, endcob, endcor)
    VALUES ('001', '    48', '001', 1, 'Rua das Palmeiras', '120', 'Centro', 'Vitória', 'ES', '29010', '100', '27',
            '3222-1000', 'T', 'T'),
           ('001', '    48', '001', 2, 'Avenida Beira Mar', '45', 'Praia do Canto', 'Vitória', 'ES', '29055', '200',
            NULL, NULL, 'F', 'F'),
           ('001', '  4849', '001', 1, 'Rua Sete de Setembro', '300', 'Centro', 'Vila Velha', 'ES', '29100', '010',
            '27', '3311-4000', 'T', 'T'),
           ('001', '  4849', '001', 2, 'Rua Goiás', '18', 'Itapuã', 'Vila Velha', 'ES', '29101', '020', NULL, NULL,
            'F', 'F')
        ON CONFLICT DO NOTHING;
    -- a supplier with a purchase and two payables, one paid and one open
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, numdoc)
    VALUES ('001', '  4850', 'DISTRIBUIDORA BETA', 'LTDA', '33444555000172') ON CONFLICT DO NOTHING;
    INSERT INTO kv_rel (filpar, codpar, tippar) VALUES ('001', '  4850', 'F') ON CONFLICT DO NOTHING;
    INSERT INTO kv_com (codfil, sequen, codser, subser, numnot, datent, datope, datcmp, flgest, filfor, codfor, vlrnot,
                        vlrliq, conpgt, filusu, codusu)
    VALUES ('001', '0000048202', '1', '0', '  5001', TIMESTAMP '2026-10-10 10:00:00', TIMESTAMP '2026-10-10 10:00:00',
            TIMESTAMP '2026-10-09 00:00:00', 'A', '001', '  4850', 600, 600, '30/60 dias', '001', '000001');
    INSERT INTO kv_pgt (codfil, sequen, numpar, subpar, flgest, datven, vlrpar, vlrpgt, datpgt, docpgt, filusu, codusu)
    VALUES ('001', '0000048202', 1, ' 0', 'P', TIMESTAMP '2026-11-09', 300, 300, TIMESTAMP '2026-11-09', '5001/1',
            '001', '000001'),
           ('001', '0000048202', 2, ' 0', 'A', TIMESTAMP '2026-12-09', 300, 0, NULL, '5001/2', '001', '000001');
    INSERT INTO kv_dev (codfil, sequen, filcli, codcli, datven, vlrdev, regexc)
    VALUES ('001', 48061, '001', '    61', TIMESTAMP '2026-08-10', 1200.00, NULL),
           ('001', 48062, '001', '    62', TIMESTAMP '2026-10-20', 350.25, NULL),
           ('001', 48063, '001', '    62', TIMESTAMP '2026-07-01', 99.00, TIMESTAMP '2026-07-30');
    -- the chart counts the sales that post to the sales ledger
    UPDATE kv_ven SET lanven = 'T' WHERE filcli = '001' AND codcli = '    48' AND lanven IS NULL;
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_historico_parceiro();
-- the public file store of the demo configuration, where the packed attachments of the demo mail lie (a copy of
-- db/demo/arquivos made by whoever loads the demo and names it in the psql variable pasta_arquivos_demo)
\if :{?pasta_arquivos_demo}
UPDATE kv_cfg SET path_arquivos = :'pasta_arquivos_demo';
\endif
\endif
