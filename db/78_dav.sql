-- The DAV area of the sales program: the satellites of the DAV (instalments, additional services, detail
-- rows of kit and tint items, tint bases and colourants, sellers, change log, loads), the customer's
-- personal data, doctors, prescriptions, equipment, promotions, tint formulas and the small look-up tables
-- the DAV screen joins; the partner and product-cell views it reads.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Instalments of a DAV.
CREATE TABLE kv_por (
    codfil   VARCHAR(3) NOT NULL,
    tipped   CHAR(1) NOT NULL,
    numped   VARCHAR(10) NOT NULL,
    numpar   VARCHAR(3) NOT NULL,       -- number left-padded with blanks to 2
    datori   TIMESTAMP,                 -- due date first computed
    datven   TIMESTAMP,
    vlrpar   NUMERIC(15,2),
    jurpar   NUMERIC(15,2),
    CONSTRAINT pk_por PRIMARY KEY (codfil, tipped, numped, numpar),
    CONSTRAINT fk_por_orc FOREIGN KEY (codfil, tipped, numped) REFERENCES kv_orc (codfil, tipped, numped)
);

-- Additional services (warranty, insurance) sold with a DAV, with a sale (FILVEN, SEQVEN) or on their own
-- (CODAVU, received at the checkout in KV_RTT); SOMTOT 'T' adds them to the total.
CREATE TABLE kv_sav (
    codfil     VARCHAR(3) NOT NULL,
    sequen     VARCHAR(10) NOT NULL,
    filped     VARCHAR(3),
    numped     VARCHAR(10),
    tipped     CHAR(1),
    valsad     NUMERIC(15,4),
    tipval     INTEGER,
    valida     INTEGER,
    flgest     CHAR(1),
    datini     TIMESTAMP,
    datfim     TIMESTAMP,
    numser     VARCHAR(30),
    observ     TEXT,
    numite     INTEGER,
    numseq     INTEGER,
    codsad     INTEGER,
    valsadori  NUMERIC(15,4),
    persadori  NUMERIC(15,4),
    periof     NUMERIC(15,4),
    vlriof     NUMERIC(15,4),
    filsad     VARCHAR(3),
    seqsad     VARCHAR(10),
    vlrcom     NUMERIC(15,4),
    cdimei     VARCHAR(20),
    codseg     VARCHAR(20),
    somtot     CHAR(1) DEFAULT 'T',
    codavu     VARCHAR(20),
    datinc     TIMESTAMP DEFAULT LOCALTIMESTAMP(0),
    atu_em     TIMESTAMP DEFAULT LOCALTIMESTAMP(0),
    filven     VARCHAR(3),
    seqven     VARCHAR(10),
    numive     INTEGER,
    filrtt     VARCHAR(3),
    seqrtt     VARCHAR(10),
    vlrcan     NUMERIC(15,4),
    datcan     TIMESTAMP,
    filcli     VARCHAR(3),
    codcli     VARCHAR(6),
    CONSTRAINT pk_sav PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_sav_orc ON kv_sav (filped, tipped, numped);

-- The DAV screen inserts a new service with SEQUEN null: the sequence gives it.
CREATE SEQUENCE sqsav;
GRANT USAGE, SELECT, UPDATE ON SEQUENCE sqsav TO PUBLIC;
CREATE FUNCTION kv_sav_sequen() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.sequen IS NULL OR btrim(NEW.sequen) = '' THEN
        NEW.sequen := lpad(CAST(nextval('sqsav') AS VARCHAR(10)), 10, ' ');
    END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER tg_sav_sequen BEFORE INSERT ON kv_sav FOR EACH ROW EXECUTE FUNCTION kv_sav_sequen();

-- Detail rows of kit and tint items: one per component, with its share of the item's values and taxes.
CREATE TABLE kv_iorxdet (
    codfil     VARCHAR(3) NOT NULL,
    sequen     VARCHAR(10) NOT NULL,
    filped     VARCHAR(3),
    numped     VARCHAR(10),
    tipped     CHAR(1),
    iteped     INTEGER,
    filtin     VARCHAR(3),
    seqtin     VARCHAR(10),
    itetin     INTEGER,
    filkit     VARCHAR(3),
    seqkit     VARCHAR(10),
    filmat     VARCHAR(3),
    codmat     VARCHAR(6),
    codcor     VARCHAR(5),
    codtam     VARCHAR(5),
    qtdite     NUMERIC(15,4),
    vlruni     NUMERIC(15,4),
    vlrtot     NUMERIC(15,2),
    vlrdes     NUMERIC(15,4),
    desrat     NUMERIC(15,4),
    datinc     TIMESTAMP,
    atu_em     TIMESTAMP,
    icmtip     VARCHAR(5),
    cuspro     NUMERIC(15,4),
    redicm     NUMERIC(15,4),
    basicm     NUMERIC(15,4),
    taxicm     NUMERIC(15,4),
    vlricm     NUMERIC(15,4),
    redsub     NUMERIC(15,4),
    mvaven     NUMERIC(15,4),
    bassub     NUMERIC(15,4),
    taxsub     NUMERIC(15,4),
    vlrsub     NUMERIC(15,4),
    basipi     NUMERIC(15,4),
    vlripi     NUMERIC(15,4),
    bascof     NUMERIC(15,4),
    vlrcof     NUMERIC(15,4),
    baspis     NUMERIC(15,4),
    vlrpis     NUMERIC(15,4),
    vlrirr     NUMERIC(15,4),
    vlrsoc     NUMERIC(15,4),
    vlrcom     NUMERIC(15,4),
    basstc     NUMERIC(15,4),
    vlrstc     NUMERIC(15,4),
    vlrope     NUMERIC(15,4),
    vlropefix  NUMERIC(15,4),
    vlrluc     NUMERIC(15,4),
    perluc     NUMERIC(15,4),
    cusmar     CHAR(1),
    vlrfre     NUMERIC(15,4),
    vlrseg     NUMERIC(15,4),
    vlripifre  NUMERIC(15,4),
    filusu     VARCHAR(3),
    codusu     VARCHAR(6),
    peropefix  NUMERIC(15,4),
    permcp     NUMERIC(15,4),
    vlrmcp     NUMERIC(15,4),
    permco     NUMERIC(15,4),
    vlrmco     NUMERIC(15,4),
    CONSTRAINT pk_iorxdet PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_iorxdet_ior ON kv_iorxdet (filped, tipped, numped, iteped);

-- Tint formulas and their lines (TIPITI 'B' the base), and the product cells of the colour system.
CREATE TABLE kv_tin (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    desmat   VARCHAR(254),              -- formula name
    espmat   VARCHAR(254),
    codext   VARCHAR(20),               -- the formula's code in the tint system
    descri   VARCHAR(254),              -- the paint product
    desgru   VARCHAR(254),              -- its group
    nomcor   VARCHAR(254),              -- colour name and description
    descor   VARCHAR(254),
    desbas   VARCHAR(60),               -- base and packaging
    desemb   VARCHAR(60),
    precov   NUMERIC(15,4),
    tinati   CHAR(1) DEFAULT 'T',
    sistin   INTEGER,                   -- tint system: 0 SelfColor, 1 ShotColor
    flgest   CHAR(1),                   -- 'A' available to the formula search
    CONSTRAINT pk_tin PRIMARY KEY (codfil, sequen)
);

-- The tint products: a base (COD_BASE above 0, with its minimum price) or a colourant.
CREATE TABLE kv_graxsc (
    codfil    VARCHAR(3) NOT NULL,
    id        INTEGER NOT NULL,
    filmat    VARCHAR(3) NOT NULL,
    codmat    VARCHAR(6) NOT NULL,
    codcor    VARCHAR(5) NOT NULL,
    codtam    VARCHAR(5) NOT NULL,
    cod_base  INTEGER,
    preco_min NUMERIC(15,4),
    CONSTRAINT pk_graxsc PRIMARY KEY (codfil, id),
    CONSTRAINT fk_graxsc_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES kv_gra (filmat, codmat, codcor, codtam)
);

CREATE TABLE kv_iti (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    numite   INTEGER NOT NULL,
    tipiti   CHAR(1),                   -- 'B' base, 'C' colourant
    flgati   CHAR(1) DEFAULT 'T',
    filcxs   VARCHAR(3),                -- the tint product (KV_GRAXSC)
    id_cxs   INTEGER,
    qtdite   NUMERIC(15,4),
    CONSTRAINT pk_iti PRIMARY KEY (codfil, sequen, numite),
    CONSTRAINT fk_iti_tin FOREIGN KEY (codfil, sequen) REFERENCES kv_tin (codfil, sequen),
    CONSTRAINT fk_iti_graxsc FOREIGN KEY (filcxs, id_cxs) REFERENCES kv_graxsc (codfil, id)
);

-- Tint bases and colourants of the dispensing queue.
CREATE TABLE kv_bsc (
    codfil     VARCHAR(3) NOT NULL,
    id         INTEGER NOT NULL,
    filusu     VARCHAR(3),
    codusu     VARCHAR(6),
    vlrmov     NUMERIC(15,4),
    qtdmov     NUMERIC(15,4),
    filmat     VARCHAR(3),
    codmat     VARCHAR(6),
    codcor     VARCHAR(5),
    codtam     VARCHAR(5),
    precov     NUMERIC(15,4),
    filped     VARCHAR(3),
    tipped     CHAR(1),
    numped     VARCHAR(10),
    iteped     INTEGER,
    dat_orcamento TIMESTAMP,
    cod_orcamento VARCHAR(20),
    flgest     CHAR(1),
    tip_formula CHAR(1),
    flgori     CHAR(1),
    filtin     VARCHAR(3),
    seqtin     VARCHAR(10),
    datinc     TIMESTAMP,                -- when the machine or the DAV made it
    atu_em     TIMESTAMP,
    filpre     VARCHAR(3),               -- the price table it was priced under
    codpre     INTEGER,
    cod_embalagem VARCHAR(20),           -- the tint machine's own codes
    cod_base   VARCHAR(20),
    cod_grupo  VARCHAR(20),
    cod_produto VARCHAR(20),
    cod_formula VARCHAR(20),
    CONSTRAINT pk_bsc PRIMARY KEY (codfil, id)
);
CREATE INDEX ix_bsc_ior ON kv_bsc (filped, tipped, numped, iteped);

CREATE TABLE kv_csc (
    codfil     VARCHAR(3) NOT NULL,
    id         INTEGER NOT NULL,
    numite     INTEGER NOT NULL,
    qtdite     NUMERIC(15,4),
    filmat     VARCHAR(3),
    codmat     VARCHAR(6),
    codcor     VARCHAR(5),
    codtam     VARCHAR(5),
    precov     NUMERIC(15,4),
    filped     VARCHAR(3),
    tipped     CHAR(1),
    numped     VARCHAR(10),
    iteped     INTEGER,
    cod_color  VARCHAR(20),
    CONSTRAINT pk_csc PRIMARY KEY (codfil, id, numite),
    CONSTRAINT fk_csc_bsc FOREIGN KEY (codfil, id) REFERENCES kv_bsc (codfil, id)
);

-- Product cells linked to a product.
CREATE TABLE tr_cxg (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    CONSTRAINT pk_rcxg PRIMARY KEY (filmat, codmat, codcor, codtam)
);

-- Links of DAV items to purchase order items (encomendas).
CREATE TABLE kv_ivexipe (
    codfil   VARCHAR(3) NOT NULL,
    tipped   CHAR(1) NOT NULL,
    numped   VARCHAR(10) NOT NULL,
    numite   INTEGER NOT NULL,
    sequen   INTEGER NOT NULL,
    filipe   VARCHAR(3),                -- purchase order item (KV_IPE)
    numipe   VARCHAR(8),
    iteipe   INTEGER,
    flgest   CHAR(1),                   -- A to order, C cancelled, E ordered, R received
    qtdenc   NUMERIC(15,4),             -- quantity ordered
    datinc   TIMESTAMP,
    atu_em   TIMESTAMP,
    CONSTRAINT pk_ivexipe PRIMARY KEY (codfil, tipped, numped, numite, sequen),
    CONSTRAINT fk_ivexipe_ior FOREIGN KEY (codfil, tipped, numped, numite)
        REFERENCES kv_ior (codfil, tipped, numped, numite) ON DELETE CASCADE
);

-- Change log of the DAVs.
CREATE TABLE tl_orc (
    codfil   VARCHAR(3) NOT NULL,
    tipped   CHAR(1) NOT NULL,
    numped   VARCHAR(10) NOT NULL,
    datope   TIMESTAMP NOT NULL,
    tipope   CHAR(1),                   -- I insert, A change, E delete
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    coduid   INTEGER,
    desope   VARCHAR(254)
);
CREATE INDEX ix_lorc_orc ON tl_orc (codfil, tipped, numped);

-- Sellers of a DAV (more than one share the commission): the seller FILVDD, CODVDD of kind TIPVDD, in the
-- rows of branch CODFIL; SEQUEN is given on insert.
CREATE SEQUENCE sqvdd;
CREATE TABLE kv_vdd (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) DEFAULT CAST(nextval('sqvdd') AS VARCHAR(10)) NOT NULL,
    filped   VARCHAR(3),                -- the DAV of a DAV's salesman; a sale's salesman has FILVEN, SEQVEN
    tipped   CHAR(1),
    numped   VARCHAR(10),
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    percom   NUMERIC(15,4),
    filvdd   VARCHAR(3),
    codvdd   VARCHAR(6),
    tipvdd   CHAR(1) DEFAULT 'O',
    filven   VARCHAR(3),
    seqven   VARCHAR(10),
    vlrbas   NUMERIC(15,4),             -- the salesman's commission base in the sale
    datinc   TIMESTAMP,
    CONSTRAINT pk_vdd PRIMARY KEY (codfil, sequen),
    CONSTRAINT fk_vdd_usu FOREIGN KEY (filusu, codusu) REFERENCES kv_usu (filusu, codusu)
);
CREATE INDEX ix_vdd_orc ON kv_vdd (filped, tipped, numped);

-- Payments of a DAV (cards, slips, payment services); SEQUEN and DATINC are given when an insert sends none.
CREATE SEQUENCE sqrdv;
CREATE TABLE kv_rdv (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) DEFAULT CAST(nextval('sqrdv') AS VARCHAR(10)) NOT NULL,
    tipped   CHAR(1) NOT NULL,
    numped   VARCHAR(10) NOT NULL,
    datinc   TIMESTAMP DEFAULT LOCALTIMESTAMP(0),
    atu_em   TIMESTAMP,
    tiprdv   CHAR(1),                   -- the means (bank, card flag, slip, payment service)
    numdoc   VARCHAR(20),
    datven   TIMESTAMP,
    datemi   TIMESTAMP,
    vlrdoc   NUMERIC(15,4),
    qtdpar   NUMERIC(15,4),
    vlrjur   NUMERIC(15,4),
    datpag   TIMESTAMP,
    numcpv   INTEGER,                   -- sale receipt and authorisation numbers of a card
    numcar   VARCHAR(30),
    codnac   VARCHAR(10),
    logref   VARCHAR(254),
    banemi   VARCHAR(10),
    cidtit   VARCHAR(60),               -- the holder's city, address, postal code and state
    endtit   VARCHAR(254),
    ceptit   VARCHAR(10),
    esttit   CHAR(2),
    numtrn   VARCHAR(40),
    id_trn   VARCHAR(60),
    numaut   INTEGER,
    extcar   VARCHAR(30),
    nosnum   VARCHAR(30),
    vldcar   VARCHAR(10),
    CONSTRAINT pk_rdv PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_rdv_orc ON kv_rdv (codfil, tipped, numped);

-- Goods-separation rows, keyed by branch and number: FLGEST 'A' open, 'C' cancelled, 'D' to return, 'F' missing,
-- 'O' ordered, 'E' delivered, 'N' not to separate, 'P' separated. A row separates a DAV item (FILPED, TIPPED, NUMPED,
-- NUMITE), a sold item (FILIVE, SEQIVE, NUMIVE) or a purchase-order item (FILIPE, NUMIPE, ITEIPE); FILROM, SEQROM
-- the delivery manifest it is loaded on, when any.
CREATE TABLE kv_ivo (
    filvol    VARCHAR(3) NOT NULL,
    sequen    VARCHAR(10) NOT NULL,
    filped    VARCHAR(3),
    tipped    CHAR(1),
    numped    VARCHAR(10),
    numite    INTEGER,
    filive    VARCHAR(3),
    seqive    VARCHAR(10),
    numive    INTEGER,
    filipe    VARCHAR(3),
    numipe    VARCHAR(8),
    iteipe    INTEGER,
    contem    NUMERIC(15,4),             -- quantity put in the package
    conferido NUMERIC(15,4),             -- quantity found at checking
    qtdfal    NUMERIC(15,4),             -- quantity missing at the separation
    qtdsep    NUMERIC(15,4),             -- quantity to separate of a row without a DAV item
    filusu    VARCHAR(3),                -- the operator
    codusu    VARCHAR(6),
    flgest    CHAR(1),
    signat    INTEGER,
    filrom    VARCHAR(3),
    seqrom    VARCHAR(10),
    seqvol    VARCHAR(10),               -- the box the row was packed in
    seqimp    VARCHAR(10),
    dathor    TIMESTAMP,
    atu_em    TIMESTAMP,
    CONSTRAINT pk_ivo PRIMARY KEY (filvol, sequen)
);
CREATE INDEX ix_ivo_ior ON kv_ivo (filped, tipped, numped, numite);
CREATE INDEX ix_ivo_ive ON kv_ivo (filive, seqive, numive);
CREATE INDEX ix_ivo_ipe ON kv_ivo (filipe, numipe, iteipe);
CREATE INDEX ix_ivo_rom ON kv_ivo (filrom, seqrom);

-- An insert that sends no SEQUEN gets the branch's next code, blank-padded to 10.
CREATE FUNCTION kv_ivo_sequen() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.sequen IS NULL OR btrim(NEW.sequen) = '' THEN
        NEW.sequen := lpad(proximocodigo('KV_IVO', NEW.filvol), 10, ' ');
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER tg_ivo_sequen BEFORE INSERT ON kv_ivo FOR EACH ROW EXECUTE FUNCTION kv_ivo_sequen();

-- Personal and credit data of a customer.
CREATE TABLE kv_spc (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    tipres   INTEGER,                   -- kind of home
    mormes   INTEGER,                   -- months living there
    firatu   VARCHAR(60),               -- employer
    endere   VARCHAR(60),
    comple   VARCHAR(60),
    numcod   VARCHAR(4),
    numtel   VARCHAR(20),
    numcel   VARCHAR(20),
    codocu   INTEGER,                   -- occupation (TD_OCU)
    salbas   NUMERIC(15,2),
    conjug   VARCHAR(60),               -- spouse
    fircon   VARCHAR(60),
    endco1   VARCHAR(60),
    endco2   VARCHAR(60),
    numcoc   VARCHAR(4),
    telcon   VARCHAR(20),
    conocu   INTEGER,
    salbac   NUMERIC(15,2),
    cheque   CHAR(1),
    car_cred CHAR(1),
    car_loja CHAR(1),
    tem_tc   CHAR(1),
    tem_cc   CHAR(1),
    carloj   CHAR(1),
    temaut   CHAR(1),
    e_mail   VARCHAR(100),
    dddcel   VARCHAR(4),
    nacion   VARCHAR(30),
    cidnas   VARCHAR(60),
    canmes   INTEGER,
    carprc   VARCHAR(60),
    sercac   VARCHAR(60),
    rgconj   VARCHAR(20),
    nomsup   VARCHAR(60),
    firant   VARCHAR(60),
    atumes   INTEGER,                   -- months in the current job
    antmes   INTEGER,
    carpro   VARCHAR(60),
    sercar   VARCHAR(60),
    nomlo1   VARCHAR(60),
    endlo1   VARCHAR(60),
    nomlo2   VARCHAR(60),
    endlo2   VARCHAR(60),
    con_tc   CHAR(1),
    conspc   CHAR(1),
    con_lt   CHAR(1),
    con_lr   CHAR(1),
    alufin   NUMERIC(15,2),
    vlrred   NUMERIC(15,2),
    numdep   INTEGER,
    orired   VARCHAR(60),
    casmes   INTEGER,
    CONSTRAINT pk_spc PRIMARY KEY (filcli, codcli),
    CONSTRAINT fk_spc_cli FOREIGN KEY (filcli, codcli) REFERENCES kv_cli (filcli, codcli)
);
CREATE INDEX ix_spc_conjug ON kv_spc (upper(conjug) text_pattern_ops);

CREATE TABLE td_ocu (
    codtab   INTEGER NOT NULL,
    desocu   VARCHAR(60),
    ocuati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_docu PRIMARY KEY (codtab)
);

-- Kinds of address and areas.
CREATE TABLE td_end (
    codtab   INTEGER NOT NULL,
    desend   VARCHAR(60),
    endatv   CHAR(1) DEFAULT 'T',
    dupend   CHAR(1),                   -- 'T': a partner may have several of the kind
    usoend   CHAR(1),                   -- J legal, F physical person
    CONSTRAINT pk_dend PRIMARY KEY (codtab)
);

CREATE TABLE td_arc (
    codtab   INTEGER NOT NULL,
    desarc   VARCHAR(60),
    arcati   CHAR(1) DEFAULT 'T',
    tiparc   CHAR(1),                   -- 'F': the mail came back
    CONSTRAINT pk_darc PRIMARY KEY (codtab)
);

-- Approval states of a DAV.
CREATE TABLE td_apr (
    codtab   INTEGER NOT NULL,
    desapr   VARCHAR(60),
    aprova   CHAR(1),                   -- approval state the reason belongs to: 'A' approval, 'R' refusal
    apraati  CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_dapr PRIMARY KEY (codtab)
);

-- Promotions of a cell: a price per plan (or any plan when FILPGT is NULL) in a period.
CREATE TABLE kv_cpm (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    filpgt   VARCHAR(3),
    codpgt   VARCHAR(6),
    datini   TIMESTAMP,
    datfim   TIMESTAMP,
    precpm   NUMERIC(15,4),
    qtdmax   NUMERIC(15,4),
    filpro   VARCHAR(3),                -- branch the promotion is offered in; NULL for every branch
    filpre   VARCHAR(3),                -- the price row (KV_PRE FILPRE, SEQUEN) the promotion belongs to
    seqpre   VARCHAR(10),
    qtdcpm   NUMERIC(15,4),             -- promotion quota; the checkout's multiple
    datinc   TIMESTAMP,                 -- inclusion; the start when DATINI is empty
    fillot   VARCHAR(3),                -- the lot the promotion is tied to; both empty for none
    seqlot   VARCHAR(10),
    qtdmin   NUMERIC(15,4),             -- minimum quantity of the cell in a DAV; empty for none
    atu_em   TIMESTAMP,
    CONSTRAINT pk_cpm PRIMARY KEY (codfil, sequen),
    CONSTRAINT fk_cpm_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES kv_gra (filmat, codmat, codcor, codtam)
);
CREATE INDEX ix_cpm_gra ON kv_cpm (filmat, codmat, codcor, codtam);

-- Branches a price table is offered in (a table without rows is offered everywhere).
CREATE TABLE kv_tprxfil (
    filpre   VARCHAR(3) NOT NULL,
    codpre   INTEGER NOT NULL,
    codfil   VARCHAR(3) NOT NULL,
    CONSTRAINT pk_tprxfil PRIMARY KEY (filpre, codpre, codfil),
    CONSTRAINT fk_tprxfil_tpr FOREIGN KEY (filpre, codpre) REFERENCES kv_tpr (codfil, codpre)
);

CREATE TABLE kv_mar (
    codmar   INTEGER NOT NULL,
    desmar   VARCHAR(60),
    marati   CHAR(1) DEFAULT 'T',
    filmar   VARCHAR(3),                -- partner of the brand (KV_CLI FILMAR, CODMAR) and its item
    itemar   VARCHAR(5),
    tipmar   CHAR(1),                   -- kind of the producer partner
    CONSTRAINT pk_mar PRIMARY KEY (codmar)
);

-- Rooms (where an item goes) and volume kinds.
CREATE TABLE td_amb (
    codtab   INTEGER NOT NULL,
    desamb   VARCHAR(60),
    ambati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_damb PRIMARY KEY (codtab)
);

CREATE TABLE td_esp (
    codtab   INTEGER NOT NULL,
    especi   VARCHAR(60),
    CONSTRAINT pk_desp PRIMARY KEY (codtab)
);

-- Equipment of customers (service DAVs) and its types. The types form a tree: a type's parent is FILTEQ,
-- SEQTEQ (NULL for a root); IMGEQP is the number of its picture in the program's shared picture list.
CREATE TABLE kv_teq (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filteq   VARCHAR(3),
    seqteq   VARCHAR(10),
    destip   VARCHAR(60),
    imgeqp   INTEGER,
    CONSTRAINT pk_teq PRIMARY KEY (codfil, sequen),
    CONSTRAINT fk_teq_teq FOREIGN KEY (filteq, seqteq) REFERENCES kv_teq (codfil, sequen)
);
CREATE INDEX ix_teq_pai ON kv_teq (filteq, seqteq);

CREATE TABLE kv_eqp (
    codfil   VARCHAR(3),
    sequen   VARCHAR(10) NOT NULL,
    filteq   VARCHAR(3),                -- type (KV_TEQ)
    seqteq   VARCHAR(10),
    signat   INTEGER,
    numser   VARCHAR(30),               -- serial number
    deseqp   VARCHAR(60),
    desmar   VARCHAR(60),               -- brand, free text
    observ   TEXT,                      -- observations, rich text
    filtec   VARCHAR(3),                -- technician (KV_USU)
    codtec   VARCHAR(6),
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    filend   VARCHAR(3),                -- address of the owner (KV_END)
    numend   INTEGER,
    CONSTRAINT ak_eqp UNIQUE NULLS NOT DISTINCT (codfil, sequen),
    CONSTRAINT fk_eqp_teq FOREIGN KEY (filteq, seqteq) REFERENCES kv_teq (codfil, sequen)
);
CREATE INDEX ix_eqp_cli ON kv_eqp (filcli, codcli);

-- Doctors; SEQUEN is given by the database.
CREATE SEQUENCE sq_dou AS integer START 1;
GRANT USAGE, SELECT ON SEQUENCE sq_dou TO PUBLIC;

CREATE TABLE kv_dou (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) DEFAULT lpad(nextval('sq_dou')::text, 10, '0') NOT NULL,
    nomdou   VARCHAR(60),
    numcrm   VARCHAR(20),               -- register number
    sigest   CHAR(2),                   -- state of the register; '0' none
    CONSTRAINT pk_dou PRIMARY KEY (codfil, sequen)
);

-- Prescriptions; the register's insert sends no SEQUEN, and a later prescription has a higher one.
CREATE SEQUENCE sq_rct AS integer START 1;
GRANT USAGE, SELECT ON SEQUENCE sq_rct TO PUBLIC;
CREATE TABLE kv_rct (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) DEFAULT lpad(nextval('sq_rct')::text, 10, '0') NOT NULL,
    numrct   VARCHAR(20),
    nompac   VARCHAR(60),               -- patient (the buyer)
    rg_pac   VARCHAR(20),               -- the buyer's identity card
    datrct   TIMESTAMP,
    fildou   VARCHAR(3),
    seqdou   VARCHAR(10),
    CONSTRAINT pk_rct PRIMARY KEY (codfil, sequen)
);

-- Projects of tasks.
CREATE TABLE kv_prj (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    nomprj   VARCHAR(254),
    CONSTRAINT pk_prj PRIMARY KEY (codfil, sequen)
);

-- Vehicles of partners.
CREATE TABLE kv_vei (
    placas   VARCHAR(10) NOT NULL,
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    veiati   CHAR(1) DEFAULT 'T',
    desvei   VARCHAR(60),
    sigest   CHAR(2),                   -- state of the vehicle's registration
    codtip   INTEGER,                   -- kind (TD_VTP)
    codcor   INTEGER,                   -- colour (TD_VCR)
    marvei   VARCHAR(30),               -- brand
    modvei   VARCHAR(30),               -- model
    anovei   INTEGER,
    trafeg   CHAR(1),
    nacion   CHAR(1),
    filccc   VARCHAR(3),
    seqccc   VARCHAR(10),
    vlrccc   NUMERIC(15,2),
    cccpre   INTEGER,
    CONSTRAINT pk_vei PRIMARY KEY (placas)
);
CREATE INDEX ix_vei_cli ON kv_vei (filcli, codcli);

-- Freight by region (TD_REG), freight policy (TD_FRE) and weight band (TD_PES).
CREATE TABLE kv_frp (
    codreg   INTEGER NOT NULL,
    codfre   INTEGER NOT NULL,
    codpes   INTEGER NOT NULL,
    vlrfre   NUMERIC(15,2),
    CONSTRAINT pk_frp PRIMARY KEY (codreg, codfre, codpes)
);

-- Tax regime rows of a branch.
CREATE TABLE kv_rxf (
    codfil   VARCHAR(3) NOT NULL,
    codrgc   INTEGER NOT NULL,
    flgenc   CHAR(1),
    reserv   CHAR(1),                   -- 'T': a concluded DAV's items of the region are reserved
    CONSTRAINT pk_rxf PRIMARY KEY (codfil, codrgc)
);

-- Operating-expense rates by price table, branch, classes and department (NULL: any).
CREATE TABLE kv_dop (
    sequen   INTEGER GENERATED ALWAYS AS IDENTITY,
    filpre   VARCHAR(3),
    codpre   INTEGER,
    codfil   VARCHAR(3),
    class1   VARCHAR(30),
    class2   VARCHAR(30),
    class3   VARCHAR(30),
    class4   VARCHAR(30),
    depart   VARCHAR(30),
    perfix   NUMERIC(15,4),
    pervar   NUMERIC(15,4),
    CONSTRAINT pk_dop PRIMARY KEY (sequen)
);

-- The kinds a partner holds, one letter per row: M producer, F supplier, T transporter, A customer transporter,
-- R representative, I sales indicator, O driver, N own technician, X outsourced technician, C card administrator.
CREATE TABLE kv_rel (
    filpar   VARCHAR(3) NOT NULL,
    codpar   VARCHAR(6) NOT NULL,
    tippar   CHAR(1) NOT NULL,
    CONSTRAINT pk_rel PRIMARY KEY (filpar, codpar, tippar),
    CONSTRAINT fk_rel_cli FOREIGN KEY (filpar, codpar) REFERENCES kv_cli (filcli, codcli)
);
CREATE INDEX ix_rel_tippar ON kv_rel (tippar, filpar, codpar);

-- Partners as the sales program reads them; referrers, carriers, suppliers and producers are partners of that kind.
CREATE VIEW tv_par AS
SELECT cli.filcli, cli.codcli, cli.nomcli, cli.ultnom, cli.flgtip, cli.simple, cli.numdoc, cli.insest, cli.signat,
       cli.filvin, cli.codvin, cli.filpgt, cli.codpgt, cli.filind, cli.codind, cli.categ1, cli.categ2, cli.categ3,
       cli.obscli, cli.filven, cli.codven, cli.isento, cli.tipdoc, cli.sufram, cli.tippar, cli.dettip, cli.entise,
       cli.pp_flg
  FROM kv_cli cli;

CREATE VIEW tv_ind AS
SELECT * FROM tv_par par
 WHERE EXISTS (SELECT 1 FROM kv_rel rel WHERE rel.filpar = par.filcli AND rel.codpar = par.codcli AND rel.tippar = 'I');
CREATE VIEW tv_tra AS
SELECT * FROM tv_par par
 WHERE par.tippar = 'T'
    OR EXISTS (SELECT 1 FROM kv_rel rel WHERE rel.filpar = par.filcli AND rel.codpar = par.codcli AND rel.tippar = 'T');
CREATE VIEW tv_for AS
SELECT * FROM tv_par par
 WHERE EXISTS (SELECT 1 FROM kv_rel rel WHERE rel.filpar = par.filcli AND rel.codpar = par.codcli AND rel.tippar = 'F');
CREATE VIEW tv_mar AS
SELECT * FROM tv_par par
 WHERE EXISTS (SELECT 1 FROM kv_rel rel WHERE rel.filpar = par.filcli AND rel.codpar = par.codcli AND rel.tippar = 'M');

-- Product cells with the product columns the DAV screen reads.
CREATE VIEW tv_ipr_fast AS
SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam, gra.refpro, gra.itediv AS nomitdiv, gra.itesub AS nomitsub,
       gra.itediv AS nomdiv, gra.itesub AS nomsub, gra.cusrep, gra.unifor, gra.codfis,
       coalesce(gra.pesbru, pro.pesbru) AS pesbru, coalesce(gra.pesliq, pro.pesliq) AS pesliq,
       pro.desmat, pro.descri, pro.desfon, pro.espmat, pro.refbas, pro.depart, pro.class1, pro.class2, pro.class3,
       pro.class4, pro.decima, pro.qtdmul, pro.codncm, pro.ptoqtd, pro.precom, pro.numext, pro.brinde, pro.desecf,
       pro.tippro, pro.valcon, pro.minqtd, pro.contra, pro.contro, pro.conapl, pro.montar, pro.unidad, pro.uniemb,
       pro.qtdemb, pro.uniapl, pro.fatcon, pro.flgser, pro.valest, pro.desfre, pro.subfre, pro.codrgc, pro.usalot,
       pro.locali, pro.desmax, pro.codipi, pro.codirr, pro.codtri, pro.codmar, pro.codsal, pro.percom, pro.nomimg,
       pro.observ, 0 AS coddiv, 0 AS codsub,
       pro.atu_em, pro.signat, pro.desmat AS nompro, gra.sequen, gra.codext, gra.desgra, gra.itediv, gra.itesub,
       gra.filcom, gra.seqcom, gra.itecom, (SELECT med.unimed FROM td_med med WHERE med.codtab = pro.unidad) AS meduni,
       pro.codipi AS resipi, pro.codirr AS resirr, pro.arrtru, pro.balsim, pro.baltar, pro.cod_ex, pro.codanp, pro.codces,
       pro.codenq, pro.codfps, pro.codimg, pro.codsrv, pro.estche, pro.filmar, pro.itemar, pro.for060, pro.icmfed,
       pro.iiptpr, pro.imggru, pro.isepis, pro.lotonl, pro.maxpar, pro.oripro, pro.qtdbon, pro.retcof, pro.sitcof,
       pro.sitipi, pro.sitpis, pro.subfed, pro.terass, pro.tipdoc, pro.tipmpb, pro.usabon, pro.vencof, pro.venpis,
       pro.vlrcof, pro.vlrpis, pro.alicofvlr, pro.alipisvlr, gra.atugra, pro.tipmar, pro.per_ii,
       pro.etique,
       (SELECT div.orddiv FROM td_gra lgr JOIN kv_div div ON div.coddiv = lgr.coddiv AND div.codite = gra.codcor
         WHERE lgr.codtab = pro.codgra) AS orddiv,
       (SELECT sub.ordsub FROM td_gra lgr JOIN kv_sub sub ON sub.codsub = lgr.codsub AND sub.codite = gra.codtam
         WHERE lgr.codtab = pro.codgra) AS ordsub
  FROM kv_gra gra
  JOIN kv_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat;

-- Quantities of a cell reserved by open DAV items ('R') per reserve branch and stock location.
CREATE VIEW tv_res_001 AS
SELECT ior.filres AS codfil, ior.filmat, ior.codmat, ior.codcor, ior.codtam, ior.codmul, sum(ior.qtdite) AS reserv
  FROM kv_ior ior
 WHERE ior.flgest = 'R'
 GROUP BY ior.filres, ior.filmat, ior.codmat, ior.codcor, ior.codtam, ior.codmul;
