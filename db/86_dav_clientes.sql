-- The customer dialogs of the DAV screen: the external customer register and its restrictions, the charge
-- calls with their installment links, and the delivered and returned quantities of a sold item.

-- The chain's external customer register lies in the back office; these tables stand in for it here.
CREATE TABLE tx_cli_ext (
    codext   VARCHAR(20) NOT NULL,
    nomcli   VARCHAR(60),
    ultnom   VARCHAR(60),
    numdoc   VARCHAR(18),
    doccon   VARCHAR(18),
    datnas   TIMESTAMP,
    estciv   INTEGER,
    hompge   VARCHAR(100),
    flgtip   INTEGER,
    insest   VARCHAR(20),
    codsex   INTEGER,
    categ1   INTEGER,
    categ2   INTEGER,
    categ3   INTEGER,
    data01   TIMESTAMP,
    data02   TIMESTAMP,
    data03   TIMESTAMP,
    datope   TIMESTAMP,
    imprim   CHAR(1),
    valor1   NUMERIC(15,2),
    totatr   NUMERIC(15,2),
    totpar   NUMERIC(15,2),
    maiatr   NUMERIC(15,2),
    filpla   VARCHAR(3),
    codpla   VARCHAR(6),
    porpad   INTEGER,
    ultcom   TIMESTAMP,
    signat   INTEGER,
    conjug   VARCHAR(60),
    nascon   TIMESTAMP,
    sexcon   INTEGER,
    filven   VARCHAR(3),
    codven   VARCHAR(6),
    filvin   VARCHAR(3),
    codvin   VARCHAR(6),
    tipdoc   VARCHAR(5),
    nomimg   VARCHAR(100),
    isenha   VARCHAR(40),
    salbon   NUMERIC(15,2),
    icm_cf   CHAR(1),
    -- the first address
    tipend   INTEGER,
    endcob   CHAR(1),
    endcor   CHAR(1),
    endere   VARCHAR(60),
    comple   VARCHAR(60),
    codcep   VARCHAR(10),
    codddd   VARCHAR(4),
    numfon   VARCHAR(20),
    numfax   VARCHAR(20),
    loctra   VARCHAR(60),
    regiao   INTEGER,
    codlog   VARCHAR(10),
    flgnac   CHAR(1),
    estran   VARCHAR(60),
    codcid   VARCHAR(10),
    contat   VARCHAR(60),
    numero   VARCHAR(10),
    bairro   VARCHAR(60),
    CONSTRAINT pk_tx_cli_ext PRIMARY KEY (codext)
);

CREATE TABLE tx_res_ext (
    codext   VARCHAR(20) NOT NULL,
    numres   INTEGER NOT NULL,
    motivo   VARCHAR(200),              -- the reason shown to the salesperson
    CONSTRAINT pk_tx_res_ext PRIMARY KEY (codext, numres)
);

CREATE VIEW tv_cli_ext AS
SELECT c.*, t.desend
  FROM tx_cli_ext c
  LEFT JOIN td_end t ON t.codtab = c.tipend;

CREATE VIEW tv_res_ext AS
SELECT codext, numres, motivo FROM tx_res_ext;

-- Charge calls of the back office's call register: PERFIL 'C'; SITUAC 'N' new, 'A' in progress, 'R' resolved.
CREATE SEQUENCE sqsup;
CREATE TABLE kv_sup (
    codfil   VARCHAR(3) NOT NULL,
    -- zero-padded, so that CODFIL || SEQUEN orders the calls of a branch
    sequen   VARCHAR(10) DEFAULT LPAD(CAST(nextval('sqsup') AS VARCHAR(10)), 10, '0') NOT NULL,
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    datreg   TIMESTAMP,
    modulo   INTEGER,
    versao   VARCHAR(10),
    situac   CHAR(1),
    filres   VARCHAR(3),
    codres   VARCHAR(6),
    flgcob   CHAR(1),
    codpri   INTEGER,
    tipsup   INTEGER,
    tipcws   CHAR(1),
    codfun   INTEGER,
    perfil   CHAR(1),
    dessup   VARCHAR(200),
    filend   VARCHAR(3),
    numend   INTEGER,
    datpro   TIMESTAMP,                 -- promised payment date
    CONSTRAINT pk_sup PRIMARY KEY (codfil, sequen),
    CONSTRAINT fk_sup_cli FOREIGN KEY (filcli, codcli) REFERENCES kv_cli (filcli, codcli),
    CONSTRAINT ck_sup_situac CHECK (situac IN ('N', 'A', 'R'))
);
CREATE INDEX ix_sup_cli ON kv_sup (filcli, codcli, perfil, situac);

-- An installment of a sale linked to a charge call.
CREATE TABLE kv_cob (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    filrec   VARCHAR(3) NOT NULL,
    seqrec   VARCHAR(10) NOT NULL,
    numpar   INTEGER NOT NULL,
    subpar   VARCHAR(2) NOT NULL,
    codfil   VARCHAR(3),
    datven   TIMESTAMP,
    filsup   VARCHAR(3) NOT NULL,
    seqsup   VARCHAR(10) NOT NULL,
    CONSTRAINT pk_cob PRIMARY KEY (filrec, seqrec, numpar, subpar, filsup, seqsup),
    CONSTRAINT fk_cob_rec FOREIGN KEY (filrec, seqrec, numpar, subpar) REFERENCES kv_rec (codfil, sequen, numpar, subpar),
    CONSTRAINT fk_cob_sup FOREIGN KEY (filsup, seqsup) REFERENCES kv_sup (codfil, sequen)
);

-- Quantity of a sold item already delivered: what was sold less what still waits for delivery.
CREATE FUNCTION qtdentregue(p_codfil VARCHAR, p_sequen VARCHAR, p_numite INTEGER) RETURNS NUMERIC
LANGUAGE sql STABLE AS $$
    SELECT GREATEST(COALESCE(SUM(qtdmov), 0) - COALESCE(SUM(qtdpen), 0), 0)
      FROM kv_ive WHERE codfil = p_codfil AND sequen = p_sequen AND numite = p_numite
$$;

-- Quantity of a sold item given back: the items of return sales (SITMOV 'D') that point at it through
-- NUMORI and ITEORI.
CREATE FUNCTION qtddevolvida(p_codfil VARCHAR, p_sequen VARCHAR, p_numite INTEGER) RETURNS NUMERIC
LANGUAGE sql STABLE AS $$
    SELECT COALESCE(SUM(ABS(qtdmov)), 0)
      FROM kv_ive WHERE codfil = p_codfil AND numori = p_sequen AND iteori = p_numite AND sitmov = 'D'
$$;

