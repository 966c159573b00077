-- Back-office rows for the catalogue texts of the configuration, system, branch, fiscal and product loads:
-- every text returns rows, and the cases the tests pick out stand beside the plain ones.

-- Company, identification and change control.
INSERT INTO kv_idf (verbas, verseg, manut, usuadm, coddep) VALUES (220, '5,11', 'F', 'GERENTE', '001');
INSERT INTO kv_cfg (nomemp, cknomatend, vc_filcli, vc_codcli, vc_filpgt, vc_codpgt, sisdfe, filpre, codpre,
                    valortransferencia, paestoquevenda, atu_em)
VALUES ('Korvel Lojas S.A.', NULL, '001', '     1', '001', '  1', 0, '001', 9, 'R', 1, '2021-03-04 05:06:06');
INSERT INTO kv_atu (desatu, atu_em) VALUES ('CONFIGURACAO', '2021-03-04 05:06:07'), ('PRODUTO', '2030-01-01 00:00:00');
INSERT INTO kv_fun (nomfun, datfun) VALUES ('PIS_S_ICMS', '2019-01-01'), ('NUMNOT_GUA', '2019-01-01');
INSERT INTO kv_pla (filpgt, codpgt, despgt, aplica) VALUES ('001', '  1', 'A vista', 0), ('001', '  7', 'Multiplo', 6),
    ('001', '  3', 'Multiplo antigo', 6);
INSERT INTO td_cta (cfgcol, filcta, seqcta, tipcta) VALUES ('TIPCTA_MER_REV', '001', '         5', 'N');
INSERT INTO kv_qry (qrychv, qryati, qryexp) VALUES ('DESCONTO', 'T', 'select 1 from dual'), ('ANTIGA', 'F', 'select 2 from dual');

-- System parameters: a general value, the branch's, the terminal's and another branch's.
INSERT INTO kv_pcs (id_pcs, nompcs, despcs, tippcs, atu_em) VALUES
    (1, 'USA_PEDIX_DESK_WEB', 'DAVs feitos no Pedix web', 'B', '2020-01-01'),
    (2, 'LIMITE_TROCO', 'Limite de troco', 'N', '2020-01-02');
INSERT INTO kv_ipc (id_ipc, id_pcs, filipc, filecf, numecf, vlrboo, vlrnum, atu_em) VALUES
    (1, 1, NULL, NULL, NULL, 'F', NULL, '2020-01-01'),
    (2, 1, '001', NULL, NULL, 'T', NULL, '2020-01-01'),
    (3, 2, '001', '001', '001', NULL, 50, '2020-01-02'),
    (4, 2, '002', NULL, NULL, NULL, 70, '2020-01-02');

-- Branch 001 with its own partner, address and city, its terminals, series, sales and DAVs.
INSERT INTO td_fil (codfil, nomfil, razsoc, cgcfil, regtri, trisim, ufloja, datest, filati, numser, ip_pedixlocal,
                    ip_middle, porta_middle, insmun, atu_em)
VALUES ('001', 'Centro', 'Korvel Lojas S.A.', '11222333000181', 'S', 'S', 'ES', '2015-06-01', 'T', 'KVL4321XYZ',
        '10.0.0.5', '10.0.0.9', 8090, '12345', '2020-01-01');
INSERT INTO kv_mun (codigo, nomcid, sigest, codibg) VALUES ('1', 'Vitória', 'ES', 3205309);
INSERT INTO kv_ibg (codibg, nommun, sigest, atu_em) VALUES (3205309, 'Vitória', 'ES', '2020-01-01');
INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, insest, filend, numend, signat, atu_em) VALUES
    ('001', '     0', 'Korvel Lojas S.A.', '11222333000181', '123456789', '001', 1, 1, '2020-01-01'),
    ('001', '     1', 'Consumidor', NULL, NULL, NULL, NULL, 1, '2020-01-01'),
    ('001', '    12', 'Fabricante', '44555666000199', NULL, NULL, NULL, 1, '2020-01-01');
INSERT INTO kv_end (filcli, codcli, filend, numend, endere, numero, bairro, codcid, sigest, codcep, codlog, numdoc,
                    codddd, numfon)
VALUES ('001', '     0', '001', 1, 'Av. Central', '100', 'Centro', '1', 'ES', '29000', '000', '11222333000181',
        '27', '33334444');
INSERT INTO kv_log (codcep, seqlog, tiplog, nomlog) VALUES ('29000000', 1, 'Avenida', 'Central');
INSERT INTO td_ecf (codtab, numecf, filecf, serecf, ecfati, maqecf, atu_em) VALUES
    (1, '001', '001', 'Indefinido', 'T', 'CAIXA01', '2020-01-01'),
    (2, '002', '001', 'BE0102030405', 'T', 'CAIXA02', '2020-01-02');
INSERT INTO kv_lid (codfil, numecf, trn_id, concoo, instal) VALUES ('001', '002', 40, 55, 2), ('001', '002', 41, 52, 3);
INSERT INTO kv_tpr (codfil, codpre, despre, fildes) VALUES ('001', 2, 'Tabela da loja', '001');
INSERT INTO td_ser (codser, desser, serati, modnot, titavu) VALUES ('1', 'Série 1', 'T', '2D', NULL), ('2', 'Série 2', 'T', '55', 'T');
INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot) VALUES
    ('001', '1', '001', '1', '    41'), ('001', '2', '001', '1', '    42'), ('001', '3', '001', '1', '###043');
INSERT INTO kv_orc (codfil, tipped, numped, numped_re) VALUES
    ('001', 'O', '00000007', '00000090'), ('001', 'O', '00000008', '00000080'), ('001', 'S', '00000003', '00000030');

-- Users: the manager by nickname and registration, and a deactivated one.
INSERT INTO kv_usu (filusu, codusu, apeusu, codext, chvmat, csenha, permis, signat, valsen) VALUES
    ('001', '     1', 'GERENTE', '0000000001', NULL, '0123456789ABCDEF0123456789ABCDEF', 'SN', 3, '2030-01-01'),
    ('001', '     2', 'ANTIGO', '0000000002', 'M-2', 'FEDCBA9876543210FEDCBA9876543210', 'NN', -3, NULL);

-- Small system tables.
INSERT INTO kv_del (codtab, tabela, chave1, chave2, re_inc, atu_em) VALUES
    (1, 'KV_EAN', '7890000000017   ', NULL, 'F', '2020-01-01'), (2, 'KV_ORC', '001', 'O', 'F', '2020-01-01'),
    (3, 'KV_CAM', '1', '2020-01-01', 'T', '2020-01-01');
INSERT INTO kv_fer (codfil, sequen, motivo, diafer, mesfer, anofer, filfer) VALUES ('001', '1', 'Natal', 25, 12, NULL, NULL);
INSERT INTO td_moe (codtab, desmoe, moeati, moelet, moeniv) VALUES (1, 'US$', 'T', 'D', 1);
INSERT INTO kv_cam (codmoe, datref, vlrref, atu_em) VALUES (1, '2020-01-01', 5.25, '2020-01-01');
INSERT INTO td_img (codtab, desimg, imgati, letimg) VALUES (0, 'Sem grupo', 'T', NULL), (1, 'Bebidas', 'T', 'B');
INSERT INTO td_omi (codtab, desomi, omiati, omilis) VALUES (1, 'Loja virtual', 'T', 'http://omni/lista');

-- Fiscal tables.
INSERT INTO td_nat (codtab, nature, natati, natden, natfor, natred) VALUES
    (1, 'Venda', 'T', 5102, 6102, '1202'), (2, 'Devolução de venda', 'T', 1202, 2202, NULL);
INSERT INTO td_obs (codtab, txtobs, obsati) VALUES (1, 'Documento emitido por ME ou EPP', 'T');
INSERT INTO td_est (estado, nomest, estati, pericm, atu_em) VALUES ('ES', 'Espírito Santo', 'T', 17, '2020-01-01');
INSERT INTO td_pai (codpai, despai, atu_em) VALUES ('1058', 'Brasil', '2020-01-01');
INSERT INTO td_ctr (codtab, desctr, ctrati) VALUES (1, 'Varejo', 'T');
INSERT INTO td_cfp (codtab, descfp, vencon, vencon_for) VALUES (1, 'Revenda', 5102, 6102);
INSERT INTO td_icm (codtab, resicm) VALUES (1, 17);
INSERT INTO td_iss (codtab, resiss) VALUES (1, 5);
INSERT INTO td_ire (codtab, icmsre, redcon) VALUES (1, 10, 20), (2, 30, 40);
INSERT INTO kv_ibp (codigo, sigest, datini, datfim, fonte, versao, codfil, sequen, chave, tabela, atu_em) VALUES
    ('22030000', 'ES', '2020-01-01', NULL, 'IBPT', '21.1.A', '001', '1', 'A1B2C3', 0, '2020-01-01'),
    ('22030000', 'ES', '2019-01-01', trunc(Agora()) - 1, 'IBPT', '20.1.A', '001', '2', 'A1B2C2', 0, '2020-01-01'),
    ('22030000', 'RJ', '2019-01-01', NULL, NULL, '20.1.A', '001', '3', 'A1B2C1', 0, '2020-01-01');

-- Products: one cell each. 1 is deactivated (negative SIGNAT) but changed after 2016; 2 and 3 differ in SITIPI.
INSERT INTO td_dep (codtab, desdep, depati) VALUES (1, 'Bebidas', 'T');
INSERT INTO td_cl1 (codtab, class1, cl1ati) VALUES (1, 'Classe um', 'T');
INSERT INTO td_cl2 (codtab, class2, cl2ati) VALUES (1, 'Classe dois', 'T');
INSERT INTO td_cl3 (codtab, class3, cl3ati) VALUES (1, 'Classe três', 'T');
INSERT INTO td_cl4 (codtab, class4, cl4ati) VALUES (1, 'Classe quatro', 'F');
INSERT INTO kv_pro (filmat, codmat, desmat, depart, signat, sitipi, codmar, filmar, itemar, laboratorio, atu_em) VALUES
    ('001', '     1', 'Cerveja', '1', -1, NULL, 12, '001', '1', 1, '2020-01-01'),
    ('001', '     2', 'Copo', '1', 1, '9', NULL, NULL, NULL, 1, '2020-01-02'),
    ('001', '     3', 'Garrafa', '1', 1, '0', NULL, NULL, NULL, 1, '2020-01-03');
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, refpro, graati, codext) VALUES
    ('001', '     1', '0', '0', '         1', 'CER-1', 'T', '1'),
    ('001', '     2', '0', '0', '         2', 'COP-1', 'T', NULL),
    ('001', '     3', '0', '0', '         3', 'GAR-1', 'T', NULL);
INSERT INTO td_ean (codtab, desean, usaven) VALUES (1, 'Venda', 'T');
INSERT INTO kv_ean (codean, filmat, codmat, codcor, codtam, codfil, sequen, usoean, atu_em)
VALUES ('7890000000017', '001', '     1', '0', '0', '001', '1', 1, '2020-01-01');
INSERT INTO kv_kit (filmat, codmat, codcor, codtam, sequen, filite, codite, corite, tamite, qtdite, flgimp, atu_em)
VALUES ('001', '     1', '0', '0', 1, '001', '     2', '0', '0', 2, 'T', '2020-01-01');
INSERT INTO kv_mar (codmar, desmar, filmar, itemar) VALUES (12, 'Marca da casa', '001', '1');
INSERT INTO kv_gab (sequen, desgab, tammin, tammax, tampre, estrur, signat) VALUES ('    1', 'Balança', 13, 13, 2, '2PPPPPVVVVVC', 1);
INSERT INTO td_sad (codtab, dessad, sadati, sugorc) VALUES (1, 'Garantia estendida', 'T', 'T');
INSERT INTO kv_sad (codfil, sequen, filmat, codmat, codcor, codtam, codsad, valsad, signat)
VALUES ('001', '1', '001', '     1', '0', '0', 1, 19.9, 1);
INSERT INTO tm_gra (codfil, sequen, filmat, codmat, codcor, codtam, filold, codold, corold, tamold, refpro, refdes, datope, msgerr)
VALUES ('001', '1', '001', '     1', '0', '0', '001', '     9', '0', '0', 'CER-9', 'CER-1', '2020-01-01', NULL),
       ('001', '2', '001', '     2', '0', '0', '001', '     8', '0', '0', 'COP-8', 'COP-1', '2020-01-01', 'falhou');
-- Balances: cell 1 in the sale location (1) and the cost location (0); cell 2 only in the cost location.
INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, local1, flgati, est_cm, tot_cm, totcmg) VALUES
    ('001', '001', '     1', '0', '0', 1, 'A1', NULL, NULL, NULL, NULL),
    ('001', '001', '     1', '0', '0', 0, NULL, NULL, 4, 10, 12),
    ('001', '001', '     2', '0', '0', 0, NULL, NULL, 2, 5, 6);
INSERT INTO kv_imu (filmat, codmat, codcid, resiss, sittri, atu_em) VALUES ('001', '     1', '1', 1, '00', '2020-01-01');
INSERT INTO kv_iuf (filmat, codmat, estado, regesp, resicm, redali, redint, atu_em) VALUES
    ('001', '     1', 'ES', 0, 1, 1, 2, '2020-01-01');
