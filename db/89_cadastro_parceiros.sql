-- The customer registration: the partner's satellite tables the customer data module edits, its look-up lists,
-- the rows the customer screen numbers through the database, the credit-score functions and the demo customers.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Notices for a driver's plate and the vehicles' traffic rows (a plate with either may not leave its partner).
CREATE TABLE kv_avi (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    placas   VARCHAR(10) NOT NULL,
    datavi   TIMESTAMP,
    texavi   VARCHAR(254),
    CONSTRAINT pk_avi PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_avi_placas ON kv_avi (placas);
CREATE TABLE kv_vxp (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    placas   VARCHAR(254),
    dathor   TIMESTAMP,
    tipmov   CHAR(1),                   -- E entry, S exit
    qtd_km   NUMERIC(15,0),             -- the vehicle's odometer on a sale
    CONSTRAINT pk_vxp PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_vxp_placas ON kv_vxp (placas);

-- A credit limit's collector per branch (KV_LIM by FILCLI, CODCLI, TIPCCC).
CREATE TABLE kv_limxfil (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    tipccc   INTEGER NOT NULL,
    codcob   INTEGER,                   -- collector (TD_COB)
    CONSTRAINT pk_limxfil PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_limxfil_lim ON kv_limxfil (filcli, codcli, tipccc);

-- The last billing of a partner per limit kind, and its billing due dates.
CREATE TABLE kv_fxc (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    codccc   INTEGER NOT NULL,          -- limit kind (TD_CCC)
    ultfat   TIMESTAMP,
    CONSTRAINT pk_fxc PRIMARY KEY (filcli, codcli, codccc)
);
CREATE TABLE kv_dxc (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    diasem   VARCHAR(1),                -- week day, "0" none
    diames   VARCHAR(2),                -- month day, "0" none
    codccc   INTEGER,
    diaven   INTEGER,
    diafix   INTEGER,
    CONSTRAINT pk_dxc PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_dxc_cli ON kv_dxc (filcli, codcli);

-- Chronic diseases (KV_CID) and medicines in use (KV_DRO) of a customer.
CREATE TABLE kv_doe (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    codcid   VARCHAR(10),
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    atu_em   TIMESTAMP,
    CONSTRAINT pk_doe PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_doe_cli ON kv_doe (filcli, codcli);
CREATE TABLE kv_dru (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    coddro   INTEGER,
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    atu_em   TIMESTAMP,
    CONSTRAINT pk_dru PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_dru_cli ON kv_dru (filcli, codcli);

-- Bonus rules of a customer: so many sold of a classification give so many free.
CREATE TABLE kv_bonxcli (
    sequen   VARCHAR(10) NOT NULL,
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    filven   VARCHAR(3),
    class1   VARCHAR(30),
    class2   VARCHAR(30),
    class3   VARCHAR(30),
    class4   VARCHAR(30),
    qtdven   NUMERIC(15,4),
    qtdbon   NUMERIC(15,4),
    tippar   CHAR(1),
    CONSTRAINT pk_bonxcli PRIMARY KEY (sequen)
);
CREATE INDEX ix_bonxcli_cli ON kv_bonxcli (filcli, codcli);

-- The customer's preferred address per branch.
CREATE TABLE kv_enp (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    numend   INTEGER,
    filend   VARCHAR(3),
    filpre   VARCHAR(3),                -- the branch that prefers it
    CONSTRAINT pk_enp PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_enp_cli ON kv_enp (filcli, codcli);

-- A supplier's settings per branch: its code for the branch and the exchange of electronic orders.
CREATE TABLE kv_clixfil (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    codfil   VARCHAR(3) NOT NULL,
    meucod   VARCHAR(20),
    endftp   VARCHAR(254),
    usuftp   VARCHAR(60),
    senftp   VARCHAR(60),
    masnot   VARCHAR(254),
    masped   VARCHAR(254),
    masret   VARCHAR(254),
    CONSTRAINT pk_clixfil PRIMARY KEY (filcli, codcli, codfil)
);

-- Bank accounts of a partner, each at one of its addresses.
CREATE TABLE kv_cbp (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    filend   VARCHAR(3),
    numend   INTEGER,
    datinc   TIMESTAMP DEFAULT LOCALTIMESTAMP(0),
    atu_em   TIMESTAMP DEFAULT LOCALTIMESTAMP(0),
    codbco   VARCHAR(5),
    numage   VARCHAR(10),
    digage   VARCHAR(2),
    ctacrr   VARCHAR(20),
    digcrr   VARCHAR(2),
    diga_c   VARCHAR(2),
    tipcon   CHAR(1),                   -- C current, P savings
    conjun   CHAR(1),                   -- 'T': a joint account
    CONSTRAINT pk_cbp PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_cbp_cli ON kv_cbp (filcli, codcli);

-- Credit references of a customer, numbered per customer.
CREATE TABLE kv_rfc (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    numrfc   INTEGER NOT NULL,
    nomrfc   VARCHAR(60),
    endere   VARCHAR(100),
    dddfon   VARCHAR(4),
    numfon   VARCHAR(20),
    e_mail   VARCHAR(100),
    observ   VARCHAR(254),
    datinc   TIMESTAMP DEFAULT LOCALTIMESTAMP(0),
    atu_em   TIMESTAMP DEFAULT LOCALTIMESTAMP(0),
    CONSTRAINT pk_rfc PRIMARY KEY (filcli, codcli, numrfc)
);

-- Free fields of a customer and of each of its addresses: the installation adds its own columns beside the keys
-- (their titles and required flags in TP_LAY, layouts "PCLI" and "PEND").
CREATE TABLE tp_cli (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    atu_em   TIMESTAMP,
    CONSTRAINT pk_pcli PRIMARY KEY (filcli, codcli)
);
CREATE TABLE tp_end (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    codfil   VARCHAR(3) NOT NULL,       -- the address's FILEND
    numend   INTEGER NOT NULL,
    atu_em   TIMESTAMP,
    CONSTRAINT pk_pend PRIMARY KEY (filcli, codcli, codfil, numend)
);

-- Delivery hours of an address per week day.
CREATE TABLE kv_hre (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    filend   VARCHAR(3),
    numend   INTEGER,
    diasem   INTEGER,
    horini   VARCHAR(5),
    horfim   VARCHAR(5),
    CONSTRAINT pk_hre PRIMARY KEY (codfil, sequen)
);

-- Deactivation reasons: USOINA Q for any partner, C for customers.
CREATE TABLE td_ina (
    codtab   INTEGER NOT NULL,
    desina   VARCHAR(60),
    inaati   CHAR(1) DEFAULT 'T',
    usoina   CHAR(1),
    CONSTRAINT pk_dina PRIMARY KEY (codtab)
);

-- Which changes of a table the integration with outside systems sends ('T').
CREATE TABLE kv_ied (
    tabela   VARCHAR(10) NOT NULL,
    inclui   CHAR(1),
    altera   CHAR(1),
    exclui   CHAR(1),
    -- the import/export control of the TI_ tables ('ROM', 'SEP', 'INV', 'IIN'): switches, rows kept, the last
    -- import and export with their counters, and DIALIM, the days a processed import row stays
    import   CHAR(1),
    export   CHAR(1),
    mantem   CHAR(1),
    ultimp   TIMESTAMP,
    ultexp   TIMESTAMP,
    qtdimp   BIGINT,
    qtdexp   BIGINT,
    totimp   BIGINT,
    totexp   BIGINT,
    cntimp   BIGINT,
    cntexp   BIGINT,
    dialim   INTEGER,
    CONSTRAINT pk_ied PRIMARY KEY (tabela)
);

-- The SEQUEN of a row the customer screen inserts empty: the next value of the table's sequence (first
-- argument), blank-padded to the column's width (second), so that the greatest key read as text is the last.
CREATE FUNCTION kv_sequen_cadastro() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.sequen IS NULL OR btrim(NEW.sequen) = '' THEN
        NEW.sequen := lpad(nextval(TG_ARGV[0]::regclass)::text, TG_ARGV[1]::integer, ' ');
    END IF;
    RETURN NEW;
END $$;

DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['bonxcli', 'cbp', 'enp', 'dxc', 'doe', 'dru', 'limxfil'] LOOP
        EXECUTE format('CREATE SEQUENCE %I', 'sq' || t);
        EXECUTE format('CREATE TRIGGER %I BEFORE INSERT ON %I FOR EACH ROW EXECUTE FUNCTION kv_sequen_cadastro(%L, 10)',
                       'tg_' || t || '_sequen', 'kv_' || t, 'sq' || t);
    END LOOP;
END
$$;

-- The path separator the server's file names use, given the one the caller expects: '/' here.
CREATE FUNCTION TO_PATH(pseparador varchar) RETURNS varchar LANGUAGE sql IMMUTABLE AS $$
    SELECT COALESCE(pseparador, '/')::varchar
$$;

-- The credit score of a customer, a small scoring of this schema (the back office has its own), one row per item:
--   Tempo de cadastro  5 points a year since DATOPE, at most 25;
--   Compras            2 points a sale of KV_VEN not cancelled (FLGEST 'C'), at most 30;
--   Pontualidade       30 points without delays (MAIATR null or 0), 15 up to 30 days, 0 beyond;
--   Renda              5 points a thousand of KV_SPC.SALBAS, at most 15.
CREATE VIEW tv_cre_pon AS
SELECT cli.filcli, cli.codcli, 1 AS seqpon, CAST('Tempo de cadastro' AS VARCHAR(60)) AS itepon,
       LEAST(25, 5 * COALESCE(FLOOR(EXTRACT(EPOCH FROM (LOCALTIMESTAMP - cli.datope)) / 31557600), 0))::numeric AS pontos
  FROM kv_cli cli
UNION ALL
SELECT cli.filcli, cli.codcli, 2, 'Compras',
       LEAST(30, 2 * (SELECT COUNT(*) FROM kv_ven ven
                       WHERE ven.filcli = cli.filcli AND ven.codcli = cli.codcli AND COALESCE(ven.flgest, ' ') <> 'C'))::numeric
  FROM kv_cli cli
UNION ALL
SELECT cli.filcli, cli.codcli, 3, 'Pontualidade',
       (CASE WHEN COALESCE(cli.maiatr, 0) = 0 THEN 30 WHEN cli.maiatr <= 30 THEN 15 ELSE 0 END)::numeric
  FROM kv_cli cli
UNION ALL
SELECT cli.filcli, cli.codcli, 4, 'Renda', LEAST(15, 5 * FLOOR(COALESCE(spc.salbas, 0) / 1000))::numeric
  FROM kv_cli cli LEFT JOIN kv_spc spc ON spc.filcli = cli.filcli AND spc.codcli = cli.codcli;

-- An item of the score: 'PONTOS' the points (0 to 100), 'LIMMAX' and 'LIMITE' the credit limit they allow
-- (30 a point), 'PREMAX' the largest instalment (a fifth of the limit); NULL for a customer not registered.
CREATE FUNCTION CreditScore_Pontos(pfilcli varchar, pcodcli varchar, pitem varchar) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    total numeric;
BEGIN
    SELECT SUM(pontos) INTO total FROM tv_cre_pon WHERE filcli = pfilcli AND codcli = pcodcli;
    IF total IS NULL THEN
        RETURN NULL;
    END IF;
    RETURN CASE upper(pitem)
        WHEN 'PONTOS' THEN total
        WHEN 'LIMMAX' THEN total * 30
        WHEN 'LIMITE' THEN total * 30
        WHEN 'PREMAX' THEN round(total * 30 / 5, 2)
        ELSE NULL END;
END $$;

-- The suggestion the customer screen shows beside the score.
CREATE FUNCTION CreditScoreCadastro(pfilcli varchar, pcodcli varchar) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN CreditScore_Pontos(pfilcli, pcodcli, 'PONTOS') IS NULL THEN NULL ELSE
           ('Pontos: ' || CreditScore_Pontos(pfilcli, pcodcli, 'PONTOS')
            || '; Limite sugerido: ' || to_char(CreditScore_Pontos(pfilcli, pcodcli, 'LIMMAX'), 'FM999999990.00')
            || '; Parcela máxima: ' || to_char(CreditScore_Pontos(pfilcli, pcodcli, 'PREMAX'), 'FM999999990.00'))
           END::varchar
$$;

-- The columns of the tables as the Oracle dictionary gives them: names in the server's (lower) case, OWNER the
-- schema owner as QUALDONO() answers it.
CREATE VIEW all_tab_columns AS
SELECT c.table_name::varchar AS table_name, qualdono() AS owner, c.column_name::varchar AS column_name,
       c.ordinal_position AS column_id
  FROM information_schema.columns c
 WHERE c.table_schema = 'public';

-- Primary and foreign keys as the Oracle dictionary gives them: names in the server's (lower) case, type 'P' or
-- 'R', R_CONSTRAINT_NAME the key a foreign key references, OWNER the schema owner as QUALDONO() answers it.
CREATE VIEW all_constraints AS
SELECT qualdono() AS owner, k.conname::varchar AS constraint_name,
       (CASE k.contype WHEN 'p' THEN 'P' ELSE 'R' END)::varchar AS constraint_type, t.relname::varchar AS table_name,
       (SELECT r.conname::varchar FROM pg_catalog.pg_constraint r
         WHERE k.contype = 'f' AND r.conrelid = k.confrelid AND r.conindid = k.conindid AND r.contype IN ('p', 'u')
         LIMIT 1) AS r_constraint_name
  FROM pg_catalog.pg_constraint k
  JOIN pg_catalog.pg_class t ON t.oid = k.conrelid
  JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace
 WHERE k.contype IN ('p', 'f') AND n.nspname = 'public';

-- The columns of those keys, by position.
CREATE VIEW all_cons_columns AS
SELECT qualdono() AS owner, k.conname::varchar AS constraint_name, t.relname::varchar AS table_name,
       a.attname::varchar AS column_name, u.posicao::integer AS position
  FROM pg_catalog.pg_constraint k
  JOIN pg_catalog.pg_class t ON t.oid = k.conrelid
  JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace
 CROSS JOIN LATERAL unnest(k.conkey) WITH ORDINALITY AS u(coluna, posicao)
  JOIN pg_catalog.pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = u.coluna
 WHERE k.contype IN ('p', 'f') AND n.nspname = 'public';

-- Upper case of a text, as the dictionary queries compare names.
CREATE FUNCTION CapsLock(ptexto varchar) RETURNS varchar LANGUAGE sql IMMUTABLE AS $$
    SELECT upper(ptexto)::varchar
$$;

-- Groups of the characterisation tree (PAIDET the parent group, null at the top) and the values of a choice
-- characteristic (TD_CRT kind 'C'), by order.
CREATE TABLE td_det (
    codtab   INTEGER NOT NULL,
    paidet   INTEGER,
    desdet   VARCHAR(60),
    usodet   CHAR(1) NOT NULL,
    orddet   INTEGER,
    CONSTRAINT pk_ddet PRIMARY KEY (codtab)
);
CREATE TABLE td_lcr (
    codcrt   INTEGER NOT NULL,
    ordlis   INTEGER NOT NULL,
    desles   VARCHAR(60),
    CONSTRAINT pk_dlcr PRIMARY KEY (codcrt, ordlis),
    CONSTRAINT fk_dlcr_dcrt FOREIGN KEY (codcrt) REFERENCES td_crt (codtab)
);

-- Questionnaires (valid from DATINI to DATFIM, in the contexts whose flag is 'T'), their questions in order, the
-- options of a question (COMENT 1 no comment, 2 comment required, other optional) and the answers: one row per
-- chosen option, DATHOR the server's time when the questionnaire was opened.
CREATE TABLE kv_que (
    filque   VARCHAR(3) NOT NULL,
    codque   VARCHAR(5) NOT NULL,
    titque   VARCHAR(60),
    datini   TIMESTAMP,
    datfim   TIMESTAMP,
    priper   INTEGER,
    avista   CHAR(1),
    regmkt   CHAR(1),
    regven   CHAR(1),
    regpre   CHAR(1),
    regcli   CHAR(1),
    regsac   CHAR(1),
    regwor   CHAR(1),
    CONSTRAINT pk_que PRIMARY KEY (filque, codque)
);
CREATE TABLE kv_per (
    filper   VARCHAR(3) NOT NULL,
    codper   VARCHAR(5) NOT NULL,
    titper   VARCHAR(60),
    msgper   TEXT,                      -- rich text
    obsper   TEXT,                      -- rich text for the operator
    forrep   INTEGER,
    priper   INTEGER,
    repete   INTEGER,                   -- 1 or 2: asked again only as PERIOD says (2), or never (1)
    period   INTEGER,                   -- 0 half a month, 1 a week, 2 to 6: 1, 2, 3, 6, 12 months
    mulesc   CHAR(1),                   -- 'T' multiple choice
    signat   INTEGER,
    CONSTRAINT pk_per PRIMARY KEY (filper, codper)
);
CREATE TABLE kv_iqu (
    filque   VARCHAR(3) NOT NULL,
    codque   VARCHAR(5) NOT NULL,
    filper   VARCHAR(3) NOT NULL,
    codper   VARCHAR(5) NOT NULL,
    numiqv   INTEGER,
    CONSTRAINT pk_iqu PRIMARY KEY (filque, codque, filper, codper),
    CONSTRAINT fk_iqu_que FOREIGN KEY (filque, codque) REFERENCES kv_que (filque, codque),
    CONSTRAINT fk_iqu_per FOREIGN KEY (filper, codper) REFERENCES kv_per (filper, codper)
);
CREATE TABLE kv_opc (
    filper   VARCHAR(3) NOT NULL,
    codper   VARCHAR(5) NOT NULL,
    codopc   VARCHAR(3) NOT NULL,
    nomopc   VARCHAR(60),
    coment   INTEGER,
    CONSTRAINT pk_opc PRIMARY KEY (filper, codper, codopc),
    CONSTRAINT fk_opc_per FOREIGN KEY (filper, codper) REFERENCES kv_per (filper, codper)
);
CREATE TABLE kv_res (
    codfil   VARCHAR(3),
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    filque   VARCHAR(3) NOT NULL,
    codque   VARCHAR(5) NOT NULL,
    filper   VARCHAR(3) NOT NULL,
    codper   VARCHAR(5) NOT NULL,
    codopc   VARCHAR(3) NOT NULL,
    numiqu   INTEGER,
    dathor   TIMESTAMP NOT NULL,
    coment   VARCHAR(254),
    CONSTRAINT pk_res PRIMARY KEY (filcli, codcli, filper, codper, codopc, dathor),
    CONSTRAINT fk_res_opc FOREIGN KEY (filper, codper, codopc) REFERENCES kv_opc (filper, codper, codopc)
);
CREATE INDEX ix_res_cli ON kv_res (filcli, codcli, dathor);

