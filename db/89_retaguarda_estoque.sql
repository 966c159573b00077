-- Stock counts of the back office, the import tables outside systems fill (prefix TI_) and the stored
-- import-declaration files. No demo rows: these rows come from outside systems and counts.

-- A stock count. FLGEST "A" open, "E" closed, "C" cancelled; FILCRI, CODCRI the user who opened it, FILENC,
-- CODENC the one who closed it; CODMUL the stock counted (TD_MUL), NULL every stock of the branch; CODEXT the
-- count's key in an outside system.
CREATE TABLE kv_inv (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    flgest   CHAR(1),
    filcri   VARCHAR(3),
    codcri   VARCHAR(6),
    datcri   TIMESTAMP,
    titinv   VARCHAR(60),
    filenc   VARCHAR(3),
    codenc   VARCHAR(6),
    datenc   TIMESTAMP,
    codmul   INTEGER,
    codext   VARCHAR(40),
    atu_em   TIMESTAMP,
    CONSTRAINT pk_inv PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_inv_codext ON kv_inv (codext);

-- One counted grade cell: the stock and reserve when it was added, the first to fourth counts and the last.
CREATE TABLE kv_iin (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    numite   INTEGER NOT NULL,
    filmat   VARCHAR(3),
    codmat   VARCHAR(6),
    codcor   VARCHAR(5),
    codtam   VARCHAR(5),
    codext   VARCHAR(40),
    qtdest   NUMERIC(15,4),
    reserv   NUMERIC(15,4),
    conpri   NUMERIC(15,4),
    conseg   NUMERIC(15,4),
    conter   NUMERIC(15,4),
    conqua   NUMERIC(15,4),
    conult   NUMERIC(15,4),
    CONSTRAINT pk_iin PRIMARY KEY (codfil, sequen, numite),
    CONSTRAINT fk_iin_inv FOREIGN KEY (codfil, sequen) REFERENCES kv_inv (codfil, sequen)
);

-- The import tables. STATUS 0 pending, 1 imported, 2 in error (MOTREJ the reason); DATCRI when the outside
-- system wrote the row, DATIMP when it was imported. A row is told by its key columns and DATCRI to the second.

-- Delivery manifests; FLGEST the manifest's status letter.
CREATE TABLE ti_rom (
    codfil   VARCHAR(3),
    codext   VARCHAR(40),
    datcri   TIMESTAMP,
    filmot   VARCHAR(3),
    codmot   VARCHAR(6),
    placa    VARCHAR(10),
    flgest   CHAR(1),
    status   INTEGER DEFAULT 0,
    motrej   VARCHAR(255),
    datimp   TIMESTAMP
);

-- Goods separations; ROM_CODEXT the external code of the manifest the package goes on.
CREATE TABLE ti_sep (
    codfil     VARCHAR(3),
    sequen     VARCHAR(10),
    datcri     TIMESTAMP,
    contem     NUMERIC(15,4),
    qtdfal     NUMERIC(15,4),
    rom_codext VARCHAR(40),
    status     INTEGER DEFAULT 0,
    motrej     VARCHAR(255),
    datimp     TIMESTAMP
);

-- Stock counts; APEUSU the user's nickname, DESEST the stock's description.
CREATE TABLE ti_inv (
    codext   VARCHAR(40),
    codfil   VARCHAR(3),
    apeusu   VARCHAR(20),
    datcri   TIMESTAMP,
    desinv   VARCHAR(60),
    desest   VARCHAR(30),
    status   INTEGER DEFAULT 0,
    motrej   VARCHAR(255),
    datimp   TIMESTAMP
);

-- Stock-count items: the count's external code, the grade cell's outside code or unique reference.
CREATE TABLE ti_iin (
    inv_codext VARCHAR(40),
    gra_codext VARCHAR(20),
    gra_refuni VARCHAR(20),
    qtdcon     NUMERIC(15,4),
    datcri     TIMESTAMP,
    status     INTEGER DEFAULT 0,
    motrej     VARCHAR(255),
    datimp     TIMESTAMP
);

-- Stored import-declaration (DI) files: the XML document, its MD5 digest and ARQXML, kept as text.
CREATE TABLE kv_loi (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    datinc   TIMESTAMP,
    xmldoc   TEXT,
    md5xml   VARCHAR(64),
    arqxml   TEXT,
    CONSTRAINT pk_loi PRIMARY KEY (codfil, sequen)
);
