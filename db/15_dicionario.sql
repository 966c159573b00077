-- Layout dictionary of the back office (table codes, columns as users see them, record panels) and
-- the characterisation catalogue with its value tables.

SET search_path = public, dialeto, oracle, pg_catalog;

-- One row per table code: the physical table and its name for users.
CREATE TABLE kv_arq (
    codtab   VARCHAR(4) NOT NULL,
    path     VARCHAR(30),
    nomtab   VARCHAR(60),
    CONSTRAINT pk_arq PRIMARY KEY (codtab)
);

-- One row per column of a table code (domain tables: "D" + code).
CREATE TABLE kv_lay (
    codtab   VARCHAR(4) NOT NULL,
    nomcpo   VARCHAR(30) NOT NULL,
    nomusu   VARCHAR(60),               -- name shown to users; blank: not shown
    expres   VARCHAR(254),              -- expression of the value
    tipfil   CHAR(1),                   -- V list value, D domain description
    tipcpo   CHAR(1),                   -- S numeric code, F numeric with decimals
    oujoin   CHAR(1),                   -- T: the list join is an outer join
    numdom   INTEGER,
    arqlis   VARCHAR(4),
    codlis   VARCHAR(254),
    deslis   VARCHAR(254),
    tamcpo   INTEGER,
    numdec   INTEGER,
    codgru   INTEGER,
    sequen   INTEGER,
    CONSTRAINT pk_lay PRIMARY KEY (codtab, nomcpo)
);

-- Record-panel dictionary.
CREATE TABLE tp_lay (
    codtab   VARCHAR(4) NOT NULL,
    nomcpo   VARCHAR(30) NOT NULL,
    nomusu   VARCHAR(60),
    tipcpo   CHAR(1),
    tipfil   CHAR(1),
    descpo   VARCHAR(254),
    podnul   CHAR(1),                   -- F: may not be empty
    CONSTRAINT pk_play PRIMARY KEY (codtab, nomcpo)
);

-- Characterisations: P products, G grade cells, C customers, E customer addresses.
CREATE TABLE td_crt (
    codtab   INTEGER NOT NULL,
    descrt   VARCHAR(60),
    usodet   CHAR(1) NOT NULL,
    ordcrt   INTEGER,
    coddet   INTEGER,                   -- its group (TD_DET)
    tipcrt   CHAR(1),                   -- L yes/no, N number, C choice (TD_LCR), D date, S text in limits, other free text
    mincrt   VARCHAR(20),               -- limits as text ("1.5", "01/01/2000")
    maxcrt   VARCHAR(20),
    deccrt   INTEGER,                   -- decimals of a number
    nn_crt   CHAR(1),                   -- 'T' required
    CONSTRAINT pk_dcrt PRIMARY KEY (codtab),
    CONSTRAINT ck_dcrt_usodet CHECK (usodet IN ('P', 'G', 'C', 'E'))
);

CREATE TABLE kv_crtxpro (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcrt   INTEGER NOT NULL,
    usodet   CHAR(1) DEFAULT 'P',
    descrt   VARCHAR(254),              -- the value
    CONSTRAINT pk_crtxpro PRIMARY KEY (filmat, codmat, codcrt),
    CONSTRAINT fk_crtxpro_dcrt FOREIGN KEY (codcrt) REFERENCES td_crt (codtab)
);

CREATE TABLE kv_crtxgra (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    codcrt   INTEGER NOT NULL,
    usodet   CHAR(1) DEFAULT 'G',
    descrt   VARCHAR(254),
    CONSTRAINT pk_crtxgra PRIMARY KEY (filmat, codmat, codcor, codtam, codcrt),
    CONSTRAINT fk_crtxgra_dcrt FOREIGN KEY (codcrt) REFERENCES td_crt (codtab)
);

CREATE TABLE kv_crtxcli (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    codcrt   INTEGER NOT NULL,
    usodet   CHAR(1) DEFAULT 'C',
    tipcrt   CHAR(1),
    descrt   VARCHAR(254),
    CONSTRAINT pk_crtxcli PRIMARY KEY (filcli, codcli, codcrt),
    CONSTRAINT fk_crtxcli_dcrt FOREIGN KEY (codcrt) REFERENCES td_crt (codtab)
);

CREATE TABLE kv_crtxend (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    filend   VARCHAR(3) NOT NULL,
    numend   INTEGER NOT NULL,
    codcrt   INTEGER NOT NULL,
    usodet   CHAR(1) DEFAULT 'E',
    tipcrt   CHAR(1),
    descrt   VARCHAR(254),
    CONSTRAINT pk_crtxend PRIMARY KEY (filcli, codcli, filend, numend, codcrt),
    CONSTRAINT fk_crtxend_dcrt FOREIGN KEY (codcrt) REFERENCES td_crt (codtab)
);
