-- Customer finance: the postings waiting to be processed, the derived postings and their views per origin, the
-- payables, the audit diagnostics and the server routines the financial screens call.

CREATE SEQUENCE sqlfin;

-- Postings waiting: FLGEST 'N' waiting, 'P' processed, 'I' inconsistent (MSGERR says why).
CREATE TABLE tl_fin (
    sequen   BIGINT DEFAULT nextval('sqlfin') NOT NULL,
    origem   VARCHAR(3) NOT NULL,       -- REC, CCC, CHR, FIN, PTR, COM, DOP, PAG, TEF
    filori   VARCHAR(3) NOT NULL,       -- the document
    seqori   VARCHAR(10) NOT NULL,
    numpar   INTEGER,
    subpar   VARCHAR(2),
    filcta   VARCHAR(3),                -- account (KV_CTA)
    seqcta   VARCHAR(10),
    tipcta   CHAR(1),
    filcrt   VARCHAR(3),                -- counter account (KV_CTA)
    seqcrt   VARCHAR(10),
    tipcrt   CHAR(1),
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    datlan   TIMESTAMP,
    vlrlan   NUMERIC(15,4),
    tiplan   VARCHAR(3),                -- 'NAO': not shown
    histor   VARCHAR(255),
    flgest   CHAR(1) DEFAULT 'N' NOT NULL,
    msgerr   VARCHAR(4000),
    datope   TIMESTAMP DEFAULT localtimestamp,
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    CONSTRAINT pk_lfin PRIMARY KEY (sequen),
    CONSTRAINT ck_lfin_flgest CHECK (flgest IN ('N', 'P', 'I'))
);
CREATE INDEX ix_lfin_ori ON tl_fin (origem, filori, seqori);
CREATE INDEX ix_lfin_est ON tl_fin (flgest);

-- The derived postings; FLGFLX 'R' in effect. SEQFIN is the TL_FIN row it came from.
CREATE TABLE kv_rfi (
    seqfin   BIGINT NOT NULL,
    origem   VARCHAR(3) NOT NULL,
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    numpar   INTEGER,
    subpar   VARCHAR(2),
    filcta   VARCHAR(3),
    seqcta   VARCHAR(10),
    tipcta   CHAR(1),
    filcrt   VARCHAR(3),
    seqcrt   VARCHAR(10),
    tipcrt   CHAR(1),
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    datlan   TIMESTAMP,
    vlrlan   NUMERIC(15,4),
    vlrcrt   NUMERIC(15,4),
    flgflx   CHAR(1),
    tiplan   VARCHAR(3),
    histor   VARCHAR(255),
    atu_em   TIMESTAMP,
    CONSTRAINT pk_rfi PRIMARY KEY (seqfin)
);
CREATE INDEX ix_rfi_doc ON kv_rfi (origem, codfil, sequen);

CREATE VIEW tv_rfin_rec AS SELECT * FROM kv_rfi WHERE origem = 'REC';
CREATE VIEW tv_rfin_ccc AS SELECT * FROM kv_rfi WHERE origem = 'CCC';
CREATE VIEW tv_rfin_chr AS SELECT * FROM kv_rfi WHERE origem = 'CHR';
CREATE VIEW tv_rfin_fin AS SELECT * FROM kv_rfi WHERE origem = 'FIN';
CREATE VIEW tv_rfin_ptr AS SELECT * FROM kv_rfi WHERE origem = 'PTR';
CREATE VIEW tv_rfin_com AS SELECT * FROM kv_rfi WHERE origem = 'COM';
CREATE VIEW tv_rfin_dop AS SELECT * FROM kv_rfi WHERE origem = 'DOP';
CREATE VIEW tv_rfin_pag AS SELECT * FROM kv_rfi WHERE origem = 'PAG';
CREATE VIEW tv_rfin_tef AS SELECT * FROM kv_rfi WHERE origem = 'TEF';

-- Payables: instalments of a purchase (CODFIL, SEQUEN of KV_COM), paid by the document FILDOP, SEQDOP.
CREATE TABLE kv_pgt (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    numpar   INTEGER NOT NULL,
    subpar   VARCHAR(2) NOT NULL,
    flgest   CHAR(1),
    datven   TIMESTAMP,
    vlrpar   NUMERIC(15,4),
    vlrpgt   NUMERIC(15,4),
    datpgt   TIMESTAMP,
    docpgt   VARCHAR(20),
    fildop   VARCHAR(3),
    seqdop   VARCHAR(10),
    filusu   VARCHAR(3),                -- who entered it (KV_USU)
    codusu   VARCHAR(6),
    CONSTRAINT pk_pgt PRIMARY KEY (codfil, sequen, numpar, subpar)
);
CREATE INDEX ix_pgt_dop ON kv_pgt (fildop, seqdop);

CREATE VIEW tv_pgt AS
SELECT pgt.codfil, pgt.sequen, pgt.numpar, pgt.subpar, pgt.flgest, pgt.datven, pgt.vlrpar, pgt.vlrpgt, pgt.datpgt,
       pgt.docpgt, pgt.fildop, pgt.seqdop, pgt.filusu, pgt.codusu
  FROM kv_pgt pgt;

-- The payment documents a payable names (FILDOP, SEQDOP) as the history reads them. This schema keeps none:
-- KV_DOP here is the table of operating-expense rates.
CREATE VIEW tv_dop AS
SELECT CAST(NULL AS VARCHAR(3)) AS codfil, CAST(NULL AS VARCHAR(10)) AS sequen, CAST(NULL AS TIMESTAMP) AS datpgt
 WHERE FALSE;

-- The audit diagnostics: '02' postings still waiting, '09' inconsistent ones.
CREATE VIEW tv_dia AS
SELECT CASE lfin.flgest WHEN 'N' THEN '02' ELSE '09' END AS tipdia,
       CASE lfin.flgest WHEN 'N' THEN 'Lançamento não processado' ELSE 'Lançamento inconsistente' END AS tiperr,
       lfin.msgerr, lfin.filori AS codfil, lfin.datope, usu.apeusu, lfin.origem, lfin.filori, lfin.seqori
  FROM tl_fin lfin
  LEFT JOIN kv_usu usu ON usu.filusu = lfin.filusu AND usu.codusu = lfin.codusu
 WHERE lfin.flgest IN ('N', 'I');

-- Moves the waiting postings (all, or the document's) into KV_RFI; a row naming an account that does not exist
-- is marked 'I'. Returns how many were moved.
CREATE FUNCTION atualizafinanceiro(p_origem VARCHAR, p_codfil VARCHAR, p_sequen VARCHAR) RETURNS INTEGER
LANGUAGE plpgsql AS $$
DECLARE
    r record;
    n integer := 0;
BEGIN
    FOR r IN SELECT * FROM tl_fin
              WHERE flgest = 'N'
                AND (p_origem IS NULL OR (origem = p_origem AND filori = p_codfil AND seqori = p_sequen))
              ORDER BY sequen FOR UPDATE LOOP
        IF NOT EXISTS (SELECT 1 FROM kv_cta WHERE codfil = r.filcta AND sequen = r.seqcta AND tipcta = r.tipcta) THEN
            UPDATE tl_fin SET flgest = 'I',
                   msgerr = 'Conta de lançamento não cadastrada: ' || coalesce(r.filcta, '') || '/' ||
                            coalesce(r.seqcta, '') || '-' || coalesce(r.tipcta, '')
             WHERE sequen = r.sequen;
        ELSIF NOT EXISTS (SELECT 1 FROM kv_cta WHERE codfil = r.filcrt AND sequen = r.seqcrt AND tipcta = r.tipcrt) THEN
            UPDATE tl_fin SET flgest = 'I',
                   msgerr = 'Conta de contrapartida não cadastrada: ' || coalesce(r.filcrt, '') || '/' ||
                            coalesce(r.seqcrt, '') || '-' || coalesce(r.tipcrt, '')
             WHERE sequen = r.sequen;
        ELSE
            INSERT INTO kv_rfi (seqfin, origem, codfil, sequen, numpar, subpar, filcta, seqcta, tipcta, filcrt, seqcrt,
                                tipcrt, filcli, codcli, datlan, vlrlan, vlrcrt, flgflx, tiplan, histor, atu_em)
            VALUES (r.sequen, r.origem, r.filori, r.seqori, r.numpar, r.subpar, r.filcta, r.seqcta, r.tipcta,
                    r.filcrt, r.seqcrt, r.tipcrt, r.filcli, r.codcli, r.datlan, r.vlrlan, r.vlrlan, 'R', r.tiplan,
                    r.histor, localtimestamp);
            UPDATE tl_fin SET flgest = 'P', msgerr = NULL WHERE sequen = r.sequen;
            n := n + 1;
        END IF;
    END LOOP;
    RETURN n;
END
$$;

CREATE FUNCTION atualizafinanceiro() RETURNS INTEGER LANGUAGE sql AS $$
    SELECT atualizafinanceiro(NULL, NULL, NULL)
$$;

CREATE SEQUENCE sqtef;

-- A KV_TEF row for each card operation of KV_OPE without one. Returns how many were created.
CREATE FUNCTION criatef() RETURNS INTEGER
LANGUAGE plpgsql AS $$
DECLARE
    r record;
    v_seq varchar(10);
    n integer := 0;
BEGIN
    FOR r IN SELECT ctid AS linha, codfil FROM kv_ope
              WHERE (tipcar IS NOT NULL OR coalesce(cartao, 0) <> 0) AND seqtef IS NULL FOR UPDATE LOOP
        v_seq := lpad(nextval('sqtef')::text, 10, '0');
        INSERT INTO kv_tef (codfil, sequen, manual) VALUES (r.codfil, v_seq, 'F');
        UPDATE kv_ope SET filtef = r.codfil, seqtef = v_seq WHERE ctid = r.linha;
        n := n + 1;
    END LOOP;
    RETURN n;
END
$$;

-- "001/80-N - Caixa": the account's code and title.
CREATE FUNCTION cod_titcta(p_codfil VARCHAR, p_sequen VARCHAR, p_tipcta VARCHAR) RETURNS VARCHAR
LANGUAGE sql STABLE AS $$
    SELECT p_codfil || '/' || trim(p_sequen) || '-' || p_tipcta || coalesce(' - ' || cta.titcta, '')
      FROM (SELECT 1) um
      LEFT JOIN kv_cta cta ON cta.codfil = p_codfil AND cta.sequen = p_sequen AND cta.tipcta = p_tipcta
$$;

-- "Numerária > Caixa" or "Gerencial > Receitas": the kind of the account and its title.
CREATE FUNCTION estruturadecontas(p_codfil VARCHAR, p_sequen VARCHAR) RETURNS VARCHAR
LANGUAGE sql STABLE AS $$
    SELECT CASE cta.tipcta WHEN 'N' THEN 'Numerária' ELSE 'Gerencial' END || ' > ' || coalesce(cta.titcta, '')
      FROM kv_cta cta
     WHERE cta.codfil = p_codfil AND cta.sequen = p_sequen
     ORDER BY cta.tipcta DESC
     LIMIT 1
$$;

-- Level 3: the document's text (a sale: NUMECF / CODSER - NUMNOT); level 1: the note of the document's first
-- posting, of the instalment when one is given.
CREATE FUNCTION complementodadosfinanceiros(p_origem VARCHAR, p_codfil VARCHAR, p_sequen VARCHAR, p_numpar VARCHAR,
                                            p_subpar VARCHAR, p_nivel INTEGER) RETURNS VARCHAR
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v varchar;
BEGIN
    IF p_nivel = 3 THEN
        IF p_origem = 'REC' THEN
            SELECT coalesce(ven.numecf, '') || ' / ' || coalesce(ven.codser, '') || ' - ' || trim(coalesce(ven.numnot, ''))
              INTO v FROM kv_ven ven WHERE ven.codfil = p_codfil AND ven.sequen = p_sequen;
        END IF;
        RETURN coalesce(v, p_origem || ' ' || p_codfil || '/' || trim(p_sequen));
    END IF;
    SELECT rfi.histor INTO v
      FROM kv_rfi rfi
     WHERE rfi.origem = p_origem AND rfi.codfil = p_codfil AND rfi.sequen = p_sequen
       AND (nullif(trim(p_numpar), '') IS NULL OR rfi.numpar = trim(p_numpar)::integer)
       AND (nullif(trim(p_subpar), '') IS NULL OR trim(rfi.subpar) = trim(p_subpar))
     ORDER BY rfi.numpar NULLS FIRST, rfi.subpar, rfi.seqfin
     LIMIT 1;
    RETURN v;
END
$$;

-- The debts summary's views. Every row carries the customer's key and document (KV_CLI.NUMDOC) for the screen's
-- customer condition.

-- The instalments of the sales that invoice current-account debits (KV_CCC.FILFAT, SEQFAT); STATUS 'PAGO' once paid.
CREATE VIEW tv_deb_fat AS
SELECT rec.codfil, rec.sequen, rec.numpar, rec.subpar,
       coalesce(ven.numecf, '') || ' / ' || coalesce(ven.codser, '') || ' - ' || trim(coalesce(ven.numnot, '')) AS docume,
       ven.dathor, rec.vlrpar AS vlrlan, rec.datven,
       CASE rec.flgest WHEN 'P' THEN 'PAGO' ELSE 'ABERTO' END::varchar(10) AS status,
       rec.pagame, pla.apepgt AS tipo,
       CASE WHEN rec.seqche IS NOT NULL THEN 'Cheque' WHEN rec.cartao IS NOT NULL THEN 'Cartão'
            ELSE coalesce(cob.descob, 'Carteira') END::varchar(60) AS meiopg,
       ven.vlrliq AS vlrfat, usu.apeusu, cli.numdoc, ven.observ AS comple, rec.vlrpgt, ven.filcli, ven.codcli
  FROM kv_rec rec
  JOIN kv_ven ven ON ven.codfil = rec.codfil AND ven.sequen = rec.sequen
  JOIN kv_cli cli ON cli.filcli = ven.filcli AND cli.codcli = ven.codcli
  LEFT JOIN kv_pla pla ON pla.filpgt = ven.filpgt AND pla.codpgt = ven.codpgt
  LEFT JOIN td_cob cob ON cob.codtab = rec.portad
  LEFT JOIN kv_usu usu ON usu.filusu = ven.filusu AND usu.codusu = ven.codusu
 WHERE rec.flgest IN ('A', 'P')
   AND EXISTS (SELECT 1 FROM kv_ccc ccc WHERE ccc.filfat = ven.codfil AND ccc.seqfat = ven.sequen);

-- The current-account debits (VLRLAN below 0, shown as a positive amount) with their invoice, null when not invoiced.
CREATE VIEW tv_deb_ccc AS
SELECT ccc.codfil, ccc.sequen, ccc.datope, ccc.placas, ccc.nommot, ccc.qtdlit, ccc.qtd_km, -ccc.vlrlan AS vlrlan,
       ccc.origem, ccc.destin, fil.nomfil, ccc.cupfis, tcc.desccc AS tipdeb, lim.profat AS prxfat, ccc.comple,
       ccc.status, cli.numdoc, ccc.filfat, ccc.seqfat, ccc.filcli, ccc.codcli
  FROM kv_ccc ccc
  JOIN kv_cli cli ON cli.filcli = ccc.filcli AND cli.codcli = ccc.codcli
  LEFT JOIN td_fil fil ON fil.codfil = ccc.codfil
  LEFT JOIN td_ccc tcc ON tcc.codtab = ccc.tipccc
  LEFT JOIN kv_lim lim ON lim.filcli = ccc.filcli AND lim.codcli = ccc.codcli AND lim.tipccc = ccc.tipccc
 WHERE ccc.vlrlan < 0;

-- The customer's cash sales (no current-account debit invoiced by them): FLGEST 'A' open, 'Q' paid, 'C' cancelled.
CREATE VIEW tv_nao_ccc AS
SELECT ven.codfil, ven.sequen, ven.dathor, ven.plafre AS placas,
       (SELECT sum(ive.qtdmov) FROM kv_ive ive WHERE ive.codfil = ven.codfil AND ive.sequen = ven.sequen) AS qtdlit,
       ven.vlrliq AS vlrlan, NULL::numeric(15,1) AS qtd_km,
       coalesce(ven.numecf, '') || ' / ' || coalesce(ven.codser, '') || ' - ' || trim(coalesce(ven.numnot, '')) AS cupfis,
       CASE ven.flgest WHEN 'A' THEN 'Aberta' WHEN 'Q' THEN 'Quitada' ELSE 'Cancelada' END::varchar(20) AS status,
       fil.nomfil, pla.despgt AS meiopg, ven.flgest, ven.filcli, ven.codcli
  FROM kv_ven ven
  LEFT JOIN td_fil fil ON fil.codfil = ven.codfil
  LEFT JOIN kv_pla pla ON pla.filpgt = ven.filpgt AND pla.codpgt = ven.codpgt
 WHERE ven.flgest IN ('A', 'Q', 'C')
   AND NOT EXISTS (SELECT 1 FROM kv_ccc ccc WHERE ccc.filfat = ven.codfil AND ccc.seqfat = ven.sequen);

-- The cheques not yet settled (neither written off 'B' nor cleared 'C'); a returned one ('V', or 'D' of the
-- maintenance's domain) shows "Devolvido".
CREATE VIEW tv_chr_pen AS
SELECT chr.codfil, chr.sequen,
       (trim(coalesce(chr.codbco, '')) || '.' || trim(coalesce(chr.codage, '')) || '.' || trim(coalesce(chr.numcon, ''))
        || '.' || trim(coalesce(chr.numche, '')))::varchar(80) AS cheque,
       CASE WHEN chr.flgest IN ('V', 'D') THEN 'Devolvido' ELSE 'Pendente' END::varchar(20) AS flgest,
       cli.numdoc, chr.datven, chr.vlrche, chr.portad, chr.datope, chr.numdep, chr.alinea, chr.codfil AS filial,
       chr.numecf, chr.pagame, chr.filcli, chr.codcli
  FROM kv_chr chr
  JOIN kv_cli cli ON cli.filcli = chr.filcli AND cli.codcli = chr.codcli
 WHERE coalesce(chr.flgest, 'A') NOT IN ('B', 'C');

-- The current-account limits with the kind's text and the customer's names.
CREATE VIEW tv_lim_cli AS
SELECT lim.filcli, lim.codcli, lim.tipccc, tcc.desccc, lim.limccc, lim.vsaldo, lim.plano, lim.profat, lim.portad,
       lim.carenc, lim.descon, lim.observ, cli.numdoc, cli.nomcli
  FROM kv_lim lim
  JOIN kv_cli cli ON cli.filcli = lim.filcli AND cli.codcli = lim.codcli
  LEFT JOIN td_ccc tcc ON tcc.codtab = lim.tipccc;

