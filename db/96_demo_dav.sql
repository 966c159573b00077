-- Demo rows of the DAV area (db/79_dav_funcoes.sql), its payment plans (db/81_dav_planos.sql) and its item pricing
-- (db/85_dav_precos.sql), after the sales program's demo rows.
-- Not loaded into the test template: the tests that want them call carrega_demo_dav(),
-- carrega_demo_planos() and carrega_demo_precos() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows of the DAV area: branch 001 (SP) and its settings, a seller and a supervisor, a customer with a
-- delivery address in RJ and a car, a referrer, a carrier with a truck, a small catalogue (table 001/1) with a
-- promotion, and DAVs in each state:
--   O 00000012  reserved ('R'), no document for the state programme, no vehicle; items: a promotion with a
--               rebate, one without a table price, an encomenda, a cancelled one, one the customer takes,
--               one with a rich-text observation
--   O 00000013  vehicle of 1000 kg, 2400 kg (2.4 loads); O 00000014 2600 kg; O 00000015 vehicle of 0 kg
--   O 00000016  500 kg on the 1000 kg vehicle;   O 00000017 its seller row is missing
--   O 00000018  no items;   O 00000019 concluded;  O 00000020 sold;  O 00000021 cancelled
--   S 00000022  a service DAV with a task;   P 00000023 a pre-sale
-- Rows that other demo data may have made are only added when missing.
CREATE OR REPLACE FUNCTION carrega_demo_dav()
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    rtf CONSTANT text := '{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}'
                         || '\f0\fs20 Entregar pela manh\''e3\par Ligar antes: \b 3333-4444\b0\par}';
BEGIN
    INSERT INTO kv_mun (codigo, nomcid, sigest) VALUES ('3550308', 'São Paulo', 'SP'), ('3304557', 'Rio de Janeiro', 'RJ')
        ON CONFLICT DO NOTHING;
    INSERT INTO td_est (estado, nomest, pericm, icmint, norint, icmimp) VALUES
        ('SP', 'São Paulo', 18, 18, 12, 4), ('RJ', 'Rio de Janeiro', 20, 20, 12, 4)
        ON CONFLICT DO NOTHING;
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'Loja Centro', 'T', 'SP') ON CONFLICT DO NOTHING;
    UPDATE td_fil SET razsoc = 'Comercial Centro Ltda', cgcfil = '11222333000181', endere = 'Rua Direita', numero = '100',
                      bairro = 'Sé', codcid = '3550308', dddfil = '11', fonfil = '3333-0000', regtri = 'N', tipluc = 'R',
                      regesp = 0, venpis = 1.65, vencof = 7.6, perope = 3, peropefix = 2, persoc = 1, desipi = 'F',
                      nomimg = 'loja.jpg'
     WHERE codfil = '001';
    IF NOT EXISTS (SELECT 1 FROM kv_cfg) THEN
        INSERT INTO kv_cfg (natven) VALUES (1);
    END IF;
    INSERT INTO td_ser (codser, desser, serati, serord, modnot, serdoc, obslin, obscol)
        VALUES ('D1', 'Série de DAV', 'T', 'T', '02', 'T', 5, 60) ON CONFLICT DO NOTHING;
    INSERT INTO td_vei (codtab, placas, veiati, codfre, pesmax) VALUES (1, 'ABC1D23', 'T', 1, 1000),
                                                                     (2, 'XYZ9K87', 'T', NULL, 0)
        ON CONFLICT DO NOTHING;
    UPDATE kv_cfg SET natven = coalesce(natven, 1), vc_filcli = '001', vc_codcli = '000001', codser = 'D1',
                      tamanho_observacao = 'D1', vei_orc = 1, perir = 1.5, ckpapredec = 2, carenciamedicamento = 5;
    INSERT INTO kv_usu (filusu, codusu, apeusu, nomusu, nivusu, signat, e_mail, percom)
        VALUES ('001', '000010', 'MARIA', 'Maria Vendedora', 2, 2, 'maria@loja.example', 2),
               ('001', '000011', 'JOAO', 'João Supervisor', 1, 2, NULL, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, flgtip, numdoc, signat, categ1) VALUES
        ('001', '000001', 'CONSUMIDOR', NULL, 1, NULL, 2, NULL),
        ('001', '000100', 'Ana', 'Souza', 0, '12345678909', 2, 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_spc (filcli, codcli, tipres, codocu) VALUES ('001', '000100', 2, NULL) ON CONFLICT DO NOTHING;
    -- a referrer, and a carrier with its truck; the customer's car
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, flgtip, tippar, signat, cod_rntc) VALUES
        ('001', '    12', 'Carlos', 'Lima', 0, NULL, 2, NULL),
        ('001', '000300', 'Transportes Rápidos', 'Rápidos Ltda', 1, 'T', 2, '123456789')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_rel (filpar, codpar, tippar) VALUES ('001', '    12', 'I'), ('001', '000300', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_vei (placas, filcli, codcli, veiati, desvei, sigest) VALUES
        ('TRA1234', '001', '000300', 'T', 'Caminhão baú', 'SP'),
        ('ANA2024', '001', '000100', 'T', 'Carro de passeio', 'RJ')
        ON CONFLICT DO NOTHING;
    INSERT INTO td_end (codtab, desend) VALUES (1, 'Residencial'), (2, 'Comercial') ON CONFLICT DO NOTHING;
    INSERT INTO kv_end (filcli, codcli, filend, numend, tipend, endere, numero, bairro, codcid, sigest, codcep,
                        codddd, numfon, usa_nf, endcob, signat) VALUES
        ('001', '000100', '001', 1, 1, 'Rua das Flores', '10', 'Centro', '3304557', 'RJ', '20000000', '21', '2222-1111',
         'T', 'T', 2),
        ('001', '000100', '001', 2, 2, 'Avenida Brasil', '2000', 'Penha', '3304557', 'RJ', '21000000', '21', NULL,
         'T', 'F', -2),
        ('001', '000100', '001', 3, 1, 'Rua Sem Nota', '5', NULL, '3550308', 'SP', NULL, NULL, NULL, 'F', 'F', 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, propor, renego, signat, preinf)
        VALUES ('001', '000001', 'A vista', 'AVISTA', 2, 'F', 'F', 2, 'F') ON CONFLICT DO NOTHING;
    INSERT INTO kv_tpr (codfil, codpre, despre, signat) VALUES ('001', 1, 'Tabela Varejo', 2) ON CONFLICT DO NOTHING;
    INSERT INTO td_mul (codtab, desmul, mulati) VALUES (0, 'Loja', 'T') ON CONFLICT DO NOTHING;

    INSERT INTO kv_pro (filmat, codmat, desmat, refbas, tippro, pesbru, pesliq, fatcon, usalot, montar) VALUES
        ('001', '000010', 'Tinta Acrílica 18L', 'TA18', 0, 20, 18, 1, 'F', 'F'),
        ('001', '000020', 'Rolo de Lã', 'RL23', 0, 0.5, 0.4, 1, 'F', 'F'),
        ('001', '000030', 'Fita Crepe', 'FC48', 0, 0.1, 0.1, 1, 'F', 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES
        ('001', '000010', '01', '18L', 'TA18-BR'), ('001', '000020', '00', 'UN', 'RL23'),
        ('001', '000030', '00', 'UN', 'FC48')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ean (codean, filmat, codmat, codcor, codtam) VALUES ('7890000000017', '001', '000010', '01', '18L')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) VALUES
        ('001', 1, '001', '000010', '01', '18L', 250), ('001', 1, '001', '000020', '00', 'UN', 25),
        ('001', 1, '001', '000030', '00', 'UN', NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv, local1, local3) VALUES
        ('001', '001', '000010', '01', '18L', 0, 40, 4, 'A1', 'C3'),
        ('001', '001', '000020', '00', 'UN', 0, 100, 0, NULL, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_cpm (codfil, sequen, filmat, codmat, codcor, codtam, filpgt, codpgt, datini, datfim, precpm)
        VALUES ('001', '1', '001', '000020', '00', 'UN', NULL, NULL, date_trunc('day', localtimestamp) - interval '10 days',
                date_trunc('day', localtimestamp) + interval '10 days', 20)
        ON CONFLICT DO NOTHING;

    -- headers: number, state, document, vehicle, gross weight, seller
    INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, ped_em, flgest, vlrtot, vlrfre, vlrdes, vlrsad, filpgt,
                        codpgt, tipent, filven, codven, filusu, codusu, filpre, codpre, filent, nument, docnfp,
                        codvei, pesbru, predav, nomcli, signat, sinal, qtdpar, vlrpar)
    SELECT '001', d.tipped, d.numped, '001', '000100', localtimestamp(0), d.flgest, 1000, 10, 5, NULL, '001', '000001',
           '1', '001', d.codven, '001', '000011', '001', 1, '001', 1, d.docnfp, d.codvei, d.pesbru, 'D', NULL, 1,
           100, 3, 300
      FROM (VALUES ('O', '00000012', 'R', '00000000000000', NULL::integer, 0::numeric, '000010'),
                   ('O', '00000013', 'A', NULL, 1, 2400, '000010'),
                   ('O', '00000014', 'A', '12345678000199', 1, 2600, '000010'),
                   ('O', '00000015', 'A', NULL, 2, 2400, '000010'),
                   ('O', '00000016', 'A', NULL, 1, 500, '000010'),
                   ('O', '00000017', 'A', NULL, NULL, 0, '000099'),
                   ('O', '00000018', 'A', NULL, NULL, 0, '000010'),
                   ('O', '00000019', 'O', NULL, NULL, 0, '000010'),
                   ('O', '00000020', 'E', NULL, NULL, 0, '000010'),
                   ('O', '00000021', 'C', NULL, NULL, 0, '000010'),
                   ('S', '00000022', 'A', NULL, NULL, 0, '000010'),
                   ('P', '00000023', 'A', NULL, NULL, 0, '000010')) AS d (tipped, numped, flgest, docnfp, codvei, pesbru, codven)
    ON CONFLICT DO NOTHING;

    -- items of 00000012: product, quantity, value, entry value, state, promotion, rebate, encomenda, delivery
    INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, vlrent,
                        flgest, promoc, vlraba, flgenc, tipent, filres, codmul, vlrsub, observ, filend, numend, signat)
    VALUES ('001', 'O', '00000012', 1, 1, '001', '000020', '00', 'UN', 4, 20, 25, 'R', 'Q', 40, 'F', '1', '001', 0, 0,
            NULL, '001', 1, 1),
           ('001', 'O', '00000012', 2, 2, '001', '000030', '00', 'UN', 2, 7.5, 7.5, 'R', 'N', NULL, 'F', '1', '001', 0,
            NULL, rtf, NULL, NULL, 1),
           ('001', 'O', '00000012', 3, 3, '001', '000010', '01', '18L', 1, 225, 250, 'R', 'N', NULL, 'T', '1', '001', 0,
            1.25, NULL, NULL, NULL, 1),
           ('001', 'O', '00000012', 4, 4, '001', '000010', '01', '18L', 3, 250, 250, 'C', 'N', NULL, 'F', '1', '001', 0,
            NULL, NULL, NULL, NULL, 1),
           ('001', 'O', '00000012', 5, 5, '001', '000010', '01', '18L', 2, 250, 250, 'A', 'N', NULL, 'F', '0', '001', 0,
            NULL, NULL, NULL, NULL, 1),
           ('001', 'O', '00000012', 6, 6, '001', '000010', '01', '18L', 1, 10.125, 250, 'A', 'N', NULL, 'F', '3', '001',
            0, NULL, NULL, NULL, NULL, 1),
           ('001', 'O', '00000019', 1, 1, '001', '000020', '00', 'UN', 1, 25, 25, 'O', 'N', NULL, 'F', '1', '001', 0,
            NULL, NULL, NULL, NULL, 1),
           ('001', 'S', '00000022', 1, 1, '001', '000020', '00', 'UN', 1, 25, 25, 'A', 'N', NULL, 'F', '1', '001', 0,
            NULL, NULL, NULL, NULL, 1),
           ('001', 'P', '00000023', 1, 1, '001', '000020', '00', 'UN', 1, 25, 25, 'A', 'N', NULL, 'F', '1', '001', 0,
            NULL, NULL, NULL, NULL, 1)
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_ivexipe (codfil, tipped, numped, numite, sequen, filipe, numipe, iteipe, flgest)
        VALUES ('001', 'O', '00000012', 3, 1, '001', '00000001', 1, 'R') ON CONFLICT DO NOTHING;
    INSERT INTO td_sit (codtab, dessit) VALUES (1, 'Aberta') ON CONFLICT DO NOTHING;
    INSERT INTO kv_wor (codfil, sequen, destar, filped, tipped, numped, iteped, flgsit, filres, codres, tarpre, cobrar,
                        filcli, codcli)
        VALUES ('001', '0000000001', 'Instalação', '001', 'S', '00000022', 1, 1, '001', '000010', 90, 75, '001', '000100')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_por (codfil, tipped, numped, numpar, datori, datven, vlrpar, jurpar)
        VALUES ('001', 'O', '00000012', ' 1', date_trunc('day', localtimestamp) + interval '30 days',
                date_trunc('day', localtimestamp) + interval '30 days', 300, 0)
        ON CONFLICT DO NOTHING;
END;
$$;

-- A large catalogue for the benchmarks: pcelulas grade cells of 100 cells a product (10 colours x 10 sizes),
-- each with a price in table 001/1 and a balance in branch 001, after the demo rows. A later call with a larger
-- count adds the missing products.
CREATE OR REPLACE FUNCTION gera_catalogo_dav(pcelulas integer)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    produtos integer := greatest(1, pcelulas / 100);
    existentes integer;
BEGIN
    SELECT count(*) INTO existentes FROM kv_pro WHERE filmat = '002';
    INSERT INTO kv_pro (filmat, codmat, desmat, refbas, tippro, pesbru, pesliq, fatcon, usalot, montar)
    SELECT '002', lpad(p::text, 6, '0'), 'Produto ' || p, 'P' || p, 0, 1, 1, 1, 'F', 'F'
      FROM generate_series(existentes + 1, produtos) p;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro)
    SELECT '002', lpad(p::text, 6, '0'), lpad(c::text, 2, '0'), lpad(t::text, 2, '0'), 'P' || p || '-' || c || '-' || t
      FROM generate_series(existentes + 1, produtos) p, generate_series(1, 10) c, generate_series(1, 10) t;
    INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov)
    SELECT '001', 1, filmat, codmat, codcor, codtam, 10 + (codcor::int) FROM kv_gra
     WHERE filmat = '002' AND codmat > lpad(existentes::text, 6, '0');
    INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv)
    SELECT '001', filmat, codmat, codcor, codtam, 0, 100, 0 FROM kv_gra
     WHERE filmat = '002' AND codmat > lpad(existentes::text, 6, '0');
    ANALYZE kv_pro;
    ANALYZE kv_gra;
    ANALYZE kv_pre;
    ANALYZE kv_sal;
END;
$$;

CREATE OR REPLACE FUNCTION carrega_demo_planos()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, propor, renego, signat, preinf, flgesp, praide,
                        paride, priide, de1ide, jurtot, entvlr, period, diaflx, jurflx, parmin, parmax, primin,
                        primax, de1min, de1max, datmin, datmax, usadin, usacam, usacre, usache, usatef, usac_c,
                        usaout)
    VALUES ('001', '000010', 'Entrada + 3 vezes', 'E+3', 2, 'F', 'F', 2, 'F', 'F', 30, 4, 25, 0, 0, 'F', 0, 0, 0,
            1, 4, 0, 100, 0, 0,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'T', 'F', 'T', 'F', 'F', 'F', 'F'),
           ('001', '000011', '3 vezes sem entrada', '3X', 2, 'F', 'F', 2, 'F', 'F', 30, 3, 0, 0, 0, 'F', 0, 0, 0,
            1, 3, 0, 0, 0, 0,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'F', 'F', 'T', 'F', 'F', 'F', 'F'),
           ('001', '000012', '3 pagamentos iguais', '3IG', 2, 'F', 'F', 2, 'F', 'F', 30, 3, 33, 0, 0, 'F', 0, 0, 0,
            1, 3, 0, 100, 0, 0,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'T', 'F', 'T', 'F', 'F', 'F', 'F'),
           ('001', '000013', '1 + 2 divididos', '1+2', 2, 'F', 'F', 2, 'F', 'F', 30, 3, -1, 0, 0, 'F', 0, 0, 0,
            1, 3, 0, 100, 0, 0,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'T', 'F', 'T', 'F', 'F', 'F', 'F'),
           ('001', '000014', 'À vista com 5% de desconto', 'AV5', 2, 'F', 'F', 2, 'T', 'F', 0, 1, 100, -5, 1, 'F',
            0, 0, 0, 1, 1, 100, 100, -5, 0,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'T', 'F', 'F', 'F', 'T', 'F', 'F'),
           ('001', '000015', '1 + 4 com acréscimo', '1+4A', 2, 'F', 'F', 2, 'F', 'F', 30, 5, 20, 3, 0, 'F', 0, 0, 0,
            1, 5, 0, 100, 0, 3,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'T', 'F', 'F', 'T', 'T', 'F', 'F'),
           ('001', '000016', 'Quinzenal 3 vezes', 'Q3', 2, 'F', 'F', 2, 'F', 'F', 15, 3, 0, 0, 0, 'F', 15, 0, 0,
            1, 3, 0, 0, 0, 0,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'F', 'F', 'F', 'F', 'F', 'T', 'F'),
           ('001', '000017', 'Vencimentos flexíveis', 'FLEX', 2, 'F', 'F', 2, 'F', 'T', 30, 4, 25, 2, 0, 'F', 0, 15,
            0.1, 1, 4, 0, 100, 0, 2,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'T', 'F', 'F', 'F', 'F', 'F', 'F'),
           ('001', '000018', 'Entrada de 150 + 3 vezes', 'E150', 2, 'F', 'F', 2, 'F', 'F', 30, 4, 150, 0, 0, 'T', 0,
            0, 0, 1, 4, 0, 1000, 0, 0,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'T', 'F', 'F', 'T', 'F', 'F', 'F')
    ON CONFLICT DO NOTHING;
    -- A plan that expired, and one kept for the customers of category 7 in the second position.
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, propor, renego, signat, preinf, flgesp, praide,
                        paride, priide, de1ide, jurtot, entvlr, period, diaflx, jurflx, parmin, parmax, primin,
                        primax, de1min, de1max, datmin, datmax, categ2, usadin, usacam, usacre, usache, usatef,
                        usac_c, usaout)
    VALUES ('001', '000019', 'Campanha de 2020 (encerrada)', 'C2020', 2, 'F', 'F', 2, 'F', 'F', 30, 2, 0, 0, 0, 'F',
            0, 0, 0, 1, 2, 0, 0, 0, 0, TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2020-12-31 00:00:00', NULL, 'T',
            'F', 'F', 'F', 'F', 'F', 'F'),
           ('001', '000020', 'Clientes da categoria 7', 'CAT7', 2, 'F', 'F', 2, 'M', 'F', 30, 3, 0, 0, 0, 'F', 0, 0,
            0, 1, 3, 0, 0, -2, 0, TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 7, 'T', 'F', 'T',
            'F', 'F', 'F', 'F')
    ON CONFLICT DO NOTHING;
    -- The sale values every plan accepts, as a store sets them.
    UPDATE kv_pla SET vlrmin = 0, vlrmax = 100000
     WHERE filpgt = '001' AND codpgt BETWEEN '000010' AND '000020' AND vlrmin IS NULL AND vlrmax IS NULL;
END;
$$;

CREATE OR REPLACE FUNCTION carrega_demo_precos()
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

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav();
SELECT carrega_demo_planos();
SELECT carrega_demo_precos();
\endif
