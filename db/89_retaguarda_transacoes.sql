-- The checkout's transactions in the back office: the checkout's transaction log KV_LCF, the failures of taking a
-- transaction in KV_ERR, and the transactions parked to be taken in later KV_TRN. The transactions taken in are
-- KV_LID (70_paf_assinaturas.sql).

-- Row numbers of KV_LCF (SEQUEN, given by the trigger below).
CREATE SEQUENCE sqlcf AS bigint START 1;
GRANT USAGE, SELECT, UPDATE ON SEQUENCE sqlcf TO PUBLIC;

CREATE TABLE kv_lcf (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,      -- given by the database when the insert sends none, blank-padded to 10
    numecf   VARCHAR(3) NOT NULL,
    trn_id   BIGINT NOT NULL,           -- the checkout id of the transaction, negated for a second one under it
    flgest   CHAR(1),                   -- T: taking it in failed
    cupfis   VARCHAR(10),
    dathor   TIMESTAMP,
    codser   VARCHAR(5),
    codusu   VARCHAR(6),
    filusu   VARCHAR(3),
    tipope   VARCHAR(20),
    flgcan   CHAR(1),
    flgpro   CHAR(1),
    flgexe   CHAR(1),                   -- T: taken in
    vlrope   NUMERIC(15,4),
    versao   VARCHAR(20),
    releas   INTEGER,
    verbas   INTEGER,
    congnf   INTEGER,
    congrg   INTEGER,
    concdc   INTEGER,
    tipdoc   VARCHAR(2),
    concoo   INTEGER,
    conccf   INTEGER,
    filped   VARCHAR(3),
    tipped   CHAR(1),
    numped   VARCHAR(10),
    build    INTEGER,
    sisori   CHAR(1),                   -- M: written by the back office
    CONSTRAINT pk_lcf PRIMARY KEY (codfil, sequen),
    CONSTRAINT ck_lcf_flgest CHECK (flgest IN ('T', 'F')),
    CONSTRAINT ck_lcf_flgexe CHECK (flgexe IN ('T', 'F'))
);
CREATE INDEX ix_lcf_trn ON kv_lcf (codfil, numecf, trn_id);

-- The writers insert log rows without their number.
CREATE OR REPLACE FUNCTION kv_lcf_sequen() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.sequen IS NULL OR btrim(NEW.sequen) = '' THEN
        NEW.sequen := lpad(nextval('sqlcf')::text, 10, ' ');
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER tg_lcf_sequen BEFORE INSERT ON kv_lcf FOR EACH ROW EXECUTE FUNCTION kv_lcf_sequen();

-- One row per distinct message of a failed transaction, with the copy of its markup (passwords and card data
-- masked) for a later attempt.
CREATE TABLE kv_err (
    codfil   VARCHAR(3) NOT NULL,
    seqlcf   VARCHAR(10) NOT NULL,      -- the KV_LCF row of the transaction
    txterr   VARCHAR(4000),
    xmltra   TEXT,
    CONSTRAINT fk_err_lcf FOREIGN KEY (codfil, seqlcf) REFERENCES kv_lcf (codfil, sequen)
);
CREATE INDEX ix_err_lcf ON kv_err (codfil, seqlcf);

-- Transactions parked to be taken in later, with the copy of their markup and the error text.
CREATE TABLE kv_trn (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,      -- ProximoCodigo('KV_TRN', branch)
    numecf   VARCHAR(3),
    trn_id   BIGINT,
    codser   VARCHAR(5),                -- "--" without a document, "CF" a coupon, else the internal series
    cupfis   VARCHAR(10),               -- the COO as decimal text
    txttrn   TEXT,
    msgerr   VARCHAR(4000),
    flgest   CHAR(1),                   -- P pending, C cancelled, 1 done
    datinc   TIMESTAMP,
    CONSTRAINT pk_trn PRIMARY KEY (codfil, sequen),
    CONSTRAINT ck_trn_flgest CHECK (flgest IN ('P', 'C', '1'))
);
CREATE INDEX ix_trn_trn ON kv_trn (codfil, numecf, trn_id);
