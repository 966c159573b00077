-- The signed tables of the fiscal files that no earlier area creates, the per-table signatures
-- KV_ASS and their refresh AssinaturasPendentes. Every signed row carries ASSINA (its 32-character
-- signature) and CODUID (the KV_UID row of the connection that wrote it). Columns the signature
-- takes as integers are INTEGER here; where an earlier area keeps such a key as text (KV_GRA.CODCOR,
-- CODTAM and the tables joined on them; the rates RESICM, RESISS and the unit of the domain tables
-- TD_ICM, TD_ISS and TD_MED, whose signature columns 12_dominios.sql adds) the callers convert it.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Fuel tanks.
CREATE TABLE td_tan (
    codtab   INTEGER NOT NULL,
    tanque   INTEGER,
    coduid   INTEGER,
    assina   VARCHAR(4000),
    grafil   VARCHAR(3),                -- the fuel it holds (KV_PRO)
    gracod   VARCHAR(6),
    CONSTRAINT pk_dtan PRIMARY KEY (codtab)
);

-- Tax of a product per state: RESICM is the TD_ICM rate.
CREATE TABLE kv_iuf (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    estado   CHAR(2) NOT NULL,
    regesp   INTEGER DEFAULT 0 NOT NULL,
    subtri   CHAR(1),
    resicm   INTEGER,
    coduid   INTEGER,
    assina   VARCHAR(4000),
    calsub   CHAR(1),
    redsim   CHAR(1),
    flgred   CHAR(1),
    mvaven   NUMERIC(15,4),
    mvac07   NUMERIC(15,4),
    mvac12   NUMERIC(15,4),
    persrv   NUMERIC(15,4),
    insagr   CHAR(1),
    icmise   CHAR(1),
    redicm   NUMERIC(15,4),
    regespimp INTEGER,
    redint   NUMERIC(15,4),
    perfcp   NUMERIC(15,4),
    lucsub   NUMERIC(15,4),
    codcfp   INTEGER,
    vencon   INTEGER,
    venrev   INTEGER,
    codfis   INTEGER,
    redesp   INTEGER,
    redume   INTEGER,
    redali   INTEGER,
    reduc1   INTEGER,
    reduc2   INTEGER,
    codtri   INTEGER,
    codben_00 VARCHAR(10),               -- fiscal benefit code per CST
    codben_10 VARCHAR(10),
    codben_20 VARCHAR(10),
    codben_30 VARCHAR(10),
    codben_40 VARCHAR(10),
    codben_41 VARCHAR(10),
    codben_50 VARCHAR(10),
    codben_51 VARCHAR(10),
    codben_60 VARCHAR(10),
    codben_70 VARCHAR(10),
    codben_90 VARCHAR(10),
    perdif   NUMERIC(15,4),             -- deferred ICMS
    atu_em   TIMESTAMP,
    CONSTRAINT pk_iuf PRIMARY KEY (filmat, codmat, estado, regesp),
    CONSTRAINT fk_iuf_pro FOREIGN KEY (filmat, codmat) REFERENCES kv_pro (filmat, codmat)
);

-- Service tax of a product per city: RESISS is the TD_ISS rate.
CREATE TABLE kv_imu (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcid   VARCHAR(10) NOT NULL,
    resiss   INTEGER,
    coduid   INTEGER,
    assina   VARCHAR(4000),
    sittri   VARCHAR(2),
    exiiss   VARCHAR(2),                -- ISS due, nature of the NFS-e operation, service taxation
    natnfs   VARCHAR(2),
    trinfs   VARCHAR(2),
    atu_em   TIMESTAMP,
    CONSTRAINT pk_imu PRIMARY KEY (filmat, codmat, codcid),
    CONSTRAINT fk_imu_pro FOREIGN KEY (filmat, codmat) REFERENCES kv_pro (filmat, codmat)
);

-- Prices of the grade cells per price table.
CREATE TABLE kv_pre (
    filpre   VARCHAR(3) NOT NULL,
    codpre   INTEGER NOT NULL,
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    precov   NUMERIC(15,4),
    coduid   INTEGER,
    assina   VARCHAR(4000),
    desmax   NUMERIC(15,4),
    codmoe   INTEGER,
    deside   NUMERIC(15,4),
    perluc   NUMERIC(15,4),
    peropefix NUMERIC(15,4),
    desfix   NUMERIC(15,4),
    lucprj   NUMERIC(15,4),
    perlucprj NUMERIC(15,4),
    cusrep   NUMERIC(15,4),             -- replacement cost in the price formation
    sequen   VARCHAR(10),               -- identity of the row; promotions point to it
    ultrea   TIMESTAMP,                 -- last price change
    multip   NUMERIC(15,4),             -- multiplication factor
    flgest   CHAR(1),                   -- 'T': active
    atu_em   TIMESTAMP,
    CONSTRAINT pk_pre PRIMARY KEY (filpre, codpre, filmat, codmat, codcor, codtam),
    CONSTRAINT fk_pre_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES kv_gra (filmat, codmat, codcor, codtam)
);

-- Stock of the fiscal files per branch and cell (covered by its KV_ASS count only).
CREATE TABLE kv_est (
    codfil   VARCHAR(3) NOT NULL,
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    qtdest   NUMERIC(15,4),
    coduid   INTEGER,
    assina   VARCHAR(4000),
    CONSTRAINT pk_est PRIMARY KEY (codfil, filmat, codmat, codcor, codtam)
);

-- Totalisers of an ECF's reductions Z.
CREATE TABLE kv_ecf (
    codfil   VARCHAR(3) NOT NULL,
    numecf   VARCHAR(3) NOT NULL,
    cnt_rz   INTEGER NOT NULL,
    totpar   VARCHAR(10) NOT NULL,      -- partial totaliser
    datope   TIMESTAMP,
    totali   VARCHAR(10),
    tiptot   VARCHAR(2),
    vlrtot   NUMERIC(15,4),
    vlrbas   NUMERIC(15,4),
    numser   VARCHAR(20),               -- serial of the printer
    cnt_ro   INTEGER,                   -- restart counter
    cntope   INTEGER,                   -- last COO of the reduction
    vlr_gt   NUMERIC(17,4),             -- grand total at the end of the day
    ordali   INTEGER,                   -- position of the rate in the printer
    codser   VARCHAR(2),
    coduid   INTEGER,
    assina   VARCHAR(4000),
    CONSTRAINT pk_ecf PRIMARY KEY (codfil, numecf, cnt_rz, totpar)
);

-- Reductions Z of an ECF.
CREATE TABLE tr_ecf (
    codfil   VARCHAR(3) NOT NULL,
    numecf   VARCHAR(3) NOT NULL,
    cnt_rz   INTEGER NOT NULL,
    datope   TIMESTAMP,
    cnt_ro   INTEGER,
    interv   INTEGER,
    cupini   INTEGER,                   -- first COO of the day
    cupfim   INTEGER,
    datfec   TIMESTAMP,
    gt_fim   NUMERIC(17,4),
    gt_ini   NUMERIC(17,4),
    coduid   INTEGER,
    assina   VARCHAR(4000),
    datope_paf TIMESTAMP,               -- fiscal day the reduction belongs to
    dissqn   CHAR(1),                   -- ECF parameter: ISSQN discounts allowed (S/N)
    qtd_nf   INTEGER,                   -- documents of the day
    diafec   CHAR(1),                   -- 'X' once a reduction closed the day
    CONSTRAINT pk_recf PRIMARY KEY (codfil, numecf, cnt_rz)
);

-- Transaction log of the checkout per ECF.
CREATE TABLE kv_lid (
    codfil   VARCHAR(3) NOT NULL,
    numecf   VARCHAR(3) NOT NULL,
    trn_id   BIGINT NOT NULL,
    conccf   INTEGER,
    concoo   INTEGER,
    congnf   INTEGER,
    concdc   INTEGER,
    tipdoc   VARCHAR(2),
    dathor   TIMESTAMP,
    congrg   INTEGER,
    datfis   TIMESTAMP,
    coduid   INTEGER,
    assina   VARCHAR(4000),
    instal   INTEGER,                   -- installation number of the terminal
    tipope   VARCHAR(20),
    vq7_id   BIGINT,                    -- the checkout's own transaction identifier
    codser   VARCHAR(5),                -- series of the transaction's document, "--" without one
    cupfis   VARCHAR(10),               -- its number blank-padded to 6, "------" without one
    vlrope   NUMERIC(15,4),
    datexe   TIMESTAMP,
    filori   VARCHAR(3),                -- the transaction this one refers to: branch, ECF, checkout id
    ecfori   VARCHAR(3),
    id_ori   BIGINT,
    lidpos   CHAR(1),
    versao   VARCHAR(20),               -- the checkout program's version
    releas   INTEGER,
    verbas   INTEGER,
    filped   VARCHAR(3),
    tipped   CHAR(1),
    numped   VARCHAR(10),
    build    INTEGER,
    cai_id   INTEGER,                   -- the checkout's cashier
    CONSTRAINT pk_lid PRIMARY KEY (codfil, numecf, trn_id)
);

-- Sales documents and their items; sqven numbers the keys (SEQUEN) of new sales.
CREATE SEQUENCE sqven AS bigint START 1;
GRANT USAGE, SELECT, UPDATE ON SEQUENCE sqven TO PUBLIC;
CREATE TABLE kv_ven (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    numecf   VARCHAR(3),
    codser   VARCHAR(5),
    numnot   VARCHAR(10),
    cnt_ro   INTEGER,
    vlrliq   NUMERIC(15,4),
    flgest   CHAR(1),
    serext   VARCHAR(20),
    modnot   VARCHAR(2),
    chavea   VARCHAR(44),               -- access key of an electronic document
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    vlrnot   NUMERIC(15,4),
    docnfp   VARCHAR(18),
    dathor   TIMESTAMP,
    notman   VARCHAR(9),                -- number of a manual note
    tiptro   VARCHAR(2),                -- sale kind (TipoVenda)
    atu_em   TIMESTAMP,
    comsob   NUMERIC(15,4),
    codven   VARCHAR(6),
    tipnot   VARCHAR(2),
    filven   VARCHAR(3),
    filpgt   VARCHAR(3),
    filcli   VARCHAR(3),
    flgtip   INTEGER,
    codnat   INTEGER,                   -- nature of the operation (TD_NAT)
    codpgt   VARCHAR(6),
    codcli   VARCHAR(6),
    autent   VARCHAR(60),
    ufloja   VARCHAR(2),                -- 'T' when the sale stays within the branch's state
    tribut   CHAR(1),
    financ   CHAR(1),
    emides   CHAR(1),
    consfi   CHAR(1),
    filpre   VARCHAR(3),
    codpre   INTEGER,
    endfat   INTEGER,
    endent   INTEGER,                   -- delivery address (KV_END of FILCLI, CODCLI)
    endcob   INTEGER,
    basubs   NUMERIC(15,4),
    substt   NUMERIC(15,4),             -- substitution tax
    codfin   VARCHAR(6),
    especi   INTEGER,                   -- species of the volumes (TD_ESP)
    filent   VARCHAR(3),
    filgui   VARCHAR(3),
    vlrseg   NUMERIC(15,4),
    vlrfre   NUMERIC(15,4),
    tiptra   CHAR(1),
    sinal    NUMERIC(15,4),
    signat   INTEGER,
    seqfat   VARCHAR(10),
    retido   NUMERIC(15,4),
    propgt   TIMESTAMP,
    pramed   NUMERIC(15,4),
    pesliq   NUMERIC(15,4),
    pesbru   NUMERIC(15,4),
    perent   NUMERIC(15,4),
    percom   NUMERIC(15,4),
    numvol   INTEGER,
    numcon   VARCHAR(20),
    nroimp   INTEGER,
    filtra   VARCHAR(3),
    filfat   VARCHAR(3),
    filcob   VARCHAR(3),
    descon   NUMERIC(15,4),
    datsai   TIMESTAMP,
    codtra   VARCHAR(6),
    codgui   VARCHAR(6),
    lanven   VARCHAR(10),
    marcas   VARCHAR(60),
    vincul   VARCHAR(10),
    codext   VARCHAR(20),
    codctr   INTEGER,                   -- business unit (TD_CTR)
    export   CHAR(1),
    redtot   NUMERIC(15,4),
    numdoc   VARCHAR(18),               -- customer's CNPJ or CPF
    insest   VARCHAR(20),
    ufnota   CHAR(2),
    icmfre   NUMERIC(15,4),
    alqfre   NUMERIC(15,4),
    outtax   NUMERIC(15,4),
    funrur   NUMERIC(15,4),
    datfis   TIMESTAMP,                 -- fiscal day of a coupon
    satser   VARCHAR(20),
    satcfe   VARCHAR(20),
    coduid   INTEGER,
    assina   VARCHAR(4000),
    cmsind   NUMERIC(7,4),
    desrat   NUMERIC(15,2),
    obsfis   VARCHAR(4000),
    qtdite   NUMERIC(15,4),
    trn_id   BIGINT,
    subtot   NUMERIC(15,4),             -- subtotal before the document's discount and surcharge
    tipdes   CHAR(1),                   -- discount as value (V) or percentage (P)
    acresc   NUMERIC(15,4),             -- surcharge on the subtotal
    tipacr   CHAR(1),
    indcan   CHAR(1),                   -- S: the document was cancelled
    can_ad   NUMERIC(15,4),             -- cancelled surcharge
    orddes   CHAR(1),                   -- D: discount applied first, A: surcharge first
    -- What the issued-document writer records besides the columns above.
    dummy    CHAR(1),
    observ   VARCHAR(4000),
    coddev   INTEGER,                   -- return reason (TD_DEV)
    vlrcof   NUMERIC(15,2),
    plafre   VARCHAR(10),               -- plate and state of the freight vehicle
    uf_fre   CHAR(2),
    imprim   CHAR(1),
    autint   VARCHAR(20),
    oriven   VARCHAR(10),
    avista   CHAR(1),
    filcta   VARCHAR(3),
    seqcta   VARCHAR(10),
    tipcta   CHAR(1),
    titavu   CHAR(1),
    codavu   VARCHAR(20),
    filagc   VARCHAR(3),
    seqagc   VARCHAR(10),
    filvdp   VARCHAR(3),                -- main salesman
    codvdp   VARCHAR(6),
    flgnfe   CHAR(1),                   -- electronic state: 0 not sent, 1 authorised, 2 rejected, 3 cancelled ...
    basicm   NUMERIC(15,2),
    vlricm   NUMERIC(15,2),
    vlrpis   NUMERIC(15,2),
    basiss   NUMERIC(15,2),
    vlriss   NUMERIC(15,2),
    vlrcsl   NUMERIC(15,2),
    basirr   NUMERIC(15,2),
    vlrirr   NUMERIC(15,2),
    vlrcfi   NUMERIC(15,2),
    bas_st_com NUMERIC(15,2),
    vlr_st_com NUMERIC(15,2),
    vernfe   VARCHAR(10),
    codcrt   INTEGER,
    dettip   VARCHAR(10),
    desicm   NUMERIC(15,2),
    indfre   INTEGER,                   -- freight modality, 9 without freight
    finnfe   INTEGER,
    orican   CHAR(1),
    vlrsad   NUMERIC(15,2),
    vlribp   NUMERIC(15,2),
    flgext   CHAR(1),
    vlrflx   NUMERIC(15,2),
    filest   VARCHAR(3),                -- the reversing note
    seqest   VARCHAR(10),
    ecfest   VARCHAR(3),
    impest   VARCHAR(10),
    tipesp   VARCHAR(10),
    motcan   VARCHAR(4000),
    filori   VARCHAR(3),                -- the document of origin
    seqori   VARCHAR(10),
    vlribpfed NUMERIC(15,2),
    vlribpest NUMERIC(15,2),
    vlribpmun NUMERIC(15,2),
    chvibp   VARCHAR(6),
    fonibp   VARCHAR(34),
    vlradu   NUMERIC(15,2),
    docimp   VARCHAR(12),
    tipimp   VARCHAR(10),
    recibo   CHAR(1),
    proaut   VARCHAR(60),               -- authorisation protocol and its moment
    dataut   TIMESTAMP,
    -- What the issued-document reader reads besides the columns above.
    qtdren   INTEGER,                   -- renegotiations
    codnsu   INTEGER,
    datstr   VARCHAR(10),
    codfre   INTEGER,                   -- freight policy
    filcre   VARCHAR(3),                -- the note that took the ICMS credit of a transfer
    seqcre   VARCHAR(10),
    -- What the issued-document maintenance shows and keeps, and a cancellation: protocol and moment, the CF-e
    -- SAT's cancelling key and number; the NFS-e number.
    emailc   VARCHAR(100),              -- the customer's mail for the electronic document
    procan   VARCHAR(60),
    datcan   TIMESTAMP,
    chvcan   VARCHAR(60),               -- "CFe" and the 44 digits of the cancelling coupon's key
    satcan   VARCHAR(20),
    numnfs   VARCHAR(20),
    CONSTRAINT pk_ven PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_ven_numnot ON kv_ven (codfil, numnot, codser);
CREATE INDEX ix_ven_cli ON kv_ven (filcli, codcli, dathor);
CREATE INDEX ix_ven_documento ON kv_ven (codfil, codser, numecf, numnot);
CREATE INDEX ix_ven_dathor ON kv_ven (dathor);
-- The sale of a checkout transaction (the coupon series of the register file's views).
CREATE INDEX ix_ven_trn ON kv_ven (codfil, numecf, trn_id);

-- The moment of a sale's last change, whoever writes the row.
CREATE FUNCTION kv_ven_atu_em() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.atu_em := Agora();
    RETURN NEW;
END
$$;
CREATE TRIGGER tg_ven_atu_em BEFORE INSERT OR UPDATE ON kv_ven FOR EACH ROW EXECUTE FUNCTION kv_ven_atu_em();

CREATE TABLE kv_ive (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    numite   INTEGER NOT NULL,
    filmat   VARCHAR(3),
    codmat   VARCHAR(6),
    codcor   VARCHAR(5),
    codtam   VARCHAR(5),
    qtdmov   NUMERIC(15,4),
    vlrori   NUMERIC(15,4),
    vlrmov   NUMERIC(15,4),
    tippro   VARCHAR(2),
    icmtip   VARCHAR(5),
    tax001   NUMERIC(15,4),
    sitmov   CHAR(1),
    vlrdes   NUMERIC(15,4),
    lanest   VARCHAR(10),
    sitkit   CHAR(1),
    numori   VARCHAR(10),
    iteori   INTEGER,
    redite   NUMERIC(15,4),             -- base reduction (%)
    dummy    CHAR(1),
    numext   VARCHAR(20),
    embori   VARCHAR(10),
    embqtd   NUMERIC(15,4),
    tax002   NUMERIC(15,4),             -- IPI rate
    tip001   CHAR(1),                   -- rate kind of TAX001 ('M' when null)
    vlr001   NUMERIC(15,4),
    vlr002   NUMERIC(15,4),
    comiss   NUMERIC(15,4),
    vincul   VARCHAR(10),
    export   CHAR(1),
    redvlr   NUMERIC(15,4),
    iteliq   NUMERIC(15,4),
    natfis   VARCHAR(6),                -- CFOP of the item
    basicm   NUMERIC(15,4),
    outras   NUMERIC(15,4),
    basint   NUMERIC(15,4),
    codcst   VARCHAR(3),
    vlrfre   NUMERIC(15,4),
    icmfre   NUMERIC(15,4),
    vlrseg   NUMERIC(15,4),
    icmseg   NUMERIC(15,4),
    outtax   NUMERIC(15,4),
    icmtax   NUMERIC(15,4),
    vlruni   NUMERIC(15,4),             -- unit price
    desrat   NUMERIC(15,4),             -- share of the document's discount (< 0) or surcharge (> 0)
    coduid   INTEGER,
    assina   VARCHAR(4000),
    filori   VARCHAR(3),
    codmul   INTEGER,
    fillot   VARCHAR(3),
    seqlot   VARCHAR(10),
    vlrcsl   NUMERIC(15,2),
    sitipi   VARCHAR(2),
    taxipi   NUMERIC(7,4),
    basipi   NUMERIC(15,2),
    vlripi   NUMERIC(15,2),
    taxicm   NUMERIC(7,4),
    vlricm   NUMERIC(15,2),
    taxiss   NUMERIC(7,4),
    sitiss   VARCHAR(2),
    basiss   NUMERIC(15,2),
    vlriss   NUMERIC(15,2),
    taxirr   NUMERIC(7,4),
    vlrirr   NUMERIC(15,2),
    sitcof   VARCHAR(2),
    percof   NUMERIC(7,4),
    bascof   NUMERIC(15,2),
    vlrcof   NUMERIC(15,2),
    sitpis   VARCHAR(2),
    baspis   NUMERIC(15,2),
    perpis   NUMERIC(7,4),
    vlrpis   NUMERIC(15,2),
    codori   INTEGER,
    codean   VARCHAR(20),
    bas_st_com NUMERIC(15,2),
    vlr_st_com NUMERIC(15,2),
    basubs   NUMERIC(15,2),
    substt   NUMERIC(15,2),
    alisim   NUMERIC(7,4),
    vlrsim   NUMERIC(15,2),
    calsub   CHAR(1),
    devvin   CHAR(1),
    alicofvlr NUMERIC(15,4),
    alipisvlr NUMERIC(15,4),
    qtdmpb   NUMERIC(15,4),
    icmint   NUMERIC(7,4),
    flgfut   CHAR(1),
    mvaven   NUMERIC(7,4),
    redsub   NUMERIC(7,4),
    qtdpen   NUMERIC(15,4),
    qtdfut   NUMERIC(15,4),             -- quantity of future delivery
    estpen   NUMERIC(15,4),             -- reversal pending
    promoc   CHAR(1),                   -- 'N' sold without promotion, else sold under one
    ven_dathor TIMESTAMP,               -- the sale's moment, counted against promotion quotas
    codaba   VARCHAR(10),               -- the fuelling the item sold (KV_ABA of CODFIL)
    vlracr   NUMERIC(15,4),             -- surcharge of the item
    totali   VARCHAR(10),               -- partial totaliser of the printer ("01T1800", "F1", ...)
    indcan   CHAR(1),                   -- S: cancelled, P: partly cancelled, N: not
    qtdcan   NUMERIC(15,4),             -- cancelled quantity
    vlacan   NUMERIC(15,4),             -- cancelled surcharge
    decqtd   INTEGER,                   -- decimals of the quantity and of the unit price on the printer
    dec_vl   INTEGER,
    -- What the issued-document writer records besides the columns above.
    ord_cm   INTEGER,
    qtd_cm   NUMERIC(15,4),
    filvdd   VARCHAR(3),               -- salesman of the item
    codvdd   VARCHAR(6),
    seqfil   VARCHAR(10),
    filbic   VARCHAR(3),
    tot_cm   NUMERIC(15,4),
    totcmg   NUMERIC(15,4),
    sal_cm   NUMERIC(15,4),
    sittri   INTEGER,
    filrct   VARCHAR(3),
    seqrct   VARCHAR(10),
    qtdpre   NUMERIC(15,4),
    fildou   VARCHAR(3),
    seqdou   VARCHAR(10),
    signat   INTEGER,
    impkit   CHAR(1),
    iseicm   NUMERIC(15,2),
    outicm   NUMERIC(15,2),
    penatu   VARCHAR(10),
    prefis   NUMERIC(15,4),
    numext_dep VARCHAR(20),
    indrep   CHAR(1),
    peropp   NUMERIC(15,4),
    vlrliqrat NUMERIC(15,4),           -- net value after the document discount share
    desicm   NUMERIC(15,2),
    kitori   INTEGER,
    natbcc   VARCHAR(10),
    filicoori VARCHAR(3),              -- the purchase item it came from
    seqicoori VARCHAR(10),
    numicoori INTEGER,
    vlribp   NUMERIC(15,2),
    subfre   NUMERIC(15,2),
    comind   NUMERIC(15,2),
    vlrflx   NUMERIC(15,2),
    substt_fut NUMERIC(15,2),
    filbsc   VARCHAR(3),               -- tint manufacturing
    id_bsc   INTEGER,
    itecsc   INTEGER,
    codmot   INTEGER,
    codcnc   INTEGER,
    itefis   INTEGER,
    estorn   CHAR(1),
    desite   VARCHAR(30),
    vlraba   NUMERIC(15,2),
    filres   VARCHAR(3),
    vlribpfed NUMERIC(15,2),
    vlribpest NUMERIC(15,2),
    vlribpmun NUMERIC(15,2),
    prosug   CHAR(1),
    vlrcomsug NUMERIC(15,2),
    taxipical NUMERIC(15,4),
    basipical NUMERIC(15,2),
    vlripical NUMERIC(15,2),
    vlrfildes NUMERIC(15,4),
    ipitra   NUMERIC(15,2),
    cusrep_frefis NUMERIC(15,4),
    cusmed_fis NUMERIC(15,4),
    cussim   NUMERIC(15,4),
    cuspro   NUMERIC(15,4),
    vlrsoc   NUMERIC(15,2),
    vlrope   NUMERIC(15,2),
    vlropefix NUMERIC(15,2),
    vlrluc   NUMERIC(15,2),
    perluc   NUMERIC(15,4),
    cusmar   NUMERIC(15,2),
    fildev   VARCHAR(3),
    expfis   CHAR(1),
    frmpre   VARCHAR(10),
    perfcpdes NUMERIC(15,4),
    vlricmfcp NUMERIC(15,2),
    vlricmdes NUMERIC(15,2),
    vlricmori NUMERIC(15,2),
    codces   VARCHAR(10),
    codenq   VARCHAR(3),                -- IPI framing code, as the product's
    basicmdes NUMERIC(15,2),
    perparicm NUMERIC(15,4),
    icmintdes NUMERIC(15,4),
    taxicmdes NUMERIC(15,4),
    filoip   VARCHAR(3),               -- the import declaration goods
    seqoip   VARCHAR(10),
    numadi   INTEGER,
    seqmer   INTEGER,
    bas_ii   NUMERIC(15,2),
    vlr_ii   NUMERIC(15,2),
    vlradu   NUMERIC(15,2),
    vlrant   NUMERIC(15,2),
    traimp   VARCHAR(10),
    perpiscre NUMERIC(15,4),
    vlrpiscre NUMERIC(15,2),
    percofcre NUMERIC(15,4),
    vlrcofcre NUMERIC(15,2),
    vlrafr   NUMERIC(15,2),
    bascofret NUMERIC(15,2),
    taxpisret NUMERIC(15,4),
    taxcofret NUMERIC(15,4),
    taxsocret NUMERIC(15,4),
    vlrpisret NUMERIC(15,2),
    vlrcofret NUMERIC(15,2),
    vlrsocret NUMERIC(15,2),
    basfcp   NUMERIC(15,2),
    perfcp   NUMERIC(15,4),
    vlrfcp   NUMERIC(15,2),
    percon_st NUMERIC(15,4),
    basfcp_st NUMERIC(15,2),
    perfcp_st NUMERIC(15,4),
    vlrfcp_st NUMERIC(15,2),
    basfcp_ret NUMERIC(15,2),
    perfcp_ret NUMERIC(15,4),
    vlrfcp_ret NUMERIC(15,2),
    codfci   VARCHAR(36),
    vlricm_com NUMERIC(15,2),
    vlricm_cre NUMERIC(15,2),
    vlricm_est NUMERIC(15,2),
    codben   VARCHAR(10),
    vlrdeson NUMERIC(15,2),
    motdeson INTEGER,
    perdif   NUMERIC(15,4),
    vlrdif   NUMERIC(15,2),
    redefe   NUMERIC(15,4),            -- effective ICMS (feature ICMSEFET)
    basefe   NUMERIC(15,2),
    perefe   NUMERIC(15,4),
    vlrefe   NUMERIC(15,2),
    datinc   TIMESTAMP,
    datcan   TIMESTAMP,
    vlr_cm   NUMERIC(15,4),            -- average cost of the item and of the branch group at the sale
    vlrcmg   NUMERIC(15,4),
    CONSTRAINT pk_ive PRIMARY KEY (codfil, sequen, numite),
    CONSTRAINT fk_ive_ven FOREIGN KEY (codfil, sequen) REFERENCES kv_ven (codfil, sequen)
);

-- Payment operations of a checkout transaction.
CREATE TABLE kv_ope (
    codfil   VARCHAR(3) NOT NULL,
    numecf   VARCHAR(3) NOT NULL,
    trn_id   BIGINT NOT NULL,
    vlrope   NUMERIC(15,4),
    filrec   VARCHAR(3),
    seqrec   VARCHAR(10),
    filccc   VARCHAR(3),
    seqccc   VARCHAR(10),
    filchr   VARCHAR(3),
    seqchr   VARCHAR(10),
    filfin   VARCHAR(3),
    seqfin   VARCHAR(10),
    filtef   VARCHAR(3),
    seqtef   VARCHAR(10),
    cartao   INTEGER,
    outros   INTEGER,
    cambio   INTEGER,
    fildop   VARCHAR(3),
    seqdop   VARCHAR(10),
    doctro   VARCHAR(20),
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    coduid   INTEGER,
    assina   VARCHAR(4000),
    datope   TIMESTAMP,
    meipgt   CHAR(1),
    numpar   INTEGER,
    subpar   VARCHAR(2),
    codcai   INTEGER,
    indest   CHAR(1),                   -- S: the payment was reversed
    vlrest   NUMERIC(15,4),             -- reversed value
    numite   INTEGER,                   -- the operation's sequence within the transaction
    cupfis   VARCHAR(10),
    tipcar   CHAR(1),                   -- kind of the card operation: C credit, D debit, P gift card
    filrtt   VARCHAR(3),                -- receipt collected for another company (KV_RTT)
    seqrtt   VARCHAR(10)
);
CREATE INDEX ix_ope_trn ON kv_ope (codfil, numecf, trn_id);

-- Cash closings.
CREATE TABLE tr_cai (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    coduid   INTEGER,
    assina   VARCHAR(4000),
    numecf   VARCHAR(3),
    id_ini   BIGINT,
    id_fim   BIGINT,
    databe   TIMESTAMP,
    datope   TIMESTAMP,                 -- operation day of the closing
    datfec   TIMESTAMP,                 -- moment of the closing
    vlrfec   NUMERIC(15,4),             -- recorded less cancelled
    vlrdif   NUMERIC(15,4),             -- counted less that
    arqcai   VARCHAR(255),
    arqxls   VARCHAR(255),
    cupini   INTEGER,                   -- COO of the opening
    cupfim   INTEGER,                   -- COO of the closing
    cai_id   INTEGER,                   -- the checkout's id of the drawer
    cnt_ro   INTEGER,
    CONSTRAINT pk_rcai PRIMARY KEY (codfil, sequen)
);

-- Fuellings: ENCINI and ENCFIM are the totaliser readings, kept as text with a decimal comma.
CREATE TABLE kv_aba (
    codfil   VARCHAR(3) NOT NULL,
    codaba   VARCHAR(10) NOT NULL,
    encini   VARCHAR(20),
    encfim   VARCHAR(20),
    flgest   CHAR(1),
    codtan   INTEGER,
    codbom   INTEGER,
    codbic   INTEGER,
    volabs   NUMERIC(15,4),
    coduid   INTEGER,
    assina   VARCHAR(4000),
    databe   TIMESTAMP,                 -- when the fuelling took place
    CONSTRAINT pk_aba PRIMARY KEY (codfil, codaba)
);

-- DAVs, their items and the change log of the items.
CREATE TABLE kv_orc (
    codfil     VARCHAR(3) NOT NULL,
    tipped     CHAR(1) NOT NULL,
    numped     VARCHAR(10) NOT NULL,
    numped_paf VARCHAR(13),
    ped_em     TIMESTAMP,
    vlrtot     NUMERIC(15,4),
    codemp     INTEGER,
    cooorc     INTEGER,
    numecf     VARCHAR(3),
    coduid     INTEGER,
    assina     VARCHAR(4000),
    -- the DAV as the sales program writes it
    filcli     VARCHAR(3),
    codcli     VARCHAR(6),
    datent     TIMESTAMP,
    flgest     CHAR(1),
    cupfis     VARCHAR(10),
    atu_em     TIMESTAMP,
    datval     TIMESTAMP,
    numblo     VARCHAR(10),
    marcas     VARCHAR(60),
    vlrseg     NUMERIC(15,4),
    vlrfre     NUMERIC(15,4),
    pesbru     NUMERIC(15,4),
    pesliq     NUMERIC(15,4),
    especi     VARCHAR(20),
    numnot     VARCHAR(10),
    numlot     VARCHAR(20),
    lojori     VARCHAR(3),
    numori     VARCHAR(10),
    codpgt     VARCHAR(6),
    sinalp     NUMERIC(15,4),
    emides     CHAR(1),
    filpgt     VARCHAR(3),
    sinal      NUMERIC(15,2),
    vlrpar     NUMERIC(15,2),
    tipent     CHAR(1),
    qtdpar     INTEGER,
    vlrdes     NUMERIC(15,4),
    datpri     TIMESTAMP,
    datseg     TIMESTAMP,
    nature     INTEGER,
    codfin     VARCHAR(6),
    filpre     VARCHAR(3),
    codpre     INTEGER,
    labori     VARCHAR(3),
    numlor     VARCHAR(10),
    filven     VARCHAR(3),
    codven     VARCHAR(6),
    filusu     VARCHAR(3),
    codusu     VARCHAR(6),
    observ     TEXT,
    obsorc     TEXT,
    numaut     VARCHAR(20),
    numres     VARCHAR(20),
    tipobs     INTEGER,
    reserv     CHAR(1),
    signat     INTEGER,
    filent     VARCHAR(3),
    nument     INTEGER,
    numfat     INTEGER,
    numcob     INTEGER,
    filfat     VARCHAR(3),
    filcob     VARCHAR(3),
    numser     VARCHAR(30),
    filalc     VARCHAR(3),
    abatim     CHAR(1),
    codext     VARCHAR(20),
    aprova     CHAR(1),
    chvapr     INTEGER,
    aprcli     CHAR(1),
    codvpe     INTEGER,
    msgvpe     VARCHAR(254),
    placas     VARCHAR(10),
    qtd_km     NUMERIC(15,2),
    separa     CHAR(1),
    filgui     VARCHAR(3),
    codgui     VARCHAR(6),
    televe     VARCHAR(20),
    codser     VARCHAR(5),
    docnfp     VARCHAR(18),
    predav     CHAR(1),
    nomcli     VARCHAR(60),
    dddcli     VARCHAR(4),
    telcli     VARCHAR(20),
    vlradi     NUMERIC(15,4),
    vlrsad     NUMERIC(15,4),
    codvei     INTEGER,
    filtra     VARCHAR(3),
    codtra     VARCHAR(6),
    codfre     INTEGER,
    pesbru_ent NUMERIC(15,4),
    jurpar     NUMERIC(15,2),
    numvol     INTEGER,
    desvol     VARCHAR(60),
    placat     VARCHAR(10),
    permcptot  NUMERIC(15,4),
    vlrmcptot  NUMERIC(15,4),
    permcotot  NUMERIC(15,4),
    vlrmcotot  NUMERIC(15,4),
    perluctot  NUMERIC(15,4),
    vlrluctot  NUMERIC(15,4),
    emailc     VARCHAR(100),
    datapr     TIMESTAMP,
    flgeco     CHAR(1),
    filadi     VARCHAR(3),
    seqadi     VARCHAR(10),
    flgbon     CHAR(1),
    codseq     VARCHAR(10),               -- sale sequence number (NSU) of the branch, written once
    orcimp     CHAR(1),                   -- 'T' once the DAV was printed

    numped_re VARCHAR(8),               -- number of the DAV in the web DAV program
    comand     CHAR(1) DEFAULT 'F',     -- 'T' for an order slip (comanda), 'F' for any other DAV
    codctr     VARCHAR(10),             -- business unit
    descli     NUMERIC(15,4),
    filapr     VARCHAR(3),                -- who approved the credit
    codapr     VARCHAR(6),
    filreg     VARCHAR(3),                -- who registered the DAV
    codreg     VARCHAR(6),
    canpre     CHAR(1),
    codras     VARCHAR(30),               -- e-commerce: tracking code, mail service, sent date and state
    codsve     INTEGER,
    datenv     TIMESTAMP,
    enveco     CHAR(1),
    przent     VARCHAR(10),
    codnat     INTEGER,
    fileqp     VARCHAR(3),                -- equipment and task of a DAV-OS
    seqeqp     VARCHAR(10),
    filwor     VARCHAR(3),
    seqwor     VARCHAR(10),
    trnecf     VARCHAR(3),                -- the checkout transaction (KV_LID) that took the DAV
    trn_id     BIGINT,
    CONSTRAINT pk_orc PRIMARY KEY (codfil, tipped, numped)
);

CREATE TABLE kv_ior (
    codfil     VARCHAR(3) NOT NULL,
    tipped     CHAR(1) NOT NULL,
    numped     VARCHAR(10) NOT NULL,
    numite     INTEGER NOT NULL,
    filmat     VARCHAR(3),                -- the item's grade cell
    codmat     VARCHAR(6),
    codcor     VARCHAR(5),
    codtam     VARCHAR(5),
    filres     VARCHAR(3),                -- branch whose stock the item reserves
    cooven     VARCHAR(10),
    ecfven     VARCHAR(3),
    qtdite     NUMERIC(15,4),
    vlrite     NUMERIC(15,4),
    descon     NUMERIC(15,4),
    vlrpgt     NUMERIC(15,4),
    flgest     CHAR(1),
    numite_paf INTEGER,
    flgest_paf CHAR(1),
    numcre     BIGINT,                    -- number of the external request (CRE)
    oricre     CHAR(1),                   -- its channel: M mobile, I internet, O other
    datinc     TIMESTAMP,
    coduid     INTEGER,
    assina     VARCHAR(4000),
    -- the item as the sales program writes it; SERITE is the product item a service row belongs to
    atu_em     TIMESTAMP,
    filfor     VARCHAR(3),
    codfor     VARCHAR(6),
    qtdent     NUMERIC(15,4),
    preuni     NUMERIC(15,4),
    entreg     TIMESTAMP,
    result     VARCHAR(60),
    vlrent     NUMERIC(15,4),
    numfor     VARCHAR(20),
    vlrcus     NUMERIC(15,4),
    montar     CHAR(1),
    phomar     VARCHAR(30),
    photip     VARCHAR(30),
    phoiso     VARCHAR(30),
    phoout     VARCHAR(30),
    seqive     VARCHAR(10),
    numive     INTEGER,
    filive     VARCHAR(3),
    filpar     VARCHAR(3),
    codpar     VARCHAR(6),
    tippar     CHAR(1),
    filusu     VARCHAR(3),
    codusu     VARCHAR(6),
    promoc     CHAR(1),
    ordite     INTEGER,
    aplica     INTEGER,
    repete     INTEGER,                -- applications per period
    period     CHAR(1),                -- D daily, S weekly, M monthly
    diadur     INTEGER,
    codmul     INTEGER,
    codamb     INTEGER,
    fildou     VARCHAR(3),
    seqdou     VARCHAR(10),
    fileqp     VARCHAR(3),
    seqeqp     VARCHAR(10),
    filori     VARCHAR(3),
    tipori     CHAR(1),
    numori     VARCHAR(10),
    iteori     INTEGER,
    tippgt     CHAR(1),
    filrct     VARCHAR(3),
    seqrct     VARCHAR(10),
    qtdpre     NUMERIC(15,4),
    peripi     NUMERIC(15,4),
    tipent     CHAR(1),
    perent     NUMERIC(15,4),
    filend     VARCHAR(3),
    numend     INTEGER,
    flgenc     CHAR(1),
    qtdori     NUMERIC(15,4),
    conclu     CHAR(1),
    observ     TEXT,
    iseicm     NUMERIC(15,4),
    vlrfre     NUMERIC(15,4),
    subfre     NUMERIC(15,4),
    icmtip     VARCHAR(5),
    basicm     NUMERIC(15,4),
    vlricm     NUMERIC(15,4),
    basipi     NUMERIC(15,4),
    vlripi     NUMERIC(15,4),
    bassub     NUMERIC(15,4),
    vlrsub     NUMERIC(15,4),
    basstc     NUMERIC(15,4),
    vlrstc     NUMERIC(15,4),
    mvaven     NUMERIC(15,4),
    desrat     NUMERIC(15,4),
    vlrseg     NUMERIC(15,4),
    taxicm     NUMERIC(15,4),
    taxsub     NUMERIC(15,4),
    redicm     NUMERIC(15,4),
    redsub     NUMERIC(15,4),
    vlripifre  NUMERIC(15,4),
    vlrfreori  NUMERIC(15,4),
    vlraba     NUMERIC(15,4),
    prosug     CHAR(1),
    filili     VARCHAR(3),
    seqili     VARCHAR(10),
    numili     INTEGER,
    cuspro     NUMERIC(15,4),
    baspis     NUMERIC(15,4),
    bascof     NUMERIC(15,4),
    vlrpis     NUMERIC(15,4),
    vlrcof     NUMERIC(15,4),
    vlrirr     NUMERIC(15,4),
    vlrsoc     NUMERIC(15,4),
    vlrcom     NUMERIC(15,4),
    vlrope     NUMERIC(15,4),
    vlropefix  NUMERIC(15,4),
    vlrluc     NUMERIC(15,4),
    perluc     NUMERIC(15,4),
    cusmar     NUMERIC(15,4),             -- the cost the item's markup is measured on
    tipdet     CHAR(1),
    subtsf     NUMERIC(15,4),
    peropefix  NUMERIC(15,4),
    permcp     NUMERIC(15,4),
    vlrmcp     NUMERIC(15,4),
    permco     NUMERIC(15,4),
    vlrmco     NUMERIC(15,4),
    dummy      CHAR(1),
    fillot     VARCHAR(3),
    seqlot     VARCHAR(10),
    signat     INTEGER DEFAULT 0,         -- row version; the inserts send none
    serite     INTEGER,
    flgivo     CHAR(1),                   -- goods separation: A open, P processed
    codter     INTEGER,                   -- terminal
    desicm     NUMERIC(15,4),
    garant     CHAR(1),                   -- covered by the warranty
    impkit     CHAR(1),                   -- T: the invoice prints the kit's components, not its header

    CONSTRAINT pk_ior PRIMARY KEY (codfil, tipped, numped, numite),
    CONSTRAINT fk_ior_orc FOREIGN KEY (codfil, tipped, numped) REFERENCES kv_orc (codfil, tipped, numped)
);
-- The DAV search looks DAVs up by branch and number, by situation and date, by customer, block number and approval.
CREATE INDEX ix_orc_numped ON kv_orc (codfil, numped);
CREATE INDEX ix_orc_flgest_ped_em ON kv_orc (flgest, ped_em);
CREATE INDEX ix_orc_cliente ON kv_orc (filcli, codcli);
CREATE INDEX ix_orc_numblo ON kv_orc (numblo);
CREATE INDEX ix_orc_aprova ON kv_orc (aprova, chvapr);
CREATE INDEX ix_ior_celula ON kv_ior (filmat, codmat, codcor, codtam);
-- The external-request counter checks whether a drawn number is taken in its branch.
CREATE INDEX ix_ior_numcre ON kv_ior (numcre, codfil);

CREATE TABLE tl_ior_paf (
    codfil   VARCHAR(3) NOT NULL,
    tipped   CHAR(1) NOT NULL,
    numped   VARCHAR(10) NOT NULL,
    numite   INTEGER NOT NULL,
    tiplog   CHAR(1),
    indcan   CHAR(1),
    qtdite   NUMERIC(15,4),
    vlrite   NUMERIC(15,4),
    descon   NUMERIC(15,4),
    vlrpgt   NUMERIC(15,4),
    datope   TIMESTAMP,
    numcre   BIGINT,
    oricre   CHAR(1),
    coduid   INTEGER,
    assina   VARCHAR(4000),
    codtab   INTEGER,                   -- the entry's own number
    filmat   VARCHAR(3),                -- the item's grade cell and user at the change
    codmat   VARCHAR(6),
    codcor   VARCHAR(5),
    codtam   VARCHAR(5),
    filusu   VARCHAR(3),
    codusu   VARCHAR(6)
);
CREATE INDEX ix_lior_paf_ior ON tl_ior_paf (codfil, tipped, numped, numite);

-- Per-table signatures: the signature of a table's name and row count, "KV_ASS" + NOMTAB + count + "0".
CREATE TABLE kv_ass (
    nomtab   VARCHAR(30) NOT NULL,
    coduid   INTEGER,
    assina   VARCHAR(4000),
    CONSTRAINT pk_ass PRIMARY KEY (nomtab)
);

-- Re-signs every KV_ASS row over its table's current row count, in the database-side form (MD5 of the
-- Windows-1252 text followed by the signing salt, upper case). The salt is the setting
-- korvel.salt_assinatura of the database or session; without it the call fails. Returns the number
-- of rows whose signature changed.
CREATE FUNCTION AssinaturasPendentes() RETURNS INTEGER
LANGUAGE plpgsql AS $$
DECLARE
    salt      TEXT := current_setting('korvel.salt_assinatura');
    linha     RECORD;
    tabela    TEXT;
    qtd       BIGINT;
    nova      TEXT;
    alteradas INTEGER := 0;
BEGIN
    IF salt IS NULL OR length(salt) <> 32 THEN
        RAISE EXCEPTION 'korvel.salt_assinatura deve ter 32 caracteres' USING ERRCODE = '22023';
    END IF;
    FOR linha IN SELECT nomtab, assina FROM kv_ass ORDER BY nomtab FOR UPDATE LOOP
        -- the text form of a signed text: trimmed of blanks and controls, only a to z upper-cased
        tabela := translate(regexp_replace(linha.nomtab, '^[\x01-\x20]+|[\x01-\x20]+$', '', 'g'),
                            'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ');
        IF to_regclass(quote_ident(lower(tabela))) IS NULL THEN
            RAISE EXCEPTION 'KV_ASS: a tabela % não existe', linha.nomtab USING ERRCODE = '42P01';
        END IF;
        EXECUTE format('SELECT count(*) FROM %I', lower(tabela)) INTO qtd;
        nova := upper(md5(convert_to('KV_ASS' || tabela || qtd::text || '0' || salt, 'WIN1252')));
        IF linha.assina IS DISTINCT FROM nova THEN
            UPDATE kv_ass SET assina = nova WHERE nomtab = linha.nomtab;
            alteradas := alteradas + 1;
        END IF;
    END LOOP;
    RETURN alteradas;
END;
$$;
