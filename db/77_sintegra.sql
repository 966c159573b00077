-- The Sintegra sales file: document series, cities and partner addresses, the per-connection work
-- tables (rows keyed by SESSION_ID = USERENV('SESSIONID')), the copy views of the sales, the record
-- views that return one complete 126-character line (LINHA) of their record type, and the server
-- functions of the generation (TipoVenda, CalculaCustoMedio, GeraDocEntradaInvRestituicao).

SET search_path = public, dialeto, oracle, pg_catalog;

-- Document series per origin ('V' sales, 'C' purchases, 'F' freight); a blank sub-series is NULL.
CREATE TABLE kv_fis (
    origem   CHAR(1) NOT NULL,
    codser   VARCHAR(5) NOT NULL,
    subser   VARCHAR(5),                -- for coupons: the printer number
    serexp   VARCHAR(5),                -- series code written to the fiscal files
    modnot   VARCHAR(2),                -- document model
    serati   CHAR(1) DEFAULT 'T',
    export   CHAR(1) DEFAULT 'F',       -- listed in the fiscal files
    CONSTRAINT ck_fis_origem CHECK (origem IN ('V', 'C', 'F'))
);
CREATE UNIQUE INDEX ak_fis ON kv_fis (origem, codser, coalesce(subser, '$$$'));

CREATE TABLE kv_mun (
    codigo   VARCHAR(10) NOT NULL,
    nomcid   VARCHAR(60),
    sigest   CHAR(2),
    codibg   INTEGER,                   -- IBGE city code
    cepini   VARCHAR(10),               -- range of the first five postal-code digits
    codcep   VARCHAR(10),
    CONSTRAINT pk_mun PRIMARY KEY (codigo)
);

-- Addresses of a partner.
CREATE TABLE kv_end (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    filend   VARCHAR(3) NOT NULL,       -- branch of the address number
    numend   INTEGER NOT NULL,
    endere   VARCHAR(60),
    bairro   VARCHAR(60),
    codcid   VARCHAR(10),
    sigest   CHAR(2),
    codcep   VARCHAR(10),
    numdoc   VARCHAR(18),
    insest   VARCHAR(20),
    tipend   INTEGER,
    endcob   CHAR(1),
    endcor   CHAR(1),
    comple   VARCHAR(60),
    codddd   VARCHAR(4),
    numfon   VARCHAR(20),
    numfax   VARCHAR(20),
    loctra   VARCHAR(60),
    regiao   INTEGER,
    codlog   VARCHAR(10),
    flgnac   CHAR(1),
    estran   VARCHAR(60),
    contat   VARCHAR(60),
    numero   VARCHAR(10),
    signat   INTEGER,
    codarc   INTEGER,
    tiparc   CHAR(1),                   -- 'F': mail to the address came back (TD_ARC CODARC)
    usa_nf   CHAR(1) DEFAULT 'T',
    codpai   VARCHAR(10),               -- country (TD_PAI)
    codibg   INTEGER,                   -- IBGE city code, when it differs from the city's
    insmun   VARCHAR(20),
    oldcid   VARCHAR(7),                -- city code before the IBGE codes
    fil_ck   VARCHAR(3),                -- the checkout's own key of an address it registered
    ecf_ck   VARCHAR(3),
    cod_ck   INTEGER,
    codext   VARCHAR(20),
    nomrec   VARCHAR(60),               -- receiver's name
    nomcid   VARCHAR(60),               -- city name
    dddfax   VARCHAR(4),
    codddi   VARCHAR(4),
    filusu   VARCHAR(3),                -- user of the last change
    codusu   VARCHAR(6),
    dummy    CHAR(1),                   -- origin mark of the last change (CONSTANTE)
    CONSTRAINT pk_end PRIMARY KEY (filcli, codcli, filend, numend),
    CONSTRAINT fk_end_cli FOREIGN KEY (filcli, codcli) REFERENCES kv_cli (filcli, codcli)
);

-- Sales as the fiscal files copy them.
CREATE VIEW tv_ven_fis AS
SELECT ven.tiptro, ven.codfil, ven.sequen, ven.atu_em, ven.comsob, ven.codven, ven.vlrnot, ven.vlrliq, ven.tipnot,
       ven.filven, ven.filusu, ven.filpgt, ven.filcli, ven.numnot, ven.numecf, ven.flgtip, ven.flgest, ven.dathor,
       ven.codnat, ven.codser, ven.codusu, ven.codpgt, ven.codcli, ven.autent, ven.ufloja, ven.tribut, ven.financ,
       ven.emides, ven.consfi, ven.filpre, ven.codpre, ven.endfat, ven.endent, ven.endcob, ven.basubs, ven.substt,
       ven.codfin, ven.especi, ven.filent, ven.filgui, ven.vlrseg, ven.vlrfre, ven.tiptra, ven.sinal, ven.signat,
       ven.seqfat, ven.retido, ven.propgt, ven.pramed, ven.pesliq, ven.pesbru, ven.perent, ven.percom, ven.numvol,
       ven.numcon, ven.nroimp, ven.filtra, ven.filfat, ven.filcob, ven.descon, ven.datsai, ven.codtra, ven.codgui,
       ven.lanven, ven.marcas, ven.vincul, ven.codext, ven.codctr, ven.export, ven.redtot, ven.numdoc, ven.insest,
       ven.modnot, ven.ufnota, ven.icmfre, ven.alqfre, ven.cnt_ro, ven.outtax, ven.funrur, ven.datfis, ven.satser,
       ven.satcfe, ven.chavea
  FROM kv_ven ven;

-- Sale items with the number, series and time of their sale.
CREATE VIEW tv_ive_fis AS
SELECT ive.codfil, ive.sequen, ven.numnot, ven.codser, ive.numite, ive.codcor, ive.codmat, ive.codtam, ive.vlrmov,
       ive.tippro, ive.qtdmov, ive.lanest, ive.filmat, ive.sitkit, ive.sitmov, ive.numori, ive.iteori,
       ven.dathor AS ven_dathor, ive.redite, ive.dummy, ive.icmtip, ive.numext, ive.embori, ive.embqtd, ive.tax001,
       ive.tax002, ive.tip001, ive.vlr001, ive.vlr002, ive.comiss, ive.vincul, ive.export, ive.redvlr, ive.iteliq,
       ive.natfis, ive.basicm, ive.outras, ive.basint, ive.codcst, ive.vlrfre, ive.icmfre, ive.vlrseg, ive.icmseg,
       ive.outtax, ive.icmtax
  FROM kv_ive ive
  JOIN kv_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen;

-- Work tables: the rows of one database connection (SESSION_ID).
CREATE TABLE tw_ven_fis (
    session_id INTEGER NOT NULL,
    tiptro   VARCHAR(2),
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    atu_em   TIMESTAMP,
    comsob   NUMERIC(15,4),
    codven   VARCHAR(6),
    vlrnot   NUMERIC(15,4),
    vlrliq   NUMERIC(15,4),
    tipnot   VARCHAR(2),
    filven   VARCHAR(3),
    filusu   VARCHAR(3),
    filpgt   VARCHAR(3),
    filcli   VARCHAR(3),
    numnot   VARCHAR(10),
    numecf   VARCHAR(3),
    flgtip   INTEGER,
    flgest   CHAR(1),
    dathor   TIMESTAMP,
    codnat   INTEGER,
    codser   VARCHAR(5),
    codusu   VARCHAR(6),
    codpgt   VARCHAR(6),
    codcli   VARCHAR(6),
    autent   VARCHAR(60),
    ufloja   CHAR(2),
    tribut   CHAR(1),
    financ   CHAR(1),
    emides   CHAR(1),
    consfi   CHAR(1),
    filpre   VARCHAR(3),
    codpre   INTEGER,
    endfat   INTEGER,
    endent   INTEGER,
    endcob   INTEGER,
    basubs   NUMERIC(15,4),
    substt   NUMERIC(15,4),
    codfin   VARCHAR(6),
    especi   VARCHAR(20),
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
    codctr   VARCHAR(10),
    export   CHAR(1),
    redtot   NUMERIC(15,4),
    numdoc   VARCHAR(18),
    insest   VARCHAR(20),
    modnot   VARCHAR(2),
    ufnota   CHAR(2),
    icmfre   NUMERIC(15,4),
    alqfre   NUMERIC(15,4),
    cnt_ro   INTEGER,
    outtax   NUMERIC(15,4),
    funrur   NUMERIC(15,4),
    datfis   TIMESTAMP,
    satser   VARCHAR(20),
    satcfe   VARCHAR(20),
    chavea   VARCHAR(44)
);
CREATE INDEX ix_wven_fis ON tw_ven_fis (session_id, codfil, sequen);

CREATE TABLE tw_ive_fis (
    session_id INTEGER NOT NULL,
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    numnot   VARCHAR(10),
    codser   VARCHAR(5),
    numite   INTEGER NOT NULL,
    codcor   VARCHAR(5),
    codmat   VARCHAR(6),
    codtam   VARCHAR(5),
    vlrmov   NUMERIC(15,4),
    tippro   VARCHAR(2),
    qtdmov   NUMERIC(15,4),
    lanest   VARCHAR(10),
    filmat   VARCHAR(3),
    sitkit   CHAR(1),
    sitmov   CHAR(1),
    numori   VARCHAR(10),
    iteori   INTEGER,
    ven_dathor TIMESTAMP,
    redite   NUMERIC(15,4),
    dummy    CHAR(1),
    icmtip   VARCHAR(5),
    numext   VARCHAR(20),
    embori   VARCHAR(10),
    embqtd   NUMERIC(15,4),
    tax001   NUMERIC(15,4),
    tax002   NUMERIC(15,4),
    tip001   CHAR(1),
    vlr001   NUMERIC(15,4),
    vlr002   NUMERIC(15,4),
    comiss   NUMERIC(15,4),
    vincul   VARCHAR(10),
    export   CHAR(1),
    redvlr   NUMERIC(15,4),
    iteliq   NUMERIC(15,4),
    natfis   VARCHAR(6),
    basicm   NUMERIC(15,4),
    outras   NUMERIC(15,4),
    basint   NUMERIC(15,4),
    codcst   VARCHAR(3),
    vlrfre   NUMERIC(15,4),
    icmfre   NUMERIC(15,4),
    vlrseg   NUMERIC(15,4),
    icmseg   NUMERIC(15,4),
    outtax   NUMERIC(15,4),
    icmtax   NUMERIC(15,4)
);
CREATE INDEX ix_wive_fis ON tw_ive_fis (session_id, codfil, sequen);

-- Purchase and freight documents (ORIGEM 'C' or 'F').
CREATE TABLE tw_com_fis (
    session_id INTEGER NOT NULL,
    origem   CHAR(1),
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    codser   VARCHAR(5),
    subser   VARCHAR(5),
    numnot   VARCHAR(10),
    datent   TIMESTAMP,
    datope   TIMESTAMP,
    flgest   CHAR(1),
    filfor   VARCHAR(3),
    codfor   VARCHAR(6),
    tippar   CHAR(1),
    nature   VARCHAR(6),
    modnot   VARCHAR(2),
    ufnota   CHAR(2),
    numdoc   VARCHAR(18),
    insest   VARCHAR(20),
    vlrnot   NUMERIC(15,4),
    basicm   NUMERIC(15,4),
    vlricm   NUMERIC(15,4),
    pericm   NUMERIC(15,4),
    basubs   NUMERIC(15,4),
    icmsub   NUMERIC(15,4),
    vlrfre   NUMERIC(15,4),
    vlrret   NUMERIC(15,4),
    vlripi   NUMERIC(15,4),
    outdes   NUMERIC(15,4)
);
CREATE INDEX ix_wcom_fis ON tw_com_fis (session_id, codfil, sequen);

-- Purchase items, with the differential-rate figures in place of the normal ones.
CREATE TABLE tw_ico_fis (
    session_id INTEGER NOT NULL,
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    numite   INTEGER NOT NULL,
    filmat   VARCHAR(3),
    codmat   VARCHAR(6),
    codcor   VARCHAR(5),
    codtam   VARCHAR(5),
    qtdmov   NUMERIC(15,4),
    vlrmov   NUMERIC(15,4),
    vlrdes   NUMERIC(15,4),
    vlripi   NUMERIC(15,4),
    ipiite   NUMERIC(15,4),
    tipite   CHAR(1),
    icmtip   CHAR(1),
    outicm   NUMERIC(15,4),
    icmite   NUMERIC(15,4),
    basicm   NUMERIC(15,4),
    vlricm   NUMERIC(15,4),
    mvacom   NUMERIC(15,4),
    codcst   VARCHAR(3),
    icmven   NUMERIC(15,4),
    nature   VARCHAR(6),
    modnot   VARCHAR(2)
);
CREATE INDEX ix_wico_fis ON tw_ico_fis (session_id, codfil, sequen);

-- The period and inventory of the file.
CREATE TABLE tw_inv_fis (
    session_id INTEGER NOT NULL,
    codfil   VARCHAR(3) NOT NULL,
    datini   TIMESTAMP,
    datfim   TIMESTAMP,
    datinv   TIMESTAMP,
    tem_precom CHAR(1),
    tem_cusrep CHAR(1)
);
CREATE INDEX ix_winv_fis ON tw_inv_fis (session_id);

-- The products of record 75.
CREATE TABLE tw_fis_75 (
    session_id INTEGER NOT NULL,
    codfil   VARCHAR(3) NOT NULL,
    dataok   TIMESTAMP,
    filmat   VARCHAR(3),
    codmat   VARCHAR(6),
    codcor   VARCHAR(5),
    codtam   VARCHAR(5),
    codigo   VARCHAR(14),
    unidad   VARCHAR(6),
    peripi   NUMERIC(15,4),
    pericm   NUMERIC(15,4),
    tippro   VARCHAR(2),
    bassub   NUMERIC(17,4)
);
CREATE INDEX ix_wfis_75 ON tw_fis_75 (session_id, codigo);

-- Substitution-tax restitution: the stock of each cell taxed by substitution, and the entry items
-- that GeraDocEntradaInvRestituicao finds for it.
CREATE TABLE tw_inv_fis_pro_sub (
    session_id INTEGER NOT NULL,
    codfil   VARCHAR(3) NOT NULL,
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    datinv   TIMESTAMP,
    qtdsal   NUMERIC(15,4)
);
CREATE INDEX ix_winv_fis_pro_sub ON tw_inv_fis_pro_sub (session_id);

CREATE TABLE tw_inv_fis_ico_sub (
    session_id INTEGER NOT NULL,
    codfil   VARCHAR(3) NOT NULL,
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    filico   VARCHAR(3),                -- the purchase item
    seqico   VARCHAR(10),
    numico   INTEGER,
    datent   TIMESTAMP,
    qtdent   NUMERIC(15,4),
    vlrunt   NUMERIC(15,4),
    basubs   NUMERIC(15,4),             -- substitution-tax base and tax of those units
    icmsub   NUMERIC(15,4),
    icmpro   NUMERIC(15,4)              -- own-operation ICMS of those units
);
CREATE INDEX ix_winv_fis_ico_sub ON tw_inv_fis_ico_sub (session_id);

GRANT SELECT, INSERT, UPDATE, DELETE ON tw_ven_fis, tw_ive_fis, tw_com_fis, tw_ico_fis, tw_inv_fis, tw_fis_75,
    tw_inv_fis_pro_sub, tw_inv_fis_ico_sub TO PUBLIC;

-- Field helpers of the record views: a number as digits with implied decimals, truncated and
-- zero-padded (cut on the left when too long); a text padded with spaces and cut to its width.
CREATE FUNCTION fis_num(valor numeric, largura integer, decimais integer DEFAULT 0)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
SELECT pg_catalog.right(pg_catalog.lpad(pg_catalog.trunc(abs(coalesce(valor, 0)) * pg_catalog.power(10::numeric, decimais))::bigint::text,
                                        largura, '0'), largura)
$$;

-- The digits of a text, the last ones kept, zero-padded.
CREATE FUNCTION fis_dig(valor text, largura integer)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
SELECT pg_catalog.right(pg_catalog.lpad(pg_catalog.regexp_replace(coalesce(valor, ''), '[^0-9]', '', 'g'), largura, '0'),
                        largura)
$$;

CREATE FUNCTION fis_txt(valor text, largura integer)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$ SELECT pg_catalog.rpad(coalesce(valor, ''), largura, ' ') $$;

-- Product code of the fiscal files: FILMAT, the cell's SEQUEN with spaces as zeros padded with zeros to 10, a space.
CREATE FUNCTION fis_codigo(pfilmat varchar, psequen varchar)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
SELECT fis_txt(pfilmat, 3) || pg_catalog.rpad(pg_catalog.replace(coalesce(psequen, ''), ' ', '0'), 10, '0') || ' '
$$;

-- The current connection's rows.
CREATE VIEW tv_fis_sessao AS SELECT userenv('SESSIONID') AS session_id;

-- Record 50 of the sales (models 01 and 55): one line per document, CFOP and rate.
CREATE VIEW tv_fis_50v AS
SELECT ven.codfil, trunc(ven.dathor) AS dataok,
       '50' || fis_txt(ven.numdoc, 14) || fis_txt(coalesce(ven.insest, 'ISENTO'), 14) || to_char(ven.dathor, 'YYYYMMDD')
       || fis_txt(ven.ufnota, 2) || fis_txt(ven.modnot, 2) || fis_txt(ven.codser, 3)
       || fis_dig(ven.numnot, 6) || fis_txt(ive.natfis, 4) || 'P'
       || fis_num(sum(ive.vlrmov), 13, 2) || fis_num(sum(ive.basicm), 13, 2)
       || fis_num(sum(coalesce(ive.basicm, 0) * coalesce(ive.tax001, 0) / 100), 13, 2)
       || fis_num(sum(CASE WHEN ive.icmtip IN ('1', '2') THEN ive.vlrmov ELSE 0 END), 13, 2)
       || fis_num(sum(ive.outras), 13, 2) || fis_num(ive.tax001, 4, 2)
       || CASE WHEN ven.flgest = 'C' THEN 'S' ELSE 'N' END AS linha
  FROM tw_ven_fis ven
  JOIN tw_ive_fis ive ON ive.session_id = ven.session_id AND ive.codfil = ven.codfil AND ive.sequen = ven.sequen
 WHERE ven.session_id = userenv('SESSIONID') AND ven.modnot IN ('01', '55')
 GROUP BY ven.codfil, ven.sequen, ven.dathor, ven.numdoc, ven.insest, ven.ufnota, ven.modnot, ven.codser, ven.numnot,
          ven.flgest, ive.natfis, ive.tax001;

-- Record 53 of the sales: documents with substitution tax.
CREATE VIEW tv_fis_53v AS
SELECT ven.codfil, trunc(ven.dathor) AS dataok,
       '53' || fis_txt(ven.numdoc, 14) || fis_txt(coalesce(ven.insest, 'ISENTO'), 14) || to_char(ven.dathor, 'YYYYMMDD')
       || fis_txt(ven.ufnota, 2) || fis_txt(ven.modnot, 2) || fis_txt(ven.codser, 3)
       || fis_dig(ven.numnot, 6)
       || fis_txt((SELECT min(ive.natfis) FROM tw_ive_fis ive
                    WHERE ive.session_id = ven.session_id AND ive.codfil = ven.codfil AND ive.sequen = ven.sequen), 4)
       || 'P' || fis_num(ven.basubs, 13, 2) || fis_num(ven.substt, 13, 2) || fis_num(ven.outtax, 13, 2)
       || CASE WHEN ven.flgest = 'C' THEN 'S' ELSE 'N' END || ' ' || fis_txt(NULL, 29) AS linha
  FROM tw_ven_fis ven
 WHERE ven.session_id = userenv('SESSIONID') AND ven.modnot IN ('01', '55') AND coalesce(ven.substt, 0) > 0;

-- Record 54 of the sales: one line per item of the documents of record 50.
CREATE VIEW tv_fis_54v AS
SELECT ven.codfil, trunc(ven.dathor) AS dataok,
       '54' || fis_txt(ven.numdoc, 14) || fis_txt(ven.modnot, 2) || fis_txt(ven.codser, 3)
       || fis_dig(ven.numnot, 6) || fis_txt(ive.natfis, 4) || fis_txt(ive.codcst, 3)
       || fis_num(ive.numite, 3) || fis_codigo(gra.filmat, gra.sequen) || fis_num(ive.qtdmov, 11, 3)
       || fis_num(ive.vlrmov, 12, 2) || fis_num(0, 12, 2) || fis_num(ive.basicm, 12, 2) || fis_num(0, 12, 2)
       || fis_num(coalesce(ive.vlrmov, 0) * coalesce(ive.tax002, 0) / 100, 12, 2) || fis_num(ive.tax001, 4, 2) AS linha
  FROM tw_ven_fis ven
  JOIN tw_ive_fis ive ON ive.session_id = ven.session_id AND ive.codfil = ven.codfil AND ive.sequen = ven.sequen
  JOIN kv_gra gra ON gra.filmat = ive.filmat AND gra.codmat = ive.codmat AND gra.codcor = ive.codcor
                 AND gra.codtam = ive.codtam
 WHERE ven.session_id = userenv('SESSIONID') AND ven.modnot IN ('01', '55');

-- Record 61: consumer notes (model 02) per day, series and rate.
CREATE VIEW tv_fis_61v AS
SELECT ven.codfil, trunc(ven.dathor) AS dataok,
       '61' || fis_txt(NULL, 14) || fis_txt(NULL, 14) || to_char(trunc(ven.dathor), 'YYYYMMDD') || '02'
       || fis_txt(ven.codser, 3) || '  '
       || fis_dig(min(ven.numnot), 6) || fis_dig(max(ven.numnot), 6)
       || fis_num(sum(ive.vlrmov), 13, 2) || fis_num(sum(ive.basicm), 13, 2)
       || fis_num(sum(coalesce(ive.basicm, 0) * coalesce(ive.tax001, 0) / 100), 12, 2)
       || fis_num(sum(CASE WHEN ive.icmtip IN ('1', '2') THEN ive.vlrmov ELSE 0 END), 13, 2)
       || fis_num(sum(ive.outras), 13, 2) || fis_num(ive.tax001, 4, 2) || ' ' AS linha
  FROM tw_ven_fis ven
  JOIN tw_ive_fis ive ON ive.session_id = ven.session_id AND ive.codfil = ven.codfil AND ive.sequen = ven.sequen
 WHERE ven.session_id = userenv('SESSIONID') AND ven.modnot = '02' AND coalesce(ven.flgest, ' ') <> 'C'
 GROUP BY ven.codfil, trunc(ven.dathor), ven.codser, ive.tax001;

-- Record 61R: consumer notes per month, product and rate.
CREATE VIEW tv_fis_61rv AS
SELECT ven.codfil, trunc(min(ven.dathor)) AS dataok,
       '61R' || to_char(ven.dathor, 'MMYYYY') || fis_codigo(gra.filmat, gra.sequen) || fis_num(sum(ive.qtdmov), 13, 3)
       || fis_num(sum(ive.vlrmov), 16, 2) || fis_num(sum(ive.basicm), 16, 2) || fis_num(ive.tax001, 4, 2)
       || fis_txt(NULL, 54) AS linha
  FROM tw_ven_fis ven
  JOIN tw_ive_fis ive ON ive.session_id = ven.session_id AND ive.codfil = ven.codfil AND ive.sequen = ven.sequen
  JOIN kv_gra gra ON gra.filmat = ive.filmat AND gra.codmat = ive.codmat AND gra.codcor = ive.codcor
                 AND gra.codtam = ive.codtam
 WHERE ven.session_id = userenv('SESSIONID') AND ven.modnot = '02' AND coalesce(ven.flgest, ' ') <> 'C'
 GROUP BY ven.codfil, to_char(ven.dathor, 'MMYYYY'), gra.filmat, gra.sequen, ive.tax001;

-- Record 50 of the purchases and freight documents.
CREATE VIEW tv_fis_50c AS
SELECT com.codfil, trunc(com.datope) AS dataok,
       '50' || fis_txt(com.numdoc, 14) || fis_txt(com.insest, 14) || to_char(com.datope, 'YYYYMMDD')
       || fis_txt(com.ufnota, 2) || fis_txt(com.modnot, 2) || fis_txt(com.codser, 3)
       || fis_dig(com.numnot, 6) || fis_txt(com.nature, 4) || 'T'
       || fis_num(com.vlrnot, 13, 2) || fis_num(com.basicm, 13, 2) || fis_num(com.vlricm, 13, 2)
       || fis_num(0, 13, 2) || fis_num(greatest(coalesce(com.vlrnot, 0) - coalesce(com.basicm, 0), 0), 13, 2)
       || fis_num(com.pericm, 4, 2) || CASE WHEN com.flgest = 'D' THEN 'S' ELSE 'N' END AS linha
  FROM tw_com_fis com
 WHERE com.session_id = userenv('SESSIONID') AND com.origem = 'C';

CREATE VIEW tv_fis_53c AS
SELECT com.codfil, trunc(com.datope) AS dataok,
       '53' || fis_txt(com.numdoc, 14) || fis_txt(com.insest, 14) || to_char(com.datope, 'YYYYMMDD')
       || fis_txt(com.ufnota, 2) || fis_txt(com.modnot, 2) || fis_txt(com.codser, 3)
       || fis_dig(com.numnot, 6) || fis_txt(com.nature, 4) || 'T'
       || fis_num(com.basubs, 13, 2) || fis_num(com.icmsub, 13, 2) || fis_num(com.outdes, 13, 2)
       || CASE WHEN com.flgest = 'D' THEN 'S' ELSE 'N' END || ' ' || fis_txt(NULL, 29) AS linha
  FROM tw_com_fis com
 WHERE com.session_id = userenv('SESSIONID') AND com.origem = 'C' AND coalesce(com.icmsub, 0) > 0;

CREATE VIEW tv_fis_54c AS
SELECT com.codfil, trunc(com.datope) AS dataok,
       '54' || fis_txt(com.numdoc, 14) || fis_txt(com.modnot, 2) || fis_txt(com.codser, 3)
       || fis_dig(com.numnot, 6) || fis_txt(ico.nature, 4) || fis_txt(ico.codcst, 3)
       || fis_num(ico.numite, 3) || fis_codigo(gra.filmat, gra.sequen) || fis_num(ico.qtdmov, 11, 3)
       || fis_num(ico.vlrmov, 12, 2) || fis_num(ico.vlrdes, 12, 2) || fis_num(ico.basicm, 12, 2)
       || fis_num(ico.outicm, 12, 2) || fis_num(ico.vlripi, 12, 2) || fis_num(ico.icmite, 4, 2) AS linha
  FROM tw_com_fis com
  JOIN tw_ico_fis ico ON ico.session_id = com.session_id AND ico.codfil = com.codfil AND ico.sequen = com.sequen
  JOIN kv_gra gra ON gra.filmat = ico.filmat AND gra.codmat = ico.codmat AND gra.codcor = ico.codcor
                 AND gra.codtam = ico.codtam
 WHERE com.session_id = userenv('SESSIONID');

-- Record 70: freight documents.
CREATE VIEW tv_fis_70c AS
SELECT com.codfil, trunc(com.datope) AS dataok,
       '70' || fis_txt(com.numdoc, 14) || fis_txt(com.insest, 14) || to_char(com.datope, 'YYYYMMDD')
       || fis_txt(com.ufnota, 2) || fis_txt(com.modnot, 2) || fis_txt(com.codser, 1) || fis_txt(com.subser, 2)
       || fis_dig(com.numnot, 6) || fis_txt(com.nature, 4)
       || fis_num(com.vlrnot, 13, 2) || fis_num(com.basicm, 14, 2) || fis_num(com.vlricm, 14, 2)
       || fis_num(0, 14, 2) || fis_num(greatest(coalesce(com.vlrnot, 0) - coalesce(com.basicm, 0), 0), 14, 2)
       || '1' || CASE WHEN com.flgest = 'D' THEN 'S' ELSE 'N' END AS linha
  FROM tw_com_fis com
 WHERE com.session_id = userenv('SESSIONID') AND com.origem = 'F';

-- Record 74: the stock of the inventory date, valued at the fiscal (TV_FIS_GER_74) or managerial
-- (TV_FIS_74) average cost.
CREATE VIEW tv_fis_74 AS
SELECT sal.codfil, trunc(inv.datinv) AS dataok,
       '74' || to_char(inv.datinv, 'YYYYMMDD') || fis_codigo(gra.filmat, gra.sequen)
       || fis_num(customedio(sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, 1, inv.datinv), 13, 3)
       || fis_num(customedio(sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, 5, inv.datinv), 13, 2)
       || '1' || fis_dig(fil.cgcfil, 14) || fis_txt(fil.ie_fil, 14) || fis_txt(fil.ufloja, 2)
       || fis_txt(NULL, 45) AS linha
  FROM tw_inv_fis inv
  JOIN td_fil fil ON fil.codfil = inv.codfil
  JOIN kv_sal sal ON sal.codfil = inv.codfil AND sal.codmul = 0
  JOIN kv_gra gra ON gra.filmat = sal.filmat AND gra.codmat = sal.codmat AND gra.codcor = sal.codcor
                 AND gra.codtam = sal.codtam
 WHERE inv.session_id = userenv('SESSIONID')
   AND customedio(sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, 1, inv.datinv) > 0;

CREATE VIEW tv_fis_ger_74 AS
SELECT sal.codfil, trunc(inv.datinv) AS dataok,
       '74' || to_char(inv.datinv, 'YYYYMMDD') || fis_codigo(gra.filmat, gra.sequen)
       || fis_num(customedio(sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, 1, inv.datinv), 13, 3)
       || fis_num(customedio(sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, 3, inv.datinv), 13, 2)
       || '1' || fis_dig(fil.cgcfil, 14) || fis_txt(fil.ie_fil, 14) || fis_txt(fil.ufloja, 2)
       || fis_txt(NULL, 45) AS linha
  FROM tw_inv_fis inv
  JOIN td_fil fil ON fil.codfil = inv.codfil
  JOIN kv_sal sal ON sal.codfil = inv.codfil AND sal.codmul = 0
  JOIN kv_gra gra ON gra.filmat = sal.filmat AND gra.codmat = sal.codmat AND gra.codcor = sal.codcor
                 AND gra.codtam = sal.codtam
 WHERE inv.session_id = userenv('SESSIONID')
   AND customedio(sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, 1, inv.datinv) > 0;

-- Record 75: one line per product code of the file.
CREATE VIEW tv_fis_75 AS
SELECT f.codfil, max(f.dataok) AS dataok,
       '75' || to_char(inv.datini, 'YYYYMMDD') || to_char(inv.datfim, 'YYYYMMDD') || fis_txt(f.codigo, 14)
       || fis_txt(max(gra.codfis), 8) || fis_txt(max(pro.desmat), 53) || fis_txt(max(f.unidad), 6)
       || fis_num(max(f.peripi), 5, 2) || fis_num(max(f.pericm), 4, 2) || fis_num(0, 5, 2)
       || fis_num(sum(f.bassub), 13) AS linha
  FROM tw_fis_75 f
  JOIN tw_inv_fis inv ON inv.session_id = f.session_id AND inv.codfil = f.codfil
  LEFT JOIN kv_gra gra ON gra.filmat = f.filmat AND gra.codmat = f.codmat AND gra.codcor = f.codcor
                      AND gra.codtam = f.codtam
  LEFT JOIN kv_pro pro ON pro.filmat = f.filmat AND pro.codmat = f.codmat
 WHERE f.session_id = userenv('SESSIONID')
 GROUP BY f.codfil, f.codigo, inv.datini, inv.datfim;

-- Record 88STES: the substitution-tax stock of the restitution, per cell; dated in the file's period.
CREATE VIEW tv_88stes AS
SELECT sub.codfil, trunc(inv.datini) AS dataok,
       '88STES' || fis_dig(fil.cgcfil, 14) || to_char(sub.datinv, 'YYYYMMDD')
       || fis_codigo(gra.filmat, gra.sequen) || fis_num(sub.qtdsal, 13, 3)
       || fis_num((SELECT sum(ico.icmsub) FROM tw_inv_fis_ico_sub ico
                    WHERE ico.session_id = sub.session_id AND ico.codfil = sub.codfil AND ico.filmat = sub.filmat
                      AND ico.codmat = sub.codmat AND ico.codcor = sub.codcor AND ico.codtam = sub.codtam), 12, 2)
       || fis_num((SELECT sum(ico.icmpro) FROM tw_inv_fis_ico_sub ico
                    WHERE ico.session_id = sub.session_id AND ico.codfil = sub.codfil AND ico.filmat = sub.filmat
                      AND ico.codmat = sub.codmat AND ico.codcor = sub.codcor AND ico.codtam = sub.codtam), 12, 2)
       || fis_txt(NULL, 47) AS linha
  FROM tw_inv_fis_pro_sub sub
  JOIN tw_inv_fis inv ON inv.session_id = sub.session_id AND inv.codfil = sub.codfil
  JOIN td_fil fil ON fil.codfil = sub.codfil
  JOIN kv_gra gra ON gra.filmat = sub.filmat AND gra.codmat = sub.codmat AND gra.codcor = sub.codcor
                 AND gra.codtam = sub.codtam
 WHERE sub.session_id = userenv('SESSIONID');

-- Record 88STITNF: the entry items that make up that stock.
CREATE VIEW tv_88stitnf AS
SELECT ico.codfil, trunc(inv.datini) AS dataok,
       '88STITNF' || fis_dig(cli.numdoc, 14)
       || fis_txt(coalesce(com.modnot, '01'), 2) || fis_txt(com.codser, 3) || fis_dig(com.numnot, 9)
       || fis_txt(cmi.codcfo, 4) || fis_txt(cmi.codcst, 3) || fis_num(ico.numico, 3) || to_char(ico.datent, 'YYYYMMDD')
       || fis_codigo(gra.filmat, gra.sequen) || fis_num(ico.qtdent, 11, 3) || fis_num(ico.qtdent * ico.vlrunt, 12, 2)
       || fis_num(ico.basubs, 12, 2) || fis_num(ico.icmsub, 12, 2) || fis_num(ico.icmpro, 12, 2)
       || '  ' AS linha
  FROM tw_inv_fis_ico_sub ico
  JOIN tw_inv_fis inv ON inv.session_id = ico.session_id AND inv.codfil = ico.codfil
  JOIN kv_com com ON com.codfil = ico.filico AND com.sequen = ico.seqico
  JOIN kv_ico cmi ON cmi.codfil = ico.filico AND cmi.sequen = ico.seqico AND cmi.numite = ico.numico
  LEFT JOIN kv_cli cli ON cli.filcli = com.filfor AND cli.codcli = com.codfor
  JOIN kv_gra gra ON gra.filmat = ico.filmat AND gra.codmat = ico.codmat AND gra.codcor = ico.codcor
                 AND gra.codtam = ico.codtam
 WHERE ico.session_id = userenv('SESSIONID');

GRANT SELECT ON tv_ven_fis, tv_ive_fis, tv_fis_50v, tv_fis_53v, tv_fis_54v, tv_fis_61v, tv_fis_61rv, tv_fis_50c,
    tv_fis_53c, tv_fis_54c, tv_fis_70c, tv_fis_74, tv_fis_ger_74, tv_fis_75, tv_88stes, tv_88stitnf TO PUBLIC;

-- Direction of a sale, stored in KV_VEN.TIPTRO: the stored "+", "-" or "A" as it is; else "-" for a return
-- or entry nature (TIPNAT 'D' or 'I'), "+" otherwise; NULL for a sale that does not exist.
CREATE FUNCTION tipovenda(pcodfil varchar, psequen varchar)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
SELECT CASE WHEN ven.tiptro IN ('+', '-', 'A') THEN ven.tiptro
            WHEN nat.tipnat IN ('D', 'I') THEN '-'
            ELSE '+' END
  FROM kv_ven ven
  LEFT JOIN td_nat nat ON nat.codtab = ven.codnat
 WHERE ven.codfil = pcodfil AND ven.sequen = psequen
$$;

-- Marks the average cost of a stock row as computed; the cost itself follows from the movements
-- (CustoMedio). Returns the rows marked.
CREATE FUNCTION calculacustomedio(pcodfil varchar, pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar)
RETURNS integer
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    n integer;
BEGIN
    UPDATE kv_sal SET atu_cm = 'T'
     WHERE codfil = pcodfil AND filmat = pfilmat AND codmat = pcodmat AND codcor = pcodcor AND codtam = pcodtam;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

-- For each restitution cell of the current connection, the latest purchase entries of the cell up to
-- the inventory date, newest first, until they cover its quantity; the tax figures are those of the
-- covered units.
CREATE FUNCTION geradocentradainvrestituicao()
RETURNS integer
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    sessao integer := userenv('SESSIONID');
    sub record;
    ent record;
    falta numeric;
    qtd numeric;
    n integer := 0;
BEGIN
    DELETE FROM tw_inv_fis_ico_sub WHERE session_id = sessao;
    FOR sub IN SELECT * FROM tw_inv_fis_pro_sub WHERE session_id = sessao LOOP
        falta := sub.qtdsal;
        FOR ent IN
            SELECT ico.codfil, ico.sequen, ico.numite, coalesce(com.datope, com.datent) AS datent, ico.qtdmov,
                   ico.vlrmov, ico.outicm, ico.icmite
              FROM kv_ico ico
              JOIN kv_com com ON com.codfil = ico.codfil AND com.sequen = ico.sequen
             WHERE com.codfil = sub.codfil AND coalesce(com.flgest, ' ') <> 'D'
               AND ico.filmat = sub.filmat AND ico.codmat = sub.codmat AND ico.codcor = sub.codcor
               AND ico.codtam = sub.codtam AND coalesce(ico.qtdmov, 0) > 0
               AND coalesce(com.datope, com.datent) < date_trunc('day', sub.datinv) + interval '1 day'
             ORDER BY coalesce(com.datope, com.datent) DESC, ico.sequen DESC, ico.numite DESC
        LOOP
            EXIT WHEN falta <= 0;
            qtd := least(falta, ent.qtdmov);
            INSERT INTO tw_inv_fis_ico_sub (session_id, codfil, filmat, codmat, codcor, codtam, filico, seqico, numico,
                                            datent, qtdent, vlrunt, basubs, icmsub, icmpro)
            VALUES (sessao, sub.codfil, sub.filmat, sub.codmat, sub.codcor, sub.codtam, ent.codfil, ent.sequen,
                    ent.numite, ent.datent, qtd, round(coalesce(ent.vlrmov, 0) / ent.qtdmov, 4),
                    round(coalesce(ent.outicm, 0) * qtd / ent.qtdmov, 2),
                    round(greatest(coalesce(ent.outicm, 0) - coalesce(ent.vlrmov, 0), 0) * coalesce(ent.icmite, 0)
                          / 100 * qtd / ent.qtdmov, 2),
                    round(coalesce(ent.vlrmov, 0) * coalesce(ent.icmite, 0) / 100 * qtd / ent.qtdmov, 2));
            falta := falta - qtd;
            n := n + 1;
        END LOOP;
    END LOOP;
    RETURN n;
END
$$;
