-- What the back-office query catalogue of the middleware store reads beyond the other areas: change control
-- KV_ATU, deleted keys KV_DEL, holidays KV_FER, exchange rates KV_CAM, accounts by setting TD_CTA, sale
-- channels TD_OMI, fiscal observations TD_OBS, code templates KV_GAB, additional services per product KV_SAD,
-- bar-code uses TD_EAN; the development routines LeParametroBoo, DataEntradaSimples, CaracteristicasProduto,
-- AgregaTxt, and the forms of FormataLocalizacao, ValoresProduto and CustoMedio the catalogue calls.
-- Prices and partners: price-change reasons TD_MVP, districts KV_BAI, current-account limits KV_LIM, cheques
-- KV_CHR; IsDigit, Divida, TRAZDESCRICAOFATURAMENTO, the checkout's forms of PERMISSOESUSUARIO and SaldoEmTransito,
-- and the customer restriction views TV_RES_001_VQ7T to TV_RES_006_VQ7T.
-- Payment means and customer finance: card rates KV_TCP, plan cards KV_PLAXCAR, plan branches KV_FILXPLA,
-- financing factors KV_FTR, credit analyses KV_ACR, bank wallets KV_CCB, collection agreements KV_CTBXCCB,
-- remittance settings KV_REM, bank document kinds KV_ECB, current-account postings KV_CCC,
-- installments KV_REC, bank titles KV_TIT, returned and deposited installments KV_DEVxREC and
-- KV_LEX, card transactions KV_TEF, financial movements KV_FIN, sales goals KV_MET; service-job flows KV_FLW and
-- delivery periods TD_PER; the report views TV_VEN, TV_CMS, TV_MET and the routines ISNULL, MEIODEPAGAMENTO and
-- PermiteCancelamento.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Last change of each area the checkout loads whole (DESATU 'CONFIGURACAO', ...).
CREATE TABLE kv_atu (
    desatu   VARCHAR(30) NOT NULL,
    atu_em   TIMESTAMP,
    datini   TIMESTAMP,                 -- a synchronisation mark's last window
    datfim   TIMESTAMP,
    CONSTRAINT pk_atu PRIMARY KEY (desatu)
);

-- Keys of deleted rows, for the loads by change time: CHAVE1 and CHAVE2 are the row's key columns;
-- RE_INC 'T' when the key was inserted again afterwards.
CREATE TABLE kv_del (
    codtab   INTEGER NOT NULL,
    tabela   VARCHAR(30) NOT NULL,
    chave1   VARCHAR(100),
    chave2   VARCHAR(100),
    re_inc   CHAR(1) DEFAULT 'F',
    atu_em   TIMESTAMP,
    CONSTRAINT pk_del PRIMARY KEY (codtab)
);
CREATE INDEX ix_del_atu_em ON kv_del (atu_em);

-- Holidays of a branch (FILFER) or of all (FILFER null); ANOFER null for every year.
CREATE TABLE kv_fer (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    motivo   VARCHAR(60),
    diafer   INTEGER,
    mesfer   INTEGER,
    anofer   INTEGER,
    filfer   VARCHAR(3),
    CONSTRAINT pk_fer PRIMARY KEY (codfil, sequen)
);

-- Exchange rate of a currency (TD_MOE) on a day.
CREATE TABLE kv_cam (
    codmoe   INTEGER NOT NULL,
    datref   TIMESTAMP NOT NULL,
    vlrref   NUMERIC(15,6),
    atu_em   TIMESTAMP,
    CONSTRAINT pk_cam PRIMARY KEY (codmoe, datref)
);

-- The account (KV_CTA) that a configuration setting names (CFGCOL, "TIPCTA_MER_REV", "GETNET", ...).
CREATE TABLE td_cta (
    cfgcol   VARCHAR(30) NOT NULL,
    filcta   VARCHAR(3),
    seqcta   VARCHAR(10),
    tipcta   CHAR(1),
    CONSTRAINT pk_dcta PRIMARY KEY (cfgcol)
);

-- Sale channels and the services that list, redeem and confirm their DAVs.
CREATE TABLE td_omi (
    codtab   INTEGER NOT NULL,
    desomi   VARCHAR(60),
    omiati   CHAR(1) DEFAULT 'T',
    omilis   VARCHAR(254),
    omires   VARCHAR(254),
    omicon   VARCHAR(254),
    omifil   VARCHAR(3),
    CONSTRAINT pk_domi PRIMARY KEY (codtab)
);

-- Fiscal observations printed on documents.
CREATE TABLE td_obs (
    codtab   INTEGER NOT NULL,
    txtobs   VARCHAR(4000),
    obsati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_dobs PRIMARY KEY (codtab)
);

-- Templates of product codes: sizes and the structure of the code.
CREATE TABLE kv_gab (
    sequen   VARCHAR(10) NOT NULL,
    desgab   VARCHAR(60),
    tammin   INTEGER,
    tammax   INTEGER,
    tampre   INTEGER,
    estrur   VARCHAR(254),
    signat   INTEGER,
    CONSTRAINT pk_gab PRIMARY KEY (sequen)
);

-- Additional services (TD_SAD) offered with a grade cell, with their value or rate.
CREATE TABLE kv_sad (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    codsad   INTEGER NOT NULL,
    valsad   NUMERIC(15,4),
    persad   NUMERIC(15,4),
    codseg   VARCHAR(20),               -- code of the service at the insurer
    signat   INTEGER,
    CONSTRAINT pk_sad PRIMARY KEY (codfil, sequen),
    CONSTRAINT fk_sad_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES kv_gra (filmat, codmat, codcor, codtam),
    CONSTRAINT fk_sad_dsad FOREIGN KEY (codsad) REFERENCES td_sad (codtab)
);

-- Uses of bar codes; USAVEN 'T' when the code may be scanned at the sale.
CREATE TABLE td_ean (
    codtab   INTEGER NOT NULL,
    desean   VARCHAR(60),
    usaven   CHAR(1) DEFAULT 'T',
    eanati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_dean PRIMARY KEY (codtab)
);

-- Payment means, plans and customer finance of the checkout's catalogue rows.

-- Card rates of a branch by number of installments (SOBTOD 'T': the rate applies from that number on).
CREATE TABLE kv_tcp (
    codfil   VARCHAR(3) NOT NULL,
    cartao   INTEGER NOT NULL,          -- card (TD_CAR)
    numpar   INTEGER NOT NULL,
    sobtod   CHAR(1),
    taxcar   NUMERIC(15,4),
    taxdeb   NUMERIC(15,4),
    atu_em   TIMESTAMP,
    CONSTRAINT pk_tcp PRIMARY KEY (codfil, cartao, numpar)
);

-- Cards accepted by a payment plan, for credit and for debit.
CREATE TABLE kv_plaxcar (
    filpgt   VARCHAR(3) NOT NULL,
    codpgt   VARCHAR(3) NOT NULL,
    cartao   INTEGER NOT NULL,
    flgcre   CHAR(1),
    flgdeb   CHAR(1),
    CONSTRAINT pk_plaxcar PRIMARY KEY (filpgt, codpgt, cartao)
);

-- Branches (FILSEL) and business units where a payment plan is offered.
CREATE TABLE kv_filxpla (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filpgt   VARCHAR(3) NOT NULL,
    codpgt   VARCHAR(3) NOT NULL,
    filsel   VARCHAR(3),
    codctr   INTEGER,
    CONSTRAINT pk_filxpla PRIMARY KEY (codfil, sequen)
);

-- Financing factors of a plan by number of installments and grace days.
CREATE TABLE kv_ftr (
    id_ftr   BIGINT NOT NULL,
    filpla   VARCHAR(3) NOT NULL,
    codpla   VARCHAR(3) NOT NULL,
    qtdpar   INTEGER,
    diacar   INTEGER,
    ftrfin   NUMERIC(15,8),
    CONSTRAINT pk_ftr PRIMARY KEY (id_ftr)
);

-- Credit analyses of a partner at a branch: the new limit granted; FLGACR 'A' while still being analysed.
CREATE TABLE kv_acr (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    numdoc   VARCHAR(20),
    novlim   NUMERIC(15,2),
    flgacr   CHAR(1),
    atu_em   TIMESTAMP,
    vlrpre   NUMERIC(15,2),             -- amount requested at the checkout
    observ   VARCHAR(254),
    CONSTRAINT pk_acr PRIMARY KEY (codfil, sequen)
);

-- A credit request inserted without its number takes the next of sqacr, blank-padded to 10.
CREATE SEQUENCE sqacr AS bigint START 1;
GRANT USAGE, SELECT, UPDATE ON SEQUENCE sqacr TO PUBLIC;
CREATE OR REPLACE FUNCTION kv_acr_sequen() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.sequen IS NULL OR btrim(NEW.sequen) = '' THEN
        NEW.sequen := lpad(nextval('sqacr')::text, 10, ' ');
    END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER tg_acr_sequen BEFORE INSERT ON kv_acr FOR EACH ROW EXECUTE FUNCTION kv_acr_sequen();

-- Bank wallets (collection portfolios) of a bank.
CREATE TABLE kv_ccb (
    codbco   VARCHAR(3) NOT NULL,
    codccb   INTEGER NOT NULL,
    carbco   VARCHAR(20),               -- the bank's name of the wallet
    tipdoc   INTEGER,
    frmcad   INTEGER,                   -- kind of wallet
    emiblq   INTEGER,                   -- who issues the bank slip
    locpag   VARCHAR(254),              -- place of payment printed on the slip
    codcrb   INTEGER,                   -- KV_CRB
    carccb   CHAR(1),                   -- characteristic: 1 simple, 2 linked, 3 pledged, 4 discounted, 5 vendor
    dtrblq   CHAR(1),                   -- who distributes the slip: 1 bank, 2 customer, 3 bank by e-mail
    CONSTRAINT pk_ccb PRIMARY KEY (codbco, codccb)
);

-- The collection agreement of a bank account (bank, agency, account) for a wallet.
CREATE TABLE kv_ctbxccb (
    codbco   VARCHAR(3) NOT NULL,
    numage   VARCHAR(10) NOT NULL,
    ctacrr   VARCHAR(15) NOT NULL,
    codccb   INTEGER NOT NULL,
    codcnv   VARCHAR(20),
    numage_nosnum VARCHAR(10),          -- agency written in the bank's own number
    laypad   INTEGER,                   -- slip layout
    codmod   VARCHAR(10),
    codced   VARCHAR(20),
    codtra   VARCHAR(20),
    codger   VARCHAR(10),
    layrem   INTEGER,                   -- remittance file layout
    seqrem   INTEGER,                   -- next remittance number of the account and wallet
    laybol   CHAR(1),                   -- slip layout: P standard, C booklet, F invoice, E delivery, O other
    CONSTRAINT pk_ctbxccb PRIMARY KEY (codbco, numage, ctacrr, codccb)
);

-- Remittance settings of a bank, with their two instructions (TD_INS).
CREATE TABLE kv_rem (
    codbco   VARCHAR(3) NOT NULL,
    codrem   INTEGER NOT NULL,
    instr1   INTEGER,
    instr2   INTEGER,
    CONSTRAINT pk_rem PRIMARY KEY (codbco, codrem)
);

-- Document kinds of a bank slip and their abbreviation.
CREATE TABLE kv_ecb (
    codbco   VARCHAR(3) NOT NULL,
    codecb   INTEGER NOT NULL,
    sigecb   VARCHAR(10),
    CONSTRAINT pk_ecb PRIMARY KEY (codbco, codecb)
);

-- Numbers of the current-account postings written by the sales program (SEQUEN blank-padded to 10).
CREATE SEQUENCE sqccc AS bigint START 1;
GRANT USAGE, SELECT, UPDATE ON SEQUENCE sqccc TO PUBLIC;

-- Current-account postings of a partner (VLRLAN negative: a debt); STATUS 'A' open, 'S' partly settled,
-- 'P' paid; the sale (CODVEN, SEQVEN) and installment (NUMPAR, SUBPAR) they belong to; FILFAT when invoiced.
CREATE TABLE kv_ccc (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    tipccc   INTEGER,
    vlrlan   NUMERIC(15,2),
    status   CHAR(1),
    datope   TIMESTAMP,
    numdoc   VARCHAR(20),
    placas   VARCHAR(254),
    codven   VARCHAR(3),
    seqven   VARCHAR(10),
    numpar   INTEGER,
    subpar   VARCHAR(2),
    filfat   VARCHAR(3),
    numecf   VARCHAR(3),
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    porori   INTEGER,                   -- bearer of origin
    comple   VARCHAR(254),
    datfis   DATE,
    vlrori   NUMERIC(15,2),
    tiplan   CHAR(1),
    seqfat   VARCHAR(10),               -- the sale (KV_VEN of FILFAT, SEQFAT) that billed the entry
    chkfat   CHAR(1),                   -- T: the entry is to be billed
    nommot   VARCHAR(60),               -- driver, litres and odometer of a fuel debit
    qtdlit   NUMERIC(15,3),
    qtd_km   NUMERIC(15,1),
    origem   VARCHAR(60),               -- route of a freight debit
    destin   VARCHAR(60),
    cupfis   VARCHAR(20),               -- the coupon that made the debit
    CONSTRAINT pk_ccc PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_ccc_cli ON kv_ccc (filcli, codcli);

-- Installments of a sale (CODFIL, SEQUEN of KV_VEN): FLGEST 'A' open, 'P' paid; received at FILREC and terminal
-- NUMECF; paid by cheque (SEQCHE of KV_CHR at FILREC), card or another means; RENEGO when renegotiated.
CREATE TABLE kv_rec (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    numpar   INTEGER NOT NULL,
    subpar   VARCHAR(2) NOT NULL,
    flgest   CHAR(1),
    avista   CHAR(1),
    vlrpar   NUMERIC(15,2),
    vlrpgt   NUMERIC(15,2),
    codmoe   INTEGER,
    datven   TIMESTAMP,
    pagame   TIMESTAMP,
    portad   INTEGER,                   -- bearer (TD_COB)
    renego   VARCHAR(20),
    codext   VARCHAR(20),
    cupfis   VARCHAR(20),
    filrec   VARCHAR(3),
    numecf   VARCHAR(3),
    seqche   VARCHAR(10),
    cartao   INTEGER,
    codout   INTEGER,
    filpgt   VARCHAR(3),                -- the plan (KV_PLA)
    codpgt   VARCHAR(6),
    filusu   VARCHAR(3),                -- the operator
    codusu   VARCHAR(6),
    vlrdes   NUMERIC(15,2),
    vlrtax   NUMERIC(15,2),
    signat   INTEGER,                   -- row version
    filitf   VARCHAR(3),                -- the card instalment that pays it (KV_TEF, item ITEITF)
    seqitf   VARCHAR(10),
    iteitf   INTEGER,
    subori   VARCHAR(2),                -- the sub-instalment it was split from
    datinc   TIMESTAMP,                 -- the document's moment, written once
    datfis   TIMESTAMP,
    observ   TEXT,
    nosnum   VARCHAR(40),               -- bank title number
    filren   VARCHAR(3),                -- the renegotiation that replaced it
    seqren   VARCHAR(10),
    atu_em   TIMESTAMP,
    renori   INTEGER,
    CONSTRAINT pk_rec PRIMARY KEY (codfil, sequen, numpar, subpar)
);

-- Bank titles of an installment; SEQCAN when cancelled. FLGEST 'A' open, 'I' inconsistent, 'C' cancelled; the
-- account (CODBCO, NUMAGE, CTACRR, as KV_CTB stores them) and wallet CODCCB; CODMOR the kind of interest, CODPRT of
-- protest with its days PRZPRT.
CREATE TABLE kv_tit (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filrec   VARCHAR(3),
    seqrec   VARCHAR(10),
    parrec   INTEGER,
    subrec   VARCHAR(2),
    portad   INTEGER,                   -- bearer (TD_COB)
    nosnum   VARCHAR(20),               -- the bank's own number
    seqcan   VARCHAR(10),
    flgest   CHAR(1),
    aceite   CHAR(1),
    codbco   VARCHAR(3),
    numage   VARCHAR(10),
    ctacrr   VARCHAR(15),
    codccb   INTEGER,
    codecb   INTEGER,                   -- KV_ECB
    datven   TIMESTAMP,
    vlrpar   NUMERIC(15,2),
    vlrori   NUMERIC(15,2),
    vlrabt   NUMERIC(15,2),
    vlriof   NUMERIC(15,2),
    datdes   TIMESTAMP,
    jurdes   NUMERIC(15,2),
    datmor   TIMESTAMP,
    jurmor   NUMERIC(15,2),
    codmor   INTEGER,
    codprt   INTEGER,
    przprt   INTEGER,
    CONSTRAINT pk_tit PRIMARY KEY (codfil, sequen)
);

-- Installments returned (KV_DEVxREC) and deposited elsewhere (KV_LEX).
CREATE TABLE kv_devxrec (
    fildev   VARCHAR(3) NOT NULL,       -- the return (KV_VEN)
    seqdev   VARCHAR(10) NOT NULL,
    filrec   VARCHAR(3) NOT NULL,       -- the instalment (KV_REC)
    seqrec   VARCHAR(10) NOT NULL,
    parrec   INTEGER NOT NULL,
    subrec   VARCHAR(2) NOT NULL,
    CONSTRAINT pk_devxrec PRIMARY KEY (fildev, seqdev, filrec, seqrec, parrec, subrec)
);
CREATE TABLE kv_lex (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filrec   VARCHAR(3),
    seqrec   VARCHAR(10),
    numpar   INTEGER,
    subpar   VARCHAR(2),
    CONSTRAINT pk_lex PRIMARY KEY (codfil, sequen)
);

-- Card transactions of the checkout; MANUAL 'F' when authorised on line.
CREATE TABLE kv_tef (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    manual   CHAR(1),
    CONSTRAINT pk_tef PRIMARY KEY (codfil, sequen)
);

-- Financial movements of the accounts (FILNUM, SEQNUM, TIPNUM of KV_CTA); FLGFIN 'R' cash supply; DOC_ID the
-- checkout's document of the movement.
CREATE TABLE kv_fin (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    doc_id   VARCHAR(40),
    flgfin   CHAR(1),
    vlrmov   NUMERIC(15,2),
    datope   TIMESTAMP,
    filnum   VARCHAR(3),
    seqnum   VARCHAR(10),
    tipnum   CHAR(1),
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    numfin   VARCHAR(13),
    tipger   CHAR(1),                   -- management account of the posting (KV_CTA)
    filger   VARCHAR(3),
    seqger   VARCHAR(10),
    seqtrn   VARCHAR(10),               -- first leg of a two-leg posting
    codctr   INTEGER,                   -- business unit
    codcus   INTEGER,                   -- cost centre
    numdoc   VARCHAR(20),
    observ   VARCHAR(4000),
    chvtrn   VARCHAR(60),
    codmoe   INTEGER,
    datfis   TIMESTAMP,
    signat   INTEGER,
    filchr   VARCHAR(3),                -- cheque (KV_CHR)
    seqchr   VARCHAR(10),
    filccc   VARCHAR(3),                -- current-account entry (KV_CCC)
    seqccc   VARCHAR(10),
    orilan   CHAR(1),                   -- origin: C checkout, B back office, I scripts
    filrec   VARCHAR(3),
    numecf   VARCHAR(3),
    trn_id   BIGINT,
    filusu_rec VARCHAR(3),              -- who received a confirmed reinforcement, and when
    codusu_rec VARCHAR(6),
    datrec   TIMESTAMP,
    CONSTRAINT pk_fin PRIMARY KEY (codfil, sequen)
);

-- The second leg of a two-leg posting comes without SEQUEN: it takes the branch's next code.
CREATE FUNCTION kv_fin_sequen() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.sequen IS NULL OR btrim(NEW.sequen) = '' THEN
        NEW.sequen := proximocodigo('KV_FIN', NEW.codfil);
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER tg_fin_sequen BEFORE INSERT ON kv_fin FOR EACH ROW EXECUTE FUNCTION kv_fin_sequen();

-- Sales goals of a salesperson for a month.
CREATE TABLE kv_met (
    filusu   VARCHAR(3) NOT NULL,
    codusu   VARCHAR(6) NOT NULL,
    anoref   INTEGER NOT NULL,
    mesref   INTEGER NOT NULL,
    valor1   NUMERIC(15,2),
    CONSTRAINT pk_met PRIMARY KEY (filusu, codusu, anoref, mesref)
);

-- Allowed moves between service-job situations (TD_SIT).
CREATE TABLE kv_flw (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    sitori   INTEGER,
    sitdes   INTEGER,
    CONSTRAINT pk_flw PRIMARY KEY (codfil, sequen)
);

-- Delivery periods offered in the DAV screen, in their order.
CREATE TABLE td_per (
    codtab   INTEGER NOT NULL,
    desper   VARCHAR(60),
    percod   VARCHAR(10),
    perord   INTEGER,
    perati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_dper PRIMARY KEY (codtab)
);

-- 'T' or 'F': the boolean system parameter (KV_PCS.NOMPCS, type 'B') for a branch, terminal and series. Of the
-- active values whose filters are missing or equal, the one with the most filters set wins; only a value of 'F'
-- is false (as the catalogue reads VLRBOO), and so is a parameter without any value.
CREATE FUNCTION LeParametroBoo(pnome varchar, pfilial varchar, pfilecf varchar, pnumecf varchar, pcodser varchar)
RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT coalesce((
        SELECT CASE WHEN ipc.vlrboo = 'F' THEN 'F' ELSE 'T' END
          FROM kv_pcs pcs
          JOIN kv_ipc ipc ON ipc.id_pcs = pcs.id_pcs
         WHERE pcs.nompcs = pnome
           AND coalesce(pcs.pcsati, 'T') <> 'F' AND coalesce(ipc.ipcati, 'T') <> 'F'
           AND (ipc.filipc IS NULL OR ipc.filipc = pfilial)
           AND (ipc.filecf IS NULL OR ipc.filecf = pfilecf)
           AND (ipc.numecf IS NULL OR ipc.numecf = pnumecf)
           AND (ipc.codser IS NULL OR ipc.codser = pcodser)
         ORDER BY (ipc.filipc IS NOT NULL)::int + (ipc.filecf IS NOT NULL)::int + (ipc.numecf IS NOT NULL)::int
                  + (ipc.codser IS NOT NULL)::int DESC, ipc.id_ipc
         LIMIT 1), 'F')::varchar
$$;

-- The day a company (the first 8 digits of its CNPJ) entered the simple tax regime: the set-up day of its
-- earliest branch in that regime; NULL when none is.
CREATE FUNCTION DataEntradaSimples(pcnpj varchar)
RETURNS timestamp
LANGUAGE sql STABLE AS $$
    SELECT min(fil.datest)
      FROM td_fil fil
     WHERE substr(regexp_replace(fil.cgcfil, '[^0-9]', '', 'g'), 1, 8) = substr(regexp_replace(pcnpj, '[^0-9]', '', 'g'), 1, 8)
       AND coalesce(fil.regtri, 'S') <> 'N'
$$;

-- The characterisations of a grade cell (its own, else its product's), "name: value" joined by "; ".
CREATE FUNCTION CaracteristicasProduto(pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar)
RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT nullif(coalesce(
        (SELECT string_agg(trim(crt.descrt) || ': ' || trim(cxg.descrt), '; ' ORDER BY crt.ordcrt, crt.codtab)
           FROM kv_crtxgra cxg JOIN td_crt crt ON crt.codtab = cxg.codcrt
          WHERE cxg.filmat = pfilmat AND cxg.codmat = pcodmat AND cxg.codcor = pcodcor AND cxg.codtam = pcodtam),
        (SELECT string_agg(trim(crt.descrt) || ': ' || trim(cxp.descrt), '; ' ORDER BY crt.ordcrt, crt.codtab)
           FROM kv_crtxpro cxp JOIN td_crt crt ON crt.codtab = cxp.codcrt
          WHERE cxp.filmat = pfilmat AND cxp.codmat = pcodmat)), '')::varchar
$$;

-- Joins the texts of a group with ", " in the order they come; missing texts are skipped.
CREATE FUNCTION agregatxt_passo(pjuntos text, ptexto text)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN ptexto IS NULL THEN pjuntos WHEN pjuntos IS NULL THEN ptexto ELSE pjuntos || ', ' || ptexto END
$$;

CREATE AGGREGATE AgregaTxt(text) (
    SFUNC = agregatxt_passo,
    STYPE = text
);

-- A stock location from the parts of a balance row, else the cell's own location.
CREATE FUNCTION FormataLocalizacao(plocal1 varchar, plocal2 varchar, plocal3 varchar, plocali varchar)
RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT coalesce(FormataLocalizacao(plocal1, plocal2, plocal3), nullif(trim(plocali), ''))::varchar
$$;

-- The transfer value of a cell for the kind of value ('C' purchase, 'M' fiscal and 'G' managerial average cost in
-- the branch), else the replacement cost given.
CREATE FUNCTION ValoresProduto(ptipo varchar, pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar,
                               pcodfil varchar, pcusrep numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN upper(ptipo) IN ('C', 'M', 'G')
                THEN ValoresProduto(ptipo, pfilmat, pcodmat, pcodcor, pcodtam, pcodfil)
                ELSE pcusrep END
$$;

-- The average cost of a cell in a branch for the kind, as of now.
CREATE FUNCTION CustoMedio(pcodfil varchar, pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar,
                           ptipo integer)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CustoMedio(pcodfil, pfilmat, pcodmat, pcodcor, pcodtam, ptipo, agora())
$$;

-- The sales as the reports read them.
CREATE VIEW tv_ven AS
SELECT ven.*, CAST(TRIM(ven.codser) || '/' || TRIM(ven.numecf) || '-' || TRIM(ven.numnot) AS VARCHAR(40)) AS docume
  FROM kv_ven ven;

-- Commission per sale and salesperson: the commission values of the sale's items.
CREATE VIEW tv_cms AS
SELECT ven.codfil, ven.sequen, ven.filven, ven.codven, ven.dathor AS data,
       (SELECT sum(ive.comiss) FROM kv_ive ive WHERE ive.codfil = ven.codfil AND ive.sequen = ven.sequen) AS comissao
  FROM kv_ven ven
 WHERE ven.filven IS NOT NULL;

-- Goals of a salesperson for a month, and what the salesperson sold in it (valid sales stamped in the month).
CREATE VIEW tv_met AS
SELECT met.filusu, met.codusu, met.anoref, met.mesref, met.valor1,
       (SELECT sum(ven.vlrliq)
          FROM kv_ven ven
         WHERE ven.filven = met.filusu AND ven.codven = met.codusu
           AND ven.lanven = 'T' AND coalesce(ven.flgest, ' ') <> 'C'
           AND extract(year FROM ven.dathor) = met.anoref AND extract(month FROM ven.dathor) = met.mesref) AS vlrrea
  FROM kv_met met;

-- 'T' for a missing value, else 'F'.
CREATE FUNCTION ISNULL(pvalor anyelement)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN pvalor IS NULL THEN 'T' ELSE 'F' END::varchar
$$;

-- The name of the payment means of an installment: cheque, its card, its other means, current account, its
-- currency, else cash. PFORMATO is the caller's layout of the name; every layout gives the plain name here.
CREATE FUNCTION MEIODEPAGAMENTO(pcodfil varchar, psequen varchar, pnumpar integer, psubpar varchar, pformato integer)
RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT coalesce((
        SELECT CASE WHEN rec.seqche IS NOT NULL THEN 'Cheque'
                    WHEN rec.cartao IS NOT NULL THEN coalesce(car.desout, 'Cartao')
                    WHEN rec.codout IS NOT NULL THEN coalesce(outm.descar, 'Outros')
                    WHEN EXISTS (SELECT 1 FROM kv_ccc ccc
                                  WHERE ccc.codven = rec.codfil AND ccc.seqven = rec.sequen
                                    AND ccc.numpar = rec.numpar AND ccc.subpar = rec.subpar) THEN 'C/C'
                    WHEN coalesce(rec.codmoe, 0) <> 0 THEN coalesce(moe.desmoe, 'Cambio')
                    ELSE 'Dinheiro' END
          FROM kv_rec rec
          LEFT JOIN td_car car ON car.codtab = rec.cartao
          LEFT JOIN td_out outm ON outm.codtab = rec.codout
          LEFT JOIN td_moe moe ON moe.codtab = rec.codmoe
         WHERE rec.codfil = pcodfil AND rec.sequen = psequen AND rec.numpar = pnumpar AND rec.subpar = psubpar),
        'Dinheiro')::varchar
$$;

-- The reasons that keep a sale document from being cancelled, one a line; NULL when it may be cancelled. A
-- fiscal coupon may be cancelled only while it is the terminal's last one.
CREATE FUNCTION PermiteCancelamento(pcodfil varchar, pnumecf varchar, pcodser varchar, pnumnot varchar)
RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT nullif(concat_ws(chr(13) || chr(10),
        CASE WHEN NOT EXISTS (SELECT 1 FROM kv_ven ven
                               WHERE ven.codfil = pcodfil AND ven.numecf = pnumecf
                                 AND ven.codser = pcodser AND ven.numnot = pnumnot)
             THEN 'Documento não encontrado.' END,
        CASE WHEN EXISTS (SELECT 1 FROM kv_ven ven
                           WHERE ven.codfil = pcodfil AND ven.numecf = pnumecf
                             AND ven.codser = pcodser AND ven.numnot = pnumnot AND ven.flgest = 'C')
             THEN 'Documento já cancelado.' END,
        CASE WHEN trim(pcodser) = 'CF'
                  AND EXISTS (SELECT 1 FROM kv_ven ven
                               WHERE ven.codfil = pcodfil AND ven.numecf = pnumecf AND ven.codser = pcodser
                                 AND ven.numnot NOT LIKE '###%' AND pnumnot NOT LIKE '###%'
                                 AND to_number(ven.numnot) > to_number(pnumnot))
             THEN 'Somente o último cupom fiscal do ECF pode ser cancelado.' END), '')::varchar
$$;

-- Reasons for a price change at the sale. DESMAXMOT and ACRMAXMOT: the largest discount and increase, in percent.
CREATE TABLE td_mvp (
    codtab    INTEGER NOT NULL,
    desmot    VARCHAR(60),
    usomot    INTEGER,                  -- where the reason is offered
    conmot    CHAR(1),                  -- 'T': asks for the competitor (TD_CNC)
    permot    INTEGER,                  -- permission needed
    tipmot    INTEGER,
    desmaxmot NUMERIC(7,4),
    acrmaxmot NUMERIC(7,4),
    motati    CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_dmvp PRIMARY KEY (codtab)
);

-- Districts of a municipality (KV_MUN), which the streets of KV_LOG name.
CREATE TABLE kv_bai (
    codbai   INTEGER NOT NULL,
    nombai   VARCHAR(60),
    codmun   VARCHAR(10),
    CONSTRAINT pk_bai PRIMARY KEY (codbai),
    CONSTRAINT fk_bai_mun FOREIGN KEY (codmun) REFERENCES kv_mun (codigo)
);
CREATE INDEX ix_bai_mun ON kv_bai (codmun);

-- Current-account limits of a partner per kind (TD_CCC), with the balance.
CREATE TABLE kv_lim (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    tipccc   INTEGER NOT NULL,
    observ   VARCHAR(254),
    limccc   NUMERIC(15,2),
    vsaldo   NUMERIC(15,2),
    atu_em   TIMESTAMP,
    filcob   VARCHAR(3),                -- branch that collects it
    filpgt   VARCHAR(3),                -- plan
    codpgt   VARCHAR(6),
    endcob   INTEGER,                   -- billing address (FILCOB, ENDCOB of KV_END)
    codcob   INTEGER,                   -- collector (TD_COB)
    tipcob   CHAR(1),
    carenc   INTEGER,
    descon   NUMERIC(7,4),
    diafix   INTEGER,
    fatend   CHAR(1),
    plano    VARCHAR(60),               -- billing plan, next billing date and bearer shown with the limit
    profat   TIMESTAMP,
    portad   INTEGER,
    CONSTRAINT pk_lim PRIMARY KEY (filcli, codcli, tipccc),
    CONSTRAINT fk_lim_cli FOREIGN KEY (filcli, codcli) REFERENCES kv_cli (filcli, codcli)
);

-- Cheques received by the branches. FLGEST 'V' returned; NUMDOC the writer's CPF or CNPJ; PLACAS the plate
-- of the vehicle it paid for (fuel stations).
CREATE TABLE kv_chr (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    flgest   CHAR(1),
    tipcob   CHAR(1),                   -- kind of the bearer (TD_COB TIPCOB)
    codbco   VARCHAR(5),
    codusu   VARCHAR(6),
    filusu   VARCHAR(3),
    codage   VARCHAR(10),
    numche   VARCHAR(20),
    numcon   VARCHAR(20),
    numdoc   VARCHAR(20),
    atu_em   TIMESTAMP,
    datven   TIMESTAMP,
    portad   INTEGER,
    numecf   VARCHAR(3),
    datope   TIMESTAMP,
    pagame   TIMESTAMP,
    numdep   VARCHAR(20),
    alinea   INTEGER,
    dummy    VARCHAR(20),
    autori   VARCHAR(20),
    obslog   VARCHAR(4000),
    cdcmc7   VARCHAR(40),
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    vlrche   NUMERIC(15,2),
    vlrdif   NUMERIC(15,2),
    vlrori   NUMERIC(15,2),
    placas   VARCHAR(254),
    seqcan   VARCHAR(10),
    serche   VARCHAR(5),
    export   CHAR(1) DEFAULT 'F',
    fildep   VARCHAR(3),
    seqdep   VARCHAR(10),
    datfis   TIMESTAMP,
    datrea   TIMESTAMP,
    flgflu   CHAR(1),
    datpre   TIMESTAMP,
    vlrpre   NUMERIC(15,2),
    porori   INTEGER,
    fildif   VARCHAR(3),
    filfor   VARCHAR(3),
    seqfor   VARCHAR(10),
    vlrtro   NUMERIC(15,2),
    trn_id   BIGINT,
    CONSTRAINT pk_chr PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_chr_cli ON kv_chr (filcli, codcli);
CREATE INDEX ix_chr_numdoc ON kv_chr (numdoc);

-- 1 when the text holds digits only, else 0 (also for a missing or empty text).
CREATE FUNCTION IsDigit(ptexto varchar)
RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN ptexto ~ '^[0-9]+$' THEN 1 ELSE 0 END
$$;

-- The open debt of a partner: its debts (KV_DEV) not written off, and those of the partners of the same document.
CREATE FUNCTION Divida(pfilcli varchar, pcodcli varchar, pnumdoc varchar)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(dev.vlrdev), 0)
      FROM kv_dev dev
     WHERE dev.regexc IS NULL
       AND ((dev.filcli = pfilcli AND dev.codcli = pcodcli)
            OR EXISTS (SELECT 1 FROM kv_cli cli
                        WHERE cli.filcli = dev.filcli AND cli.codcli = dev.codcli
                          AND trim(cli.numdoc) = trim(pnumdoc)))
$$;

-- How a partner is billed, for the checkout's notes: its payment plan and whether the company bills it as a
-- whole; NULL when neither is set.
CREATE FUNCTION TRAZDESCRICAOFATURAMENTO(pfilcli varchar, pcodcli varchar)
RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT nullif(concat_ws(chr(13) || chr(10),
                            CASE WHEN pla.despgt IS NOT NULL THEN 'Faturamento: ' || trim(pla.despgt) END,
                            CASE WHEN cli.global = 'T' THEN 'Faturamento global' END), '')::varchar
      FROM kv_cli cli
      LEFT JOIN kv_pla pla ON pla.filpgt = cli.filpgt AND pla.codpgt = cli.codpgt
     WHERE cli.filcli = pfilcli AND cli.codcli = pcodcli
$$;

-- The checkout's form: the same permission text; the two flags change nothing here.
CREATE FUNCTION PERMISSOESUSUARIO(pfilusu varchar, pcodusu varchar, pflag1 varchar, pflag2 varchar)
RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT PERMISSOESUSUARIO(pfilusu, pcodusu)
$$;

-- The quantity in transit as of a moment; transfers are not kept here, so the moment changes nothing.
CREATE FUNCTION SaldoEmTransito(pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar, pcodmul integer,
                                pcodfil varchar, pmomento timestamp)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT SaldoEmTransito(pfilmat, pcodmat, pcodcor, pcodtam, pcodmul, pcodfil)
$$;

-- Restrictions of the customers at the sale: type TIPRES, text RESTRI, debt DIVIDA, occurrences OCORRE and limit
-- LIMITE, by customer (FILCLI, CODCLI) or, for cheques of the documents, by writer's document (NUMDOC).
-- Type 1: the credit limit against the open debt.
CREATE VIEW tv_res_001_vq7t AS
SELECT cli.filcli, cli.codcli, 1 AS tipres, CAST('Limite de crédito' AS varchar(60)) AS restri,
       Divida(cli.filcli, cli.codcli, cli.numdoc) AS divida, 1 AS ocorre, cli.valor1 AS limite
  FROM kv_cli cli
 WHERE cli.valor1 IS NOT NULL;

-- Type 2: returned cheques, by the writer's document.
CREATE VIEW tv_res_002_vq7t AS
SELECT che.numdoc, 2 AS tipres, CAST('Cheque devolvido' AS varchar(60)) AS restri, che.vlrche AS divida,
       1 AS ocorre, CAST(0 AS numeric) AS limite
  FROM kv_chr che
 WHERE che.flgest = 'V';

-- Type 3: debts past their due day and not written off.
CREATE VIEW tv_res_003_vq7t AS
SELECT dev.filcli, dev.codcli, 3 AS tipres, CAST('Débito em atraso' AS varchar(60)) AS restri,
       sum(dev.vlrdev) AS divida, count(*) AS ocorre, CAST(0 AS numeric) AS limite
  FROM kv_dev dev
 WHERE dev.regexc IS NULL AND dev.datven < trunc(Agora())
 GROUP BY dev.filcli, dev.codcli;

-- Type 4: current accounts whose balance passed their limit.
CREATE VIEW tv_res_004_vq7t AS
SELECT lim.filcli, lim.codcli, 4 AS tipres, CAST('Limite de conta corrente excedido' AS varchar(60)) AS restri,
       lim.vsaldo AS divida, 1 AS ocorre, coalesce(lim.limccc, 0) AS limite
  FROM kv_lim lim
 WHERE lim.vsaldo > coalesce(lim.limccc, 0);

-- Type 5: the past-due debts of the partners linked to the customer (FILVIN, CODVIN), under the customer's key.
CREATE VIEW tv_res_005_vq7t AS
SELECT vin.filvin AS filcli, vin.codvin AS codcli, 5 AS tipres,
       CAST('Débito em atraso de vinculado' AS varchar(60)) AS restri, sum(res.divida) AS divida,
       sum(res.ocorre) AS ocorre, CAST(0 AS numeric) AS limite
  FROM kv_cli vin
  JOIN tv_res_003_vq7t res ON res.filcli = vin.filcli AND res.codcli = vin.codcli
 WHERE vin.filvin IS NOT NULL
 GROUP BY vin.filvin, vin.codvin;

-- Type 6: the arrears the back office recorded on the partner.
CREATE VIEW tv_res_006_vq7t AS
SELECT cli.filcli, cli.codcli, 6 AS tipres, CAST('Parcelas em atraso' AS varchar(60)) AS restri,
       cli.totatr AS divida, 1 AS ocorre, CAST(0 AS numeric) AS limite
  FROM kv_cli cli
 WHERE cli.totatr > 0;
