-- Demo rows of the fiscal library's back-office data access (db/80_retaguarda.sql), after the DAV area's.
-- Not loaded into the test template: the tests that want them call carrega_demo_retaguarda() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

CREATE OR REPLACE FUNCTION carrega_demo_retaguarda()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO kv_mun (codigo, nomcid, sigest) VALUES ('3550308', 'São Paulo', 'SP') ON CONFLICT DO NOTHING;
    UPDATE kv_mun SET codibg = 3550308 WHERE codigo = '3550308';
    INSERT INTO kv_log (codcep, seqlog, tiplog, nomlog) VALUES ('01010000', 1, 'Rua', 'Direita') ON CONFLICT DO NOTHING;

    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'Loja Centro', 'T', 'SP') ON CONFLICT DO NOTHING;
    UPDATE td_fil
       SET razsoc = coalesce(razsoc, 'Comercial Centro Ltda'), cgcfil = coalesce(cgcfil, '11222333000181'),
           ie_fil = coalesce(ie_fil, '110042490114'), insmun = coalesce(insmun, '12345'),
           endere = coalesce(endere, 'Rua Direita'), numero = coalesce(numero, '100'),
           bairro = coalesce(bairro, 'Centro'), codcep = coalesce(codcep, '01010000'), codcid = '3550308',
           dddfil = coalesce(dddfil, '11'), numfon = coalesce(numfon, '32221000'), regtri = coalesce(regtri, 'N'),
           tipluc = coalesce(tipluc, 'R'), regesp = coalesce(regesp, 0), patnfe = '/srv/nfe/001',
           serpad = '1 ', serdev = 'D ', porret = 3, tipcobret = 'C'
     WHERE codfil = '001';
    INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, flgtip) VALUES ('001', '     0', 'Comercial Centro Ltda',
        '11222333000181', 5) ON CONFLICT DO NOTHING;

    INSERT INTO td_ser (codser, desser, serati, modnot, codtab, serext, qtditp, qtdits)
    VALUES ('1 ', 'NF-e série 1', 'T', '55', 1, '001', 990, 0),
           ('D ', 'Devoluções', 'T', '55', 2, '002', 990, 0),
           ('C ', 'NFC-e série 1', 'T', '65', 3, '001', 990, 0)
    ON CONFLICT DO NOTHING;

    INSERT INTO td_nat (codtab, nature, natati, tribut, tipnat, natden, natfor, financ, lanven, movest)
    VALUES (51, 'Venda de mercadoria', 'T', 'T', 'V', 5102, 6102, 'T', 'T', 'T'),
           (52, 'Transferência de saída', 'T', 'T', 'S', 5152, 6152, 'F', 'F', 'T')
    ON CONFLICT DO NOTHING;
    -- A sale's return and reversal natures, the reason of a return and the branch's accountant.
    INSERT INTO td_nat (codtab, nature, natati, tribut, tipnat, natden, natfor, financ, lanven, movest)
    VALUES (53, 'Devolução de venda', 'T', 'T', 'D', 1202, 2202, 'T', 'F', 'T'),
           (54, 'Estorno de NF-e', 'T', 'T', 'J', 1949, 2949, 'F', 'F', 'F')
    ON CONFLICT DO NOTHING;
    UPDATE td_nat SET natred = coalesce(natred, '1202'), natref = coalesce(natref, '2202'),
           natesd = coalesce(natesd, '1949'), natesf = coalesce(natesf, '2949')
     WHERE codtab = 51;
    INSERT INTO td_mul (codtab, desmul, mulati) VALUES (0, 'Loja', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO td_dev (codtab, desdev, muldev, devicm) VALUES (1, 'Produto com defeito', 0, 1) ON CONFLICT DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, flgtip) VALUES ('001', '   900', 'Contabilidade Exemplo Ltda',
        '44555666000177', 1) ON CONFLICT DO NOTHING;
    UPDATE td_fil SET filcnt = coalesce(filcnt, '001'), codcnt = coalesce(codcnt, '   900') WHERE codfil = '001';
    INSERT INTO td_cfo (codtab, descfo, cfoati, codcfo, movest_dcfo) VALUES (1152, 'Entrada por transferência', 'T',
        '1152', 'T') ON CONFLICT DO NOTHING;
    IF NOT EXISTS (SELECT 1 FROM kv_cfg) THEN
        INSERT INTO kv_cfg (natven) VALUES (51);
    END IF;
    UPDATE kv_cfg SET transfer_ser = '1 ', transfer_nat = 52, transfer_codcfo = 1152;

    -- What the checkout's closings, withdrawals and bonus redemptions post to: the branch's treasury, other-means
    -- and transit accounts, the cash account of ECF 001 through its bearer, the safe of withdrawal code 90, the
    -- users' difference account and the bonus redemption account.
    INSERT INTO kv_cta (codfil, sequen, tipcta, titcta, usocta)
    VALUES ('001', '90', 'N', 'Tesouraria', 'A'), ('001', '91', 'N', 'Outros meios', 'A'),
           ('001', '92', 'N', 'Trânsito', 'A'), ('001', '93', 'N', 'Caixa do ECF 001', 'A'),
           ('001', '94', 'N', 'Cofre', 'A'), ('001', '95', 'N', 'Diferenças de caixa', 'A'),
           ('001', '96', 'G', 'Resgate de bônus', 'B')
    ON CONFLICT DO NOTHING;
    UPDATE td_fil
       SET tesfil = coalesce(tesfil, '001'), tesseq = coalesce(tesseq, '90'), testip = coalesce(testip, 'N'),
           filout = coalesce(filout, '001'), seqout = coalesce(seqout, '91'), tipout = coalesce(tipout, 'N'),
           filtrn = coalesce(filtrn, '001'), seqtrn = coalesce(seqtrn, '92'), tiptrn = coalesce(tiptrn, 'N')
     WHERE codfil = '001';
    INSERT INTO td_cob (codtab, descob, cobati, tipcob, gertit, filcta, seqcta, tipcta)
    VALUES (90, 'Caixa do ECF 001', 'T', 'E', 'F', '001', '93', 'N') ON CONFLICT DO NOTHING;
    UPDATE td_ecf SET filecf = coalesce(filecf, '001'), porecf = coalesce(porecf, 90)
     WHERE numecf = '001' AND coalesce(filecf, '001') = '001';
    INSERT INTO td_cai (codtab, cx_des, filcai, seqcai, tipcai) VALUES (90, 'Sangria para o cofre', '001', '94', 'N')
    ON CONFLICT DO NOTHING;
    UPDATE kv_usu SET fildif = '001', seqdif = '95', tipdif = 'N' WHERE filusu = '001' AND fildif IS NULL;
    INSERT INTO td_cta (cfgcol, filcta, seqcta, tipcta) VALUES ('RESGATE_BONUS', '001', '96', 'G')
    ON CONFLICT DO NOTHING;
END
$$;

-- The DAV counters of the demo branch (DAV, DAV-OS, pre-sale, external request) and the transaction log of its
-- checkout 001, installation 1.
CREATE OR REPLACE FUNCTION carrega_demo_dav_retaguarda()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO kv_cod (filcod, codtab, codser, ultcod)
    VALUES ('001', 'ORC', NULL, 0), ('001', 'DOS', NULL, 0), ('001', 'PRE', NULL, 0), ('001', 'CRE', NULL, 0)
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_lid (codfil, numecf, trn_id, tipdoc, dathor, instal, tipope, vq7_id)
    VALUES ('001', '001', 1, '2D', TIMESTAMP '2026-03-10 10:30:00', 1, 'VENDA', 70001),
           ('001', '001', 2, '2D', TIMESTAMP '2026-03-10 11:05:00', 1, 'VENDA', 70002)
    ON CONFLICT DO NOTHING;
END
$$;

-- Partners, addresses, cities, bonus credits, IBPT rates and the fiscal observation query of the demo.
CREATE OR REPLACE FUNCTION carrega_demo_parceiros()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO td_pai (codpai, despai) VALUES ('1058', 'Brasil'), ('2496', 'Estados Unidos') ON CONFLICT DO NOTHING;
    INSERT INTO kv_mun (codigo, nomcid, sigest, codibg) VALUES ('3550308', 'São Paulo', 'SP', 3550308)
        ON CONFLICT DO NOTHING;
    UPDATE kv_mun SET cepini = '01000', codcep = '05999' WHERE codigo = '3550308';
    INSERT INTO kv_ibg (codibg, nommun, sigest) VALUES (3550308, 'São Paulo', 'SP'), (3304557, 'Rio de Janeiro', 'RJ'),
        (2927408, 'Salvador', 'BA') ON CONFLICT DO NOTHING;

    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, numdoc, flgtip, codpai, insest, tipdoc, e_mcon, isento,
                        filend, numend, valor1, vallim, denega, signat)
    VALUES ('001', '   501', 'Distribuidora Paulista Ltda', 'Paulista', '33444555000181', 1, '1058', '110042490119',
            'IE', 'compras@paulista.example', 'F', '001', 1, 20000, TRUNC(Agora()) + 180, 1, 2),
           ('001', '   502', 'Carla', 'Mendes', '39053344705', 0, '1058', '123456789', 'RG', NULL, 'T', '001', 1,
            1500, TRUNC(Agora()) + 90, 1, 2),
           ('001', '   503', 'Import Supplies Inc', NULL, NULL, 1, '2496', NULL, NULL, 'sales@supplies.example', 'F',
            '001', 1, NULL, NULL, 1, 2)
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_spc (filcli, codcli, e_mail) VALUES ('001', '   502', 'carla@casa.example') ON CONFLICT DO NOTHING;
    INSERT INTO kv_rel (filpar, codpar, tippar) VALUES ('001', '   501', 'F'), ('001', '   503', 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_end (filcli, codcli, filend, numend, tipend, numdoc, endere, numero, bairro, codpai, codcid, sigest,
                        codcep, codlog, insmun, codddd, numfon, signat)
    VALUES ('001', '   501', '001', 1, 2, '33444555000181', 'Rua Direita', '250', 'Centro', '1058', '3550308', 'SP',
            '01010', '000', '4455', '11', '32225000', 2),
           ('001', '   502', '001', 1, 1, '39053344705', 'Rua Augusta', '1200', 'Consolação', '1058', '3550308', 'SP',
            '01304', '001', NULL, '11', '987651234', 2),
           ('001', '   503', '001', 1, 2, NULL, '5th Avenue', '350', NULL, '2496', NULL, NULL, '10118', NULL, NULL,
            NULL, NULL, 2)
    ON CONFLICT DO NOTHING;

    UPDATE kv_cfg SET dias_bonus = coalesce(dias_bonus, 90), data_bonus = coalesce(data_bonus, TRUNC(Agora()) - 365);
    IF NOT EXISTS (SELECT 1 FROM kv_bon WHERE filcli = '001' AND codcli = '   502') THEN
        INSERT INTO kv_bon (codfil, filusu, codusu, filcli, codcli, datope, vlrlan, filven, seqven, tipbon, histor)
        VALUES ('001', '001', '000001', '001', '   502', TRUNC(Agora()) - 20, 30, '001', '         1', 'C',
                'Bônus da venda 1'),
               ('001', '001', '000001', '001', '   502', TRUNC(Agora()) - 5, 40, '001', '         2', 'C',
                'Bônus da venda 2');
    END IF;

    INSERT INTO kv_ibp (codigo, sigest, datini, datfim, alifednac, alifedimp, aliest, alimun, fonte)
    VALUES ('32091000', 'SP', TRUNC(Agora()) - 30, TRUNC(Agora()) + 335, 13.45, 15.45, 18, 0, 'IBPT/empresometro.com.br'),
           ('96034000', 'SP', TRUNC(Agora()) - 30, TRUNC(Agora()) + 335, 15.2, 17.1, 18, 0, 'IBPT/empresometro.com.br')
    ON CONFLICT DO NOTHING;

    INSERT INTO kv_qry (qrychv, qrydes, qryati, qryexp)
    VALUES ('OBSFIS_MID', 'Observação fiscal dos documentos', 'T',
            'SELECT CAST(''Documento emitido pela filial '' || :str_Filial || '' na série '' || TRIM(:str_Serie)'
            || ' AS VARCHAR(200)) AS OBSFIS FROM DUAL WHERE :str_Tipnat = ''V''')
    ON CONFLICT DO NOTHING;
END
$$;

-- Accounts of three banks for branch 001 (agency and account stored padded to 5 and 10), each with one wallet,
-- its agreement and bearer, and the branch's own partner as holder with an address.
CREATE OR REPLACE FUNCTION carrega_demo_titulos()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, flgtip, filend, numend)
    VALUES ('001', '     0', 'Comercial Centro Ltda', '11222333000181', 5, '001', 1) ON CONFLICT DO NOTHING;
    INSERT INTO kv_mun (codigo, nomcid, sigest) VALUES ('3550308', 'São Paulo', 'SP') ON CONFLICT DO NOTHING;
    INSERT INTO kv_end (filcli, codcli, filend, numend, endere, numero, bairro, codcid, sigest, codcep, codlog, codpai)
    VALUES ('001', '     0', '001', 1, 'Rua Direita', '100', 'Centro', '3550308', 'SP', '01010', '000', '1058')
    ON CONFLICT DO NOTHING;
    INSERT INTO td_bco (cbanco, nbanco, bcoati, prxrem)
    VALUES ('001', 'Banco Nacional', 'T', 1), ('085', 'Cooperativa Central', 'T', 1), ('237', 'Banco Comercial', 'T', 1)
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_crb (codtab, descrb, apecrb) VALUES (81, 'Simples com registro', 'SIMPLES') ON CONFLICT DO NOTHING;
    INSERT INTO kv_ccb (codbco, codccb, carbco, tipdoc, frmcad, emiblq, locpag, codcrb, carccb)
    VALUES ('001', 18, '18', 2, 1, 2, 'Pagável em qualquer banco até o vencimento', 81, '1'),
           ('085', 1, '1', 2, 1, 2, 'Pagável em qualquer banco até o vencimento', 81, '1'),
           ('237', 9, '09', 2, 1, 2, 'Pagável em qualquer banco até o vencimento', 81, '1')
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_cta (codfil, sequen, tipcta, titcta, usocta)
    VALUES ('001', '81', 'N', 'Banco Nacional', 'B'), ('001', '82', 'N', 'Cooperativa Central', 'B'),
           ('001', '83', 'N', 'Banco Comercial', 'B')
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_ctb (filcta, seqcta, tipcta, tipctb, codbco, numage, digage, ctacrr, digcrr, ctactb)
    VALUES ('001', '81', 'N', 'C', '001', '01234', '5', '0000012345', '6', 'B'),
           ('001', '82', 'N', 'C', '085', '03010', '2', '0000098765', 'X', 'B'),
           ('001', '83', 'N', 'C', '237', '00456', '7', '0000054321', '0', 'B')
    ON CONFLICT DO NOTHING;
    -- Bank 001 with a six-digit agreement, so that its numbers lose their last character.
    INSERT INTO kv_ctbxccb (codbco, numage, ctacrr, codccb, codcnv, codced, codmod, codtra, codger, layrem, seqrem,
                            laybol)
    VALUES ('001', '01234', '0000012345', 18, '123456', '123456', '019', NULL, '3', 400, 1, 'P'),
           ('085', '03010', '0000098765', 1, '1234567', '7654321', '01', NULL, '3', 240, 1, 'P'),
           ('237', '00456', '0000054321', 9, '2345678', '2345678', NULL, NULL, '3', 400, 1, 'P')
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_ecb (codbco, codecb, sigecb) VALUES ('001', 2, 'DM'), ('085', 2, 'DM'), ('237', 2, 'DM')
    ON CONFLICT DO NOTHING;
    INSERT INTO td_cob (codtab, descob, cobati, tipcob, gertit, filcta, seqcta, tipcta, tipctb, codccb)
    VALUES (81, 'Banco Nacional', 'T', 'B', 'T', '001', '81', 'N', 'C', 18),
           (82, 'Cooperativa Central', 'T', 'B', 'T', '001', '82', 'N', 'C', 1),
           (83, 'Banco Comercial', 'T', 'B', 'T', '001', '83', 'N', 'C', 9)
    ON CONFLICT DO NOTHING;
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_retaguarda();
SELECT carrega_demo_parceiros();
SELECT carrega_demo_dav_retaguarda();
SELECT carrega_demo_titulos();
\endif
