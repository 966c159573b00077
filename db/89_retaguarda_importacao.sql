-- Import declarations (DI) of the import notes: the declaration, its additions, the goods lines of each
-- addition and the transported volumes. Rows come from the import notes; no demo rows.

-- The declaration. TIPDOC "0" DI, "1" simplified DI; VIATRA and INTERM the codes of the route and the
-- intermediation; TIPFRE the freight mode's code as a number; FLGCAD "I" incomplete, "C" complete.
-- FILLOI, SEQLOI: the import file the declaration came in.
CREATE TABLE kv_oip (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    docimp   VARCHAR(20),
    tipdoc   VARCHAR(2),
    datinc   TIMESTAMP,
    atu_em   TIMESTAMP,
    datope   TIMESTAMP,
    locdes   VARCHAR(60),
    uf_des   VARCHAR(2),
    datdes   TIMESTAMP,
    viatra   INTEGER,
    vlrafr   NUMERIC(15,2),
    interm   INTEGER,
    filloi   VARCHAR(3),
    seqloi   VARCHAR(10),
    filtra   VARCHAR(3),
    codtra   VARCHAR(6),
    destra   VARCHAR(60),
    vlradu   NUMERIC(15,2),
    pesliq   NUMERIC(15,3),
    pesbru   NUMERIC(15,3),
    tipfre   INTEGER,
    flgemi   CHAR(1),
    flgcad   CHAR(1),
    dolseg   NUMERIC(15,4),
    dolfre   NUMERIC(15,4),
    dolfis   NUMERIC(15,4),
    dolfor   NUMERIC(15,4),
    da_tri   NUMERIC(15,2),
    da_out   NUMERIC(15,2),
    CONSTRAINT pk_oip PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_oip_loi ON kv_oip (filloi, seqloi);

-- An addition of a declaration (one NCM, supplier and manufacturer); VLRDES is the surcharge less the
-- discount, NUMDRA the drawback act.
CREATE TABLE kv_adi (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    numite   INTEGER NOT NULL,
    seqite   INTEGER,
    vlrdes   NUMERIC(15,2),
    numdra   BIGINT,
    codncm   VARCHAR(10),
    vlrfre   NUMERIC(15,2),
    vlrseg   NUMERIC(15,2),
    filfor   VARCHAR(3),
    codfor   VARCHAR(6),
    desfor   VARCHAR(60),
    filfab   VARCHAR(3),
    codfab   VARCHAR(6),
    desfab   VARCHAR(60),
    CONSTRAINT pk_adi PRIMARY KEY (codfil, sequen, numite)
);

-- A goods line of an addition (NUMITE), with the grade cell it was received as.
CREATE TABLE kv_mer (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    numite   INTEGER NOT NULL,
    seqmer   INTEGER NOT NULL,
    desmer   VARCHAR(120),
    qtdmov   NUMERIC(15,4),
    unidad   VARCHAR(6),
    vlruni   NUMERIC(15,4),
    filmat   VARCHAR(3),
    codmat   VARCHAR(6),
    codcor   INTEGER,
    codtam   INTEGER,
    qtdori   NUMERIC(15,4),
    vlrant   NUMERIC(15,2),
    pesliq   NUMERIC(15,3),
    CONSTRAINT pk_mer PRIMARY KEY (codfil, sequen, numite, seqmer)
);

-- Transported volumes; FILOIP, SEQOIP the declaration they belong to.
CREATE TABLE kv_vot (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    qtdvol   BIGINT,
    especi   VARCHAR(60),
    filoip   VARCHAR(3),
    seqoip   VARCHAR(10),
    CONSTRAINT pk_vot PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_vot_oip ON kv_vot (filoip, seqoip);
