-- What the back-office query catalogue of the middleware store reads beyond the other areas: change control
-- KV_ATU, deleted keys KV_DEL, holidays KV_FER, exchange rates KV_CAM, accounts by setting TD_CTA, sale
-- channels TD_OMI, fiscal observations TD_OBS, code templates KV_GAB, additional services per product KV_SAD,
-- bar-code uses TD_EAN; the development routines LeParametroBoo, DataEntradaSimples, CaracteristicasProduto,
-- AgregaTxt, and the forms of FormataLocalizacao, ValoresProduto and CustoMedio the catalogue calls.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Last change of each area the checkout loads whole (DESATU 'CONFIGURACAO', ...).
CREATE TABLE kv_atu (
    desatu   VARCHAR(30) NOT NULL,
    atu_em   TIMESTAMP,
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
    CONSTRAINT pk_dean PRIMARY KEY (codtab)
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
LANGUAGE sql IMMUTABLE AS $$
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
