-- Standalone sales of additional services (KV_SAV rows with CODAVU), their receipt at the checkout, the change
-- log of the additional services, the texts of their states and the boleto texts of a standalone sale.

SET search_path = public, dialeto, oracle, pg_catalog;

-- A standalone service received at the checkout (receipt of third parties).
CREATE TABLE kv_rtt (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    codavu   VARCHAR(20),
    codrtt   INTEGER,
    valrtt   NUMERIC(15,4),
    datinc   TIMESTAMP DEFAULT LOCALTIMESTAMP(0),
    atu_em   TIMESTAMP,
    tiprtt   INTEGER,                   -- banking correspondent
    contra   VARCHAR(30),               -- contract
    numpar   VARCHAR(10),               -- instalment
    datven   TIMESTAMP,
    datpgt   TIMESTAMP,
    datope   TIMESTAMP,
    vlrpar   NUMERIC(15,2),             -- value of the bill
    vlrpgt   NUMERIC(15,2),             -- value charged
    cupfis   VARCHAR(6),                -- fiscal coupon of the transaction, '------' without one
    numecf   VARCHAR(3),
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    autori   VARCHAR(40),
    flgest   CHAR(1),                   -- 'A' open, 'P' paid, 'S' to reverse, 'E' reversed
    codbar   VARCHAR(60),               -- bar code
    vlrdes   NUMERIC(15,2),             -- discounts and deductions
    vlracr   NUMERIC(15,2),             -- increases, interest and fines
    numdoc   VARCHAR(30),
    codbco   VARCHAR(5),
    ecfest   VARCHAR(3),                -- reversal: checkout, day and user
    datest   TIMESTAMP,
    filusu_est VARCHAR(3),
    codusu_est VARCHAR(6),
    trn_id   BIGINT,                    -- the checkout transaction
    observ   VARCHAR(4000),
    CONSTRAINT pk_rtt PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_rtt_codavu ON kv_rtt (codavu);

-- The change log of the additional services sold.
CREATE TABLE tl_sav (
    filsav   VARCHAR(3) NOT NULL,
    seqsav   VARCHAR(10) NOT NULL,
    datope   TIMESTAMP DEFAULT LOCALTIMESTAMP(0),
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    msglog   VARCHAR(254)
);
CREATE INDEX ix_tl_sav ON tl_sav (filsav, seqsav);

CREATE INDEX ix_sav_codavu ON kv_sav (codavu);

INSERT INTO kv_dom (codarq, nomcpo, codchr, desdom, codtab)
VALUES ('SAV', 'FLGEST', 'A', 'Aberto', 1), ('SAV', 'FLGEST', 'F', 'Fechado', 2),
       ('SAV', 'FLGEST', 'C', 'Cancelado', 3);

-- The text of a coded value of a table's column (KV_DOM, by its character code); NULL when none.
CREATE FUNCTION DescricaoDominio(ptabela text, pcoluna text, pvalor text)
RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT d.desdom FROM kv_dom d
     WHERE d.codarq = ptabela AND d.nomcpo = pcoluna AND d.codchr = pvalor
     ORDER BY d.codtab NULLS LAST LIMIT 1
$$;

-- The boleto of a standalone sale. The back office computes the real bar code and typed line of the bank; this
-- schema gives a deterministic text of the same arguments instead (see README): the bank, "9", the apportionment
-- and service codes (5 digits each), the standalone code (10 digits), the value in cents (10 digits) and the
-- inclusion date (YYYYMMDD).
CREATE FUNCTION Aux_TrazCodBarra(pbanco text, prateio text, pservico text, pcodavu text, pvalor numeric,
                                 pdatinc timestamp)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN pcodavu IS NULL OR pvalor IS NULL THEN NULL ELSE
        coalesce(pbanco, '000') || '9' || lpad(coalesce(prateio, '0'), 5, '0') || lpad(coalesce(pservico, '0'), 5, '0')
        || lpad(btrim(pcodavu), 10, '0') || lpad(CAST(round(pvalor * 100) AS bigint)::text, 10, '0')
        || coalesce(to_char(pdatinc, 'YYYYMMDD'), '00000000') END
$$;

-- The typed line: the bar code of the same arguments in groups of five digits.
CREATE FUNCTION Aux_TrazLinhaDigitavel(pbanco text, prateio text, pservico text, pcodavu text, pvalor numeric,
                                       pdatinc timestamp, pcodbarra text)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN pcodbarra IS NULL THEN NULL ELSE
        btrim(regexp_replace(pcodbarra, '(.{5})', '\1 ', 'g')) END
$$;

