-- Sales program foundation: the remaining tables of the look-up lists (TdmDominio), and the demo rows of
-- users, counters, look-up lists, layout dictionary, characterisations and stock positions.
--
-- Demo rows are made by carrega_demo_vendalo(), which the demo database runs below and the database
-- tests run in their own database. Demo logins of the sales program (development values only):
--   CAIXA  (code 0000000003), password Troco93: kept in the older numeric codes SENHA1/SENHA2
--   ANTIGO (code 0000000004), password Velho71: deactivated (SIGNAT -2), never accepted

SET search_path = public, dialeto, oracle, pg_catalog;

CREATE TABLE kv_div (
    coddiv   INTEGER NOT NULL,
    codite   VARCHAR(5) NOT NULL,
    nomite   VARCHAR(30),
    nomext   VARCHAR(60),
    orddiv   INTEGER,
    CONSTRAINT pk_div PRIMARY KEY (coddiv, codite)
);

CREATE TABLE kv_sub (
    codsub   INTEGER NOT NULL,
    codite   VARCHAR(5) NOT NULL,
    nomite   VARCHAR(30),
    nomext   VARCHAR(60),
    ordsub   INTEGER,
    fatcon   NUMERIC(15,4),             -- conversion factor of the size to the sold size
    CONSTRAINT pk_sub PRIMARY KEY (codsub, codite)
);

-- Collection kinds; GERTIT 'T' for the bearers of titles.
CREATE TABLE td_cob (
    codtab   INTEGER NOT NULL,
    descob   VARCHAR(60),
    cobati   CHAR(1) DEFAULT 'T',
    tipcob   CHAR(1),
    gertit   CHAR(1) DEFAULT 'F',
    filcta   VARCHAR(3),                -- account of the collection kind (KV_CTA)
    seqcta   VARCHAR(10),
    cobpad   INTEGER,
    coblet   CHAR(1),
    cobimg   VARCHAR(254),
    cobniv   INTEGER,
    tipcta   CHAR(1),
    tipctb   CHAR(1),
    codccb   INTEGER,
    atu_em   TIMESTAMP,
    CONSTRAINT pk_dcob PRIMARY KEY (codtab)
);

CREATE TABLE td_cus (
    codtab   INTEGER NOT NULL,
    cencus   VARCHAR(60),
    cusati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_dcus PRIMARY KEY (codtab)
);

-- Document series.
CREATE TABLE td_ser (
    codser   VARCHAR(5) NOT NULL,
    desser   VARCHAR(60),
    serati   CHAR(1) DEFAULT 'T',
    serord   CHAR(1) DEFAULT 'F',
    modnot   VARCHAR(2),
    serdoc   CHAR(1),
    obslin   INTEGER,
    obscol   INTEGER,
    codtab   INTEGER,                   -- the series record's own number
    serext   VARCHAR(3),                -- fiscal series
    qtditp   INTEGER,                   -- most product and service items per note
    qtdits   INTEGER,
    recibo   CHAR(1),
    serman   CHAR(1),
    titavu   CHAR(1),
    envnfs   CHAR(1),                   -- 'T': the series issues NFS-e
    CONSTRAINT pk_dser PRIMARY KEY (codser)
);

CREATE TABLE td_lan (
    codtab   INTEGER NOT NULL,
    deslan   VARCHAR(60),
    sinlan   CHAR(1),                   -- + or -
    lanati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_dlan PRIMARY KEY (codtab)
);

CREATE TABLE td_ros (
    codtab   INTEGER NOT NULL,
    result   VARCHAR(60),
    rosati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_dros PRIMARY KEY (codtab)
);

CREATE TABLE td_doc (
    tipdoc   VARCHAR(5) NOT NULL,
    desdoc   VARCHAR(60),
    docatv   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_ddoc PRIMARY KEY (tipdoc)
);

-- Accounts and their links.
CREATE TABLE kv_cta (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    tipcta   CHAR(1) NOT NULL,          -- N numbered, G managerial
    titcta   VARCHAR(60),
    usocta   CHAR(1),
    filnum   VARCHAR(3),
    atu_em   TIMESTAMP,
    CONSTRAINT pk_cta PRIMARY KEY (codfil, sequen, tipcta)
);

CREATE TABLE kv_ctb (
    filcta   VARCHAR(3) NOT NULL,
    seqcta   VARCHAR(10) NOT NULL,
    tipcta   CHAR(1) NOT NULL,
    tipctb   CHAR(1),
    codbco   VARCHAR(3),
    numage   VARCHAR(10),
    digage   VARCHAR(2),
    ctacrr   VARCHAR(15),
    digcrr   VARCHAR(2),
    ctactb   CHAR(1),
    chetro   CHAR(1),                   -- 'T': a cheque-change account
    numage_nosnum VARCHAR(10),          -- agency and digit written in the bank's own number
    digage_nosnum VARCHAR(2),
    CONSTRAINT pk_ctb PRIMARY KEY (filcta, seqcta, tipcta),
    CONSTRAINT fk_ctb_cta FOREIGN KEY (filcta, seqcta, tipcta) REFERENCES kv_cta (codfil, sequen, tipcta)
);

CREATE TABLE td_con (
    codtab   INTEGER NOT NULL,
    descon   VARCHAR(60),
    conati   CHAR(1) DEFAULT 'T',
    tipcon   CHAR(1),                   -- J legal and financial degree
    clacon   CHAR(1),                   -- P personal, F family reference, D dependent
    CONSTRAINT pk_dcon PRIMARY KEY (codtab)
);

-- States of the federation.
CREATE TABLE td_est (
    estado   CHAR(2) NOT NULL,
    nomest   VARCHAR(60),
    estati   CHAR(1) DEFAULT 'T',
    perrep   NUMERIC(7,4),
    pericm   NUMERIC(15,4),
    icmint   NUMERIC(15,4),
    norint   NUMERIC(15,4),
    icmimp   NUMERIC(15,4),
    basmar   CHAR(1),
    atu_em   TIMESTAMP,
    icmcid   CHAR(1),
    inscst   VARCHAR(20),
    max_cf   NUMERIC(15,4),
    perfcp   NUMERIC(15,4),
    sublim   NUMERIC(15,4),
    estibg   VARCHAR(2),                -- IBGE code of the state
    CONSTRAINT pk_dest PRIMARY KEY (estado)
);

-- Classifications of calls and workflows (A both, S calls, W workflows).
CREATE TABLE td_cws (
    codtab   INTEGER NOT NULL,
    descws   VARCHAR(60),
    cwsati   CHAR(1) DEFAULT 'T',
    tipcws   CHAR(1),
    pedaut   CHAR(1),
    horcws   NUMERIC(7,2),
    oricws   INTEGER,
    CONSTRAINT pk_dcws PRIMARY KEY (codtab),
    CONSTRAINT ck_dcws_tipcws CHECK (tipcws IN ('A', 'S', 'W'))
);

-- Fuel pumps and their nozzles.
CREATE TABLE td_bom (
    codtab   INTEGER NOT NULL,
    numbom   VARCHAR(10),
    modelo   VARCHAR(60),
    bomati   CHAR(1) DEFAULT 'T',
    coduid   INTEGER,
    assina   VARCHAR(4000),
    CONSTRAINT pk_dbom PRIMARY KEY (codtab)
);

CREATE TABLE td_bic (
    codtab   INTEGER NOT NULL,
    filbic   VARCHAR(3),
    codbom   INTEGER,
    seqbom   INTEGER,
    seqfil   INTEGER,
    bicatv   CHAR(1) DEFAULT 'T',
    coduid   INTEGER,
    assina   VARCHAR(4000),
    CONSTRAINT pk_dbic PRIMARY KEY (codtab),
    CONSTRAINT fk_dbic_dbom FOREIGN KEY (codbom) REFERENCES td_bom (codtab)
);

CREATE TABLE td_ecf (
    codtab   INTEGER NOT NULL,
    numecf   VARCHAR(10),
    ecfati   CHAR(1) DEFAULT 'T',
    filecf   VARCHAR(3),
    serecf   VARCHAR(20),               -- serial number
    ecfmfa   VARCHAR(1),                -- additional memory letter
    ecftip   VARCHAR(20),
    marecf   VARCHAR(40),               -- the printer record keeps the first 20 characters
    modecf   VARCHAR(20),
    vswecf   VARCHAR(10),               -- basic software version
    dswecf   TIMESTAMP,                 -- and its installation
    codfab   VARCHAR(2),                -- maker code of the fiscal rules
    codmod   VARCHAR(2),                -- model code of the fiscal rules
    arrtru   CHAR(1),                   -- A rounds, T truncates
    vq7t_homol CHAR(1),                 -- T: under certification
    codori   VARCHAR(10),
    porecf   INTEGER,                   -- bearer of the printer's takings
    codctr   VARCHAR(10),               -- business unit
    coduid   INTEGER,
    assina   VARCHAR(4000),
    atu_em   TIMESTAMP,                 -- computer name and the checkout's settings of the terminal
    maqecf   VARCHAR(60),
    cobecf   CHAR(1),
    codmul   INTEGER,
    ecfcol   INTEGER,
    nivlog   INTEGER,
    tnciee   VARCHAR(10),
    vq7t_barrasaltura INTEGER,
    vq7t_barraslargura INTEGER,
    vq7t_barraspadrao VARCHAR(20),
    vq7t_intervalocargadesaldos INTEGER,
    vq7t_acaopadrao VARCHAR(20),
    vq7t_usafrete CHAR(1),
    vq7t_zsomenteapos24h CHAR(1),
    CONSTRAINT pk_decf PRIMARY KEY (codtab)
);
CREATE UNIQUE INDEX ak_decf_filecf ON td_ecf (filecf, numecf);

CREATE TABLE td_cfp (
    codtab   INTEGER NOT NULL,
    descfp   VARCHAR(60),
    cfpati   CHAR(1) DEFAULT 'T',
    -- CFOP per operation (COM purchase, VEN sale, DEV sale return, DVC purchase return, ENT and SAI transfer,
    -- INT own consumption) and customer (CON final consumer, REV reseller); _FOR out of state
    comcon   INTEGER,
    comcon_for INTEGER,
    comrev   INTEGER,
    comrev_for INTEGER,
    vencon   INTEGER,
    vencon_for INTEGER,
    venrev   INTEGER,
    venrev_for INTEGER,
    devcon   INTEGER,
    devcon_for INTEGER,
    devrev   INTEGER,
    devrev_for INTEGER,
    dvccon   INTEGER,
    dvccon_for INTEGER,
    dvcrev   INTEGER,
    dvcrev_for INTEGER,
    entcon   INTEGER,
    entcon_for INTEGER,
    entrev   INTEGER,
    entrev_for INTEGER,
    saicon   INTEGER,
    saicon_for INTEGER,
    sairev   INTEGER,
    sairev_for INTEGER,
    intcon   INTEGER,
    intcon_for INTEGER,
    intrev   INTEGER,
    intrev_for INTEGER,
    CONSTRAINT pk_dcfp PRIMARY KEY (codtab)
);

CREATE TABLE td_cfo (
    codtab   INTEGER NOT NULL,
    descfo   VARCHAR(254),
    cfoati   CHAR(1) DEFAULT 'T',
    cfomod   VARCHAR(2),                -- document model of the CFOP
    codcfo   VARCHAR(6),                -- the CFOP
    extcfo   VARCHAR(10),
    movest_dcfo CHAR(1),                -- 'T': moves stock
    CONSTRAINT pk_dcfo PRIMARY KEY (codtab)
);

-- Payment plans: the look-up columns, the ideal values a DAV takes, the limits of what may be typed, and the
-- due-date rules of the installments.
CREATE TABLE kv_pla (
    filpgt   VARCHAR(3) NOT NULL,
    codpgt   VARCHAR(6) NOT NULL,
    despgt   VARCHAR(60),
    apepgt   VARCHAR(20),
    aplica   INTEGER DEFAULT 0,         -- 0 both, 1 purchases, 2 sales
    propor   CHAR(1),
    renego   CHAR(1) DEFAULT 'F',
    signat   INTEGER,
    codcob   INTEGER,
    praide   INTEGER,
    paride   INTEGER,
    priide   INTEGER,
    de1ide   NUMERIC(15,4),
    jurtot   NUMERIC(15,4),
    preinf   CHAR(1),
    flgesp   CHAR(1),
    entvlr   CHAR(1),
    primin   INTEGER,
    primax   INTEGER,
    parmin   INTEGER,
    parmax   INTEGER,
    de1min   NUMERIC(15,4),
    de1max   NUMERIC(15,4),
    vlrmin   NUMERIC(15,2),
    vlrmax   NUMERIC(15,2),
    datmin   TIMESTAMP,
    datmax   TIMESTAMP,
    pramin   INTEGER,
    pramax   INTEGER,
    pzomin   INTEGER,
    pzomax   INTEGER,
    jurflx   NUMERIC(15,4),             -- daily rate of the interest of a moved due date
    period   INTEGER,                   -- days between due dates; 0 monthly
    diaflx   INTEGER,                   -- most days a due date may move; 0 no limit
    inddes   NUMERIC(15,4),
    categ1   INTEGER,
    categ2   INTEGER,
    categ3   INTEGER,
    perent   NUMERIC(15,4),
    percom   NUMERIC(15,4),
    nivusu   INTEGER DEFAULT 2,
    codmoe   INTEGER,
    tipccc   INTEGER,
    plaout   INTEGER,
    codnat   INTEGER,
    pzoide   INTEGER,
    abamin   NUMERIC(15,2),
    abamax   NUMERIC(15,2),
    bonpgt   NUMERIC(7,4),
    caronl   CHAR(1),
    atrmax   INTEGER,
    acrdia   NUMERIC(7,4),
    flgjur   CHAR(1),
    carmax   INTEGER,
    chrrec   INTEGER,
    vltxmu   NUMERIC(15,4),
    intpmu   CHAR(1),
    usacpp   CHAR(1),
    usacam   CHAR(1),
    usacre   CHAR(1),
    usaout   CHAR(1),
    usache   CHAR(1),
    usadin   CHAR(1),
    usatef   CHAR(1),
    usac_c   CHAR(1),
    usadeb   CHAR(1),
    comsob   CHAR(1),
    formul   VARCHAR(254),
    diaant   INTEGER,
    desant   NUMERIC(7,4),
    desrec   CHAR(1),
    codfin   INTEGER,
    diatit   INTEGER,
    codprt   INTEGER,
    przprt   INTEGER,
    sobneg   CHAR(1),
    minpar   NUMERIC(15,2),
    atu_em   TIMESTAMP,
    codext   VARCHAR(10),               -- external code; "0000000001" is the cash plan
    rensob   CHAR(1),                   -- renegotiation base: 'O' own values, else updated values
    desjur   NUMERIC(15,4),             -- % of the accrued interest waived
    jurren   NUMERIC(15,4),             -- % added to the renegotiated base
    medmax   INTEGER,
    nromes   INTEGER,
    parven   INTEGER,
    class1   INTEGER,
    class2   INTEGER,
    class3   INTEGER,
    class4   INTEGER,
    datpre   TIMESTAMP,
    CONSTRAINT pk_pla PRIMARY KEY (filpgt, codpgt)
);

-- CNAE codes: sections (level 1), divisions, groups, classes and subclasses of one section share its SECNAE.
CREATE TABLE kv_nae (
    codnae   VARCHAR(10) NOT NULL,
    nomnae   VARCHAR(254),
    nivnae   INTEGER,                   -- level, 1 for a section
    secnae   VARCHAR(10),
    CONSTRAINT pk_nae PRIMARY KEY (codnae)
);
CREATE INDEX ix_nae_sec ON kv_nae (secnae);

CREATE TABLE kv_ncm (
    codncm   VARCHAR(8) NOT NULL,
    nomncm   VARCHAR(254),
    flgati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_ncm PRIMARY KEY (codncm)
);

-- Services of the municipal service list; level 1 rows are the groups.
CREATE TABLE kv_srv (
    codsrv   VARCHAR(10) NOT NULL,
    dessrv   VARCHAR(254),
    srvati   CHAR(1) DEFAULT 'T',
    nivsrv   INTEGER,
    CONSTRAINT pk_srv PRIMARY KEY (codsrv)
);

CREATE TABLE td_fce (
    codfce   VARCHAR(10) NOT NULL,
    desfce   VARCHAR(254),
    CONSTRAINT pk_dfce PRIMARY KEY (codfce)
);

CREATE TABLE td_fps (
    codfps   VARCHAR(10) NOT NULL,
    desfps   VARCHAR(254),
    CONSTRAINT pk_dfps PRIMARY KEY (codfps)
);

CREATE TABLE td_mnf (
    codmnf   VARCHAR(10) NOT NULL,
    desmnf   VARCHAR(254),
    CONSTRAINT pk_dmnf PRIMARY KEY (codmnf)
);

CREATE TABLE kv_anp (
    codanp   VARCHAR(10) NOT NULL,
    nomanp   VARCHAR(254),
    CONSTRAINT pk_anp PRIMARY KEY (codanp)
);

-- Tasks; MODELO 'T' for the model tasks. The DAV screen inserts its tasks without SEQUEN.
CREATE SEQUENCE sqwor AS bigint START 1;
GRANT USAGE, SELECT, UPDATE ON SEQUENCE sqwor TO PUBLIC;
CREATE TABLE kv_wor (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) DEFAULT lpad(nextval('sqwor')::text, 10, ' ') NOT NULL,
    destar   VARCHAR(254),
    modelo   CHAR(1) DEFAULT 'F',
    fatura   CHAR(1),
    filreg   VARCHAR(3),
    codreg   VARCHAR(6),
    filprj   VARCHAR(3),
    seqprj   VARCHAR(10),
    versao   VARCHAR(20),
    datreg   TIMESTAMP,
    priori   INTEGER,
    conclu   VARCHAR(3),                -- percentage done
    modulo   INTEGER,
    tiptar   INTEGER,
    cobrar   INTEGER,
    tarpre   INTEGER,
    filres   VARCHAR(3),
    codres   VARCHAR(6),
    filtst   VARCHAR(3),
    codtst   VARCHAR(6),
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    clatar   INTEGER,
    tarefa   TEXT,
    pricli   INTEGER,
    flgsit   INTEGER,
    filped   VARCHAR(3),
    tipped   CHAR(1),
    numped   VARCHAR(10),
    iteped   INTEGER,
    tipcws   CHAR(1),
    tarrea   INTEGER,
    tstpre   INTEGER,
    tstrea   INTEGER,
    datpro   TIMESTAMP,
    releas   VARCHAR(10),
    filpos   VARCHAR(3),
    id_pos   VARCHAR(20),
    atu_em   TIMESTAMP,
    signat   INTEGER,
    fimprt   TIMESTAMP,                 -- projected end
    docume   TEXT,                      -- documentation
    CONSTRAINT pk_wor PRIMARY KEY (codfil, sequen)
);

CREATE TABLE td_rtt (
    codtab      INTEGER NOT NULL,
    desrtt      VARCHAR(60),
    tipcta_drtt CHAR(1),
    rttest   CHAR(1),
    rttati   CHAR(1) DEFAULT 'T',
    rttdig   VARCHAR(60),
    rttbar   VARCHAR(60),
    rtttip   INTEGER,
    rtttef   CHAR(1),
    CONSTRAINT pk_drtt PRIMARY KEY (codtab)
);

CREATE TABLE td_sad (
    codtab   INTEGER NOT NULL,
    dessad   VARCHAR(60),
    sadati   CHAR(1) DEFAULT 'T',
    sugorc   CHAR(1),
    venavu   CHAR(1),
    valsad   NUMERIC(15,4),
    periof   NUMERIC(15,4),
    percom_dsad NUMERIC(15,4),
    diares   INTEGER,
    flgpes   CHAR(1),
    impdoc   CHAR(1),
    tipval   CHAR(1),
    valida   INTEGER,
    somgar   CHAR(1),
    numini   INTEGER,
    fornum_vq7t VARCHAR(254),
    desmin   NUMERIC(15,4),
    acrmax   NUMERIC(15,4),
    forimp_vq7t VARCHAR(254),
    forcan_vq7t VARCHAR(4000),         -- cancellation formula
    codrtt   INTEGER,
    CONSTRAINT pk_dsad PRIMARY KEY (codtab)
);

CREATE TABLE td_stf (
    codtab   INTEGER NOT NULL,
    desstf   VARCHAR(60),
    stfati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_dstf PRIMARY KEY (codtab)
);

CREATE TABLE td_rgc (
    codtab   INTEGER NOT NULL,
    desrgc   VARCHAR(60),
    flgenc   CHAR(1),
    rgcati   CHAR(1) DEFAULT 'T',
    rgc_tipent CHAR(1),                 -- delivery type of the group (TD_ENT)
    CONSTRAINT pk_drgc PRIMARY KEY (codtab)
);

-- Freight policies of the vehicles; the DAV screen reads the columns as DFRE_<column>.
CREATE TABLE td_fre (
    codtab   INTEGER NOT NULL,
    desfre   VARCHAR(60),
    freati   CHAR(1) DEFAULT 'T',
    tipcob   CHAR(1),                   -- V sale value, E per delivery, P per weight, Q per quantity, R by region
    valpes   NUMERIC(15,4),             -- value per weight unit
    valent   NUMERIC(15,4),             -- value per delivery
    valqtd   NUMERIC(15,4),             -- value per quantity unit
    perven   NUMERIC(15,4),             -- percentage of the sale value
    perdes   NUMERIC(15,4),             -- discount percentage
    mindes   NUMERIC(15,4),             -- freight total from which the discount applies
    fremin   NUMERIC(15,4),             -- minimum freight
    CONSTRAINT pk_dfre PRIMARY KEY (codtab)
);

-- Weight bands of the region freight.
CREATE TABLE td_pes (
    codtab   INTEGER NOT NULL,
    despes   VARCHAR(60),
    pesati   CHAR(1) DEFAULT 'T',
    pesini   NUMERIC(15,4),
    pesfim   NUMERIC(15,4),
    CONSTRAINT pk_dpes PRIMARY KEY (codtab)
);

CREATE TABLE td_vei (
    codtab   INTEGER NOT NULL,
    placas   VARCHAR(10),
    veiati   CHAR(1) DEFAULT 'T',
    codfre   INTEGER,
    pesmax   NUMERIC(15,4),
    CONSTRAINT pk_dvei PRIMARY KEY (codtab)
);

CREATE TABLE td_niv (
    codtab   INTEGER NOT NULL,
    desniv   VARCHAR(60),
    nivati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_dniv PRIMARY KEY (codtab)
);

-- Price tables; a negative SIGNAT marks an inactive one.
CREATE TABLE kv_tpr (
    codfil   VARCHAR(3) NOT NULL,
    codpre   INTEGER NOT NULL,
    despre   VARCHAR(60),
    varejo   INTEGER,
    categ1   INTEGER,                   -- customer categories the table is kept for (TD_CT1 … TD_CT3)
    categ2   INTEGER,
    categ3   INTEGER,
    signat   INTEGER,
    fildes   VARCHAR(3),                -- the branch, business unit or state the table is for
    codctr   VARCHAR(10),
    estado   CHAR(2),
    datmin   TIMESTAMP,                 -- first and last day of validity
    datmax   TIMESTAMP,
    atu_em   TIMESTAMP,
    fil_ck   VARCHAR(3),
    totqtd   CHAR(1),                   -- 'T': a DAV priced with the table asks for its total quantity
    CONSTRAINT pk_tpr PRIMARY KEY (codfil, codpre)
);

-- IPI legal framing codes.
CREATE TABLE kv_enq (
    codenq   VARCHAR(3) NOT NULL,
    desenq   VARCHAR(254),
    CONSTRAINT pk_enq PRIMARY KEY (codenq)
);

-- CEST codes and their NCM codes.
CREATE TABLE kv_ces (
    codces   VARCHAR(7) NOT NULL,
    desces   VARCHAR(254),
    cesati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_ces PRIMARY KEY (codces)
);

CREATE TABLE kv_cesxncm (
    codces   VARCHAR(7) NOT NULL,
    codncm   VARCHAR(8) NOT NULL,
    CONSTRAINT pk_cesxncm PRIMARY KEY (codces, codncm),
    CONSTRAINT fk_cesxncm_ces FOREIGN KEY (codces) REFERENCES kv_ces (codces)
);

-- Demo rows of the sales program foundation. Rows that the general demo data also makes (the branch 001,
-- the company settings and the database identification) are only added when missing.
CREATE FUNCTION carrega_demo_vendalo()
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
