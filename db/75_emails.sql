-- The mail queue: mails the programs queue and a sender outside the system delivers, and their attachments.

-- Mail numbers of the queue (SEQUEN of KV_MAI, as text padded with blanks to 10 by the programs).
CREATE SEQUENCE sqmai AS bigint START 1;
-- Attachment numbers (SEQUEN of KV_ANX, given by the trigger below).
CREATE SEQUENCE sqanx AS bigint START 1;
GRANT USAGE, SELECT, UPDATE ON SEQUENCE sqmai, sqanx TO PUBLIC;

CREATE TABLE kv_mai (
    codfil   VARCHAR(3) NOT NULL,       -- branch that queued the mail
    sequen   VARCHAR(10) NOT NULL,      -- mail number in the branch, right-aligned with blanks
    datsol   TIMESTAMP,                 -- requested
    datenv   TIMESTAMP,                 -- sent; empty while queued
    exclui   CHAR(1) DEFAULT 'F',
    mai_to   VARCHAR(4000),             -- recipients
    mai_fr   VARCHAR(254),              -- sender
    mai_cc   VARCHAR(4000),             -- copy
    mai_cb   VARCHAR(4000),             -- blind copy
    assunt   VARCHAR(254),
    textos   TEXT,                      -- body
    anexos   VARCHAR(4000),
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    tipmsg   CHAR(1),                   -- 'T' text, 'R' rich text
    CONSTRAINT pk_mai PRIMARY KEY (codfil, sequen),
    CONSTRAINT ck_mai_exclui CHECK (exclui IN ('T', 'F')),
    CONSTRAINT ck_mai_tipmsg CHECK (tipmsg IN ('T', 'R'))
);

CREATE TABLE kv_anx (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,      -- given by the database when the insert sends none
    nomanx   VARCHAR(254),              -- name shown to the user
    anexo    VARCHAR(254),              -- stored file relative to KV_CFG.PATH_ARQUIVOS, "\" separated
    seqmai   VARCHAR(10) NOT NULL,      -- the mail's SEQUEN in the same branch
    CONSTRAINT pk_anx PRIMARY KEY (codfil, sequen),
    CONSTRAINT fk_anx_mai FOREIGN KEY (codfil, seqmai) REFERENCES kv_mai (codfil, sequen)
);
CREATE INDEX ix_anx_seqmai ON kv_anx (codfil, seqmai);

-- The programs insert attachment rows without their number.
CREATE OR REPLACE FUNCTION kv_anx_sequen() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.sequen IS NULL OR btrim(NEW.sequen) = '' THEN
        NEW.sequen := lpad(nextval('sqanx')::text, 10, ' ');
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER tg_anx_sequen BEFORE INSERT ON kv_anx FOR EACH ROW EXECUTE FUNCTION kv_anx_sequen();

-- A mail inserted without its number takes the next of the queue's sequence, the one the sales program draws
-- from, so that the two never meet on one number.
CREATE OR REPLACE FUNCTION kv_mai_sequen() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.sequen IS NULL OR btrim(NEW.sequen) = '' THEN
        NEW.sequen := lpad(nextval('sqmai')::text, 10, ' ');
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER tg_mai_sequen BEFORE INSERT ON kv_mai FOR EACH ROW EXECUTE FUNCTION kv_mai_sequen();
