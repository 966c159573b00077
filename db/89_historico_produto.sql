-- Product history of the sales program: the change logs of prices, products and grade cells, competitors' collected
-- prices, the chart's server functions, the average-cost movement views, and demo function
-- demo rows (99_demo_produtos_historico.sql; the tests call it themselves).

SET search_path = public, dialeto, oracle, pg_catalog;

-- Change logs: who (FILUSU, CODUSU) did what (MSGLOG) when (DATOPE) from which connection (CODUID of KV_UID).
-- A price row is found by its branch and id (FILPRE, SEQPRE = KV_PRE.SEQUEN).
CREATE TABLE tl_pre (
    filpre   VARCHAR(3) NOT NULL,
    seqpre   VARCHAR(10) NOT NULL,
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    datope   TIMESTAMP NOT NULL,
    msglog   VARCHAR(4000),
    coduid   INTEGER
);
CREATE INDEX ix_tl_pre ON tl_pre (filpre, seqpre, datope);

CREATE TABLE tl_pro (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    datope   TIMESTAMP NOT NULL,
    msglog   VARCHAR(4000),
    coduid   INTEGER
);
CREATE INDEX ix_tl_pro ON tl_pro (filmat, codmat, datope);

CREATE TABLE tl_gra (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    datope   TIMESTAMP NOT NULL,
    msglog   VARCHAR(4000),
    coduid   INTEGER
);
CREATE INDEX ix_tl_gra ON tl_gra (filmat, codmat, codcor, codtam, datope);

-- Prices a competitor (TD_CNC) was seen asking for a price row (CODFIL = KV_PRE.FILPRE, SEQUEN): the current and
-- the previous collection.
CREATE TABLE kv_cnc (
    codcnc   INTEGER NOT NULL,
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    preatu   NUMERIC(15,4),
    datatu   TIMESTAMP,
    preant   NUMERIC(15,4),
    datant   TIMESTAMP,
    CONSTRAINT pk_cnc PRIMARY KEY (codcnc, codfil, sequen),
    CONSTRAINT fk_cnc_dcnc FOREIGN KEY (codcnc) REFERENCES td_cnc (codtab)
);

-- The month's abbreviation as a Brazilian Oracle login writes "MON": JAN, FEV, … DEZ, whatever the cluster's locale.
CREATE FUNCTION MesAbreviado(pdata timestamp)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT (ARRAY['JAN', 'FEV', 'MAR', 'ABR', 'MAI', 'JUN', 'JUL', 'AGO', 'SET', 'OUT', 'NOV', 'DEZ'])
           [extract(month FROM pdata)::integer]::varchar
$$;

-- Days from the first day (Sunday) of the week of 1 January to 1 January of the date's year: added to a date, its
-- "WW" week of the year (weeks counted from 1 January) becomes that of its Sunday-to-Saturday week.
CREATE FUNCTION PrimeiroDiaAno(pdata timestamp)
RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT extract(dow FROM date_trunc('year', pdata))::integer
$$;

-- Stock turnover of a cell over a period: the quantity sold over the average of the balances at the day before the
-- start and at the end (in one branch, or every branch when PCODFIL is NULL); 0 without an average balance.
CREATE FUNCTION GiroEstoque(pmindat timestamp, pmaxdat timestamp, pfilmat varchar, pcodmat varchar, pcodcor varchar,
                            pcodtam varchar, pcodfil varchar)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    WITH fil AS (
        SELECT codfil FROM td_fil WHERE pcodfil IS NULL OR codfil = pcodfil
    ), vendido AS (
        SELECT coalesce(sum(coalesce(mov.qtdven, 0) + coalesce(mov.venfis, 0)), 0) AS qtd
          FROM tr_mov mov
         WHERE mov.codfil IN (SELECT codfil FROM fil)
           AND mov.filmat = pfilmat AND mov.codmat = pcodmat AND mov.codcor = pcodcor AND mov.codtam = pcodtam
           AND mov.datmov >= date_trunc('day', pmindat) AND mov.datmov < date_trunc('day', pmaxdat) + interval '1 day'
    ), medio AS (
        SELECT (sum(saldodafilial(date_trunc('day', pmindat) - interval '1 day', pfilmat, pcodmat, pcodcor, pcodtam,
                                  fil.codfil))
                + sum(saldodafilial(pmaxdat, pfilmat, pcodmat, pcodcor, pcodtam, fil.codfil))) / 2 AS sld
          FROM fil
    )
    SELECT CASE WHEN coalesce(medio.sld, 0) = 0 THEN 0 ELSE round(vendido.qtd / medio.sld, 4) END
      FROM vendido, medio
$$;

-- The average-cost movements of the cells, development form over TR_MOV: per branch and cell in date order the
-- sequence ORD_CM (negative once the balance was negative at an earlier movement), the movement type TIPMOV ('C'
-- purchase, 'A' adjustment, 'V' sale), the quantity, the balance after it SAL_CM, the financial balances and the cost
-- each one moved; the series and fiscal date of the purchase invoice where the movement has one.
CREATE VIEW tv_cusmed AS
SELECT m.codfil, m.filmat, m.codmat, m.codcor, m.codtam, m.datmov, m.tipmov, m.nature, m.docume, m.codser,
       m.datmov AS datfis, m.qtdmov, m.vlrmov, m.sal_cm,
       CASE WHEN min(m.sal_cm) OVER (PARTITION BY m.codfil, m.filmat, m.codmat, m.codcor, m.codtam
                                     ORDER BY m.datmov, m.sequen ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) < 0
            THEN -m.ordem ELSE m.ordem END AS ord_cm,
       m.ger_financ, m.fis_financ,
       m.ger_financ - coalesce(lag(m.ger_financ) OVER w, 0) AS ger_custo,
       m.fis_financ - coalesce(lag(m.fis_financ) OVER w, 0) AS fis_custo
  FROM (SELECT mov.sequen, mov.codfil, mov.filmat, mov.codmat, mov.codcor, mov.codtam, mov.datmov,
               CAST(CASE WHEN coalesce(mov.qtdcom, 0) <> 0 THEN 'C'
                         WHEN coalesce(mov.qtdout, 0) <> 0 THEN 'A' ELSE 'V' END AS VARCHAR(2)) AS tipmov,
               CAST(CASE WHEN coalesce(mov.qtdcom, 0) <> 0 THEN 'COMPRA'
                         WHEN coalesce(mov.qtdout, 0) <> 0 THEN 'AJUSTE DE ESTOQUE' ELSE 'VENDA' END AS VARCHAR(60))
                   AS nature,
               CAST(com.numnot AS VARCHAR(30)) AS docume, CAST(com.codser AS VARCHAR(5)) AS codser,
               coalesce(mov.qtdcom, 0) + coalesce(mov.qtdout, 0) - coalesce(mov.qtdven, 0) - coalesce(mov.venfis, 0)
                   AS qtdmov,
               coalesce(ico.vlrmov, coalesce(mov.vlrout, 0) + coalesce(mov.venfin, 0)) AS vlrmov,
               coalesce(mov.salant, 0) + coalesce(mov.qtdcom, 0) + coalesce(mov.qtdout, 0) - coalesce(mov.qtdven, 0)
                   - coalesce(mov.venfis, 0) AS sal_cm,
               coalesce(mov.ger_financ, 0) AS ger_financ, coalesce(mov.fis_financ, 0) AS fis_financ,
               row_number() OVER (PARTITION BY mov.codfil, mov.filmat, mov.codmat, mov.codcor, mov.codtam
                                  ORDER BY mov.datmov, mov.sequen) AS ordem
          FROM tr_mov mov
          LEFT JOIN kv_ico ico ON ico.codfil = mov.filico AND ico.sequen = mov.seqico AND ico.numite = mov.numico
          LEFT JOIN kv_com com ON com.codfil = ico.codfil AND com.sequen = ico.sequen
         WHERE coalesce(mov.codmul, 0) = 0) m
WINDOW w AS (PARTITION BY m.codfil, m.filmat, m.codmat, m.codcor, m.codtam ORDER BY m.datmov, m.sequen);

-- The same grouped by branch, cell, day and movement type: the day's quantities, values and costs, the last balance
-- and sequence of the day, and the day as the period DATINI to DATFIM.
CREATE VIEW tv_cusmedgru AS
SELECT g.codfil, g.filmat, g.codmat, g.codcor, g.codtam, g.dia AS datmov, g.tipmov, g.nature,
       CAST(NULL AS VARCHAR(30)) AS docume, CAST(NULL AS VARCHAR(5)) AS codser, g.dia AS datfis,
       g.qtdmov, g.vlrmov, g.sal_cm, g.ord_cm, g.ger_financ, g.fis_financ, g.ger_custo, g.fis_custo,
       g.dia AS datini, g.dia + interval '86399 seconds' AS datfim
  FROM (SELECT cm.codfil, cm.filmat, cm.codmat, cm.codcor, cm.codtam, date_trunc('day', cm.datmov) AS dia, cm.tipmov,
               min(cm.nature) AS nature, sum(cm.qtdmov) AS qtdmov, sum(cm.vlrmov) AS vlrmov,
               (array_agg(cm.sal_cm ORDER BY abs(cm.ord_cm) DESC))[1] AS sal_cm,
               (array_agg(cm.ord_cm ORDER BY abs(cm.ord_cm) DESC))[1] AS ord_cm,
               (array_agg(cm.ger_financ ORDER BY abs(cm.ord_cm) DESC))[1] AS ger_financ,
               (array_agg(cm.fis_financ ORDER BY abs(cm.ord_cm) DESC))[1] AS fis_financ,
               sum(cm.ger_custo) AS ger_custo, sum(cm.fis_custo) AS fis_custo
          FROM tv_cusmed cm
         GROUP BY cm.codfil, cm.filmat, cm.codmat, cm.codcor, cm.codtam, date_trunc('day', cm.datmov), cm.tipmov) g;

