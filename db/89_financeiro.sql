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

-- Demo of the debts summary: the company TRANSPORTES ALFA in two branches (CNPJs of one root) with open and paid
-- invoices and their debits, debits not yet invoiced, cash sales, a returned and a pending cheque and limits; two
-- persons whose CPFs share 8 digits, a foreign customer with a cheque and two customers without document.
CREATE FUNCTION carrega_demo_debitos() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('001', 'Matriz', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO td_ccc (codtab, desccc, cccati) VALUES (61, 'Combustível', 'T'), (62, 'Frete', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, numdoc, estran)
    VALUES ('001', ' 61001', 'TRANSPORTES ALFA LTDA', 'ALFA MATRIZ', '12345678000190', 'F'),
           ('001', ' 61002', 'TRANSPORTES ALFA LTDA', 'ALFA FILIAL', '12345678000270', 'F'),
           ('001', ' 61003', 'JOAO', 'SILVA', '11122233344', 'F'),
           ('001', ' 61004', 'ANA', 'SOUZA', '11122233355', 'F'),
           ('001', ' 61005', 'ALFA EXPORT CORP', 'ALFA EXTERIOR', '98765432000110', 'T'),
           ('001', ' 61006', 'PEDRO', 'SEM DOCUMENTO', NULL, 'F'),
           ('001', ' 61007', 'LUCIA', 'SEM DOCUMENTO', NULL, 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, dathor, vlrliq, vlrnot, flgest, filcli, codcli)
    VALUES ('001', '0000096101', '001', 'FT', '  9101', TIMESTAMP '2026-11-01 08:00:00', 300, 300, 'A', '001', ' 61001'),
           ('001', '0000096102', '001', 'FT', '  9102', TIMESTAMP '2026-09-01 08:00:00', 120, 120, 'Q', '001', ' 61001'),
           ('001', '0000096103', '001', 'FT', '  9103', TIMESTAMP '2026-11-05 08:00:00', 70, 70, 'A', '001', ' 61002'),
           ('001', '0000096104', '001', 'FT', '  9104', TIMESTAMP '2026-06-10 08:00:00', 40, 40, 'Q', '001', ' 61002'),
           ('001', '0000096105', '001', 'FT', '  9105', TIMESTAMP '2026-11-10 08:00:00', 25, 25, 'A', '001', ' 61003'),
           ('001', '0000096106', '001', 'FT', '  9106', TIMESTAMP '2026-11-10 08:00:00', 35, 35, 'A', '001', ' 61004'),
           ('001', '0000096107', '001', 'FT', '  9107', TIMESTAMP '2026-11-10 08:00:00', 15, 15, 'A', '001', ' 61005'),
           ('001', '0000096108', '001', 'FT', '  9108', TIMESTAMP '2026-11-10 08:00:00', 12, 12, 'A', '001', ' 61006'),
           ('001', '0000096109', '001', 'FT', '  9109', TIMESTAMP '2026-11-10 08:00:00', 13, 13, 'A', '001', ' 61007'),
           -- cash sales: open, paid and cancelled of the matrix, an open one of the other branch
           ('001', '0000096120', '001', 'D1', '  9120', TIMESTAMP '2026-12-01 10:00:00', 10, 10, 'A', '001', ' 61001'),
           ('001', '0000096121', '001', 'D1', '  9121', TIMESTAMP '2026-10-01 10:00:00', 45, 45, 'Q', '001', ' 61001'),
           ('001', '0000096122', '001', 'D1', '  9122', TIMESTAMP '2026-10-02 10:00:00', 8, 8, 'C', '001', ' 61001'),
           ('001', '0000096123', '001', 'D1', '  9123', TIMESTAMP '2026-12-02 10:00:00', 7, 7, 'A', '001', ' 61002')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, vlrpgt, datven, pagame)
    VALUES ('001', '0000096101', 1, ' 0', 'A', 300, NULL, TIMESTAMP '2026-12-01', NULL),
           ('001', '0000096102', 1, ' 0', 'P', 120, 120, TIMESTAMP '2026-10-01', TIMESTAMP '2026-10-01 15:00:00'),
           ('001', '0000096103', 1, ' 0', 'A', 70, NULL, TIMESTAMP '2026-12-05', NULL),
           ('001', '0000096104', 1, ' 0', 'P', 40, 40, TIMESTAMP '2026-07-10', TIMESTAMP '2026-07-10 15:00:00'),
           ('001', '0000096105', 1, ' 0', 'A', 25, NULL, TIMESTAMP '2026-12-10', NULL),
           ('001', '0000096106', 1, ' 0', 'A', 35, NULL, TIMESTAMP '2026-12-10', NULL),
           ('001', '0000096107', 1, ' 0', 'A', 15, NULL, TIMESTAMP '2026-12-10', NULL),
           ('001', '0000096108', 1, ' 0', 'A', 12, NULL, TIMESTAMP '2026-12-10', NULL),
           ('001', '0000096109', 1, ' 0', 'A', 13, NULL, TIMESTAMP '2026-12-10', NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ccc (codfil, sequen, filcli, codcli, tipccc, vlrlan, status, datope, placas, nommot, qtdlit, qtd_km,
                        origem, destin, cupfis, comple, filfat, seqfat)
    VALUES ('001', '0000961001', '001', ' 61001', 61, -200, 'A', TIMESTAMP '2026-10-10 07:30:00', 'ABC1234', 'CARLOS',
            33.5, 120500, NULL, NULL, '001/4410', NULL, '001', '0000096101'),
           ('001', '0000961002', '001', ' 61001', 62, -100, 'A', TIMESTAMP '2026-10-12 09:00:00', 'ABC1234', 'CARLOS',
            NULL, NULL, 'Campinas', 'Santos', NULL, 'Carga de peças', '001', '0000096101'),
           ('001', '0000961003', '001', ' 61001', 61, -120, 'A', TIMESTAMP '2026-08-10 07:30:00', 'DEF5678', 'BRUNO',
            20, 98000, NULL, NULL, '001/4300', NULL, '001', '0000096102'),
           ('001', '0000961004', '001', ' 61002', 61, -70, 'A', TIMESTAMP '2026-10-20 07:30:00', 'GHI9012', 'RUI',
            21, 50300, NULL, NULL, '001/4420', NULL, '001', '0000096103'),
           ('001', '0000961005', '001', ' 61002', 61, -40, 'A', TIMESTAMP '2026-05-20 07:30:00', 'GHI9012', 'RUI',
            12, 41000, NULL, NULL, '001/4100', NULL, '001', '0000096104'),
           ('001', '0000961006', '001', ' 61003', 61, -25, 'A', TIMESTAMP '2026-10-20 07:30:00', NULL, NULL,
            7, NULL, NULL, NULL, '001/4421', NULL, '001', '0000096105'),
           ('001', '0000961007', '001', ' 61004', 61, -35, 'A', TIMESTAMP '2026-10-20 07:30:00', NULL, NULL,
            9, NULL, NULL, NULL, '001/4422', NULL, '001', '0000096106'),
           ('001', '0000961008', '001', ' 61005', 61, -15, 'A', TIMESTAMP '2026-10-20 07:30:00', NULL, NULL,
            4, NULL, NULL, NULL, '001/4423', NULL, '001', '0000096107'),
           ('001', '0000961009', '001', ' 61006', 61, -12, 'A', TIMESTAMP '2026-10-20 07:30:00', NULL, NULL,
            3, NULL, NULL, NULL, '001/4424', NULL, '001', '0000096108'),
           ('001', '0000961010', '001', ' 61007', 61, -13, 'A', TIMESTAMP '2026-10-20 07:30:00', NULL, NULL,
            3, NULL, NULL, NULL, '001/4425', NULL, '001', '0000096109'),
           -- not yet invoiced
           ('001', '0000961020', '001', ' 61001', 61, -30, 'A', TIMESTAMP '2026-12-03 07:30:00', 'ABC1234', 'CARLOS',
            5, 121000, NULL, NULL, '001/4500', NULL, NULL, NULL),
           ('001', '0000961021', '001', ' 61001', 62, -20, 'A', TIMESTAMP '2026-12-02 09:00:00', 'ABC1234', 'CARLOS',
            NULL, NULL, 'Santos', 'Campinas', NULL, 'Retorno', NULL, NULL),
           ('001', '0000961022', '001', ' 61002', 61, -5, 'A', TIMESTAMP '2026-12-04 07:30:00', 'GHI9012', 'RUI',
            1, 51000, NULL, NULL, '001/4501', NULL, NULL, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_chr (codfil, sequen, flgest, codbco, codage, numcon, numche, datven, vlrche, filcli, codcli, numdoc,
                        datope, alinea, numecf)
    VALUES ('001', '0000096201', 'V', '341', '0100', '12345', '000101', TIMESTAMP '2026-11-15', 80, '001', ' 61001',
            '12345678000190', TIMESTAMP '2026-11-16', 11, '001'),
           ('001', '0000096202', 'A', '341', '0100', '12345', '000102', TIMESTAMP '2027-01-15', 20, '001', ' 61001',
            '12345678000190', NULL, NULL, '001'),
           ('001', '0000096203', 'A', '001', '0200', '54321', '000201', TIMESTAMP '2027-01-20', 33, '001', ' 61002',
            '12345678000270', NULL, NULL, '001'),
           ('001', '0000096204', 'A', '001', '0200', '77777', '000301', TIMESTAMP '2027-01-20', 11, '001', ' 61003',
            '11122233344', NULL, NULL, '001'),
           ('001', '0000096205', 'A', '001', '0300', '88888', '000401', TIMESTAMP '2027-01-20', 9, '001', ' 61005',
            '98765432000110', NULL, NULL, '001'),
           ('001', '0000096206', 'C', '341', '0100', '12345', '000099', TIMESTAMP '2026-09-15', 50, '001', ' 61001',
            '12345678000190', TIMESTAMP '2026-09-16', NULL, '001')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_lim (filcli, codcli, tipccc, limccc, vsaldo, plano, profat, portad, carenc, descon, observ)
    VALUES ('001', ' 61001', 61, 1000, 700, 'Mensal', TIMESTAMP '2027-01-05', 1, 5, 0, 'Frota própria'),
           ('001', ' 61002', 61, 500, 430, 'Quinzenal', TIMESTAMP '2026-12-20', 1, 0, 0, NULL),
           ('001', ' 61003', 61, 100, 75, 'Mensal', TIMESTAMP '2027-01-05', NULL, NULL, NULL, NULL),
           ('001', ' 61004', 61, 100, 65, 'Mensal', TIMESTAMP '2027-01-05', NULL, NULL, NULL, NULL)
        ON CONFLICT DO NOTHING;
END
$$;

-- Demo: the treasury accounts of every branch, the cash and revenue accounts of branch 001 and three waiting
-- postings of the sale 001/0000090001 (carrega_demo_dav_clientes), one with an account that does not exist.
CREATE FUNCTION carrega_demo_financeiro() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO kv_cta (codfil, sequen, tipcta, titcta, usocta)
    VALUES ('001', '80', 'N', 'Caixa da loja', 'A'), ('001', '81', 'G', 'Receita de vendas', 'A'),
           ('001', '90', 'N', 'Tesouraria', 'A')
    ON CONFLICT DO NOTHING;
    -- the deposit of the grade demos, which load later, gets its treasury here
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('002', 'Depósito', 'T', 'SP') ON CONFLICT DO NOTHING;
    UPDATE td_fil SET tesfil = coalesce(tesfil, '001'), tesseq = coalesce(tesseq, '90'), testip = coalesce(testip, 'N');
    INSERT INTO tl_fin (origem, filori, seqori, numpar, subpar, filcta, seqcta, tipcta, filcrt, seqcrt, tipcrt,
                        filcli, codcli, datlan, vlrlan, tiplan, histor)
    VALUES ('REC', '001', '0000090001', NULL, NULL, '001', '80', 'N', '001', '81', 'G', '001', ' 41230',
            TIMESTAMP '2026-03-10 10:00:00', 100, 'REC', 'Entrada da venda 123'),
           ('REC', '001', '0000090001', 1, ' 0', '001', '80', 'N', '001', '81', 'G', '001', ' 41230',
            TIMESTAMP '2026-04-10 00:00:00', 150, 'REC', 'Parcela 1 da venda 123'),
           ('REC', '001', '0000090001', 2, ' 0', '001', '89', 'N', '001', '81', 'G', '001', ' 41230',
            TIMESTAMP '2026-05-10 00:00:00', 150, 'REC', 'Parcela 2 da venda 123');
    PERFORM carrega_demo_debitos();
END
$$;
