-- Demo rows of the sales program foundation (db/60_vendalo.sql) and of its login (db/61_sessao.sql), after the
-- general demo data: users, counters, look-up lists, layout dictionary, characterisations and stock positions;
-- the direct-connection feature, the identification and company values the login reads, a branch of the state
-- with the fiscal-printer rule, the password expiry policy and the users' tables in the layout dictionary.
-- Demo logins (development values only):
--   CAIXA  (code 0000000003), password Troco93: kept in the older numeric codes SENHA1/SENHA2
--   ANTIGO (code 0000000004), password Velho71: deactivated (SIGNAT -2), never accepted
--   VENCIDO (code 0000000005), password Prazo47: expired, asked to change it at login
--   FIXO    (code 0000000006), password Fixo7391: may work in branch 002 only
--   SEMBANCO (code 0000000007), password Nada4817: no database login (only the program's password)
-- Not loaded into the test template: the tests that want them call carrega_demo_vendalo() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows of the sales program foundation. Rows that the general demo data also makes (the branch 001,
-- the company settings and the database identification) are only added when missing.
CREATE OR REPLACE FUNCTION carrega_demo_vendalo()
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    t record;
BEGIN
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'Loja Centro', 'T', 'SP')
        ON CONFLICT DO NOTHING;
    -- 001 issues DAVs and pre-sales; 002 DAVs on the fiscal printer only; 009 neither.
    UPDATE td_fil SET davfis = 'F', davnfs = 'T', preven = 'T', patped = '/srv/checkout/001' WHERE codfil = '001';
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja, davfis, davnfs, preven, patped)
    VALUES ('002', 'Loja Norte', 'T', 'SP', 'T', 'F', 'F', NULL),
           ('009', 'Loja Fechada', 'F', 'SP', 'F', 'F', 'F', NULL);
    IF NOT EXISTS (SELECT 1 FROM kv_idf) THEN
        INSERT INTO kv_idf (verbas, verseg, manut, release) VALUES (220, '5,11', 'F', 0);
    END IF;
    IF NOT EXISTS (SELECT 1 FROM kv_cfg) THEN
        INSERT INTO kv_cfg (expirar_senha) VALUES (NULL);
    END IF;

    -- CAIXA keeps the older numeric codes of "Troco93" (variants 1 and 2 for branch 001, code 000003);
    -- ANTIGO is deactivated.
    INSERT INTO kv_usu (filusu, codusu, apeusu, codext, nomusu, csenha, senha1, senha2, permis, nivusu, cfgini,
                        signat)
    VALUES ('001', '000003', 'CAIXA', '0000000003', 'Operador de Caixa', NULL, '8707228508', '6822883421',
            repeat('S', 1000), 0, 'T', 2),
           ('001', '000004', 'ANTIGO', '0000000004', 'Usuario Desligado', upper(md5('Velho71')), NULL, NULL,
            repeat('S', 1000), 0, 'F', -2);

    INSERT INTO kv_cod (filcod, codtab, codser, ultcod) VALUES ('001', 'ORC', NULL, 0), ('001', 'CLI', NULL, 0);

    -- Two rows in every table of the plain look-up lists: one active, one not (where the list has a flag).
    FOR t IN
        SELECT c.relname AS tabela,
               (SELECT a.attname FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum = 1) AS codigo,
               (SELECT a.atttypid FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum = 1) AS tipo,
               (SELECT a.attname FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum = 2) AS texto,
               (SELECT a.atttypid = 'numeric'::regtype FROM pg_attribute a
                 WHERE a.attrelid = c.oid AND a.attnum = 2) AS taxa,
               (SELECT a.attname FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum = 3 AND NOT a.attisdropped
                   AND a.atttypid = 'bpchar'::regtype) AS ativo
          FROM pg_class c
          JOIN pg_description d ON d.objoid = c.oid AND d.objsubid = 0
         WHERE c.relkind = 'r' AND d.description LIKE 'Lista %'
    LOOP
        IF t.ativo IS NULL THEN
            EXECUTE format('INSERT INTO %I (%I, %I) VALUES (%L, %L), (%L, %L)', t.tabela, t.codigo, t.texto,
                           '1', 'Primeiro de ' || t.tabela, '2', 'Segundo de ' || t.tabela);
        ELSIF t.taxa THEN
            -- the rate lists: a rate for text
            EXECUTE format('INSERT INTO %I (%I, %I, %I) VALUES (%L, %L, %L), (%L, %L, %L)', t.tabela, t.codigo,
                           t.texto, t.ativo, '1', '17', 'T', '2', '12', 'F');
        ELSE
            EXECUTE format('INSERT INTO %I (%I, %I, %I) VALUES (%L, %L, %L), (%L, %L, %L)', t.tabela, t.codigo,
                           t.texto, t.ativo, '1', 'Primeiro de ' || t.tabela, 'T', '2', 'Segundo de ' || t.tabela,
                           'F');
        END IF;
    END LOOP;
    UPDATE td_ire SET redcon = 7 WHERE codtab = 1;
    UPDATE td_gra SET coddiv = 1, codsub = 1;

    -- Domain descriptions of the lists over KV_DOM.
    INSERT INTO kv_dom (codarq, nomcpo, codchr, codint, codstr, desdom)
    SELECT d.codarq, d.nomcpo, v.codchr, v.codint, v.codstr, v.desdom || ' ' || d.nomcpo
      FROM (VALUES ('IOR', 'FLGEST'), ('CTA', 'USOCTA'), ('ROM', 'FLGEST'), ('IVO', 'FLGEST'), ('IITF', 'OPERAD'),
                   ('RAT', 'SITFAT'), ('PRO', 'SITIPI'), ('PRO', 'SITPIS'), ('PRO', 'SITCOF'), ('PRO', 'ORIPRO'),
                   ('BXC', 'LAYPAD'), ('PTC', 'TIPPTC'), ('MVA', 'TIPOPE'), ('RDV', 'TIPRDV'),
                   ('DNAT', 'SITPIS'), ('DNAT', 'SITCOF'), ('ICO', 'SITPIS'), ('ICO', 'SITCOF'), ('CLI', 'DETTIP'),
                   ('PRO', 'NATBCC'), ('GRAC', 'TIPCAR'), ('IUF', 'SUBTRI'), ('PRO', 'CLSABC'), ('PRO', 'CLSXYZ'),
                   ('CFG', 'REGRA_CLSABC'), ('CFG', 'REGRA_CLSXYZ'), ('CFG', 'TIPDIA_FLUXO'), ('CFG', 'GIRO_ESTOQUE'),
                   ('CFG', 'TIPDIA_ELASTICIDADE'), ('CFG', 'TIPDIA_VDU_PP'), ('CFG', 'REGRA_MEDIA_VENDAS'),
                   ('CFG', 'VQ7T_REGRA_ATUALIZACAO'), ('CFG', 'SEMESTLOTE'), ('CFG', 'TIPSUGPRO'), ('DCOB', 'COBNIV'),
                   ('DSAD', 'FLGPES'), ('CFG', 'CKNEGATIVO'), ('DFIL', 'TIPCOM'), ('IOR', 'PERENT'),
                   ('CFG', 'REGRA_CODFIS'), ('DECF', 'FLGCFE'), ('COM', 'NATFRE'), ('TPR', 'VAREJO'),
                   ('FLU', 'TIPFLU')) AS d (codarq, nomcpo)
     CROSS JOIN (VALUES ('A', 1, '01', 'Primeiro'), ('B', 2, '02', 'Segundo')) AS v (codchr, codint, codstr, desdom);

    UPDATE kv_dom SET codtab = codint;
    INSERT INTO td_mul (codtab, desmul, mulati) VALUES (0, 'Loja', 'T'), (1, 'Depósito', 'T'), (2, 'Avariados', 'F');

    INSERT INTO kv_div (coddiv, codite, nomext, orddiv) VALUES (1, '01', 'Azul', 1), (1, '02', 'Verde', 2);
    INSERT INTO kv_sub (codsub, codite, nomext, ordsub) VALUES (1, 'P', 'Pequeno', 1), (1, 'G', 'Grande', 2);
    INSERT INTO td_cob (codtab, descob, cobati, tipcob, gertit) VALUES (1, 'Carteira', 'T', 'C', 'T'),
                                                                      (2, 'Banco', 'F', 'B', 'F');
    INSERT INTO td_cus (codtab, cencus, cusati) VALUES (1, 'Vendas', 'T'), (2, 'Compras', 'F');
    INSERT INTO td_ser (codser, desser, serati) VALUES ('1', 'Série 1', 'T'), ('D1', 'Série D1', 'F');
    INSERT INTO td_lan (codtab, deslan, sinlan, lanati) VALUES (1, 'Crédito', '+', 'T'), (2, 'Débito', '-', 'T');
    INSERT INTO td_ros (codtab, result, rosati) VALUES (1, 'Resolvido', 'T'), (2, 'Pendente', 'F');
    INSERT INTO td_doc (tipdoc, desdoc, docatv) VALUES ('NF', 'Nota Fiscal', 'T'), ('DP', 'Duplicata', 'F');
    INSERT INTO kv_cta (codfil, sequen, tipcta, titcta, usocta) VALUES ('001', '1', 'N', 'Caixa', 'A'),
                                                                      ('001', '2', 'G', 'Resultado', 'B');
    INSERT INTO kv_ctb (filcta, seqcta, tipcta) VALUES ('001', '1', 'N');
    INSERT INTO td_con (codtab, descon, conati, tipcon) VALUES (1, 'Adimplente', 'T', 'J'), (2, 'Cobrança', 'F', 'J');
    INSERT INTO td_est (estado, nomest, estati, perrep) VALUES ('SP', 'São Paulo', 'T', 0), ('RJ', 'Rio de Janeiro', 'T', 0),
                                                              ('EX', 'Exterior', 'F', 0);
    INSERT INTO td_cws (codtab, descws, cwsati, tipcws) VALUES (1, 'Geral', 'T', 'A'), (2, 'Chamado', 'T', 'S'),
                                                              (3, 'Fluxo', 'F', 'W');
    INSERT INTO td_bom (codtab, numbom, modelo, bomati) VALUES (1, '01', 'Dupla', 'T'), (2, '02', NULL, 'F');
    INSERT INTO td_bic (codtab, filbic, codbom, seqbom, bicatv) VALUES (1, '001', 1, 1, 'T'), (2, '001', 1, 2, 'F');
    INSERT INTO td_ecf (codtab, numecf, ecfati) VALUES (1, '001', 'T'), (2, '002', 'F');
    INSERT INTO td_cfp (codtab, descfp, cfpati) VALUES (1, 'Venda', 'T'), (2, 'Devolução', 'F');
    INSERT INTO td_cfo (codtab, descfo, cfoati) VALUES ('5102', 'Venda de mercadoria', 'T'), ('6102', 'Venda fora do estado', 'T');
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, propor, renego, signat)
    VALUES ('001', '000001', 'À vista', 'AVISTA', 0, NULL, 'F', 2), ('001', '000002', '30 dias', '30D', 2, 'F', 'F', 2),
           ('001', '000003', 'Antigo', 'ANT', 0, NULL, 'F', -2);
    INSERT INTO kv_nae (secnae, codnae, nomnae, nivnae) VALUES ('G', '47', 'Comércio varejista', 1),
                                                      ('C', '10', 'Fabricação de alimentos', 1);
    INSERT INTO kv_ncm (codncm, nomncm, flgati) VALUES ('32091000', 'Tintas acrílicas', 'T'),
                                                     ('32099011', 'Tintas a óleo', 'T'), ('84672100', 'Furadeiras', 'F');
    INSERT INTO kv_srv (codsrv, dessrv, srvati, nivsrv) VALUES ('07', 'Construção', 'T', 1), ('07.02', 'Pintura', 'T', 2);
    INSERT INTO td_fce (codfce, desfce) VALUES ('1', 'Fonte 1');
    INSERT INTO td_fps (codfps, desfps) VALUES ('1', 'Forma 1');
    INSERT INTO td_mnf (codmnf, desmnf) VALUES ('1', 'Motivo 1'), ('2', 'Motivo 2');
    INSERT INTO kv_anp (codanp, nomanp) VALUES ('320101001', 'Gasolina comum');
    INSERT INTO kv_wor (codfil, sequen, destar, modelo) VALUES ('001', '1', 'Entrega padrão', 'T'),
                                                              ('001', '2', 'Entrega avulsa', 'F');
    INSERT INTO td_rtt (codtab, desrtt, tipcta_drtt) VALUES (1, 'Rateio geral', 'G'), (2, 'Rateio numerado', 'N');
    INSERT INTO td_sad (codtab, dessad, sadati) VALUES (1, 'Pintura', 'T'), (2, 'Corte', 'F');
    INSERT INTO td_stf (codtab, desstf, stfati) VALUES (1, 'Aberta', 'T'), (2, 'Fechada', 'F');
    INSERT INTO td_rgc (codtab, desrgc, rgcati) VALUES (1, 'Região 1', 'T'), (2, 'Região 2', 'F');
    INSERT INTO td_fre (codtab, desfre, freati) VALUES (1, 'Frete por peso', 'T'), (2, 'Frete antigo', 'F');
    INSERT INTO td_pes (codtab, despes, pesati) VALUES (1, 'Leve', 'T'), (2, 'Pesado', 'F');
    INSERT INTO td_vei (codtab, placas, veiati) VALUES (1, 'ABC1D23', 'T'), (2, 'XYZ9K87', 'F');
    INSERT INTO td_niv (codtab, desniv, nivati) VALUES (1, 'Básico', 'T'), (2, 'Avançado', 'F');
    -- Atacado is deactivated; Revenda is kept for customers of category 1.
    -- VAREJO: 1 wholesale, 3 resale; the save refuses both to a person customer.
    INSERT INTO kv_tpr (codfil, codpre, despre, varejo, categ1, signat) VALUES ('001', 1, 'Varejo', 2, NULL, 2),
                                                                              ('001', 2, 'Atacado', 1, NULL, -2),
                                                                              ('001', 3, 'Revenda', 3, 1, 2);
    INSERT INTO kv_enq (codenq, desenq) VALUES ('999', 'Tributação normal');
    INSERT INTO kv_ces (codces, desces, cesati) VALUES ('2400100', 'Tintas e vernizes', 'T');
    INSERT INTO kv_cesxncm (codces, codncm) VALUES ('2400100', '32091000');

    -- Layout dictionary of the customers: plain columns, the branch name through its list table, a
    -- column that takes a parameter (never shown) and one without a user's name.
    INSERT INTO kv_arq (codtab, path, nomtab) VALUES ('CLI', 'KV_CLI', 'Clientes'), ('DFIL', 'TD_FIL', 'Filiais')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_lay (codtab, nomcpo, nomusu, expres, tipfil, tipcpo, oujoin, numdom, arqlis, codlis, deslis,
                        tamcpo, numdec, codgru, sequen)
    VALUES ('CLI', 'FILCLI', 'Filial', 'FILCLI', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 3, 0, 1, 1),
           ('CLI', 'CODCLI', 'Código', 'CODCLI', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 6, 0, 1, 2),
           ('CLI', 'NOMCLI', 'Nome', 'NOMCLI', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 3),
           ('CLI', 'NOMFIL', 'Loja', 'NOMFIL', 'V', NULL, 'F', NULL, 'DFIL', 'DFIL.CODFIL = CLI.FILCLI(+)',
            'DFIL.NOMFIL', NULL, NULL, 1, 4),
           ('CLI', 'SIGNAT', 'Versão', 'SIGNAT + 1', NULL, 'F', NULL, NULL, NULL, NULL, NULL, 5, 2, 2, 1),
           ('CLI', 'NUMDOC', 'Documento', 'COALESCE(CLI.NUMDOC, ''-'')', NULL, NULL, NULL, NULL, NULL, NULL, NULL,
            NULL, NULL, 2, 2),
           ('CLI', 'FILTRO', 'Filtro', ':FILTRO', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2, 3),
           ('CLI', 'ASSINA', ' ', 'ASSINA', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2, 4);
    INSERT INTO tp_lay (codtab, nomcpo, nomusu, tipcpo, tipfil, descpo, podnul)
    VALUES ('CLI', 'NOMCLI', 'Nome', 'C', NULL, 'Nome do cliente', 'F'),
           ('CLI', 'NUMDOC', 'Documento', 'C', NULL, 'CPF ou CNPJ', 'T'),
           ('CLI', 'ATIVO', 'Ativo', 'Y', 'L', 'Cliente ativo', 'T');
    INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, datnas, signat)
    VALUES ('001', '     1', 'Ana Souza', '12345678909', TO_DATE('10/04/1990', 'DD/MM/YYYY'), 2),
           ('002', '     2', 'Bruno Lima', NULL, NULL, 2);

    -- Stock: a paint in two colours (reference TA18, base reference TINTA, an EAN code), a roller, and a
    -- kit of one paint and two rollers; balances in the active branches, movements of the paint, one lot.
    INSERT INTO kv_pro (filmat, codmat, desmat, refbas, depart) VALUES ('001', '000001', 'Tinta Acrílica 18L', 'TINTA', 'Tintas'),
                                                                     ('001', '000002', 'Rolo de lã', NULL, 'Ferramentas'),
                                                                     ('001', '000003', 'Kit Pintura', NULL, 'Tintas');
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, itediv, itesub)
    VALUES ('001', '000001', '01', '18L', 'TA18', 'Branco', '18 litros'),
           ('001', '000001', '02', '18L', 'TA18', 'Gelo', '18 litros'),
           ('001', '000002', '00', 'UN', 'ROLO', NULL, NULL),
           ('001', '000003', '00', 'UN', 'KITP', NULL, NULL);
    INSERT INTO kv_ean (codean, filmat, codmat, codcor, codtam) VALUES ('7890000000017', '001', '000001', '01', '18L');
    INSERT INTO kv_kit (filmat, codmat, codcor, codtam, sequen, filite, codite, corite, tamite, qtdite)
    VALUES ('001', '000003', '00', 'UN', 1, '001', '000001', '01', '18L', 1),
           ('001', '000003', '00', 'UN', 2, '001', '000002', '00', 'UN', 2);
    INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv, precmp, repcmp, frecmp, locali)
    VALUES ('001', '001', '000001', '01', '18L', 0, 10, 2, 100, 110, 5, 'A-01'),
           ('001', '001', '000001', '01', '18L', 1, 4, 0, 100, 110, 5, NULL),
           ('002', '001', '000001', '01', '18L', 0, 3, NULL, 98, 108, 5, NULL),
           ('001', '001', '000002', '00', 'UN', 0, 7, 0, 12, 13, 1, NULL),
           ('001', '001', '000003', '00', 'UN', 0, 0, 0, NULL, NULL, NULL, NULL);
    INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov, salant, qtdven, qtdcom, qtdout, venfis,
                        fis_financ, ger_financ)
    VALUES ('001', '001', '000001', '01', '18L', 0, trunc(agora()) - 3 + 0.5, 0, 0, 12, 0, 0, 1200, 1320),
           ('001', '001', '000001', '01', '18L', 0, trunc(agora()) - 1 + 0.5, 12, 2, 0, 0, 0, 1000, 1100);
    INSERT INTO kv_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot) VALUES ('001', 'L1', '001', '000001', '01', '18L', 'A123');
    INSERT INTO kv_slt (codfil, fillot, seqlot, codmul, qtdest, reserv) VALUES ('001', '001', 'L1', 0, 5, 1);

    -- Characterisations of products and customers; none of grade cells or addresses.
    INSERT INTO td_crt (codtab, descrt, usodet, ordcrt) VALUES (1, 'Família de cor', 'P', 2), (2, 'Acabamento', 'P', 1),
                                                              (3, 'Segmento;Ramo', 'C', 1);
    INSERT INTO kv_crtxpro (filmat, codmat, codcrt, usodet, descrt) VALUES ('001', '000001', 1, 'P', 'Brancos'),
                                                                          ('001', '000001', 2, 'P', 'Fosco\Acetinado');
    INSERT INTO kv_crtxcli (filcli, codcli, codcrt, usodet, descrt) VALUES ('001', '     1', 3, 'C', 'Varejo');
END
$$;

CREATE OR REPLACE FUNCTION carrega_demo_sessao()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO kv_fun (nomfun) VALUES ('SEM_BDE') ON CONFLICT DO NOTHING;
    UPDATE kv_idf SET codloj = '001' WHERE codloj IS NULL;
    UPDATE kv_cfg SET nomemp = coalesce(nomemp, 'Casa Exemplo Materiais Ltda'), vldorc = coalesce(vldorc, 10),
                      expirar_senha = coalesce(expirar_senha, 90);
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja, cgcfil, razsoc, davnfs)
    VALUES ('003', 'LOJA 1', 'T', 'ES', '12345678000195', 'Casa Exemplo Vitoria Ltda', 'T')
        ON CONFLICT DO NOTHING;
    -- with expiry on, the users made before keep their passwords valid
    UPDATE kv_usu SET valsen = TIMESTAMP '2099-12-31 00:00:00' WHERE valsen IS NULL;
    INSERT INTO kv_usu (filusu, codusu, apeusu, codext, nomusu, csenha, valsen, permis, nivusu, cfgini, signat,
                        filatv)
    VALUES ('001', '000005', 'VENCIDO', '0000000005', 'Senha Vencida', upper(md5('Prazo47')),
            TIMESTAMP '2020-01-31 00:00:00', repeat('S', 1000), 2, 'F', 2, NULL),
           ('001', '000006', 'FIXO', '0000000006', 'Somente Loja Norte', upper(md5('Fixo7391')),
            TIMESTAMP '2099-12-31 00:00:00', repeat('S', 1000), 2, 'F', 2, '002'),
           ('001', '000007', 'SEMBANCO', '0000000007', 'Sem Login no Banco', upper(md5('Nada4817')),
            TIMESTAMP '2099-12-31 00:00:00', repeat('S', 1000), 2, 'F', 2, NULL)
        ON CONFLICT DO NOTHING;
    -- the users and their settings in the layout dictionary
    INSERT INTO kv_arq (codtab, path, nomtab)
    VALUES ('USU', 'KV_USU', 'Usuários'), ('INI', 'KV_INI', 'Configurações dos Usuários')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_lay (codtab, nomcpo, nomusu, expres, sequen)
    VALUES ('USU', 'FILUSU', 'Filial do Usuário', 'FILUSU', 1),
           ('USU', 'CODUSU', 'Código do Usuário', 'CODUSU', 2),
           ('USU', 'APEUSU', 'Apelido', 'APEUSU', 3),
           ('INI', 'MODULO', 'Módulo', 'MODULO', 1)
        ON CONFLICT DO NOTHING;
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_vendalo();
SELECT carrega_demo_sessao();

-- Database logins of the sales program's demo users (made only when missing), as in 90_demo.sql.
DO $$
DECLARE
    login record;
BEGIN
    -- Databases loaded at the same time would race to make the same roles: they take turns.
    LOCK TABLE pg_catalog.pg_authid IN SHARE ROW EXCLUSIVE MODE;
    FOR login IN SELECT * FROM (VALUES ('CAIXA', 'Troco93'), ('ANTIGO', 'Velho71'), ('VENCIDO', 'Prazo47'),
                                       ('FIXO', 'Fixo7391')) AS l (nome, senha) LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = login.nome) THEN
            EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE korvel_usuarios', login.nome, login.senha);
        END IF;
        EXECUTE format('ALTER ROLE %I SET search_path = public, dialeto, oracle, pg_catalog', login.nome);
    END LOOP;
END
$$;
\endif
