-- Stock: products and their grade cells, sub-stocks, balances, movements, kits, lots, purchase
-- invoices and pending purchase order items; the balance views and the stock server functions.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Sub-stocks (stock locations). 0 is the one in which pending orders count.
CREATE TABLE td_mul (
    codtab   INTEGER NOT NULL,
    desmul   VARCHAR(30),
    mulati   CHAR(1) DEFAULT 'T',
    sugest   CHAR(1),
    mulweb   CHAR(1),
    CONSTRAINT pk_dmul PRIMARY KEY (codtab)
);

CREATE TABLE kv_pro (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    desmat   VARCHAR(60),
    espmat   VARCHAR(254),
    refbas   VARCHAR(20),               -- base reference
    depart   VARCHAR(30),
    class1   VARCHAR(30),
    class2   VARCHAR(30),
    class3   VARCHAR(30),
    class4   VARCHAR(30),
    arrtru   CHAR(1),                   -- A rounds, T truncates
    iiptpr   CHAR(1),                   -- own production (P) or third party (T)
    tippro   INTEGER DEFAULT 0,         -- 0 goods, 1 service
    oripro   INTEGER,                   -- goods origin (first digit of the CST)
    subfre   CHAR(1),
    desfre   CHAR(1),
    codrgc   INTEGER,                   -- tax regime (TD_RGC)
    codipi   INTEGER,                   -- IPI rate (TD_IPI)
    resipi   INTEGER,                   -- IPI rate of the price list of the fiscal files (TD_IPI)
    signat   INTEGER,
    coduid   INTEGER,
    assina   VARCHAR(4000),
    descri   VARCHAR(60),
    desfon   VARCHAR(60),
    decima   INTEGER,
    qtdmul   NUMERIC(15,4),
    codncm   VARCHAR(8),
    ptoqtd   NUMERIC(15,4),
    precom   NUMERIC(15,4),
    numext   VARCHAR(20),
    brinde   CHAR(1),
    desecf   VARCHAR(60),
    valcon   CHAR(1),
    minqtd   NUMERIC(15,4),
    contra   CHAR(1),
    contro   CHAR(1),
    conapl   NUMERIC(15,4),
    montar   CHAR(1),
    unidad   INTEGER,
    uniemb   INTEGER,
    qtdemb   NUMERIC(15,4),
    uniapl   INTEGER,
    fatcon   NUMERIC(15,4),
    flgser   CHAR(1),
    valest   CHAR(1),
    usalot   CHAR(1),
    locali   VARCHAR(40),
    desmax   NUMERIC(15,4),
    pesliq   NUMERIC(15,4),
    pesbru   NUMERIC(15,4),
    codirr   INTEGER,
    codtri   INTEGER,
    codmar   INTEGER,
    nomimg   VARCHAR(254),
    codsal   VARCHAR(10),
    percom   NUMERIC(15,4),
    perser   NUMERIC(15,4),
    sugser   CHAR(1),
    isepis   CHAR(1),
    subfed   CHAR(1),
    retcof   CHAR(1),
    cod_ex   VARCHAR(3),
    sitipi   VARCHAR(2),
    sitpis   VARCHAR(2),
    vlrpis   NUMERIC(15,4),
    vlrcof   NUMERIC(15,4),
    tipmpb   INTEGER,
    lotonl   CHAR(1),
    for060   CHAR(1),
    venpis   NUMERIC(15,4),
    vencof   NUMERIC(15,4),
    venpisimp NUMERIC(15,4),
    vencofimp NUMERIC(15,4),
    codenq   VARCHAR(3),
    codces   VARCHAR(7),
    obimei   CHAR(1),
    observ   VARCHAR(254),
    tipval   CHAR(1),                   -- the product's own warranty: 0 none, 1 days, 2 months, else years
    valida   INTEGER,                   -- its length in those units
    codfps   VARCHAR(2),                -- kind of item of the tax bookkeeping
    codsrv   VARCHAR(5),                -- service code
    codanp   VARCHAR(9),                -- fuel code
    filmar   VARCHAR(3),                -- brand (FILMAR, CODMAR)
    tipmar   CHAR(1),                   -- kind of the producer partner (with FILMAR, CODMAR)
    natbcc   VARCHAR(2),                -- nature of the contribution credit base
    per_ii   NUMERIC(15,4),             -- import tax rate
    atu_em   TIMESTAMP,                 -- the checkout's product load
    laboratorio INTEGER,
    balsim   CHAR(1),
    baltar   NUMERIC(15,4),
    codimg   INTEGER,
    estche   INTEGER,
    icmfed   CHAR(1),
    imggru   VARCHAR(254),
    itemar   VARCHAR(5),
    maxpar   INTEGER,
    qtdbon   NUMERIC(15,4),
    terass   VARCHAR(60),
    tipdoc   CHAR(1),                   -- document kind: 'A', 'C', 'F' or 'N'
    usabon   INTEGER,
    sitcof   VARCHAR(2),
    alicofvlr NUMERIC(15,4),
    alipisvlr NUMERIC(15,4),
    codgra   INTEGER,                   -- grade list (TD_GRA): its colour and size groups
    codlpc   INTEGER,                   -- controlled-product list (TD_LPC)
    filcla   VARCHAR(3),                -- classification (KV_CLA CODFIL, SEQUEN)
    seqcla   VARCHAR(10),
    etique   INTEGER,                   -- the product's label format (TD_ETI)
    CONSTRAINT pk_pro PRIMARY KEY (filmat, codmat)
);
CREATE INDEX ix_pro_refbas ON kv_pro (refbas);

-- Grade cells (colour and size) of a product.
CREATE TABLE kv_gra (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    refpro   VARCHAR(20),
    itediv   VARCHAR(30),               -- division (colour) name
    itesub   VARCHAR(30),               -- subdivision (size) name
    observ   VARCHAR(254),              -- observation of the cell
    cusrep   NUMERIC(15,4),
    cusfre   NUMERIC(15,4),
    codfis   VARCHAR(20),               -- fiscal merchandise code
    pesbru   NUMERIC(15,4),             -- gross weight
    volume   NUMERIC(15,5),             -- cubic metres
    sequen   VARCHAR(10),               -- cell number of the fiscal product code
    unifor   INTEGER,                   -- unit (TD_MED)
    unidad   INTEGER,                   -- unit of the technical production index (TD_MED)
    signat   INTEGER,
    coduid   INTEGER,
    assina   VARCHAR(4000),
    filcom   VARCHAR(3),
    seqcom   VARCHAR(10),
    itecom   INTEGER, -- last purchase item (KV_ICO)
    pesliq   NUMERIC(15,4),
    codext   VARCHAR(20),               -- external code
    qtdmul   NUMERIC(15,4),             -- sale multiple of the cell
    precom   NUMERIC(15,4),             -- purchase price of the cell
    daccus   NUMERIC(15,4),             -- cost add-ons on the purchase price (%)
    ipicus   NUMERIC(15,4),             -- IPI on the purchase cost (%)
    desgra   VARCHAR(60),               -- description of the cell
    precov   NUMERIC(15,4),             -- sale price of the cell
    graati   CHAR(1) DEFAULT 'T',       -- active cell
    filres   VARCHAR(3),                -- the cell's own reserve branch
    locali   VARCHAR(40),
    atugra   TIMESTAMP,
    usabon   CHAR(1),                   -- 'T': the cell may be redeemed with bonus credit
    qtdbon   NUMERIC(15,4),             -- bonus credit one unit of the cell costs
    codpos_gra VARCHAR(40),             -- the outside POS controller's identifier of the cell
    dummy    CHAR(1),                   -- origin mark of the last change (CONSTANTE)
    CONSTRAINT pk_gra PRIMARY KEY (filmat, codmat, codcor, codtam),
    CONSTRAINT fk_gra_pro FOREIGN KEY (filmat, codmat) REFERENCES kv_pro (filmat, codmat)
);
CREATE INDEX ix_gra_refpro ON kv_gra (refpro);
-- The product views take a cell as active by coalesce(graati, 'T'): its statistics let the planner count them.
CREATE STATISTICS st_gra_ativa ON (coalesce(graati, 'T')) FROM kv_gra;

CREATE TABLE kv_ean (
    codean   VARCHAR(14) NOT NULL,
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    codfil   VARCHAR(3),                -- own key, use (TD_EAN) and change time of the code
    sequen   VARCHAR(10),
    usoean   INTEGER,
    atu_em   TIMESTAMP,
    CONSTRAINT pk_ean PRIMARY KEY (codean),
    CONSTRAINT fk_ean_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES kv_gra (filmat, codmat, codcor, codtam)
);
-- the sale references of a product or cell (the searches show the smallest one of each row)
CREATE INDEX ix_ean_gra ON kv_ean (filmat, codmat, codcor, codtam);

-- Components of a kit cell: QTDITE units of the component cell (FILITE, CODITE, CORITE, TAMITE) per kit.
CREATE TABLE kv_kit (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    sequen   INTEGER NOT NULL,
    filite   VARCHAR(3) NOT NULL,
    codite   VARCHAR(6) NOT NULL,
    corite   VARCHAR(5) NOT NULL,
    tamite   VARCHAR(5) NOT NULL,
    qtdite   NUMERIC(15,4) NOT NULL,
    flgimp   CHAR(1),                   -- 'T': printed with the kit
    atu_em   TIMESTAMP,
    CONSTRAINT pk_kit PRIMARY KEY (filmat, codmat, codcor, codtam, sequen),
    CONSTRAINT fk_kit_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES kv_gra (filmat, codmat, codcor, codtam),
    CONSTRAINT fk_kit_gra_ite FOREIGN KEY (filite, codite, corite, tamite) REFERENCES kv_gra (filmat, codmat, codcor, codtam),
    CONSTRAINT ck_kit_qtdite CHECK (qtdite > 0)
);

-- Current balance of a cell in a branch and sub-stock.
CREATE TABLE kv_sal (
    codfil   VARCHAR(3) NOT NULL,
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    codmul   INTEGER DEFAULT 0 NOT NULL,
    qtdest   NUMERIC(15,4),
    reserv   NUMERIC(15,4),
    precmp   NUMERIC(15,4),
    repcmp   NUMERIC(15,4),
    frecmp   NUMERIC(15,4),
    locali   VARCHAR(40),               -- storage location
    atu_cm   CHAR(1),                   -- average cost up to date ('F' or NULL: to compute)
    coduid   INTEGER,
    assina   VARCHAR(4000),
    local1   VARCHAR(20),
    local2   VARCHAR(20),
    local3   VARCHAR(20),
    flgati   CHAR(1),                   -- active in the branch; quantity and values of the average cost
    est_cm   NUMERIC(15,4),
    tot_cm   NUMERIC(15,4),
    totcmg   NUMERIC(15,4),
    atu_em   TIMESTAMP,
    CONSTRAINT pk_sal PRIMARY KEY (codfil, filmat, codmat, codcor, codtam, codmul),
    CONSTRAINT fk_sal_dfil FOREIGN KEY (codfil) REFERENCES td_fil (codfil),
    CONSTRAINT fk_sal_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES kv_gra (filmat, codmat, codcor, codtam)
);

CREATE SEQUENCE sq_mov AS bigint START 1;
GRANT USAGE, SELECT ON SEQUENCE sq_mov TO PUBLIC;

-- Stock movements. The balance after a movement is SALANT - QTDVEN + QTDCOM + QTDOUT - VENFIS;
-- FIS_FINANC and GER_FINANC are the fiscal and managerial stock values after it.
CREATE TABLE tr_mov (
    sequen      BIGINT DEFAULT nextval('sq_mov') NOT NULL,
    codfil      VARCHAR(3) NOT NULL,
    filmat      VARCHAR(3) NOT NULL,
    codmat      VARCHAR(6) NOT NULL,
    codcor      VARCHAR(5) NOT NULL,
    codtam      VARCHAR(5) NOT NULL,
    codmul      INTEGER DEFAULT 0,
    datmov      TIMESTAMP NOT NULL,
    salant      NUMERIC(15,4),
    qtdven      NUMERIC(15,4),
    qtdcom      NUMERIC(15,4),
    qtdout      NUMERIC(15,4),
    venfis      NUMERIC(15,4),
    vlrout      NUMERIC(15,4),
    venfin      NUMERIC(15,4),
    vlrven      NUMERIC(15,4),             -- values of the sold and the purchased quantities
    vlrcom      NUMERIC(15,4),
    lanest      VARCHAR(10),
    fis_financ  NUMERIC(17,4),
    ger_financ  NUMERIC(17,4),
    filico      VARCHAR(3),                -- purchase item
    seqico      VARCHAR(10),
    numico      INTEGER,
    filfre      VARCHAR(3),                -- freight item
    seqfre      VARCHAR(10),
    numfre      INTEGER,
    coduid      INTEGER,
    assina      VARCHAR(4000),
    CONSTRAINT pk_rmov PRIMARY KEY (sequen)
);
CREATE INDEX ix_mov_celula ON tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov);

-- Purchase orders to suppliers: FLGEST 'A' open, '2' authorised, others closed; DATENT the expected delivery.
CREATE TABLE kv_ped (
    codfil   VARCHAR(3) NOT NULL,
    numped   VARCHAR(8) NOT NULL,
    datped   TIMESTAMP,
    datent   TIMESTAMP,
    filfor   VARCHAR(3),                -- supplier (KV_CLI)
    codfor   VARCHAR(6),
    flgest   CHAR(1) DEFAULT 'A',
    CONSTRAINT pk_ped PRIMARY KEY (codfil, numped)
);

-- Items of purchase orders to suppliers; an open item (FLGEST 'A') is a pending order.
CREATE TABLE kv_ipe (
    codfil   VARCHAR(3) NOT NULL,
    numped   VARCHAR(8) NOT NULL,
    numite   INTEGER NOT NULL,
    flgest   CHAR(1) DEFAULT 'A',       -- A open, C cancelled, E delivered
    filmat   VARCHAR(3),
    codmat   VARCHAR(6),
    codcor   VARCHAR(5),
    codtam   VARCHAR(5),
    qtdite   NUMERIC(15,4),
    fillot   VARCHAR(3),
    seqlot   VARCHAR(10),
    filive   VARCHAR(3),
    seqive   VARCHAR(10),
    numive   INTEGER,
    qtdent   NUMERIC(15,4),
    filico   VARCHAR(3),
    seqico   VARCHAR(10),
    numico   INTEGER,
    filent   VARCHAR(3),                -- branch the goods are delivered to
    codmoe   VARCHAR(3),                -- currency
    unicom   INTEGER,                   -- purchase and sale units (TD_MED)
    univen   INTEGER,
    ipiite   NUMERIC(15,4),             -- IPI rate
    vlrven   NUMERIC(15,4),
    icmite   NUMERIC(15,4),             -- ICMS rate
    vlrdes   NUMERIC(15,4),
    codbus   VARCHAR(20),
    codmul   INTEGER,
    valcon   NUMERIC(15,4),             -- sale units per purchase unit
    datreb   TIMESTAMP,
    vlruni   NUMERIC(15,4),
    vlrite   NUMERIC(15,4),
    filori   VARCHAR(3),                -- the item this one was split off (CODFIL, NUMPED, NUMITE)
    pedori   VARCHAR(8),
    iteori   INTEGER,
    qtdcan   NUMERIC(15,4),
    basicm   NUMERIC(15,4),
    vlricm   NUMERIC(15,4),
    outicm   NUMERIC(15,4),
    iseicm   NUMERIC(15,4),
    atu_em   TIMESTAMP,
    qtdped   NUMERIC(15,4),             -- quantity in purchase units
    CONSTRAINT pk_ipe PRIMARY KEY (codfil, numped, numite)
);
CREATE INDEX ix_ipe_celula ON kv_ipe (codfil, filmat, codmat, codcor, codtam);

-- Purchase invoices and their items (what a movement's purchase and freight items point to).
CREATE TABLE kv_com (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    codser   VARCHAR(5),
    subser   VARCHAR(5),
    numnot   VARCHAR(10),
    datent   TIMESTAMP,
    datope   TIMESTAMP,                 -- fiscal date of the entry
    flgest   CHAR(1),                   -- 'D' cancelled
    filfor   VARCHAR(3),                -- supplier (KV_CLI)
    codfor   VARCHAR(6),
    filend   VARCHAR(3),                -- supplier address (KV_END)
    numend   INTEGER,
    codcfo   VARCHAR(6),                -- CFOP (TD_CFO)
    modnot   VARCHAR(2),
    ufnota   CHAR(2),
    vlrnot   NUMERIC(15,4),
    basicm   NUMERIC(15,4),
    vlricm   NUMERIC(15,4),
    pericm   NUMERIC(15,4),
    basubs   NUMERIC(15,4),             -- substitution-tax base and tax
    icmsub   NUMERIC(15,4),
    vlrfre   NUMERIC(15,4),
    vlrret   NUMERIC(15,4),
    vlripi   NUMERIC(15,4),
    outdes   NUMERIC(15,4),             -- other expenses
    seqfat   VARCHAR(10),               -- the purchase that bills this one
    finnfe   CHAR(1),                   -- NF-e purpose ('2' complementary)
    datcmp   TIMESTAMP,                 -- date of the purchase
    vlrliq   NUMERIC(15,4),             -- net value of the purchase
    conpgt   VARCHAR(40),               -- payment terms, as typed
    filusu   VARCHAR(3),                -- who entered it (KV_USU)
    codusu   VARCHAR(6),
    CONSTRAINT pk_com PRIMARY KEY (codfil, sequen)
);

CREATE TABLE kv_ico (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    numite   INTEGER NOT NULL,
    filmat   VARCHAR(3),
    codmat   VARCHAR(6),
    codcor   VARCHAR(5),
    codtam   VARCHAR(5),
    qtdmov   NUMERIC(15,4),
    vlrmov   NUMERIC(15,4),
    qtdcom   NUMERIC(15,4),
    cusrep   NUMERIC(15,4),
    cusfre   NUMERIC(15,4),
    sitmov   CHAR(1),
    fillot   VARCHAR(3),
    seqlot   VARCHAR(10),
    codcfo   VARCHAR(6),
    tipite   CHAR(1),                   -- origin of the goods
    icmtip   CHAR(1),                   -- ICMS kind ('3' substitution)
    codcst   VARCHAR(3),
    ipiite   NUMERIC(15,4),             -- IPI and ICMS rates
    icmite   NUMERIC(15,4),
    basicm   NUMERIC(15,4),
    vlricm   NUMERIC(15,4),
    vlripi   NUMERIC(15,4),
    vlrdes   NUMERIC(15,4),
    outicm   NUMERIC(15,4),             -- substitution-tax base
    icmitedif NUMERIC(15,4),            -- the differential-rate figures
    basicmdif NUMERIC(15,4),
    vlricmdif NUMERIC(15,4),
    mvacomdif NUMERIC(15,4),
    codcstdif VARCHAR(3),
    icmvendif NUMERIC(15,4),
    bassub   NUMERIC(15,4),
    vlrsub   NUMERIC(15,4),
    basipi   NUMERIC(15,4),
    vlrfre   NUMERIC(15,4),
    bassubdif NUMERIC(15,4),            -- substitution base and value of the differential figures
    vlr_stdif NUMERIC(15,4),
    ipifre   NUMERIC(15,4),             -- IPI on the freight
    codfci   VARCHAR(36),               -- import content sheet number
    basfcp_st NUMERIC(15,4),            -- poverty fund: by substitution and withheld earlier
    perfcp_st NUMERIC(15,4),
    vlrfcp_st NUMERIC(15,4),
    basfcp_ret NUMERIC(15,4),
    perfcp_ret NUMERIC(15,4),
    vlrfcp_ret NUMERIC(15,4),
    com_datope TIMESTAMP,               -- operation date of the purchase invoice
    vlr_st   NUMERIC(15,4),             -- substitution tax of the item
    ico_vlrfre NUMERIC(15,4),           -- freight of the item
    vlr_cm   NUMERIC(15,4),             -- fiscal and managerial average-cost values over QTD_CM units
    qtd_cm   NUMERIC(15,4),
    vlrcmg   NUMERIC(15,4),
    frefis   NUMERIC(15,4),             -- fiscal freight cost
    codmul   INTEGER DEFAULT 0,         -- the sub-stock it moves (TD_MUL)
    lanest   CHAR(1),                   -- 'S': moves stock
    CONSTRAINT pk_ico PRIMARY KEY (codfil, sequen, numite),
    CONSTRAINT fk_ico_com FOREIGN KEY (codfil, sequen) REFERENCES kv_com (codfil, sequen)
);

-- Lots of a grade cell and their balances per branch and sub-stock.
CREATE TABLE kv_lot (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    numlot   VARCHAR(20),
    datval   TIMESTAMP,
    lotati   CHAR(1) DEFAULT 'T',
    flgpon   CHAR(1),
    peraba   NUMERIC(15,4),
    filfor   VARCHAR(3),
    codfor   VARCHAR(6),
    qtdini   NUMERIC(15,4),             -- initial quantity, counted in location 0 of the lot's branch
    atu_em   TIMESTAMP,
    tonali   VARCHAR(20),               -- shade
    tamanh   VARCHAR(20),               -- size
    codalt   VARCHAR(40),               -- RFID code
    CONSTRAINT pk_lot PRIMARY KEY (codfil, sequen),
    CONSTRAINT fk_lot_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES kv_gra (filmat, codmat, codcor, codtam)
);

CREATE TABLE kv_slt (
    codfil   VARCHAR(3) NOT NULL,
    fillot   VARCHAR(3) NOT NULL,
    seqlot   VARCHAR(10) NOT NULL,
    codmul   INTEGER DEFAULT 0 NOT NULL,
    qtdest   NUMERIC(15,4),
    reserv   NUMERIC(15,4),
    movslt   CHAR(1) DEFAULT 'T',       -- 'T': the balance moves
    atu_em   TIMESTAMP,
    CONSTRAINT pk_slt PRIMARY KEY (codfil, fillot, seqlot, codmul),
    CONSTRAINT fk_slt_lot FOREIGN KEY (fillot, seqlot) REFERENCES kv_lot (codfil, sequen)
);
-- the balances of one lot, in every branch (the batch search sums them)
CREATE INDEX ix_slt_lote ON kv_slt (fillot, seqlot);

-- Purchase invoices as the queries read them.
CREATE VIEW tv_cmp AS
SELECT com.codfil, com.sequen, com.codser, com.subser, com.numnot, com.datent,
       com.datope, com.flgest, com.filfor, com.codfor, com.filend, com.numend, com.codcfo, com.modnot, com.ufnota,
       com.vlrnot, com.basicm, com.vlricm, com.pericm, com.basubs, com.icmsub, com.vlrfre, com.vlrret, com.vlripi,
       com.outdes, com.seqfat, com.finnfe, com.datcmp, com.vlrliq, com.filusu, com.codusu
  FROM kv_com com;

-- Grade cells.
CREATE VIEW tv_var AS
SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam, gra.refpro, gra.itediv, gra.itesub, gra.precov
  FROM kv_gra gra;

-- Balances by lot; FILRES is the branch the balance belongs to.
CREATE VIEW tv_slt AS
SELECT slt.codfil, slt.codfil AS filres, slt.fillot, slt.seqlot, slt.codmul, slt.qtdest, slt.reserv
  FROM kv_slt slt;

-- Grade cells with reference, description, department and classes, and what the fiscal files report of
-- them: the name, the unit (TD_MED), the fiscal code, rounding, production, NCM, CEST, the product's
-- version (negative: deactivated), the cell's active flag, the kind, the bookkeeping item kind and the price.
CREATE VIEW tv_ipr AS
SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam, gra.refpro, gra.itediv, gra.itesub,
       pro.desmat, pro.espmat, pro.refbas, pro.depart, pro.class1, pro.class2, pro.class3, pro.class4,
       pro.desmat AS nompro, CAST(med.unimed AS VARCHAR(6)) AS meduni, gra.codfis, pro.arrtru, pro.iiptpr,
       pro.codncm, pro.codces, pro.signat, coalesce(gra.graati, 'T') AS graati, pro.tippro, pro.codfps,
       gra.precov
  FROM kv_gra gra
  JOIN kv_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat
  LEFT JOIN td_med med ON med.codtab = pro.unidad;

-- Balances by cell; TAMORI is the cell's size, SALREA the balance less what is reserved.
CREATE VIEW tv_sle AS
SELECT sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam AS tamori, sal.codmul,
       sal.qtdest, sal.reserv, coalesce(sal.qtdest, 0) - coalesce(sal.reserv, 0) AS salrea, sal.locali
  FROM kv_sal sal;

-- Balances by cell and lot; CODLOT is the lot number.
CREATE VIEW tv_sle_ext AS
SELECT slt.codfil, lot.filmat, lot.codmat, lot.codcor, lot.codtam AS tamori, slt.codmul, lot.numlot AS codlot,
       slt.fillot, slt.seqlot, slt.qtdest, slt.reserv, coalesce(slt.qtdest, 0) - coalesce(slt.reserv, 0) AS salrea
  FROM kv_slt slt
  JOIN kv_lot lot ON lot.codfil = slt.fillot AND lot.sequen = slt.seqlot;

-- Balance of a cell in a branch (one sub-stock, or all of them when none is given) at the end of a
-- day, from its last movement up to that day.
CREATE FUNCTION saldodafilial(pdata timestamp, pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar,
                              pcodfil varchar, pcodmul integer DEFAULT NULL)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
SELECT coalesce(sum(coalesce(ult.salant, 0) - coalesce(ult.qtdven, 0) + coalesce(ult.qtdcom, 0)
                    + coalesce(ult.qtdout, 0) - coalesce(ult.venfis, 0)), 0)
  FROM (SELECT DISTINCT ON (coalesce(mov.codmul, 0)) mov.*
          FROM tr_mov mov
         WHERE mov.codfil = pcodfil
           AND mov.filmat = pfilmat AND mov.codmat = pcodmat AND mov.codcor = pcodcor AND mov.codtam = pcodtam
           AND (pcodmul IS NULL OR coalesce(mov.codmul, 0) = pcodmul)
           AND mov.datmov < date_trunc('day', pdata) + interval '1 day'
         ORDER BY coalesce(mov.codmul, 0), mov.datmov DESC, mov.sequen DESC) ult
$$;

-- Average-cost figure of a cell in a branch at the end of a day: 1 quantity, 2 fiscal unit cost,
-- 3 fiscal value, 4 managerial unit cost, 5 managerial value (unit costs 0 when the quantity is 0).
CREATE FUNCTION customedio(pcodfil varchar, pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar,
                           ptipo integer, pdata timestamp)
RETURNS numeric
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    quantidade numeric;
    fiscal numeric;
    gerencial numeric;
BEGIN
    SELECT coalesce(sum(coalesce(ult.salant, 0) - coalesce(ult.qtdven, 0) + coalesce(ult.qtdcom, 0)
                        + coalesce(ult.qtdout, 0) - coalesce(ult.venfis, 0)), 0),
           coalesce(sum(ult.fis_financ), 0),
           coalesce(sum(ult.ger_financ), 0)
      INTO quantidade, fiscal, gerencial
      FROM (SELECT DISTINCT ON (coalesce(mov.codmul, 0)) mov.*
              FROM tr_mov mov
             WHERE mov.codfil = pcodfil
               AND mov.filmat = pfilmat AND mov.codmat = pcodmat AND mov.codcor = pcodcor AND mov.codtam = pcodtam
               AND mov.datmov < date_trunc('day', pdata) + interval '1 day'
             ORDER BY coalesce(mov.codmul, 0), mov.datmov DESC, mov.sequen DESC) ult;
    RETURN CASE ptipo
               WHEN 1 THEN quantidade
               WHEN 2 THEN CASE WHEN quantidade = 0 THEN 0 ELSE round(fiscal / quantidade, 4) END
               WHEN 3 THEN fiscal
               WHEN 4 THEN CASE WHEN quantidade = 0 THEN 0 ELSE round(gerencial / quantidade, 4) END
               WHEN 5 THEN gerencial
           END;
END
$$;

-- Balance of a kit cell: the whole number of kits its components' balances make up (balance of
-- each component in that branch and sub-stock at the end of the day, divided by its quantity per
-- kit); NULL when the cell is not a kit.
CREATE FUNCTION saldokit(pdata timestamp, pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar,
                         pcodfil varchar, pcodmul integer)
RETURNS numeric
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    resultado numeric;
    hoje boolean := date_trunc('day', pdata) >= date_trunc('day', localtimestamp);
BEGIN
    SELECT min(trunc(greatest(
               CASE WHEN hoje THEN coalesce((SELECT sum(sal.qtdest) FROM kv_sal sal
                                              WHERE sal.codfil = pcodfil AND sal.filmat = kit.filite
                                                AND sal.codmat = kit.codite AND sal.codcor = kit.corite
                                                AND sal.codtam = kit.tamite
                                                AND (pcodmul IS NULL OR sal.codmul = pcodmul)), 0)
                    ELSE saldodafilial(pdata, kit.filite, kit.codite, kit.corite, kit.tamite, pcodfil, pcodmul)
               END, 0) / kit.qtdite))
      INTO resultado
      FROM kv_kit kit
     WHERE kit.filmat = pfilmat AND kit.codmat = pcodmat AND kit.codcor = pcodcor AND kit.codtam = pcodtam;
    RETURN resultado;
END
$$;

-- Quantity of a cell on open purchase order items of a branch.
CREATE FUNCTION pedidopendente(pcodfil varchar, pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar)
RETURNS numeric
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    resultado numeric;
BEGIN
    SELECT coalesce(sum(ipe.qtdite), 0) INTO resultado
      FROM kv_ipe ipe
     WHERE ipe.codfil = pcodfil AND ipe.flgest = 'A'
       AND ipe.filmat = pfilmat AND ipe.codmat = pcodmat AND ipe.codcor = pcodcor AND ipe.codtam = pcodtam;
    RETURN resultado;
END
$$;

-- Quantity in transit to a branch and quantity bound to future-delivery notes. This schema keeps no
-- transfer or future-delivery documents yet, so both are 0 until those areas are added.
CREATE FUNCTION saldoemtransito(pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar, pcodmul integer,
                                pcodfil varchar)
RETURNS numeric
LANGUAGE sql STABLE
AS $$ SELECT CAST(0 AS numeric) $$;

-- The same over every branch and sub-stock.
CREATE FUNCTION saldoemtransito(pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar)
RETURNS numeric
LANGUAGE sql STABLE
AS $$ SELECT CAST(0 AS numeric) $$;

CREATE FUNCTION saldovinculofuturo(pcodfil varchar, pfilnot varchar, pfilmat varchar, pcodmat varchar,
                                   pcodcor varchar, pcodtam varchar, pcodmul integer)
RETURNS numeric
LANGUAGE sql STABLE
AS $$ SELECT CAST(0 AS numeric) $$;

-- Quantity of a cell still to deliver in a branch on issued documents of a future-delivery nature (TD_NAT.NATFUD)
-- in one sub-stock: what is pending less what is already bound to future delivery.
CREATE FUNCTION saldovinculofuturo(pcodfil varchar, pcodnat integer, pfilmat varchar, pcodmat varchar,
                                   pcodcor varchar, pcodtam varchar, pcodmul integer)
RETURNS numeric
LANGUAGE plpgsql STABLE
AS $$
BEGIN
    -- the documents' tables come later in the schema: resolved when called
    RETURN (
SELECT coalesce(sum(coalesce(ive.qtdpen, 0) - coalesce(ive.qtdfut, 0)), 0)
  FROM kv_ive ive
  JOIN kv_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
  JOIN td_nat nat ON nat.codtab = ven.codnat
 WHERE coalesce(ive.filres, ive.codfil) = pcodfil AND ven.codnat = pcodnat AND nat.natfud IS NOT NULL
   AND ive.filmat = pfilmat AND ive.codmat = pcodmat AND ive.codcor = pcodcor AND ive.codtam = pcodtam
   AND coalesce(ive.codmul, 0) = pcodmul AND coalesce(ive.sitmov, 'N') = 'N');
END
$$;

-- Storage location of a cell: the one given, else that of its balance row.
CREATE FUNCTION buscalocalizacao(pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar,
                                 pcodfil varchar, pcodmul integer, plocali varchar)
RETURNS varchar
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    resultado varchar;
BEGIN
    IF nullif(btrim(plocali), '') IS NOT NULL THEN
        RETURN btrim(plocali);
    END IF;
    SELECT btrim(sal.locali) INTO resultado
      FROM kv_sal sal
     WHERE sal.codfil = pcodfil AND sal.filmat = pfilmat AND sal.codmat = pcodmat AND sal.codcor = pcodcor
       AND sal.codtam = pcodtam AND sal.codmul = coalesce(pcodmul, 0);
    RETURN nullif(resultado, '');
END
$$;
