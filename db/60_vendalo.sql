-- Sales program foundation: the remaining tables of the look-up lists (TdmDominio). Its demo rows are in
-- 95_demo_vendalo.sql.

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

