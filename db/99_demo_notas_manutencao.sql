-- Demo documents of the issued-document search and maintenance (db/89_notas_manutencao.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_notas_manutencao() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo documents of branch 001 (called by 99_demo_notas_manutencao.sql; the tests call it themselves): the sale
-- 4801 with a kit, an item of quantity 0, a log row, an authorisation, a checkout operation, a correction letter
-- and its customisable row; 4803 partly returned by 4802; the key 4804 under the CROs 1 and 2; the series "CC"
-- sale 4806 billing 4807 (delivery branch of blanks) and 4808 (delivery branch NULL); the SAT coupon 4809 of a
-- customer without addresses.
CREATE OR REPLACE FUNCTION carrega_demo_notas_manutencao() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'Loja Centro', 'T', 'SP') ON CONFLICT DO NOTHING;
    INSERT INTO td_ctr (codtab, desctr, ctrati) VALUES (1, 'Varejo', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO td_end (codtab, desend) VALUES (1, 'Residencial'), (2, 'Comercial') ON CONFLICT DO NOTHING;
    INSERT INTO kv_mun (codigo, nomcid, sigest) VALUES ('3550308', 'São Paulo', 'SP') ON CONFLICT DO NOTHING;
    -- the issuer of the second copy: the branch's company data and its own partner record (code "0", FLGTIP 5)
    UPDATE td_fil SET razsoc = coalesce(razsoc, 'Comercial Centro Ltda'), cgcfil = coalesce(cgcfil, '11222333000181'),
           endere = coalesce(endere, 'Rua Direita'), numero = coalesce(numero, '100'),
           codcid = coalesce(codcid, '3550308')
     WHERE codfil = '001';
    INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, flgtip) VALUES ('001', '     0', 'Comercial Centro Ltda',
        '11222333000181', 5) ON CONFLICT DO NOTHING;
    INSERT INTO kv_end (filcli, codcli, filend, numend, endere, numero, bairro, codcid, sigest, codcep, codlog, codddd,
                        numfon, insest)
    VALUES ('001', '     0', '001', 1, 'Rua Direita', '100', 'Centro', '3550308', 'SP', '01010', '000', '11',
            '32221000', '110042490114')
    ON CONFLICT DO NOTHING;
    INSERT INTO td_ser (codser, desser, serati, modnot) VALUES
        ('1 ', 'NF-e série 1', 'T', '55'), ('CC', 'Faturamento de conta corrente', 'T', '55'),
        ('S1', 'CF-e SAT', 'T', '59')
        ON CONFLICT DO NOTHING;
    INSERT INTO td_nat (codtab, nature, natati, tribut, tipnat, natden, natfor, financ, lanven, movest) VALUES
        (51, 'Venda de mercadoria', 'T', 'T', 'V', 5102, 6102, 'T', 'T', 'T'),
        (53, 'Devolução de venda', 'T', 'T', 'D', 1202, 2202, 'F', 'T', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_usu (filusu, codusu, apeusu, nomusu, signat) VALUES
        ('001', '000001', 'GERENTE', 'Gerente da Loja', 2),
        ('001', '000092', 'VERA', 'Vera Vendedora', 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt) VALUES ('001', '000480', 'À vista na loja', 'AVISTA')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, flgtip, signat) VALUES
        ('001', '  4800', 'Marina', 'Souza', 0, 2),
        ('001', '  4801', 'Otávio', 'Lima', 0, 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_end (filcli, codcli, filend, numend, endere, numero, bairro, codcid, sigest, codcep, codlog, tipend,
                        comple, loctra, signat) VALUES
        ('001', '  4800', '001', 1, 'Rua das Acácias', '120', 'Jardim Paulista', '3550308', 'SP', '01415', '000', 1,
         'Apto 32', 'Perto da praça', 0),
        ('001', '  4800', '001', 2, 'Avenida Paulista', '1500', 'Bela Vista', '3550308', 'SP', '01310', '200', 2,
         NULL, NULL, 0)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_pro (filmat, codmat, desmat, espmat, refbas, tippro, fatcon, usalot, montar) VALUES
        ('001', '004800', 'Tinta Acrílica', '18 litros', 'TA18', 0, 1, 'F', 'F'),
        ('001', '004801', 'Rolo de Lã', '23 cm', 'RL23', 0, 1, 'F', 'F'),
        ('001', '004802', 'Kit Pintura', 'Rolo e bandeja', 'KP01', 0, 1, 'F', 'F'),
        ('001', '004803', 'Bandeja', NULL, 'BD01', 0, 1, 'F', 'F'),
        ('001', '004804', 'Água Tônica', '350 ml', 'AT35', 0, 1, 'F', 'F')
        ON CONFLICT DO NOTHING;
    UPDATE kv_pro SET codncm = '22021000' WHERE filmat = '001' AND codmat = '004804';
    -- CEST codes of every NCM, of the NCM 2202 and 22021000, of 2203, and an inactive one of 2202
    INSERT INTO kv_ces (codces, desces, cesati) VALUES
        ('0300100', 'Bebidas em geral', 'T'), ('0300200', 'Refrigerantes', 'T'), ('0300300', 'Água tônica', 'T'),
        ('0300400', 'Cervejas', 'T'), ('0300500', 'Refrigerantes em garrafa de vidro', 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_cesxncm (codces, codncm) VALUES
        ('0300100', '*'), ('0300200', '2202'), ('0300300', '22021000'), ('0300400', '2203'), ('0300500', '2202')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES
        ('001', '004800', '00', 'UN', 'TA18'), ('001', '004801', '00', 'UN', 'RL23'),
        ('001', '004802', '00', 'UN', 'KP01'), ('001', '004803', '00', 'UN', 'BD01'),
        ('001', '004804', '00', 'UN', 'AT35')
        ON CONFLICT DO NOTHING;

    INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, modnot, dathor, filusu, codusu, filven, codven,
                        filvdp, codvdp, filpgt, codpgt, filcli, codcli, codnat, codctr, ufloja, vlrnot, vlrliq, descon,
                        flgest, flgext, financ, filent, endent, filfat, endfat, filcob, endcob, seqfat, imprim, flgnfe,
                        chavea, proaut, dataut, satser, satcfe, observ, cmsind, signat, emailc)
    SELECT '001', d.sequen, d.numecf, d.codser, d.numnot, d.cnt_ro, d.modnot, d.dathor, '001', '000001', '001', '000092',
           '001', '000092', '001', '000480', '001', d.codcli, d.codnat, '1', 'T', d.vlrnot, d.vlrliq, d.vlrnot - d.vlrliq,
           'A', 'F', 'T', d.filent, d.endent, d.filfat, d.endfat, d.filfat, d.endfat, d.seqfat, 'T', d.flgnfe, d.chavea,
           d.proaut, d.dataut, d.satser, d.satcfe, d.observ, d.cmsind, 1, d.emailc
      FROM (VALUES
        ('      4801', '001', '1 ', '  4801', 1, '55', TIMESTAMP '2026-03-20 10:15:00', '  4800', 51, 400.00, 380.00,
         '001', 2, '001', 1, NULL, '1', '35260311222333000181550010000048011000048010', '135260000048011',
         TIMESTAMP '2026-03-20 10:16:00', NULL, NULL, 'Cliente retira no balcão.', 7.6, 'marina@exemplo.com.br'),
        ('      4802', '001', '1 ', '  4802', 1, '55', TIMESTAMP '2026-03-22 09:00:00', '  4800', 53, 60.00, 60.00,
         '001', 1, '001', 1, NULL, '1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
        ('      4803', '001', '1 ', '  4803', 1, '55', TIMESTAMP '2026-03-21 11:00:00', '  4800', 51, 120.00, 120.00,
         '001', 1, '001', 1, NULL, '1', NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL),
        ('      4804', '001', '1 ', '  4804', 1, '55', TIMESTAMP '2026-03-18 15:30:00', '  4800', 51, 75.00, 75.00,
         '001', 1, '001', 1, NULL, '1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
        ('      4805', '001', '1 ', '  4804', 2, '55', TIMESTAMP '2026-03-19 16:45:00', '  4800', 51, 95.00, 95.00,
         '001', 1, '001', 1, NULL, '1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
        ('      4806', '001', 'CC', '  4806', 1, '55', TIMESTAMP '2026-03-25 08:00:00', '  4800', 51, 250.00, 250.00,
         '001', 1, '001', 1, NULL, '1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
        ('      4807', '001', '1 ', '  4807', 1, '55', TIMESTAMP '2026-03-10 10:00:00', '  4800', 51, 100.00, 100.00,
         '   ', NULL, '001', 1, '      4806', '1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
        ('      4808', '001', '1 ', '  4808', 1, '55', TIMESTAMP '2026-03-11 10:00:00', '  4800', 51, 150.00, 150.00,
         NULL, NULL, '001', 1, '      4806', '1', NULL, NULL, NULL, NULL, NULL,
         'Nota Fiscal 001 - CC/  4806 emitida na filial 001 está relacionada a esta', NULL, NULL),
        ('      4809', '001', 'S1', '  4809', 1, '59', TIMESTAMP '2026-03-26 17:20:00', '  4801', 51, 45.00, 45.00,
         NULL, NULL, NULL, NULL, NULL, '1', NULL, NULL, NULL, '900123', '4809', NULL, NULL, NULL))
        AS d (sequen, numecf, codser, numnot, cnt_ro, modnot, dathor, codcli, codnat, vlrnot, vlrliq, filent, endent,
              filfat, endfat, seqfat, flgnfe, chavea, proaut, dataut, satser, satcfe, observ, cmsind, emailc)
    ON CONFLICT DO NOTHING;

    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitkit, sitmov, icmtip,
                        tip001, tippro, lanest, taxicm, vlricm, vlr001, tax002, filori, numori, iteori)
    SELECT '001', i.sequen, i.numite, '001', i.codmat, '00', 'UN', i.qtdmov, i.vlrmov, i.sitkit, i.sitmov, 'T', 'M', '0',
           'T', 18, i.vlrmov * 0.18, i.vlrmov * 0.18, 0, i.filori, i.numori, i.iteori
      FROM (VALUES
        ('      4801', 1, '004800', 2::numeric, 300.00::numeric, '2', 'V', NULL, NULL, NULL::integer),
        ('      4801', 2, '004801', 1, 30.00, '2', 'V', NULL, NULL, NULL),
        ('      4801', 3, '004802', 1, 70.00, '1', 'V', NULL, NULL, NULL),
        ('      4801', 4, '004801', 1, 40.00, '3', 'V', NULL, NULL, NULL),
        ('      4801', 5, '004803', 1, 30.00, '3', 'V', NULL, NULL, NULL),
        ('      4801', 6, '004803', 0, 0.00, '2', 'V', NULL, NULL, NULL),
        ('      4803', 1, '004800', 2, 120.00, '2', 'V', NULL, NULL, NULL),
        ('      4802', 1, '004800', -1, -60.00, '2', 'D', '001', '      4803', 1),
        ('      4804', 1, '004801', 1, 75.00, '2', 'V', NULL, NULL, NULL),
        ('      4805', 1, '004801', 1, 95.00, '2', 'V', NULL, NULL, NULL),
        ('      4806', 1, '004803', 1, 250.00, '2', 'V', NULL, NULL, NULL),
        ('      4807', 1, '004800', 1, 100.00, '2', 'V', NULL, NULL, NULL),
        ('      4808', 1, '004801', 1, 150.00, '2', 'V', NULL, NULL, NULL),
        ('      4808', 2, '004804', 6, 0.00, '2', 'V', NULL, NULL, NULL),
        ('      4809', 1, '004803', 1, 45.00, '2', 'V', NULL, NULL, NULL))
        AS i (sequen, numite, codmat, qtdmov, vlrmov, sitkit, sitmov, filori, numori, iteori)
    ON CONFLICT DO NOTHING;

    UPDATE kv_ven SET obsfis = 'Entrega no endereço comercial do cliente.'
     WHERE codfil = '001' AND sequen = '      4801' AND obsfis IS NULL;
    INSERT INTO kv_vxp (codfil, sequen, placas, qtd_km) VALUES ('001', '      4801', 'FGH4J56', 48210)
        ON CONFLICT DO NOTHING;
    INSERT INTO tp_ven (codfil, sequen, pedcli, obrent, datprv) VALUES
        ('001', '      4801', 'PC-7781', 'Reforma da loja da Rua Augusta', TIMESTAMP '2026-03-24 00:00:00')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_uid (coduid, useros, datope, nommaq, verbas, versis, nomsis) VALUES
        (48001, 'marina', TIMESTAMP '2026-03-21 09:00:00', 'CAIXA01', 312, '4.8.1', 'Vendalo')
        ON CONFLICT DO NOTHING;
    INSERT INTO tl_ven (filven, seqven, datope, filusu, codusu, coduid, msglog)
    SELECT '001', '      4801', TIMESTAMP '2026-03-21 09:05:00', '001', '000001', 48001,
           'Observação alterada de "Entregar" para "Cliente retira no balcão."'
     WHERE NOT EXISTS (SELECT 1 FROM tl_ven WHERE filven = '001' AND seqven = '      4801');
    INSERT INTO kv_aut (codfil, sequen, tipaut, filusu, codusu, comple, datope, flgest, seqven) VALUES
        ('001', '4801', 3, '001', '000001', 'Desconto acima do limite do vendedor', TIMESTAMP '2026-03-20 10:10:00',
         'A', '      4801')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ope (codfil, numecf, trn_id, vlrope, filrec, seqrec, datope, numite, cupfis, doctro, filusu, codusu)
    SELECT '001', '001', 480001, 380.00, '001', '      4801', TIMESTAMP '2026-03-20 10:15:30', 1, '004801',
           'Dinheiro', '001', '000001'
     WHERE NOT EXISTS (SELECT 1 FROM kv_ope WHERE codfil = '001' AND numecf = '001' AND trn_id = 480001);
    INSERT INTO kv_cee (codfil, sequen, filven, seqven, datinc, indemi, textoc, datreg, protoc) VALUES
        ('001', '4801', '001', '      4801', TIMESTAMP '2026-03-21 14:00:00', 'S',
         'Onde se lê "Rua das Acacias", leia-se "Rua das Acácias".', TIMESTAMP '2026-03-21 14:01:10', '135260000048099')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_fun (nomfun, datfun) VALUES ('CEE', TIMESTAMP '2026-01-01 00:00:00') ON CONFLICT DO NOTHING;
    -- the two sales the series "CC" document bills
    INSERT INTO kv_ccc (codfil, sequen, filcli, codcli, tipccc, vlrlan, status, datope, numdoc, codven, seqven,
                        filfat, seqfat) VALUES
        ('001', '      4807', '001', '  4800', 1, 100.00, 'A', TIMESTAMP '2026-03-10 10:00:00', '  4807', '001',
         '      4807', '001', '      4806'),
        ('001', '      4808', '001', '  4800', 1, 150.00, 'P', TIMESTAMP '2026-03-11 10:00:00', '  4808', '001',
         '      4808', '001', '      4806')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, vlrpgt, datven, pagame) VALUES
        ('001', '      4801', 1, '00', 'P', 380.00, 380.00, TIMESTAMP '2026-03-20 00:00:00',
         TIMESTAMP '2026-03-20 10:15:30')
        ON CONFLICT DO NOTHING;
    -- 4803 paid by cheque in its first instalment, the second on the current account; 4804 with an entry paid
    INSERT INTO kv_chr (codfil, sequen, flgest, codbco, codage, numche, numcon, datven, datope, pagame, filcli, codcli,
                        vlrche, filusu, codusu) VALUES
        ('001', '      4803', 'B', '341', '0412', '000123', '55871-2', TIMESTAMP '2026-04-21 00:00:00',
         TIMESTAMP '2026-03-21 11:00:00', TIMESTAMP '2026-04-22 09:00:00', '001', '  4800', 60.00, '001', '000001')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, vlrpgt, datven, filrec, seqche) VALUES
        ('001', '      4803', 1, '00', 'P', 60.00, 60.00, TIMESTAMP '2026-04-21 00:00:00', '001', '      4803'),
        ('001', '      4803', 2, '00', 'A', 60.00, NULL, TIMESTAMP '2026-05-21 00:00:00', NULL, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ccc (codfil, sequen, filcli, codcli, tipccc, vlrlan, status, datope, numdoc, codven, seqven,
                        numpar, subpar, filusu, codusu) VALUES
        ('001', '     48031', '001', '  4800', 1, 60.00, 'A', TIMESTAMP '2026-03-21 11:00:00', '  4803-2', '001',
         '      4803', 2, '00', '001', '000001'),
        ('001', '     48041', '001', '  4800', 1, 75.00, 'P', TIMESTAMP '2026-03-18 15:30:00', '  4804', '001',
         '      4804', NULL, NULL, '001', '000001')
        ON CONFLICT DO NOTHING;
    -- 4810: a sale of 1 234,56 with a carrier, a kit printed by its components (IMPKIT 'T'), one printed by its
    -- header and a cancelled instalment
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, flgtip, tippar, numdoc, insest, signat) VALUES
        ('001', '  4810', 'Transportes Rápidos', 'Ltda', 1, 'T', '11222333000144', '110042490114', 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_end (filcli, codcli, filend, numend, endere, numero, bairro, codcid, nomcid, sigest, codcep, codlog,
                        tipend, signat) VALUES
        ('001', '  4810', '001', 1, 'Rodovia dos Bandeirantes', 'km 22', 'Perus', '3550308', 'São Paulo', 'SP',
         '05205', '000', 2, 0)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, modnot, dathor, filusu, codusu, filven, codven,
                        filpgt, codpgt, filcli, codcli, codnat, codctr, ufloja, vlrnot, vlrliq, descon, flgest, flgext,
                        financ, filent, endent, filfat, endfat, filcob, endcob, imprim, flgnfe, filtra, codtra, signat)
    VALUES ('001', '      4810', '001', '1 ', '  4810', 1, '55', TIMESTAMP '2026-03-27 10:00:00', '001', '000001',
            '001', '000092', '001', '000480', '001', '  4800', 51, '1', 'T', 1234.56, 1234.56, 0, 'A', 'F', 'T',
            '001', 1, '001', 1, '001', 1, 'T', '1', '001', '  4810', 1)
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitkit, sitmov, icmtip,
                        tip001, tippro, lanest, taxicm, vlricm, vlr001, tax002)
    SELECT '001', '      4810', i.numite, '001', i.codmat, '00', 'UN', 1, i.vlrmov, i.sitkit, 'V', 'T', 'M', '0', 'T',
           18, i.vlrmov * 0.18, i.vlrmov * 0.18, 0
      FROM (VALUES (1, '004800', 1200.00::numeric, '2'), (2, '004802', 20.00, '1'), (3, '004801', 10.00, '3'),
                   (4, '004803', 10.00, '3'), (5, '004802', 14.56, '1'), (6, '004801', 7.28, '3'),
                   (7, '004803', 7.28, '3'))
        AS i (numite, codmat, vlrmov, sitkit)
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, flgest, vlrtot) VALUES
        ('001', 'O', '00004810', '001', '  4800', 'E', 1234.56)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, impkit, filive, seqive,
                        numive)
    SELECT '001', 'O', '00004810', i.numite, '001', i.codmat, '00', 'UN', 1, i.impkit, '001', '      4810', i.numite
      FROM (VALUES (2, '004802', 'T'), (3, '004801', 'T'), (4, '004803', 'T'), (5, '004802', 'F'), (6, '004801', 'F'),
                   (7, '004803', 'F'))
        AS i (numite, codmat, impkit)
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, datven) VALUES
        ('001', '      4810', 1, '00', 'A', 617.28, TIMESTAMP '2026-04-27 00:00:00'),
        ('001', '      4810', 2, '00', 'C', 999.99, TIMESTAMP '2026-05-27 00:00:00'),
        ('001', '      4810', 3, '00', 'A', 617.28, TIMESTAMP '2026-05-27 00:00:00')
        ON CONFLICT DO NOTHING;
    INSERT INTO td_ccc (codtab, desccc, cccati) VALUES (1, 'Crediário da loja', 'T'), (2, 'Vale troca', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_cms (codfil, sequen, filrec, seqrec, filusu, codusu, flgest, vlrbas, percms, vlrcms, datinc) VALUES
        ('001', '4801', '001', '      4801', '001', '000092', 'A', 380.00, 2, 7.60, TIMESTAMP '2026-03-20 10:15:00'),
        ('001', '4806', '001', '      4806', '001', '000092', 'P', 250.00, 2, 5.00, TIMESTAMP '2026-03-25 08:00:00')
        ON CONFLICT DO NOTHING;
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_notas_manutencao();
\endif
