-- Back-office data access of the fiscal library: street kinds by postal code KV_LOG, return reasons
-- TD_DEV, colour and size groups TD_DIV and TD_SUB, the grade-merge log TM_GRA, loyalty classes TD_FID, bank
-- return headers KV_HTB, the sequences SQAQV and SQFAT, NomeProduto and ValoresProduto; demo rows (in 98_demo_retaguarda.sql), the issuer data of
-- branch 001 with its own partner row, its city, series, natures and default natures, and the accounts its
-- checkout's cash postings go to; cities
-- by IBGE code KV_IBG, bonus credits KV_BON, IBPT rates KV_IBP, named queries KV_QRY, TiraAcento, the
-- separation view TV_IVO and more demo rows (98_demo_retaguarda.sql).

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

