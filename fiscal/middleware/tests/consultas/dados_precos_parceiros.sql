-- Back-office rows for the catalogue texts of prices, promotions, lots and stock, partners, addresses and users.
-- They build on the rows of dados_configuracao_produtos.sql (branch 001, products 1 to 3, partners 0, 1 and 12).

-- Prices of table 2: product 2 carries a 10% IPI; product 1 is deactivated but changed after 2016.
UPDATE td_fil SET codgru = 1 WHERE codfil = '001';
INSERT INTO td_ipi (codtab, resipi) VALUES (1, 10);
UPDATE kv_pro SET codipi = 1 WHERE filmat = '001' AND codmat = '     2';
INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, desmax, codmoe, sequen, ultrea, multip, flgest,
                    atu_em) VALUES
    ('001', 2, '001', '     2', '0', '0', 10, 5, 1, '         1', '2020-01-15', 1, 'T', '2020-02-01'),
    ('001', 2, '001', '     1', '0', '0', 5, NULL, 1, '         2', NULL, NULL, 'F', '2020-02-02');
UPDATE kv_tpr SET varejo = 1, estado = 'ES', atu_em = '2020-01-01' WHERE codfil = '001' AND codpre = 2;
INSERT INTO kv_tpr (codfil, codpre, despre, fildes, datmin, datmax, atu_em) VALUES
    ('001', 3, 'Tabela vencida', '001', '2019-01-01', '2020-01-01', '2020-01-02'),
    ('001', 4, 'Tabela futura', '001', '2100-01-01', NULL, '2020-01-03');
INSERT INTO kv_cpm (codfil, sequen, filmat, codmat, codcor, codtam, filpgt, codpgt, datini, datfim, precpm, filpre,
                    seqpre, qtdcpm, atu_em)
VALUES ('001', '         1', '001', '     2', '0', '0', NULL, NULL, NULL, '2030-12-31', 8, '001', '         1', NULL,
        '2020-03-01');
INSERT INTO td_mvp (codtab, desmot, usomot, conmot, permot, tipmot, desmaxmot, acrmaxmot, motati) VALUES
    (0, 'Nenhum', 0, 'F', NULL, 0, 0, 0, 'T'),
    (1, 'Preço do concorrente', 1, 'T', 300, 1, 10, 5, 'T');
INSERT INTO td_cnc (codtab, nomcnc, cncati) VALUES (1, 'Loja vizinha', 'T');

-- Stock: locations, balances (cell 2 reserves more than it holds), a lot of cell 1 with its initial quantity and
-- its balances in location 0 and 1 of its own branch and in location 0 of branch 002.
INSERT INTO td_mul (codtab, desmul, mulati) VALUES (0, 'Geral', 'T'), (1, 'Loja', 'T');
UPDATE kv_sal SET atu_em = '2020-01-01';
UPDATE kv_sal SET qtdest = 7, reserv = 2 WHERE codmat = '     1' AND codmul = 1;
UPDATE kv_sal SET qtdest = 1, reserv = 3 WHERE codmat = '     2' AND codmul = 0;
INSERT INTO kv_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, datval, flgpon, peraba, filfor, codfor,
                    qtdini, atu_em, tonali, tamanh, codalt)
VALUES ('001', '         1', '001', '     1', '0', '0', 'L-01', '2027-01-01', 'T', 2, '001', '    12', 5, '2020-01-01',
        'A', 'G', 'RFID-01');
INSERT INTO kv_slt (codfil, fillot, seqlot, codmul, qtdest, reserv, movslt, atu_em) VALUES
    ('001', '001', '         1', 0, 10, 1, 'T', '2020-01-02'),
    ('001', '001', '         1', 1, 3, 0, 'T', '2020-01-02'),
    ('002', '001', '         1', 0, 4, 0, 'T', '2020-01-02');

-- Partners: 701 a person with debts, plates, a bureau row and a returned cheque; 702 a company with a SUFRAMA
-- text holding a letter and contacts; 703 a company without SIGNAT; 704 and 705 carriers of kind 5 of another
-- laboratory, 704 changed before the window of the tests.
INSERT INTO td_doc (tipdoc, desdoc, docatv) VALUES ('RG', 'Registro geral', 'T'), ('IE', 'Inscrição estadual', 'T');
INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, numdoc, insest, tipdoc, flgtip, signat, valor1, sufram, obsout,
                    filpgt, codpgt, global, laboratorio, cmsind, totatr, atu_em) VALUES
    ('001', '   701', 'Cliente a prazo', 'Prazo', '12345678909', NULL, 'RG', 0, 1, 100, ' 12345678 ', 'Cliente antigo',
     '001', '  7', 'T', 1, 2.5, 0, '2020-05-01'),
    ('001', '   702', 'Empresa Norte', NULL, '44555666000270', '999', 'IE', 1, 1, NULL, 'AB123', NULL,
     NULL, NULL, NULL, 1, NULL, NULL, '2020-05-02'),
    ('001', '   703', 'Empresa sem versão', NULL, '44555666000351', NULL, NULL, 1, NULL, NULL, NULL, NULL,
     NULL, NULL, NULL, 1, NULL, NULL, '2020-05-03'),
    ('001', '   704', 'Transportes Antigos', NULL, '44555666000432', NULL, NULL, 5, 1, NULL, NULL, NULL,
     NULL, NULL, NULL, 2, NULL, NULL, '2019-01-01'),
    ('001', '   705', 'Transportes Novos', NULL, '44555666000513', NULL, NULL, 5, 1, NULL, NULL, NULL,
     NULL, NULL, NULL, 2, NULL, NULL, '2020-06-01');
INSERT INTO kv_spc (filcli, codcli, dddcel, numcel, e_mail, conjug) VALUES ('001', '   701', '27', '999998888', 'prazo@exemplo.com.br', 'Maria');
INSERT INTO kv_vei (placas, filcli, codcli, veiati) VALUES ('ABC1234', '001', '   701', 'T'), ('XYZ9876', '001', '   701', 'T');
INSERT INTO kv_rel (filpar, codpar, tippar) VALUES ('001', '   701', 'I'), ('001', '   702', 'F'), ('001', '   704', 'T'),
    ('001', '   705', 'T');
INSERT INTO kv_dev (codfil, sequen, filcli, codcli, datven, vlrdev, regexc) VALUES
    ('001', 1, '001', '   701', '2020-01-01', 30, NULL),
    ('001', 2, '001', '   701', '2020-01-01', 20, '2020-02-01');
INSERT INTO kv_lim (filcli, codcli, tipccc, observ, limccc, vsaldo, atu_em) VALUES
    ('001', '   701', 1, 'Conta da loja', 50, 20, '2020-05-01'),
    ('001', '   704', 1, NULL, 10, 0, '2019-01-01'),
    ('001', '   705', 1, NULL, 10, 0, '2020-06-01');
INSERT INTO kv_con (filcli, codcli, numcon, contat, doccon, retpro) VALUES
    ('001', '   702', 1, 'João', '11122233344', 'T'),
    ('001', '   702', 2, 'Ana', NULL, 'T'),
    ('001', '   702', 3, 'Rui', '22233344455', 'F'),
    ('001', '   703', 1, 'Carlos', '33344455566', 'T');
-- Cheques: 1 returned, written by 701; 2 returned, of another writer, for 701's plate; 3 not returned.
INSERT INTO kv_chr (codfil, sequen, flgest, numdoc, vlrche, filcli, codcli, placas) VALUES
    ('001', '         1', 'V', '12345678909', 50, '001', '   701', 'ABC1234'),
    ('001', '         2', 'V', '99988877766', 40, NULL, NULL, 'ABC1234'),
    ('001', '         3', 'A', '12345678909', 100, '001', '   701', NULL);

-- Addresses: the municipality's postal range, its district and street; an address of 702 without its own state
-- registration.
UPDATE kv_mun SET cepini = '29000', codcep = '29099' WHERE codigo = '1';
INSERT INTO kv_bai (codbai, nombai, codmun) VALUES (1, 'Centro', '1');
UPDATE kv_log SET codbai = 1, comple = 'lado par' WHERE codcep = '29000000';
INSERT INTO kv_end (filcli, codcli, filend, numend, endere, numero, bairro, codcid, sigest, codcep, codlog, tipend,
                    signat, nomrec)
VALUES ('001', '   702', '001', 2, ' Rua Sete ', '7', 'Centro', '1', 'ES', '29000', '000', 1, 1, 'Portaria');
INSERT INTO td_end (codtab, desend, endatv, dupend, usoend) VALUES (1, 'Residencial', 'T', 'F', 'F');

-- Contracts, doctors, users, categories and loyalty classes.
INSERT INTO kv_sav (codfil, sequen, filped, numped, tipped, valsad, tipval, valida, flgest, datini, datfim, numite, numseq,
                    codsad, filsad, seqsad, somtot, codavu)
VALUES ('001', '         1', '001', '00000007', 'O', 19.9, 1, 12, 'A', '2020-01-01', '2021-01-01', 1, 1, 1, '001',
        '         1', 'T', 'AV-1');
INSERT INTO kv_dou (codfil, sequen, nomdou, numcrm, sigest) VALUES ('001', '         1', 'Dra. Helena', '12345', 'ES');
UPDATE kv_usu SET atu_em = '2020-01-01', nivusu = 3;
UPDATE kv_usu SET filcli = '001', codcli = '     0' WHERE codusu = '     1';
UPDATE kv_usu SET filcli = '001', codcli = '   701' WHERE codusu = '     2';
INSERT INTO td_ct1 (codtab, nomct1, ct1ati) VALUES (1, 'Varejo', 'T');
INSERT INTO td_ct2 (codtab, nomct2, ct2ati) VALUES (1, 'Atacado', 'T');
INSERT INTO td_ct3 (codtab, nomct3, ct3ati) VALUES (1, 'Governo', 'F');
INSERT INTO td_fid (codtab, desfid, atifid, perfid, imgfid, clafid) VALUES (1, 'Ouro', 'T', 5, 'ouro.png', 'A');
