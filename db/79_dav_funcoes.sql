-- Server functions of the DAV screen's queries: the full text of an address, the plain text of a rich-text
-- observation, the flag of a state, the operating-expense rates, the non-zero choice and the text of the
-- stock places.

SET search_path = public, dialeto, oracle, pg_catalog;

-- One line of a partner's address: street, number, complement, district, city - state, CEP; at most 255
-- characters; NULL when the address does not exist.
CREATE FUNCTION EnderecoCompleto(pfilcli varchar, pcodcli varchar, pfilend varchar, pnumend integer)
RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT substr(concat_ws(', ', nullif(trim(e.endere), ''), nullif(trim(e.numero), ''), nullif(trim(e.comple), ''),
                            nullif(trim(e.bairro), ''),
                            nullif(concat_ws(' - ', nullif(trim(m.nomcid), ''), nullif(trim(coalesce(m.sigest, e.sigest)), '')), ''),
                            CASE WHEN e.codcep IS NOT NULL THEN 'CEP ' || trim(e.codcep) END), 1, 255)::varchar
      FROM kv_end e
      LEFT JOIN kv_mun m ON m.codigo = e.codcid
     WHERE e.filcli = pfilcli AND e.codcli = pcodcli AND e.filend = pfilend AND e.numend = pnumend
$$;

-- The plain text of a rich text, lines joined by CR LF: paragraphs and line breaks end lines, tabs stay,
-- \'hh is read as Windows-1252 and \uN as Unicode; font, colour, style, picture and other hidden groups are
-- skipped. A text that does not start with "{\rtf" is returned as it is, without carriage returns.
CREATE FUNCTION Rtf2Txt(prtf text)
RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    ocultos CONSTANT text[] := ARRAY['fonttbl', 'colortbl', 'stylesheet', 'info', 'pict', 'object', 'header', 'footer',
        'headerl', 'headerr', 'footerl', 'footerr', 'themedata', 'colorschememapping', 'latentstyles', 'datastore',
        'listtable', 'listoverridetable', 'rsidtbl', 'generator', 'xmlnstbl', 'pgdsctbl', 'filetbl', 'revtbl'];
    linhas text[] := '{}';
    linha text := '';
    algum boolean := false;
    pilha_oculto boolean[] := ARRAY[false];
    pilha_uc integer[] := ARRAY[1];
    pular integer := 0;
    i integer := 1;
    n integer;
    c text;
    d text;
    palavra text;
    temparam boolean;
    param integer;
    ps integer;
    topo integer;
BEGIN
    IF prtf IS NULL THEN
        RETURN NULL;
    END IF;
    IF left(prtf, 5) <> '{\rtf' THEN
        linhas := string_to_array(replace(prtf, chr(13), ''), chr(10));
        IF linhas[array_length(linhas, 1)] = '' THEN
            linhas := linhas[1:array_length(linhas, 1) - 1];
        END IF;
        RETURN nullif(array_to_string(linhas, chr(13) || chr(10)), '');
    END IF;
    n := length(prtf);
    WHILE i <= n LOOP
        c := substr(prtf, i, 1);
        topo := array_length(pilha_oculto, 1);
        IF c = '{' THEN
            pilha_oculto := pilha_oculto || pilha_oculto[topo];
            pilha_uc := pilha_uc || pilha_uc[topo];
            i := i + 1;
        ELSIF c = '}' THEN
            IF topo > 1 THEN
                pilha_oculto := pilha_oculto[1:topo - 1];
                pilha_uc := pilha_uc[1:topo - 1];
            END IF;
            i := i + 1;
        ELSIF c = chr(13) OR c = chr(10) THEN
            i := i + 1;
        ELSIF c <> '\' THEN
            IF pular > 0 THEN
                pular := pular - 1;
            ELSIF NOT pilha_oculto[topo] THEN
                linha := linha || c;
                algum := true;
            END IF;
            i := i + 1;
        ELSE
            i := i + 1;
            EXIT WHEN i > n;
            d := substr(prtf, i, 1);
            IF d IN ('\', '{', '}') THEN
                IF pular > 0 THEN
                    pular := pular - 1;
                ELSIF NOT pilha_oculto[topo] THEN
                    linha := linha || d;
                    algum := true;
                END IF;
                i := i + 1;
            ELSIF d = '''' THEN
                IF pular > 0 THEN
                    pular := pular - 1;
                ELSIF NOT pilha_oculto[topo] AND substr(prtf, i + 1, 2) ~ '^[0-9A-Fa-f]{2}$' THEN
                    linha := linha || convert_from(decode(substr(prtf, i + 1, 2), 'hex'), 'WIN1252');
                    algum := true;
                END IF;
                i := i + 3;
            ELSIF d = '*' THEN
                pilha_oculto[topo] := true;
                i := i + 1;
            ELSIF d = '~' THEN
                IF NOT pilha_oculto[topo] THEN
                    linha := linha || chr(160);
                END IF;
                i := i + 1;
            ELSIF d !~ '^[A-Za-z]$' THEN
                i := i + 1;
            ELSE
                palavra := substring(substr(prtf, i) FROM '^[A-Za-z]+');
                i := i + length(palavra);
                temparam := false;
                ps := i;
                IF substr(prtf, i, 1) ~ '^[-0-9]$' THEN
                    i := i + 1;
                    WHILE i <= n AND substr(prtf, i, 1) ~ '^[0-9]$' LOOP
                        i := i + 1;
                    END LOOP;
                    param := coalesce(nullif(nullif(substr(prtf, ps, i - ps), '-'), '')::integer, 0);
                    temparam := true;
                END IF;
                IF substr(prtf, i, 1) = ' ' THEN
                    i := i + 1;
                END IF;
                IF palavra = ANY (ocultos) THEN
                    pilha_oculto[topo] := true;
                ELSIF pilha_oculto[topo] THEN
                    NULL;
                ELSIF palavra IN ('par', 'line', 'sect', 'page') THEN
                    linhas := linhas || linha;
                    linha := '';
                    algum := false;
                ELSIF palavra = 'tab' THEN
                    linha := linha || chr(9);
                    algum := true;
                ELSIF palavra = 'uc' AND temparam THEN
                    pilha_uc[topo] := param;
                ELSIF palavra = 'u' AND temparam THEN
                    linha := linha || chr(CASE WHEN param < 0 THEN param + 65536 ELSE param END);
                    algum := true;
                    pular := pilha_uc[topo];
                ELSIF palavra = 'emdash' THEN
                    linha := linha || chr(8212);
                ELSIF palavra = 'endash' THEN
                    linha := linha || chr(8211);
                ELSIF palavra = 'bullet' THEN
                    linha := linha || chr(8226);
                ELSIF palavra IN ('lquote', 'rquote') THEN
                    linha := linha || '''';
                ELSIF palavra IN ('ldblquote', 'rdblquote') THEN
                    linha := linha || '"';
                END IF;
            END IF;
        END IF;
    END LOOP;
    IF algum OR linha <> '' THEN
        linhas := linhas || linha;
    END IF;
    RETURN nullif(array_to_string(linhas, chr(13) || chr(10)), '');
END;
$$;

-- The letter of a state, for queries that compare a column with it ('C' cancelled, 'A' open ...).
CREATE FUNCTION RETORNAFLAG(pflag varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$ SELECT upper(substr(pflag, 1, 1))::varchar $$;

-- The first of the two values that is neither NULL nor 0; else the second (0 when NULL).
CREATE FUNCTION NVLZ(pvalor numeric, palternativo numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN coalesce(pvalor, 0) <> 0 THEN pvalor ELSE coalesce(palternativo, 0) END $$;

-- The stock places of a balance row joined by ", " (missing ones skipped); NULL when none.
-- STABLE like concat_ws, so that queries inline it instead of calling it per row.
CREATE FUNCTION FormataLocalizacao(plocal1 varchar, plocal2 varchar, plocal3 varchar)
RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT nullif(concat_ws(', ', nullif(trim(plocal1), ''), nullif(trim(plocal2), ''), nullif(trim(plocal3), '')), '')::varchar
$$;

-- Operating-expense rates of a price table for a product's classes, department and a branch: the fixed rate
-- PERFIX and the variable one PERVAR of the most specific row (a row naming the branch before one for every
-- branch, then the one naming more of the classes and department); no row when none applies. A query joins it
-- LATERAL, which the planner inlines.
CREATE FUNCTION DespesasOperacionais(pfilpre varchar, pcodpre integer, pclass1 varchar, pclass2 varchar,
                                     pclass3 varchar, pclass4 varchar, pdepart varchar, pcodfil varchar)
RETURNS TABLE (perfix numeric, pervar numeric)
LANGUAGE sql STABLE AS $$
    SELECT d.perfix, d.pervar
      FROM kv_dop d
     WHERE (d.filpre IS NULL OR (d.filpre = pfilpre AND d.codpre = pcodpre))
       AND (d.codfil IS NULL OR d.codfil = pcodfil)
       AND (d.class1 IS NULL OR d.class1 = pclass1) AND (d.class2 IS NULL OR d.class2 = pclass2)
       AND (d.class3 IS NULL OR d.class3 = pclass3) AND (d.class4 IS NULL OR d.class4 = pclass4)
       AND (d.depart IS NULL OR d.depart = pdepart)
     ORDER BY (d.codfil IS NOT NULL) DESC, (d.filpre IS NOT NULL) DESC,
              (d.class1 IS NOT NULL)::int + (d.class2 IS NOT NULL)::int + (d.class3 IS NOT NULL)::int
              + (d.class4 IS NOT NULL)::int + (d.depart IS NOT NULL)::int DESC, d.sequen
     LIMIT 1
$$;

-- One of the two rates above: 'F' the fixed one, 'V' the variable one; 0 when none applies.
CREATE FUNCTION DespesaOperacional(ptipo varchar, pfilpre varchar, pcodpre integer, pclass1 varchar, pclass2 varchar,
                                   pclass3 varchar, pclass4 varchar, pdepart varchar, pcodfil varchar)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT CASE WHEN upper(ptipo) = 'F' THEN d.perfix ELSE d.pervar END
                       FROM DespesasOperacionais(pfilpre, pcodpre, pclass1, pclass2, pclass3, pclass4, pdepart,
                                                 pcodfil) d), 0)
$$;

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
CREATE FUNCTION carrega_demo_dav()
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
CREATE FUNCTION gera_catalogo_dav(pcelulas integer)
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
