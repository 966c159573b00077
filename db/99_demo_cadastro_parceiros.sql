-- Demo rows of the customer registration (db/89_cadastro_parceiros.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_cadastro_parceiros() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows of the customer's commercial settings: sales plans of APLICA 0, 1 and 2 (one of them deactivated), a
-- seller, the discount kinds and product classes, two products, and of the first demo customer its default plan,
-- bearer and seller, a purchase discount, a bonus rule and an agreement. Called by carrega_demo_cadastro_parceiros().
CREATE OR REPLACE FUNCTION carrega_demo_vendas_parceiros() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, propor, renego, signat)
    VALUES ('001', '   903', 'Compras em 30 dias', '30D COMPRA', 1, 'F', 'F', 2),
           ('001', '   904', 'Vendas em 4 vezes', '4X VENDA', 2, 'F', 'F', 2),
           ('001', '   905', 'Plano antigo de 60 dias', '60D ANTIGO', 0, 'F', 'F', -1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_usu (filusu, codusu, apeusu, nomusu, nivusu, signat)
    VALUES ('001', '000071', 'CARLOSV', 'Carlos Vendas', 2, 2) ON CONFLICT DO NOTHING;
    INSERT INTO td_des (codtab, tipdes) VALUES (1, 'Desconto comercial'), (2, 'Acréscimo de frete')
        ON CONFLICT DO NOTHING;
    INSERT INTO td_cl1 (codtab, class1) VALUES (71, 'Papelaria'), (72, 'Informática') ON CONFLICT DO NOTHING;
    INSERT INTO td_cl2 (codtab, class2) VALUES (71, 'Escolar'), (72, 'Escritório') ON CONFLICT DO NOTHING;
    INSERT INTO td_cl3 (codtab, class3) VALUES (71, 'Nacional') ON CONFLICT DO NOTHING;
    INSERT INTO td_cl4 (codtab, class4) VALUES (71, 'Linha básica') ON CONFLICT DO NOTHING;
    INSERT INTO kv_pro (filmat, codmat, desmat, refbas, class1, class2, tippro, signat, usalot)
    VALUES ('001', '007101', 'CADERNO UNIVERSITÁRIO 200 FOLHAS', 'CAD-200', '71', '71', 0, 1, 'F'),
           ('001', '007102', 'CANETA ESFEROGRÁFICA AZUL', 'CAN-AZ', '71', '72', 0, 1, 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, graati)
    VALUES ('001', '007101', '00', 'UN', 'CAD-200-UN', 'T'), ('001', '007102', '00', 'UN', 'CAN-AZ-UN', 'T')
        ON CONFLICT DO NOTHING;
    UPDATE kv_cli SET filpla = '001', codpla = '   901', porpad = 31, tipcob = 'P', filven = '001', codven = '000071',
                      descon = 2.5, tipdes = '1'
     WHERE filcli = '001' AND codcli = '  7001';
    INSERT INTO kv_bonxcli (sequen, filcli, codcli, filven, class1, class2, qtdven, qtdbon, tippar)
    VALUES (NULL, '001', '  7001', '001', '71', '71', 10, 1, 'C');
    INSERT INTO kv_desxcli (filcli, codcli, tipaco, acordo, vlrven, datval, filven, filmat, codmat, codcor, codtam,
                            filpgt, codpgt)
    VALUES ('001', '  7001', 'P', 5, 100, TIMESTAMP '2027-12-31', '001', '001', '007101', '00', 'UN', '001', '   901');
END
$$;

-- Demo customers of the registration: a physical person and a company with addresses, relatives and contacts,
-- a vehicle and credit limits; a small street register of Vitória (ES) for the postal-code search.
CREATE OR REPLACE FUNCTION carrega_demo_cadastro_parceiros() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'Loja Centro', 'T', 'SP') ON CONFLICT DO NOTHING;
    INSERT INTO td_pai (codpai, despai) VALUES ('1058', 'BRASIL'), ('2496', 'ESTADOS UNIDOS'), ('0639', 'ARGENTINA')
        ON CONFLICT DO NOTHING;
    INSERT INTO td_est (estado, nomest, estibg) VALUES ('ES', 'Espírito Santo', '32'), ('SP', 'São Paulo', '35')
        ON CONFLICT (estado) DO UPDATE SET estibg = EXCLUDED.estibg;
    INSERT INTO kv_mun (codigo, nomcid, sigest, codibg, cepini, codcep)
    VALUES ('3205309', 'Vitória', 'ES', 3205309, '29000', '29099'),
           ('3205002', 'Serra', 'ES', 3205002, '29160', '29184')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ibg (codibg, nommun, sigest) VALUES (3205309, 'Vitória', 'ES'), (3205002, 'Serra', 'ES')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_bai (codbai, nombai, codmun)
    VALUES (9001, 'CENTRO', '3205309'), (9002, 'PRAIA DO CANTO', '3205309'), (9003, 'JARDIM CAMBURI', '3205309'),
           (9004, 'LARANJEIRAS', '3205002')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_log (codcep, seqlog, tiplog, nomlog, comple, codbai)
    VALUES ('29010120', 1, 'Avenida', 'JERONIMO MONTEIRO', 'ATÉ 699 - LADO ÍMPAR', 9001),
           ('29010130', 1, 'Rua', 'SETE DE SETEMBRO', NULL, 9001),
           ('29010210', 1, 'Rua', 'GAMA ROSA', NULL, 9001),
           ('29055130', 1, 'Rua', 'JOAQUIM LIRIO', 'DE 501 AO FIM', 9002),
           ('29055220', 1, 'Avenida', 'SAO PAULO', NULL, 9002),
           ('29090010', 1, 'Avenida', 'DANTE MICHELINI', NULL, 9003),
           ('29165130', 1, 'Avenida', 'CENTRAL', NULL, 9004)
        ON CONFLICT DO NOTHING;

    INSERT INTO td_end (codtab, desend, endatv, dupend, usoend)
    VALUES (11, 'RESIDÊNCIA', 'T', 'F', 'F'), (12, 'SEDE', 'T', 'F', 'J'), (13, 'COBRANÇA', 'T', 'T', 'J'),
           (14, 'ENTREGA', 'F', 'T', 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_dom (codarq, nomcpo, codchr, desdom, codtab)
    VALUES ('DEND', 'USOEND', 'F', 'Pessoa Física', 1), ('DEND', 'USOEND', 'J', 'Pessoa Jurídica', 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_mun (codigo, nomcid, sigest, codibg, cepini, codcep)
    VALUES ('3550308', 'São Paulo', 'SP', 3550308, '01000', '05999') ON CONFLICT DO NOTHING;
    INSERT INTO kv_ibg (codibg, nommun, sigest)
    VALUES (3550308, 'São Paulo', 'SP'), (3509502, 'Campinas', 'SP') ON CONFLICT DO NOTHING;
    INSERT INTO kv_bai (codbai, nombai, codmun) VALUES (9005, 'BELA VISTA', '3550308') ON CONFLICT DO NOTHING;
    INSERT INTO td_arc (codtab, desarc, arcati, tiparc)
    VALUES (1, 'Mudou-se', 'T', 'F'), (2, 'Endereço insuficiente', 'T', 'F'), (3, 'Conferido', 'T', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO td_con (codtab, descon, conati, tipcon, clacon)
    VALUES (21, 'Mãe', 'T', 'F', 'F'), (22, 'Filho(a)', 'T', 'F', 'D'), (23, 'Amigo(a)', 'T', 'F', 'P'),
           (24, 'Comprador', 'T', 'J', NULL), (25, 'Avô/Avó', 'F', 'F', 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO td_ina (codtab, desina, inaati, usoina)
    VALUES (1, 'Falecimento', 'T', 'C'), (2, 'Mudou de cidade', 'T', 'Q'), (3, 'Cadastro duplicado', 'F', 'C')
        ON CONFLICT DO NOTHING;
    INSERT INTO td_ccc (codtab, desccc, cccati) VALUES (1, 'Crediário', 'T'), (2, 'Convênio', 'T') ON CONFLICT DO NOTHING;
    -- bearers of titles, so that the bearer column of the limits offers them
    INSERT INTO td_cob (codtab, descob, cobati, tipcob, gertit)
    VALUES (31, 'Carteira', 'T', 'P', 'T'), (32, 'Banco Capixaba', 'T', 'B', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO td_ocu (codtab, desocu) VALUES (41, 'Professora'), (42, 'Comerciante') ON CONFLICT DO NOTHING;
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, propor, renego, signat)
    VALUES ('001', '   901', 'A vista no cadastro', 'AVISTA CAD', 0, 'F', 'F', 2),
           ('001', '   902', '3 vezes no cadastro', '3X CAD', 0, 'F', 'F', 2)
        ON CONFLICT DO NOTHING;

    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, numdoc, flgtip, codpai, codsex, estciv, datnas, datope,
                        filend, numend, valor1, edicre, estran, signat, observ)
    VALUES ('001', '  7001', 'MARIANA', 'D''ÁVILA COSTA', '52998224725', 0, '1058', 1, 2, TIMESTAMP '1988-04-12',
            TIMESTAMP '2019-02-01', '001', 1, 1200, 'T', 'F', 2, 'Cliente desde a inauguração'),
           ('001', '  7002', 'PAPELARIA CAPIXABA LTDA', NULL, '11444777000161', 1, '1058', NULL, NULL, NULL,
            TIMESTAMP '2021-06-15', '001', 1, 8000, 'T', 'F', 2, NULL),
           ('001', '  7003', 'ROBERTO CARLOS', 'D''ÁVILA COSTA', '11144477735', 0, '1058', 1, 2, TIMESTAMP '1986-10-05',
            TIMESTAMP '2019-02-01', '001', 1, 800, 'T', 'F', 2, NULL)
        ON CONFLICT DO NOTHING;
    -- the demo couple: each one the other's spouse
    UPDATE kv_cli SET filcon = '001', codcon = '  7003', conjug = 'ROBERTO CARLOS D''ÁVILA COSTA', sexcon = 1
     WHERE filcli = '001' AND codcli = '  7001';
    UPDATE kv_cli SET filcon = '001', codcon = '  7001', conjug = 'MARIANA D''ÁVILA COSTA', sexcon = 2,
                      tipdoc = 'RG', insest = '1234567'
     WHERE filcli = '001' AND codcli = '  7003';
    INSERT INTO td_doc (tipdoc, desdoc, docatv) VALUES ('IE', 'Inscrição Estadual', 'T'), ('RG', 'Registro Geral', 'T'),
                                                       ('ID', 'Identidade', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_dom (codarq, nomcpo, codchr, codint, codstr, desdom, codtab)
    VALUES ('CLI', 'DETTIP', 'E', NULL, 'E', 'Estadual', 1), ('CLI', 'DETTIP', 'M', NULL, 'M', 'Municipal', 2),
           ('CLI', 'DETTIP', 'O', NULL, 'O', 'Outras', 3),
           ('CLI', 'ESTCIV', NULL, 0, NULL, 'Indefinido', 0), ('CLI', 'ESTCIV', NULL, 1, NULL, 'Solteiro(a)', 1),
           ('CLI', 'ESTCIV', NULL, 2, NULL, 'Casado(a)', 2), ('CLI', 'ESTCIV', NULL, 3, NULL, 'Viúvo(a)', 3),
           ('CLI', 'ESTCIV', NULL, 4, NULL, 'Divorciado(a)', 4), ('CLI', 'ESTCIV', NULL, 5, NULL, 'União Estável', 5),
           ('CLI', 'ESTCIV', NULL, 6, NULL, 'Separado(a)', 6)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_spc (filcli, codcli, firatu, salbas, atumes, mormes, codocu, casmes, fircon)
    VALUES ('001', '  7001', 'Escola Estadual Centro', 3500, 50, 130, 41, 96, 'Comercial Vitória'),
           ('001', '  7003', 'Comercial Vitória', 4200, 30, 130, 42, 96, 'Escola Estadual Centro')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_end (filcli, codcli, filend, numend, tipend, endere, numero, comple, bairro, codcep, codlog,
                        nomcid, sigest, codcid, codibg, codpai, codddd, numfon, endcob, endcor, usa_nf, tiparc, signat,
                        numdoc)
    VALUES ('001', '  7001', '001', 1, 11, 'SETE DE SETEMBRO', '210', 'APTO 302', 'CENTRO', '29010', '130',
            'Vitória', 'ES', '3205309', 3205309, '1058', '27', '33224455', 'T', 'T', 'T', 'T', 2, '52998224725'),
           ('001', '  7002', '001', 1, 12, 'JERONIMO MONTEIRO', '455', 'LOJA 2', 'CENTRO', '29010', '120',
            'Vitória', 'ES', '3205309', 3205309, '1058', '27', '32213300', 'T', 'T', 'T', 'T', 2, '11444777000161'),
           ('001', '  7002', '001', 2, 13, 'CENTRAL', '1200', NULL, 'LARANJEIRAS', '29165', '130',
            'Serra', 'ES', '3205002', 3205002, '1058', '27', '33381000', 'F', 'F', 'F', 'F', -2, '11444777000242'),
           ('001', '  7003', '001', 1, 11, 'SETE DE SETEMBRO', '210', 'APTO 302', 'CENTRO', '29010', '130',
            'Vitória', 'ES', '3205309', 3205309, '1058', '27', '33224466', 'T', 'T', 'T', 'T', 0, NULL)
        ON CONFLICT DO NOTHING;
    -- the spouse's address is offered as main address (SIGNAT 0), with its region
    UPDATE kv_end SET regiao = 31 WHERE filcli = '001' AND codcli = '  7003' AND numend = 1;
    UPDATE kv_end SET codarc = 1 WHERE filcli = '001' AND codcli = '  7002' AND numend = 2;
    -- delivery hours of the first customer's address, and an open invoice billed to the company's head office
    INSERT INTO kv_hre (codfil, sequen, filcli, codcli, filend, numend, diasem, horini, horfim)
    VALUES ('001', '     70011', '001', '  7001', '001', 1, 1, '480', '720'),
           ('001', '     70012', '001', '  7001', '001', 1, 3, '810', '1080')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ven (codfil, sequen, numecf, numnot, filcli, codcli, filcob, endcob, flgest, tipnot)
    VALUES ('001', '    700201', '000', '7002', '001', '  7002', '001', 1, 'A', 'F') ON CONFLICT DO NOTHING;
    INSERT INTO kv_con (filcli, codcli, numcon, contat, codrel, sexcon, datnas, dddcel, celcon)
    VALUES ('001', '  7001', 1, 'HELENA D''ÁVILA', 21, 1, TIMESTAMP '1960-09-03', '27', '999001122'),
           ('001', '  7001', 2, 'PEDRO D''ÁVILA COSTA', 22, 0, TIMESTAMP '2012-01-20', NULL, NULL),
           ('001', '  7002', 1, 'RENATO LIMA', 24, 0, NULL, '27', '998887766'),
           ('001', '  7002', 2, 'SUELI MOTA', 24, 1, NULL, '27', '997776655')
        ON CONFLICT DO NOTHING;
    -- the company's boletos go to its first contact
    UPDATE kv_cli SET conbol = '1' WHERE filcli = '001' AND codcli = '  7002';
    INSERT INTO kv_vei (placas, filcli, codcli, veiati, codtip, codcor, marvei, modvei, anovei, trafeg, nacion, sigest)
    VALUES ('MTZ4A21', '001', '  7002', 'T', 1, 1, 'FIAT', 'FIORINO', 2020, 'F', 'T', 'ES') ON CONFLICT DO NOTHING;
    -- the vehicles page: kinds and colours; of the company a vehicle free to move, one with a debt, one with a driver notice, one with
    -- traffic records and no active flag, and one on a closed load
    INSERT INTO td_vtp (codtab, desvtp, vtpati) VALUES (1, 'Caminhão', 'T'), (2, 'Automóvel', 'T'), (3, 'Motocicleta', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO td_vcr (codtab, descor, corati) VALUES (1, 'Branco', 'T'), (2, 'Prata', 'T'), (3, 'Vermelho', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_vei (placas, filcli, codcli, veiati, codtip, codcor, marvei, modvei, anovei, trafeg, nacion, sigest,
                        filccc, seqccc, vlrccc)
    VALUES ('LIV4321', '001', '  7002', 'T', 2, 1, 'FIAT', 'STRADA', 2020, 'F', 'T', 'ES', NULL, NULL, NULL),
           ('QRS5167', '001', '  7002', 'T', 2, 2, 'VW', 'GOL', 2018, 'F', 'T', 'ES', '001', '     70021', 350),
           ('AVI1011', '001', '  7002', 'T', 1, 1, 'FORD', 'CARGO', 2015, 'T', 'T', 'ES', NULL, NULL, NULL),
           ('VXP2022', '001', '  7002', NULL, 2, 3, 'HONDA', 'FIT', 2019, 'F', 'T', 'ES', NULL, NULL, 0),
           ('ROM3033', '001', '  7002', 'T', 1, 1, 'IVECO', 'DAILY', 2021, 'F', 'T', 'ES', NULL, NULL, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_avi (codfil, sequen, placas, datavi, texavi)
    VALUES ('001', '      7001', 'AVI1011', TIMESTAMP '2026-03-02 08:00:00', 'Motorista sem crachá') ON CONFLICT DO NOTHING;
    INSERT INTO kv_vxp (codfil, sequen, placas, dathor, tipmov)
    VALUES ('001', '      7001', 'VXP2022', TIMESTAMP '2026-03-02 09:30:00', 'E') ON CONFLICT DO NOTHING;
    INSERT INTO kv_rom (codfil, sequen, datrom, placas, flgest)
    VALUES ('001', '0000007002', TIMESTAMP '2026-03-03 07:00:00', 'ROM3033', 'F') ON CONFLICT DO NOTHING;
    INSERT INTO kv_lim (filcli, codcli, tipccc, limccc, vsaldo, filpgt, codpgt, filcob, endcob, codcob, tipcob, fatend)
    VALUES ('001', '  7001', 1, 1500, 1500, '001', '   902', '001', 1, 31, 'P', 'F'),
           ('001', '  7002', 1, 6000, 4200, '001', '   902', '001', 1, 32, 'B', 'T'),
           ('001', '  7002', 2, 2000, 2000, '001', '   901', '001', 1, 31, 'P', 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ccc (codfil, sequen, filcli, codcli, tipccc, vlrlan, status, datope)
    VALUES ('001', '     70021', '001', '  7002', 1, 1800, 'A', TIMESTAMP '2026-02-10') ON CONFLICT DO NOTHING;
    INSERT INTO kv_limxfil (codfil, sequen, filcli, codcli, tipccc, codcob)
    VALUES ('001', NULL, '001', '  7002', 1, 32);
    -- the demo person's bearers in two branches, last billing and open debts; the company's billing dates
    INSERT INTO kv_limxfil (codfil, sequen, filcli, codcli, tipccc, codcob)
    VALUES ('001', NULL, '001', '  7001', 1, 31), ('002', NULL, '001', '  7001', 1, 32);
    INSERT INTO kv_dxc (codfil, sequen, filcli, codcli, diasem, diames, codccc, diaven, diafix)
    VALUES ('001', NULL, '001', '  7002', '0', '10', 1, 0, 20), ('001', NULL, '001', '  7002', '6', '0', 2, 0, NULL);
    INSERT INTO kv_fxc (filcli, codcli, codccc, ultfat)
    VALUES ('001', '  7001', 1, TIMESTAMP '2026-11-10') ON CONFLICT DO NOTHING;
    INSERT INTO kv_dev (codfil, sequen, filcli, codcli, datven, vlrdev, regexc)
    VALUES ('001', 70011, '001', '  7001', TIMESTAMP '2026-12-10', 180.50, NULL),
           ('001', 70012, '001', '  7001', TIMESTAMP '2027-01-10', 180.50, NULL)
        ON CONFLICT DO NOTHING;
    UPDATE kv_cfg SET credit_score = 'T';
    -- the customer screen's counter of new codes and the integration flags of customers
    INSERT INTO kv_cod (filcod, codtab, codser, ultcod) VALUES ('001', 'CLI', NULL, 7100) ON CONFLICT DO NOTHING;
    INSERT INTO kv_ied (tabela, inclui, altera, exclui) VALUES ('CLI', 'T', 'T', 'F') ON CONFLICT DO NOTHING;
    INSERT INTO td_reg (codtab, regiao, regati, cepini, cepfim) VALUES (31, 'Grande Vitória', 'T', '29000', '29184')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_rfc (filcli, codcli, numrfc, nomrfc, dddfon, numfon, datinc)
    VALUES ('001', '  7001', 1, 'LOJA DO BAIRRO', '27', '33250000', TIMESTAMP '2019-02-01') ON CONFLICT DO NOTHING;
    -- bank accounts, partner codes and a table of supplier documents that references the supplier role
    INSERT INTO kv_cbp (codfil, sequen, filcli, codcli, filend, numend, codbco, numage, digage, ctacrr, digcrr, tipcon,
                        conjun)
    VALUES ('001', '     70011', '001', '  7001', '001', 1, '001', '1234', '5', '987654', '1', 'C', 'F'),
           ('001', '     70012', '001', '  7001', '001', 1, '104', '0456', NULL, '12345', '0', 'P', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_clixfil (filcli, codcli, codfil, meucod, endftp, usuftp, senftp, masnot, masped, masret)
    VALUES ('001', '  7002', '001', 'LJ-0042', 'ftp.papelaria.example', 'loja42', 'Pedido42', 'NF*.xml', '/pedidos',
            'RET*.txt') ON CONFLICT DO NOTHING;
    UPDATE kv_cli SET pedele = 'T' WHERE filcli = '001' AND codcli = '  7002';
    INSERT INTO kv_rel (filpar, codpar, tippar) VALUES ('001', '  7002', 'F') ON CONFLICT DO NOTHING;
    CREATE TABLE IF NOT EXISTS demo_docfor (
        numdoc   INTEGER NOT NULL,
        filfor   VARCHAR(3) NOT NULL,
        codfor   VARCHAR(6) NOT NULL,
        tipfor   CHAR(1) NOT NULL,
        CONSTRAINT pk_demo_docfor PRIMARY KEY (numdoc),
        CONSTRAINT fk_demo_docfor_rel FOREIGN KEY (filfor, codfor, tipfor) REFERENCES kv_rel (filpar, codpar, tippar)
    );
    INSERT INTO demo_docfor (numdoc, filfor, codfor, tipfor) VALUES (1, '001', '  7002', 'F') ON CONFLICT DO NOTHING;
    -- the company's supplier notes, on its page "Compras"
    UPDATE kv_cli SET obsfor = '{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil Sans;}}\pard {\b Pedido m\''ednimo} de '
                               'R$ 500,00\par\pard Prazo de entrega: 5 dias \''fateis\par}'
     WHERE filcli = '001' AND codcli = '  7002' AND obsfor IS NULL;
    -- a salesperson who prospects customers
    INSERT INTO kv_usu (filusu, codusu, apeusu, nomusu, nivusu, signat)
    VALUES ('001', '000070', 'PROSPECTA', 'Paula Prospecção', 2, 2) ON CONFLICT DO NOTHING;
    -- a CNAE section down to the full code of a general store
    INSERT INTO kv_nae (codnae, nomnae, nivnae, secnae)
    VALUES ('47', 'Comércio varejista', 1, 'G'), ('471', 'Comércio varejista não-especializado', 2, 'G'),
           ('4711', 'Comércio varejista de mercadorias em geral', 3, 'G'),
           ('4711302', 'Comércio varejista de mercadorias em geral', 4, 'G')
        ON CONFLICT DO NOTHING;

    -- The characterisation trees: the group "Hábitos de compra" comes before its parent "Perfil" in the order,
    -- a characteristic of every kind for customers and addresses, the older "Segmento;Ramo" as free text.
    INSERT INTO td_det (codtab, paidet, desdet, usodet, orddet)
    VALUES (10, NULL, 'Perfil', 'C', 2), (11, 10, 'Hábitos de compra', 'C', 1), (20, NULL, 'Entrega', 'E', 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO td_crt (codtab, descrt, usodet, ordcrt, coddet, tipcrt, mincrt, maxcrt, deccrt, nn_crt)
    VALUES (101, 'Aceita SMS', 'C', 1, 11, 'L', NULL, NULL, NULL, 'F'),
           (102, 'Compras por mês', 'C', 2, 11, 'N', '1.5', '10', 2, 'F'),
           (103, 'Filhos', 'C', 3, 10, 'N', '0', '20', 0, 'F'),
           (104, 'Canal preferido', 'C', 4, 11, 'C', NULL, NULL, NULL, 'F'),
           (105, 'Cliente desde', 'C', 5, 10, 'D', '01/01/1990', '31/12/2030', NULL, 'F'),
           (106, 'Faixa de sobrenome', 'C', 6, 10, 'S', 'A', 'M', NULL, 'F'),
           (107, 'Apelido', 'C', 7, 10, 'T', NULL, NULL, NULL, 'F'),
           (201, 'Portaria 24 horas', 'E', 1, 20, 'L', NULL, NULL, NULL, 'F'),
           (202, 'Andar', 'E', 2, 20, 'N', '0', '40', 0, 'F'),
           (203, 'Melhor horário', 'E', 3, 20, 'C', NULL, NULL, NULL, 'F')
        ON CONFLICT DO NOTHING;
    UPDATE td_crt SET coddet = 10, tipcrt = 'T', ordcrt = 8 WHERE codtab = 3 AND coddet IS NULL;
    INSERT INTO td_lcr (codcrt, ordlis, desles)
    VALUES (104, 2, 'Loja'), (104, 1, 'Telefone'), (104, 3, 'Internet'), (203, 1, 'Manhã'), (203, 2, 'Tarde')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_crtxcli (filcli, codcli, codcrt, tipcrt, usodet, descrt)
    VALUES ('001', '  7001', 101, 'L', 'C', 'T'), ('001', '  7001', 104, 'C', 'C', 'Loja') ON CONFLICT DO NOTHING;
    INSERT INTO kv_crtxend (filcli, codcli, filend, numend, codcrt, tipcrt, usodet, descrt)
    VALUES ('001', '  7001', '001', 1, 202, 'N', 'E', '3') ON CONFLICT DO NOTHING;

    PERFORM carrega_demo_vendas_parceiros();
    PERFORM carrega_demo_parceiro_vinculos();
END
$$;

-- The demo questionnaire, apart from the registration's rows: every save of a customer asks it, so the tests that
-- save customers over carrega_demo_cadastro_parceiros() call it only when they want it.
CREATE OR REPLACE FUNCTION carrega_demo_questionario() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- A questionnaire of the customer registration: a single choice with an option that needs a comment, a
    -- multiple choice, and a question asked again every two months (answered by the first customer four months ago).
    INSERT INTO kv_que (filque, codque, titque, datini, datfim, priper, avista, regmkt, regven, regpre, regcli, regsac,
                        regwor)
    VALUES ('001', '00001', 'Pesquisa de cadastro', trunc(agora()) - 30, trunc(agora()) + 365, 1, 'T', 'F', 'F', 'F',
            'T', 'F', 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_per (filper, codper, titper, msgper, obsper, forrep, priper, repete, period, mulesc, signat)
    VALUES ('001', '00001', 'Como conheceu', '{\rtf1\ansi Como conheceu a nossa loja?\par}', NULL, 1, 1, 0, NULL, 'F', 2),
           ('001', '00002', 'Interesses', '{\rtf1\ansi Quais produtos lhe interessam?\par}', NULL, 1, 1, 0, NULL, 'T', 2),
           ('001', '00003', 'Satisfação', '{\rtf1\ansi Como avalia o nosso atendimento?\par}', NULL, 1, 1, 2, 3, 'F', 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_iqu (filque, codque, filper, codper, numiqv)
    VALUES ('001', '00001', '001', '00001', 1), ('001', '00001', '001', '00002', 2), ('001', '00001', '001', '00003', 3)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_opc (filper, codper, codopc, nomopc, coment)
    VALUES ('001', '00001', '1', 'Indicação', 1), ('001', '00001', '2', 'Propaganda', 3),
           ('001', '00001', '3', 'Outro meio', 2),
           ('001', '00002', '1', 'Papelaria', 1), ('001', '00002', '2', 'Informática', 1),
           ('001', '00002', '3', 'Outros', 3),
           ('001', '00003', '1', 'Bom', 1), ('001', '00003', '2', 'Regular', 1), ('001', '00003', '3', 'Ruim', 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_res (codfil, filcli, codcli, filque, codque, filper, codper, codopc, numiqu, dathor)
    VALUES ('001', '001', '  7001', '001', '00001', '001', '00003', '1', 3, trunc(agora()) - 120 + 0.4)
        ON CONFLICT DO NOTHING;
    UPDATE kv_cfg SET maxper = 20 WHERE maxper IS NULL;
END
$$;

-- The demo customer's pharmacy lists, its linked partner, default indicator and billing form, and the loyalty
-- programmes (the demo has no picture folder: every programme shows the built-in picture).
CREATE OR REPLACE FUNCTION carrega_demo_parceiro_vinculos() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO kv_cid (codcid, descid) VALUES ('E11', 'Diabetes mellitus não insulino-dependente'),
                                               ('I10', 'HIPERTENSÃO ESSENCIAL')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_dro (coddro, desdro) VALUES (1, 'METFORMINA 850MG'), (3, 'LOSARTANA 50MG') ON CONFLICT DO NOTHING;
    INSERT INTO kv_doe (codfil, sequen, filcli, codcli, codcid, filusu, codusu, atu_em)
    SELECT '001', NULL, '001', '  7001', 'I10', '001', '000001', trunc(agora()) - 30
     WHERE NOT EXISTS (SELECT 1 FROM kv_doe WHERE filcli = '001' AND codcli = '  7001');
    INSERT INTO kv_dru (codfil, sequen, filcli, codcli, coddro, filusu, codusu, atu_em)
    SELECT '001', NULL, '001', '  7001', 3, '001', '000001', trunc(agora()) - 30
     WHERE NOT EXISTS (SELECT 1 FROM kv_dru WHERE filcli = '001' AND codcli = '  7001');
    -- the company's customer is also a sales indicator
    INSERT INTO kv_rel (filpar, codpar, tippar) VALUES ('001', '  7003', 'I') ON CONFLICT DO NOTHING;
    UPDATE kv_cli SET filvin = '001', codvin = '  7002', filgui = '001', codgui = '  7003',
                      naodiv = 'T', limche = 800, iseche = 'F', codfid = 2
     WHERE filcli = '001' AND codcli = '  7001';
    INSERT INTO td_fid (codtab, desfid, atifid, perfid, imgfid)
    VALUES (1, 'CLIENTE OURO', 'T', 5, 'fidelidade_ouro.png'), (2, 'CLIENTE PRATA', 'T', 2.5, 'fidelidade_prata.png'),
           (3, 'CLIENTE BRONZE', 'F', 1, 'fidelidade_bronze.png')
        ON CONFLICT DO NOTHING;
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_cadastro_parceiros();
SELECT carrega_demo_questionario();
-- the store's own free fields of a customer and of an address, with the demo customer's values
ALTER TABLE tp_cli ADD COLUMN IF NOT EXISTS timfut VARCHAR(30), ADD COLUMN IF NOT EXISTS qtdfil INTEGER;
ALTER TABLE tp_end ADD COLUMN IF NOT EXISTS portar VARCHAR(30), ADD COLUMN IF NOT EXISTS refere VARCHAR(60);
INSERT INTO tp_lay (codtab, nomcpo, nomusu, tipcpo, tipfil, descpo, podnul) VALUES
    ('PCLI', 'TIMFUT', 'Time do Coração', 'C', NULL, NULL, 'T'),
    ('PCLI', 'QTDFIL', 'Qtd. de Filhos', 'N', NULL, NULL, 'T'),
    ('PEND', 'PORTAR', 'Portaria', 'C', NULL, NULL, 'T'),
    ('PEND', 'REFERE', 'Ponto de Referência', 'C', NULL, NULL, 'T')
    ON CONFLICT DO NOTHING;
INSERT INTO tp_cli (filcli, codcli, timfut, qtdfil) VALUES ('001', '  7001', 'Rio Branco', 2) ON CONFLICT DO NOTHING;
INSERT INTO tp_end (filcli, codcli, codfil, numend, portar, refere)
VALUES ('001', '  7001', '001', 1, '24 horas', 'Em frente à praça') ON CONFLICT DO NOTHING;
-- a configured store requires the partner's document and refuses an invalid one of an active partner
UPDATE kv_cfg SET usadoc = 'T', valida_numdoc = 'T';
\endif
