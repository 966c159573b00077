-- Back-office data access of the fiscal library: street kinds by postal code KV_LOG, return reasons
-- TD_DEV, colour and size groups TD_DIV and TD_SUB, the grade-merge log TM_GRA, loyalty classes TD_FID, bank
-- return headers KV_HTB, the sequences SQAQV and SQFAT, NomeProduto and ValoresProduto; demo function carrega_demo_retaguarda() (called by 98_demo_retaguarda.sql), the issuer data of
-- branch 001 with its own partner row, its city, series, natures and default natures, and the accounts its
-- checkout's cash postings go to; cities
-- by IBGE code KV_IBG, bonus credits KV_BON, IBPT rates KV_IBP, named queries KV_QRY, TiraAcento, the
-- separation view TV_IVO and the demo functions carrega_demo_dav_retaguarda() and carrega_demo_parceiros().

SET search_path = public, dialeto, oracle, pg_catalog;

-- Streets by postal code.
CREATE TABLE kv_log (
    codcep   VARCHAR(10) NOT NULL,
    seqlog   INTEGER DEFAULT 1 NOT NULL,
    tiplog   VARCHAR(20),               -- street kind ("Rua", "Avenida")
    nomlog   VARCHAR(100),
    comple   VARCHAR(60),
    codbai   INTEGER,                   -- district (KV_BAI)
    CONSTRAINT pk_log PRIMARY KEY (codcep, seqlog)
);

-- Return reasons with the stock they return to.
CREATE TABLE td_dev (
    codtab   INTEGER NOT NULL,
    desdev   VARCHAR(60),
    devati   CHAR(1) DEFAULT 'T',
    muldev   INTEGER,                   -- stock (TD_MUL)
    devicm   INTEGER,                   -- ICMS credit: 0 none, 1 credits
    devcom   CHAR(1),
    devmon   CHAR(1),
    devate   INTEGER,
    usodev   INTEGER,
    clidev   CHAR(1),
    CONSTRAINT pk_ddev PRIMARY KEY (codtab),
    CONSTRAINT fk_ddev_dmul FOREIGN KEY (muldev) REFERENCES td_mul (codtab)
);

-- Colour groups (KV_DIV.CODDIV) and size groups (KV_SUB.CODSUB); CODSAL is the size sold of a packaging
-- group, whose other sizes are packages of it.
CREATE TABLE td_div (
    codtab   INTEGER NOT NULL,
    nomdiv   VARCHAR(60),
    divati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_ddiv PRIMARY KEY (codtab)
);

CREATE TABLE td_sub (
    codtab   INTEGER NOT NULL,
    nomsub   VARCHAR(60),
    codsal   VARCHAR(5),
    CONSTRAINT pk_dsub PRIMARY KEY (codtab)
);

-- Grade-merge log: the cell a reference (REFPRO) belonged to before its grade was merged into another.
CREATE TABLE tm_gra (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filmat   VARCHAR(3),
    codmat   VARCHAR(6),
    codcor   VARCHAR(5),
    codtam   VARCHAR(5),
    filold   VARCHAR(3),
    codold   VARCHAR(6),
    corold   VARCHAR(5),
    tamold   VARCHAR(5),
    refpro   VARCHAR(20),
    refdes   VARCHAR(20),
    datope   TIMESTAMP,
    msgerr   VARCHAR(254),
    atu_em   TIMESTAMP,
    CONSTRAINT pk_rgra PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_rgra_refpro ON tm_gra (refpro);

-- Loyalty classes.
CREATE TABLE td_fid (
    codtab   INTEGER NOT NULL,
    desfid   VARCHAR(60),
    atifid   CHAR(1) DEFAULT 'T',
    perfid   NUMERIC(15,4),
    imgfid   VARCHAR(254),
    clafid   VARCHAR(10),
    CONSTRAINT pk_dfid PRIMARY KEY (codtab)
);

-- Headers of bank return files.
CREATE TABLE kv_htb (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    cbanco   VARCHAR(10),
    datger   TIMESTAMP,
    codarq   VARCHAR(20),
    -- the account and its holder as the return names them (TIPDOC the holder's kind of person), and the file's
    -- own header fields
    tipdoc   INTEGER,
    docemp   VARCHAR(20),
    conven   VARCHAR(20),
    codage   VARCHAR(10),
    digage   VARCHAR(2),
    cod_cc   VARCHAR(20),
    dig_cc   VARCHAR(2),
    diga_c   VARCHAR(2),
    nomemp   VARCHAR(30),
    nombco   VARCHAR(30),
    tipenv   VARCHAR(2),
    layarq   VARCHAR(10),
    denarq   VARCHAR(10),
    camemp   VARCHAR(40),
    idevan   VARCHAR(10),
    tipser   VARCHAR(2),
    ococsp   VARCHAR(10),
    qtdlot   INTEGER,
    qtdreg   INTEGER,
    qtdcpc   INTEGER,
    CONSTRAINT pk_htb PRIMARY KEY (codfil, sequen)
);

-- Cities by IBGE code.
CREATE TABLE kv_ibg (
    codibg   INTEGER NOT NULL,
    nommun   VARCHAR(60),
    sigest   CHAR(2),
    atu_em   TIMESTAMP,
    CONSTRAINT pk_ibg PRIMARY KEY (codibg)
);

-- Approximate tax burden per NCM code (or its leading digits) and state, as the IBPT publishes it.
CREATE TABLE kv_ibp (
    codigo    VARCHAR(10) NOT NULL,
    sigest    CHAR(2) NOT NULL,
    datini    TIMESTAMP NOT NULL,
    datfim    TIMESTAMP,
    alifednac NUMERIC(15,4),            -- federal rate of national goods, percent
    alifedimp NUMERIC(15,4),            -- federal rate of imported goods
    aliest    NUMERIC(15,4),
    alimun    NUMERIC(15,4),
    fonte     VARCHAR(100),             -- source of the table version
    codfil    VARCHAR(3),               -- the row's own key
    sequen    VARCHAR(10),
    chave     VARCHAR(10),              -- key of the table version
    cod_ex    INTEGER,                  -- exception code of the NCM
    tabela    INTEGER,                  -- 0 goods, 1 services by NBS, 2 services by the service list
    versao    VARCHAR(10),
    atu_em    TIMESTAMP,
    CONSTRAINT pk_ibp PRIMARY KEY (sigest, codigo, datini)
);
CREATE INDEX ix_ibp_codigo ON kv_ibp (sigest, codigo varchar_pattern_ops);

-- Named SQL texts of the installation.
CREATE TABLE kv_qry (
    qrychv   VARCHAR(30) NOT NULL,
    qrydes   VARCHAR(100),
    qryati   CHAR(1) DEFAULT 'T',
    qryexp   TEXT,
    CONSTRAINT pk_qry PRIMARY KEY (qrychv)
);

-- Numbers of stored files and of issued documents.
CREATE SEQUENCE sqaqv AS bigint START 1;
CREATE SEQUENCE sqfat AS bigint START 1;
GRANT USAGE, SELECT, UPDATE ON SEQUENCE sqaqv, sqfat TO PUBLIC;

-- Name of a product's cell: the fiscal-printer description when there is one, else the description followed by
-- the cell's own description or, failing that, its colour and size names (each only when not blank).
CREATE FUNCTION NomeProduto(pdesecf varchar, pdesmat varchar, pcodcor varchar, pnomcor varchar, pcodtam varchar,
                            pnomtam varchar, pespmat varchar, pdesgra varchar, pextcor varchar, pexttam varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CAST(substr(CASE
        WHEN nullif(trim(pdesecf), '') IS NOT NULL THEN trim(pdesecf)
        WHEN nullif(trim(pdesgra), '') IS NOT NULL THEN concat_ws(' ', nullif(trim(pdesmat), ''), trim(pdesgra))
        ELSE concat_ws(' ', nullif(trim(pdesmat), ''), nullif(trim(pnomcor), ''), nullif(trim(pnomtam), ''))
    END, 1, 254) AS varchar(254))
$$;

-- Value of a cell by kind: 'C' purchase price of the cell (else of the product), 'M' and 'G' the fiscal and
-- managerial average cost in the branch today, any other kind the replacement cost; 0 when the cell does not exist.
CREATE FUNCTION ValoresProduto(ptipo varchar, pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar,
                               pcodfil varchar)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce((
        SELECT CASE upper(ptipo)
                   WHEN 'C' THEN coalesce(gra.precom, pro.precom)
                   WHEN 'M' THEN customedio(pcodfil, gra.filmat, gra.codmat, gra.codcor, gra.codtam, 2, agora())
                   WHEN 'G' THEN customedio(pcodfil, gra.filmat, gra.codmat, gra.codcor, gra.codtam, 4, agora())
                   ELSE gra.cusrep
               END
          FROM kv_gra gra
          JOIN kv_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat
         WHERE gra.filmat = pfilmat AND gra.codmat = pcodmat AND gra.codcor = pcodcor AND gra.codtam = pcodtam), 0)
$$;


-- Bonus credits (positive VLRLAN) and reversals (negative) of a partner. A credit is open while DATRES is null.
CREATE SEQUENCE sqbon AS bigint START 1;
GRANT USAGE, SELECT, UPDATE ON SEQUENCE sqbon TO PUBLIC;
CREATE TABLE kv_bon (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) DEFAULT lpad(nextval('sqbon')::text, 10, ' ') NOT NULL, -- the inserts send none
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    datope   TIMESTAMP,                 -- start of validity
    datinc   TIMESTAMP DEFAULT date_trunc('second', statement_timestamp())::timestamp,
    datres   TIMESTAMP,                 -- redemption
    vlrlan   NUMERIC(15,2),
    filven   VARCHAR(3),                -- sale that generated it
    seqven   VARCHAR(10),
    tipbon   CHAR(1),                   -- C customer, I indicator, V salesperson, X sales, O other
    histor   VARCHAR(254),
    filccc   VARCHAR(3),                -- store-credit voucher that received the redemption
    seqccc   VARCHAR(10),
    dummy    CHAR(1),                   -- 'B' once redeemed
    filrec   VARCHAR(3),                -- instalment received with it
    seqrec   VARCHAR(10),
    numpar   INTEGER,
    subpar   VARCHAR(2),
    CONSTRAINT pk_bon PRIMARY KEY (codfil, sequen),
    CONSTRAINT fk_bon_cli FOREIGN KEY (filcli, codcli) REFERENCES kv_cli (filcli, codcli)
);
CREATE INDEX ix_bon_cli ON kv_bon (filcli, codcli, datope);
CREATE INDEX ix_bon_ven ON kv_bon (filven, seqven);

-- The text without the accents of Portuguese, other characters unchanged.
CREATE FUNCTION TiraAcento(ptexto varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT translate(ptexto, 'áàâãäéèêëíìîïóòôõöúùûüçñÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑ',
                     'aaaaaeeeeiiiiooooouuuucnAAAAAEEEEIIIIOOOOOUUUUCN')::varchar
$$;

CREATE FUNCTION carrega_demo_retaguarda()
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

-- The separation rows under the names the fiscal library reads: FILPED, TIPPED, NUMPED, NUMITE the DAV item,
-- QTDITE its quantity, QTDSEP the quantity to separate (the DAV item's, else the row's own), FLGEST 'P' processed,
-- 'C' cancelled. db/86_dav_separacao.sql adds the manifest and the product.
CREATE VIEW tv_ivo AS
SELECT ivo.filrom, ivo.seqrom, ivo.filped, ivo.tipped, ivo.numped, ivo.numite, ivo.flgest, ior.qtdite,
       CASE WHEN ior.numite IS NOT NULL THEN ior.qtdite ELSE ivo.qtdsep END AS qtdsep, ivo.contem, ivo.qtdfal,
       ivo.filvol, ivo.sequen
  FROM kv_ivo ivo
  LEFT JOIN kv_ior ior ON ior.codfil = ivo.filped AND ior.tipped = ivo.tipped AND ior.numped = ivo.numped
                      AND ior.numite = ivo.numite;

-- The fiscal library's payment insert names SEQUEN and DATINC without a value: the sequence and the time fill
-- them as the column defaults do for an insert that leaves them out.
CREATE FUNCTION kv_rdv_sequen() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.sequen IS NULL OR btrim(NEW.sequen) = '' THEN
        NEW.sequen := CAST(nextval('sqrdv') AS VARCHAR(10));
    END IF;
    IF NEW.datinc IS NULL THEN
        NEW.datinc := LOCALTIMESTAMP(0);
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER tg_rdv_sequen BEFORE INSERT ON kv_rdv FOR EACH ROW EXECUTE FUNCTION kv_rdv_sequen();

-- The DAV counters of the demo branch (DAV, DAV-OS, pre-sale, external request) and the transaction log of its
-- checkout 001, installation 1.
CREATE FUNCTION carrega_demo_dav_retaguarda()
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
CREATE FUNCTION carrega_demo_parceiros()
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
