-- The DAV's authorisation requests: one row per failed rule of a DAV, raised 'P' pending by the checks before
-- a save and turned 'A' approved by a supervisor in the authorisation dialog. SEQUEN is given on insert.
CREATE SEQUENCE sqaut;
CREATE TABLE kv_aut (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) DEFAULT CAST(nextval('sqaut') AS VARCHAR(10)) NOT NULL,
    tipaut   INTEGER NOT NULL,          -- request type (the rule that failed)
    filusu   VARCHAR(3),                -- the approving supervisor, or the last user identified
    codusu   VARCHAR(6),
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    filmat   VARCHAR(3),                -- product cell of an item rule
    codmat   VARCHAR(6),
    codcor   VARCHAR(5),
    codtam   VARCHAR(5),
    comple   VARCHAR(500),              -- the rule's message
    numped   VARCHAR(10),
    tipped   CHAR(1),
    modulo   CHAR(2),                   -- origin: 'OR' the DAV screen
    datope   TIMESTAMP,
    flgest   CHAR(1) DEFAULT 'P',       -- 'P' pending, 'A' approved
    taxdes   NUMERIC(15,4),             -- rate of the discount (negative) or surcharge the request is about
    msgerr   VARCHAR(500),
    seqven   VARCHAR(10),               -- the sale (KV_VEN of CODFIL) the request was made for
    CONSTRAINT pk_aut PRIMARY KEY (codfil, sequen),
    CONSTRAINT ck_aut_flgest CHECK (flgest IN ('P', 'A'))
);
CREATE INDEX ix_aut_orc ON kv_aut (codfil, tipped, numped);

