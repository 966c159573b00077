-- Purchase simulation: the supplier records of the products, the simulated purchase prices, the taxes such
-- a purchase carries into the purchasing branch, and the queue of changes that make those taxes stale.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Changes waiting for the update of the supplier taxes: origin and the changed record's fixed-width key.
CREATE TABLE IF NOT EXISTS tm_ifc (
    origem   VARCHAR(4) NOT NULL,
    regist   VARCHAR(60),                    -- not read for "CFG"
    flgest   CHAR(1) DEFAULT 'N' NOT NULL,   -- 'N' pending, 'P' taken by a run
    userid   INTEGER,                        -- session of the run that took it
    CONSTRAINT ck_ifc_flgest CHECK (flgest IN ('N', 'P'))
);
CREATE INDEX IF NOT EXISTS ix_tm_ifc_flgest ON tm_ifc (flgest, userid);

-- Supplier records of a product.
CREATE TABLE IF NOT EXISTS kv_ifo (
    codfil            VARCHAR(3) NOT NULL,
    sequen            VARCHAR(10) NOT NULL,
    filmat            VARCHAR(3) NOT NULL,
    codmat            VARCHAR(6) NOT NULL,
    filfor            VARCHAR(3) NOT NULL,
    codfor            VARCHAR(6) NOT NULL,
    uf_ori            CHAR(2) NOT NULL,
    flgsub            CHAR(1),
    icmtip            CHAR(1),                -- "0" taxed ... "4" state-exempt
    peripi            NUMERIC(15,4),
    pericm_int_orig   NUMERIC(15,4),
    pericm_int_dest   NUMERIC(15,4),
    pericm_for_dest   NUMERIC(15,4),
    redicm            NUMERIC(15,4),
    flgred_icm_p_st   CHAR(1),
    permva            NUMERIC(15,4),
    oripro            INTEGER,
    CONSTRAINT pk_ifo PRIMARY KEY (codfil, sequen),
    CONSTRAINT ak_ifo_fornecedor UNIQUE (filmat, codmat, filfor, codfor, uf_ori)
);

-- Simulated purchase prices per grade cell and supplier.
CREATE TABLE IF NOT EXISTS kv_pxf (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   INTEGER NOT NULL,
    codtam   INTEGER NOT NULL,
    filfor   VARCHAR(3) NOT NULL,
    codfor   VARCHAR(6) NOT NULL,
    tipfor   CHAR(1) DEFAULT 'F' NOT NULL,
    presim   NUMERIC(15,4),
    dacsim   NUMERIC(15,4),            -- discount (negative) or surcharge percentage
    fresim   NUMERIC(15,4),
    CONSTRAINT pk_pxf PRIMARY KEY (filmat, codmat, codcor, codtam, filfor, codfor, tipfor)
);

-- Taxes of a simulated purchase per grade cell, supplier, supplier state and purchasing branch.
CREATE TABLE IF NOT EXISTS kv_ifc (
    filmat     VARCHAR(3) NOT NULL,
    codmat     VARCHAR(6) NOT NULL,
    codcor     INTEGER NOT NULL,
    codtam     INTEGER NOT NULL,
    filfor     VARCHAR(3) NOT NULL,
    codfor     VARCHAR(6) NOT NULL,
    uf_ori     CHAR(2) NOT NULL,
    filcmp     VARCHAR(3) NOT NULL,
    outtax     NUMERIC(15,4) DEFAULT 0,
    vlrfre     NUMERIC(15,4) DEFAULT 0,
    vlrseg     NUMERIC(15,4) DEFAULT 0,
    basipi     NUMERIC(15,4) DEFAULT 0,
    vlripi     NUMERIC(15,4) DEFAULT 0,
    vlripifre  NUMERIC(15,4) DEFAULT 0,
    redicm     NUMERIC(15,4) DEFAULT 0,
    basicm     NUMERIC(15,4) DEFAULT 0,
    pericm     NUMERIC(15,4) DEFAULT 0,
    vlricm     NUMERIC(15,4) DEFAULT 0,
    bas_st     NUMERIC(15,4) DEFAULT 0,
    vlr_st     NUMERIC(15,4) DEFAULT 0,
    desrat     NUMERIC(15,4) DEFAULT 0,
    lucmva     NUMERIC(15,4) DEFAULT 0,
    CONSTRAINT pk_ifc PRIMARY KEY (filmat, codmat, codcor, codtam, filfor, codfor, uf_ori, filcmp)
);

