-- Back-office rows for the catalogue texts of payment means, customer finance, documents, DAVs, service jobs and
-- cash reports. Customer 20 has a document, current accounts, installments, cheques and bonus; partner 22 writes
-- cheques under a document that begins with 20's. The cash reports read 10/03/2026 of branch 001, terminal 002.

UPDATE kv_cfg SET recebe_cc_individual = 'T', cc_vale_presente = 2, int_inc_tit = 1, cod_ecb_tit = 2, dias_bonus = 30,
                  blq_cf_retira_deposito = 'T';
UPDATE kv_pla SET atu_em = '2020-01-01', codcob = 1, codfin = 0, signat = 1;
UPDATE kv_tpr SET fil_ck = NULL;
INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, numdoc, flgtip, estran, vallim, signat, atu_em) VALUES
    ('001', '    20', 'Maria', 'Souza', '12345678901', 0, 'F', '2027-01-01', 1, '2019-01-01'),
    ('001', '    22', 'Cheques Ltda', NULL, '123456789019', 1, NULL, NULL, 1, '2019-01-01');
INSERT INTO kv_usu (filusu, codusu, apeusu, nomusu, filcli, codcli, signat) VALUES
    ('001', '     3', 'CARLA', 'Carla Lima', '001', '    20', 1),
    ('001', '     4', 'DIEGO', 'Diego Reis', NULL, NULL, 1);

-- Payment means.
INSERT INTO td_car (codtab, desout, carati, taxcar, taxdeb, diacar, diadeb, filadm, codadm, codcre, procar, porcar)
VALUES (1, 'Cartão Visa', 'T', 2.5, 1.2, 30, 1, '001', '    12', 'CRED01', 'F', 1);
INSERT INTO kv_tcp (codfil, cartao, numpar, sobtod, taxcar, taxdeb, atu_em) VALUES ('001', 1, 3, 'T', 3.1, NULL, '2020-01-01');
INSERT INTO td_rtt (codtab, desrtt, rttati, rtttip, rtttef) VALUES (1, 'Recarga de celular', 'T', 1, 'T');
INSERT INTO td_ccc (codtab, desccc, cccati, comccc, ccccai, vlrbon) VALUES
    (1, 'Crediário|Loja', 'T', 'F', NULL, 0), (2, 'Vale presente', 'T', 'F', 'F', 0);
INSERT INTO td_out (codtab, descar, outati, dadrec) VALUES (1, 'Vale refeição', 'T', 'T');
INSERT INTO kv_cta (codfil, sequen, tipcta, titcta, usocta, filnum, atu_em) VALUES
    ('001', '         7', 'N', 'Caixa da loja', 'E', '001', '2020-01-01'),
    ('001', '         8', 'N', 'Banco da loja', 'B', '001', '2020-01-02');
INSERT INTO kv_ctb (filcta, seqcta, tipcta, tipctb, codbco, numage, digage, ctacrr, digcrr, ctactb) VALUES
    ('001', '         8', 'N', 'C', 341, '1234', '5', '67890', '1', 'B');
INSERT INTO kv_crb (codtab, descrb) VALUES (1, 'Registrada');
INSERT INTO kv_ccb (codbco, codccb, carbco, tipdoc, frmcad, emiblq, locpag, codcrb) VALUES
    (341, 9, 'CARTEIRA 9', 1, 1, 2, 'Em qualquer banco', 1);
INSERT INTO kv_ctbxccb (codbco, numage, ctacrr, codccb, codcnv, laypad, codced, layrem) VALUES
    (341, '1234', '67890', 9, 'CNV1', 18, 'CED1', 400);
INSERT INTO kv_rem (codbco, codrem, instr1, instr2) VALUES (341, 1, 1, 2);
INSERT INTO td_ins (codtab, desins) VALUES (1, 'Cobrar juros'), (2, 'Protestar');
INSERT INTO kv_ecb (codbco, codecb, sigecb) VALUES (341, 2, 'DM');
INSERT INTO td_cob (codtab, descob, cobati, tipcob, gertit, filcta, seqcta, tipcta, tipctb, codccb, cobpad, atu_em) VALUES
    (1, 'Carteira', 'T', 'C', 'F', NULL, NULL, NULL, NULL, NULL, NULL, '2020-01-01'),
    (2, 'Banco|Itaú', 'T', 'B', 'T', '001', '         8', 'N', 'C', 9, 1, '2020-01-01');
INSERT INTO td_cai (codtab, cx_des, cx_ati, caimen, cx_usu, filcai, seqcai, tipcai) VALUES
    (1, 'Sangria', 'T', 1, 1, '001', '         7', 'N'), (2, 'Ressarcimento de vale', 'T', 2, 2, NULL, NULL, NULL),
    (3, 'Fora do menu', 'T', NULL, 1, NULL, NULL, NULL);

-- Plans.
INSERT INTO kv_plaxcar (filpgt, codpgt, cartao, flgcre, flgdeb) VALUES ('001', '  1', 1, 'T', 'F');
INSERT INTO kv_filxpla (codfil, sequen, filpgt, codpgt, filsel, codctr) VALUES ('001', '1', '001', '  1', '001', 1);
INSERT INTO kv_ftr (id_ftr, filpla, codpla, qtdpar, diacar, ftrfin) VALUES (1, '001', '  1', 3, 30, 0.35);
INSERT INTO td_fin (codtab, desfin, finati, cartao) VALUES (1, 'Financeira', 'T', 1);
INSERT INTO kv_acr (codfil, sequen, filcli, codcli, numdoc, novlim, flgacr, atu_em) VALUES
    ('001', '1', '001', '    20', NULL, 1500, 'F', '2020-01-01'), ('001', '2', '001', '    20', NULL, 9000, 'A', '2020-01-01');

-- Current accounts of customer 20: kind 1 with a limit row, kind 2 without. Postings of kind 1 on 01/03 (before the
-- statement), 10/03 and in the last half hour of 15/03; the voucher VALE7 credited and used once.
INSERT INTO kv_lim (filcli, codcli, tipccc, limccc, vsaldo, observ, filcob) VALUES
    ('001', '    20', 1, 1000, -170, 'Limite da loja', '001');
INSERT INTO kv_ccc (codfil, sequen, filcli, codcli, tipccc, vlrlan, status, datope, numdoc, placas, codven, seqven,
                    numpar, subpar, numecf, filusu, codusu) VALUES
    ('001', '1', '001', '    20', 1, -20, 'P', '2026-03-01 09:00:00', 'D0', NULL, '001', '        10', NULL, NULL, '002', '001', '     1'),
    ('001', '2', '001', '    20', 1, -100, 'A', '2026-03-10 10:00:00', 'D1', NULL, '001', '        10', NULL, NULL, '002', '001', '     1'),
    ('001', '3', '001', '    20', 1, -50, 'S', '2026-03-15 23:30:00', 'D2', 'AB|C1234', NULL, NULL, 2, ' 0', '002', '001', '     1'),
    ('001', '4', '001', '    20', 2, 80, 'P', '2026-03-10 12:00:00', 'VALE7', NULL, NULL, NULL, NULL, NULL, '002', '001', '     1'),
    ('001', '5', '001', '    20', 2, -30, 'P', '2026-03-12 12:00:00', 'VALE7', NULL, NULL, NULL, NULL, NULL, '002', '001', '     1');

-- Cheques: 20's own (open and returned) and one of partner 22, which paid installment 1 of sale 10.
INSERT INTO kv_chr (codfil, sequen, filcli, codcli, numdoc, numche, vlrche, datven, datope, flgest, placas) VALUES
    ('001', '1', '001', '    20', '12345678901', '000123', 200, '2026-04-10', '2026-03-10 10:00:00', 'A', NULL),
    ('001', '2', '001', '    22', '123456789019', '000456', 300, '2026-04-10', '2026-03-10 10:00:00', 'V', 'XYZ|9876'),
    ('001', '3', '001', '    12', '44555666000199', '000789', 90, '2026-04-10', '2026-03-10 10:00:00', 'A', NULL);

-- Bonus of customer 20: a live credit, an expired one and a redeemed one.
INSERT INTO kv_bon (codfil, sequen, filcli, codcli, datope, vlrlan, filven, seqven, histor, datres) VALUES
    ('001', '1', '001', '    20', trunc(Agora()) - 5, 10, '001', '        10', 'Compra 10', NULL),
    ('001', '2', '001', '    20', trunc(Agora()) - 60, 7, '001', '        11', 'Compra 11', NULL),
    ('001', '3', '001', '    20', trunc(Agora()) - 3, 4, '001', '        12', 'Compra 12', trunc(Agora()) - 1);

-- Financial movements: a supply of the checkout's document DOC9 and a withdrawal on 10/03.
INSERT INTO kv_fin (codfil, sequen, doc_id, flgfin, vlrmov, datope, filnum, seqnum, tipnum, filusu, codusu) VALUES
    ('001', '1', 'DOC9', 'R', 50, '2026-03-10 08:00:00', '001', '         7', 'N', '001', '     1'),
    ('001', '2', 'DOC8', 'S', -40, '2026-03-10 18:00:00', '001', '         7', 'N', '001', '     1');

-- Sales of 10/03/2026 at terminal 002 in series D1: 10 (customer 20, credit, locked in the tests), 11 at 23:59:59, 12 a second
-- later, 13 a non-sale operation, 14 the invoice that bills 10 and 15 a cash sale of the day.
INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, vlrliq, vlrnot, desrat, qtdite, flgest, chavea,
                    dathor, datfis, filcli, codcli, codnat, financ, lanven, filpgt, codpgt, filven, codven, filgui, codgui,
                    modnot, filpre, codpre, ufloja, vincul, emides, percom, perent, cmsind, codctr, consfi, trn_id, seqfat)
VALUES
    ('001', '        10', '002', 'D1', '    77', 5, 300, 320, 20, 3, 'A', 'CHAVE10', '2026-03-10 10:00:00',
     '2026-03-10 10:00:00', '001', '    20', 1, 'T', 'T', '001', '  1', '001', '     1', '001', '     3', '2D', '001', 2,
     'T', 'F', 'F', 0, 0, 1, 1, 'T', 30, NULL),
    ('001', '        11', '002', 'D1', '    78', 5, 100, 100, 0, 1, 'A', 'CHAVE11', '2026-03-10 23:59:59',
     '2026-03-10 23:59:59', '001', '    20', 1, 'T', 'T', '001', '  1', '001', '     2', NULL, NULL, '65', '001', 2,
     'T', 'F', 'T', 0, 0, 0, 1, 'T', 31, NULL),
    ('001', '        12', '002', 'D1', '    79', 5, 1000, 1000, 0, 1, 'A', 'CHAVE12', '2026-03-11 00:00:00',
     '2026-03-11 00:00:00', '001', '    20', 1, 'T', 'T', '001', '  1', '001', '     1', NULL, NULL, '2D', '001', 2,
     'T', 'F', 'T', 0, 0, 0, 1, 'T', 32, NULL),
    ('001', '        13', '002', 'D1', '    80', 5, -25, 25, 0, 1, 'A', 'CHAVE13', '2026-03-10 15:00:00',
     '2026-03-10 15:00:00', '001', '    20', 2, 'T', 'F', '001', '  1', '001', '     1', NULL, NULL, '2D', '001', 2,
     'T', 'F', 'T', 0, 0, 0, 1, 'T', 33, NULL),
    ('001', '        14', '002', 'D2', '    81', 5, 300, 300, 0, 3, 'A', 'CHAVE14', '2026-03-10 16:00:00',
     '2026-03-10 16:00:00', '001', '    20', 1, 'F', 'T', '001', '  1', '001', '     1', NULL, NULL, '55', '001', 2,
     'T', 'F', 'T', 0, 0, 0, 1, 'T', 34, NULL),
    ('001', '        15', '002', 'D1', '    82', 5, 60, 60, 0, 2, 'A', 'CHAVE15', '2026-03-10 17:00:00',
     '2026-03-10 17:00:00', '001', '    20', 1, 'T', 'T', '001', '  7', '001', '     3', NULL, NULL, '2D', '001', 2,
     'T', 'F', 'T', 0, 0, 0, 1, 'T', 35, NULL);
INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, vlruni, vlrdes, desrat,
                    sitmov, sitkit, lanest, icmtip, comiss, fillot, seqlot, codcst, codmul, numext) VALUES
    ('001', '        10', 1, '001', '     1', '0', '0', 2, 200, 200, 0, 10, 'N', '3', 'S', 'T', 6, '001', '         1', '010', 1, 'E1'),
    ('001', '        10', 2, '001', '     2', '0', '0', 1, 120, 120, 0, 10, 'N', '2', 'S', 'T', 4, NULL, NULL, NULL, 1, NULL),
    ('001', '        11', 1, '001', '     2', '0', '0', 1, 100, 100, 0, 0, 'N', '2', 'S', 'T', 3, NULL, NULL, NULL, 1, NULL),
    ('001', '        15', 1, '001', '     2', '0', '0', 2, 60, 30, 0, 0, 'N', '2', 'S', 'T', 2, NULL, NULL, NULL, 1, NULL);
-- A return of one unit of item 1 of sale 10.
INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, flgest, dathor, filcli, codcli, codnat, financ, lanven,
                    filpgt, codpgt, vlrliq)
VALUES ('001', '        16', '002', 'D1', '    83', 'A', '2026-03-12 10:00:00', '001', '    20', 2, 'F', 'F', '001', '  1', -100);
INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov, sitkit, filori,
                    numori, iteori) VALUES
    ('001', '        16', 1, '001', '     1', '0', '0', -1, -100, 'N', '3', '001', '        10', 1);
INSERT INTO kv_lid (codfil, numecf, trn_id, instal, vq7_id, tipope) VALUES
    ('001', '002', 30, 1, 1, 'VENDA'), ('001', '002', 36, 1, 2, 'LAN_REFSAN');

-- Installments: sale 10 in three (1 paid with partner 22's cheque on the day, 2 open with a bank title, 3 still
-- pending its coupon), sale 11 and 15 in one each (15 cash, by card).
INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, avista, vlrpar, vlrpgt, codmoe, datven, pagame, cupfis,
                    filrec, numecf, seqche, cartao, codout, filpgt, codpgt, codext) VALUES
    ('001', '        10', 1, ' 0', 'P', 'F', 100, 100, 0, '2026-03-10', '2026-03-10 11:00:00', NULL, '001', '002', '2', NULL, NULL, NULL, NULL, NULL),
    ('001', '        10', 2, ' 0', 'A', 'F', 100, 0, 0, '2026-04-10', NULL, NULL, '001', '002', NULL, NULL, NULL, '001', '  7', 'EXT2'),
    ('001', '        10', 3, ' 0', 'A', 'F', 100, 0, 0, '2026-05-10', NULL, 'PENDENTE', '001', '002', NULL, NULL, NULL, NULL, NULL, NULL),
    ('001', '        11', 1, ' 0', 'A', 'F', 100, 0, 0, '2026-04-10', NULL, NULL, '001', '002', NULL, 1, NULL, NULL, NULL, NULL),
    ('001', '        15', 1, ' 0', 'P', 'T', 60, 60, 0, '2026-03-10', '2026-03-10 17:00:00', NULL, '001', '002', NULL, 1, NULL, NULL, NULL, NULL);
INSERT INTO kv_tit (codfil, sequen, filrec, seqrec, parrec, subrec, portad, nosnum, seqcan) VALUES
    ('001', '1', '001', '        10', 2, ' 0', 2, 'NN55', NULL);
INSERT INTO kv_dom (codarq, nomcpo, codchr, desdom) VALUES ('VEN', 'FLGEST', 'A', 'Aberta');
-- Instalment 1 of sale 11 settled by the return 16.
INSERT INTO kv_devxrec (fildev, seqdev, filrec, seqrec, parrec, subrec) VALUES
    ('001', '        16', '001', '        11', 1, ' 0');

-- Cash operations of the day: the installment paid by cheque, a supply and a withdrawal of the cash period, and
-- the returned installment.
INSERT INTO tr_cai (codfil, sequen, numecf, id_ini, id_fim, databe) VALUES ('001', '1', '002', 30, 39, '2026-03-10 07:00:00');
INSERT INTO kv_ope (codfil, numecf, trn_id, vlrope, filrec, seqrec, numpar, subpar, filfin, seqfin, datope, meipgt, codcai) VALUES
    ('001', '002', 30, 100, '001', '        10', 1, ' 0', NULL, NULL, '2026-03-10 11:00:00', 'T', NULL),
    ('001', '002', 36, 50, NULL, NULL, NULL, NULL, '001', '1', '2026-03-10 08:00:00', 'T', NULL),
    ('001', '002', 36, -40, NULL, NULL, NULL, NULL, '001', '2', '2026-03-10 18:00:00', 'T', 1),
    ('001', '002', 30, -100, '001', '        11', 1, ' 0', NULL, NULL, '2026-03-10 12:00:00', 'T', NULL);

-- Goals of March 2026: GERENTE 1000, CARLA 0; ANTIGO sold without a goal.
INSERT INTO kv_met (filusu, codusu, anoref, mesref, valor1) VALUES
    ('001', '     1', 2026, 3, 1000), ('001', '     3', 2026, 3, 0);

-- DAVs of branch 001: 50 open with an item to sell and a quote-only item, 51 with nothing left to sell, 52 with a
-- delivered separation of its first item only.
INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, flgest, aprova, aprcli, televe, datval, filpre, codpre,
                    vlrtot, vlrsad, codctr, orcimp, ped_em, filven, codven, placas, especi, placat, atu_em, numblo,
                    codfre, vlrdes, vlrfre, emides, filpgt, codpgt, comand)
VALUES
    ('001', 'S', '00000050', '001', '    20', 'A', 'A', '1', 'F', trunc(Agora()) + 10, '001', 2, 100, 5, 1, 'F',
     '2026-03-10 09:00:00', '001', '     1', 'KVR2026', '1', 'KVR2026', '2026-03-10 09:00:00', 1, 3, -4, 10, 'F', '001', '  1', NULL),
    ('001', 'S', '00000051', '001', '    20', 'A', 'A', '1', 'F', trunc(Agora()) + 10, '001', 2, 100, 0, 1, 'F',
     '2026-03-10 09:00:00', '001', '     1', NULL, NULL, NULL, '2026-03-10 09:00:00', 1, 3, 0, 0, 'T', '001', '  1', NULL),
    ('001', 'S', '00000052', '001', '    20', 'A', 'A', '1', 'F', trunc(Agora()) + 10, '001', 2, 100, 0, 1, 'F',
     '2026-03-10 09:00:00', '001', '     4', NULL, NULL, NULL, '2026-03-10 09:00:00', 1, 3, 0, 0, 'T', '001', '  1', NULL);
INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrent, vlrcus, vlrite,
                    flgest, tipent, seqive) VALUES
    ('001', 'S', '00000050', 1, '001', '     1', '0', '0', 2, 10, 20, 20, 'A', '1', NULL),
    ('001', 'S', '00000050', 2, '001', '     2', '0', '0', 1, 5, 5, 5, 'A', '6', NULL),
    ('001', 'S', '00000051', 1, '001', '     1', '0', '0', 2, 10, 20, 20, 'A', '6', NULL),
    ('001', 'S', '00000051', 2, '001', '     2', '0', '0', 1, 5, 5, 5, 'A', '1', '        10'),
    ('001', 'S', '00000052', 1, '001', '     1', '0', '0', 2, 10, 20, 20, 'A', '1', NULL),
    ('001', 'S', '00000052', 2, '001', '     2', '0', '0', 1, 5, 5, 5, 'A', '1', NULL);
INSERT INTO kv_ivo (filvol, filrom, seqrom, filped, tipped, numped, numite, flgest, contem) VALUES
    ('001', '001', '1', '001', 'S', '00000052', 1, 'E', 2);
INSERT INTO kv_vdd (codfil, filped, tipped, numped, filusu, codusu) VALUES ('001', '001', 'S', '00000050', '001', '     1');
INSERT INTO td_esp (codtab, especi) VALUES (1, 'Caixa');
INSERT INTO kv_vei (placas, filcli, codcli, veiati, desvei, sigest) VALUES ('KVR2026', '001', '    20', 'T', 'Caminhão', 'ES');

-- Service jobs and delivery periods.
INSERT INTO td_cws (codtab, descws, cwsati, pedaut, horcws, oricws) VALUES (1, 'Instalação', 'T', 'F', 1.5, 1);
INSERT INTO td_mod (codtab, modulo, modati) VALUES (1, 'Vendas', 'T');
INSERT INTO td_sit (codtab, dessit, sitati, tipsit) VALUES (1, 'Aberta', 'T', 0), (2, 'Concluída', 'T', 9);
INSERT INTO kv_flw (codfil, sequen, sitori, sitdes) VALUES ('001', '1', 1, 2);
INSERT INTO kv_wor (codfil, sequen, destar, tarefa, priori, modulo, tiptar, tipcws, flgsit, filpos, id_pos, datpro, atu_em)
VALUES ('001', '1', 'Instalar', 'Instalar o produto', 1, 1, 2, 1, 1, '001', '1', '2026-03-20', '2020-01-01');
INSERT INTO td_per (codtab, desper, percod, perord, perati) VALUES (1, 'Manhã', 'M', 1, 'T'), (2, 'Tarde', 'T', 2, 'T');
INSERT INTO td_dev (codtab, desdev, devati, devcom, devate, clidev) VALUES (1, 'Defeito', 'T', 'T', 7, 'F');
