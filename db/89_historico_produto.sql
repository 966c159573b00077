-- Product history of the sales program: the change logs of prices, products and grade cells, competitors' collected
-- prices, the chart's server functions, the average-cost movement views, and demo function
-- carrega_demo_historico_produto() (called by 99_demo_produtos_historico.sql; the tests call it themselves).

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

-- The shirt's CAM-BR-P over the last six months in branches 001 and 002: a purchase at the start of each month in
-- both, sales every ten days, an adjustment in 002 and the balance rows; the table "Vitrine" and the inactive
-- table "Atacado Antigo" with their prices, two price-log rows, product and cell log rows (the product's with the
-- access register 9001), and a competitor's prices.
CREATE FUNCTION carrega_demo_historico_produto() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    inicio timestamp := date_trunc('month', trunc(agora())) - interval '5 months' + interval '1 minute';
    fil varchar;
    mes integer;
    dia integer;
    saldo numeric;
    fiscal numeric;
    gerencial numeric;
    seq integer := 0;
    data timestamp;
BEGIN
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'Loja Centro', 'T', 'SP') ON CONFLICT DO NOTHING;
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('002', 'Loja Norte', 'T', 'SP') ON CONFLICT DO NOTHING;
    INSERT INTO td_mul (codtab, desmul, mulati) VALUES (0, 'Loja', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO kv_usu (filusu, codusu, apeusu, nomusu, signat)
    VALUES ('001', '000911', 'COMPRADOR', 'Comprador da Rede', 1) ON CONFLICT DO NOTHING;
    INSERT INTO kv_uid (coduid, useros, datope, nommaq, verbas, versis, nomsis)
    VALUES (9001, 'maria', trunc(agora()) - 20, 'ESTACAO-07', 512, '7.0.0', 'Retaguarda') ON CONFLICT DO NOTHING;

    FOREACH fil IN ARRAY ARRAY['001', '002'] LOOP
        saldo := 0;
        fiscal := 0;
        gerencial := 0;
        FOR mes IN 0..5 LOOP
            data := inicio + make_interval(months => mes) + interval '9 hours';
            seq := seq + 1;
            INSERT INTO kv_com (codfil, sequen, codser, numnot, datent, datope, flgest, filfor, codfor, finnfe)
            VALUES (fil, 'HP' || lpad(seq::text, 8, '0'), '1', (8000 + seq)::text, data, data, 'F', '001', '000911', '1');
            INSERT INTO kv_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, cusrep, cusfre,
                                sitmov, com_datope, vlr_cm, qtd_cm, vlrcmg, frefis)
            VALUES (fil, 'HP' || lpad(seq::text, 8, '0'), 1, '001', '000801', 'BR', 'P', 20, 200 + mes * 10,
                    10 + mes * 0.5, 0.8, 'N', data, 200 + mes * 10, 20, 210 + mes * 10, 16);
            INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov, salant, qtdven, qtdcom, qtdout,
                                venfis, vlrcom, fis_financ, ger_financ, filico, seqico, numico)
            VALUES (fil, '001', '000801', 'BR', 'P', 0, data, saldo, 0, 20, 0, 0, 200 + mes * 10, fiscal + 200 + mes * 10,
                    gerencial + 210 + mes * 10, fil, 'HP' || lpad(seq::text, 8, '0'), 1);
            fiscal := fiscal + 200 + mes * 10;
            gerencial := gerencial + 210 + mes * 10;
            saldo := saldo + 20;
            FOR dia IN 0..2 LOOP
                data := inicio + make_interval(months => mes, days => 3 + dia * 9) + interval '15 hours';
                CONTINUE WHEN data > agora();
                INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov, salant, qtdven, qtdcom,
                                    qtdout, venfis, vlrout, venfin, vlrven, fis_financ, ger_financ)
                VALUES (fil, '001', '000801', 'BR', 'P', 0, data, saldo, CASE WHEN fil = '001' THEN 4 ELSE 2 END,
                        0, 0, 0, 0, 0, CASE WHEN fil = '001' THEN 79.6 ELSE 39.8 END,
                        round(fiscal * (saldo - CASE WHEN fil = '001' THEN 4 ELSE 2 END) / saldo, 4),
                        round(gerencial * (saldo - CASE WHEN fil = '001' THEN 4 ELSE 2 END) / saldo, 4));
                fiscal := round(fiscal * (saldo - CASE WHEN fil = '001' THEN 4 ELSE 2 END) / saldo, 4);
                gerencial := round(gerencial * (saldo - CASE WHEN fil = '001' THEN 4 ELSE 2 END) / saldo, 4);
                saldo := saldo - CASE WHEN fil = '001' THEN 4 ELSE 2 END;
            END LOOP;
            data := inicio + make_interval(months => mes, days => 25) + interval '11 hours';
            IF fil = '002' AND mes = 3 THEN
                INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov, salant, qtdven, qtdcom,
                                    qtdout, venfis, vlrout, venfin, fis_financ, ger_financ)
                VALUES (fil, '001', '000801', 'BR', 'P', 0, data, saldo, 0, 0, -3, 0, -30, 0,
                        round(fiscal * (saldo - 3) / saldo, 4), round(gerencial * (saldo - 3) / saldo, 4));
                fiscal := round(fiscal * (saldo - 3) / saldo, 4);
                gerencial := round(gerencial * (saldo - 3) / saldo, 4);
                saldo := saldo - 3;
            END IF;
        END LOOP;
        INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv, precmp, repcmp, frecmp)
        VALUES (fil, '001', '000801', 'BR', 'P', 0, saldo, 0, 10, 12.5, 0.8)
        ON CONFLICT (codfil, filmat, codmat, codcor, codtam, codmul) DO UPDATE SET qtdest = EXCLUDED.qtdest;
    END LOOP;

    INSERT INTO kv_tpr (codfil, codpre, despre, varejo, signat)
    VALUES ('001', 71, 'Vitrine', 0, 1), ('001', 72, 'Atacado Antigo', 0, -1) ON CONFLICT DO NOTHING;
    INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, sequen) VALUES
        ('001', 71, '001', '000801', 'BR', 'P', 19.9, NULL, 'HP00000971'),
        ('001', 72, '001', '000801', 'BR', 'P', 15.5, NULL, 'HP00000972');
    INSERT INTO tl_pre (filpre, seqpre, filusu, codusu, datope, msglog, coduid) VALUES
        ('001', 'HP00000971', '001', '000911', trunc(agora()) - 40 + interval '10 hours',
         'Preço alterado de 18,90 para 19,90', NULL),
        ('001', 'HP00000972', '001', '000911', trunc(agora()) - 100 + interval '16 hours',
         'Tabela Atacado Antigo desativada', NULL);
    INSERT INTO tl_pro (filmat, codmat, filusu, codusu, datope, msglog, coduid) VALUES
        ('001', '000801', '001', '000911', trunc(agora()) - 20 + interval '9 hours', 'Descrição alterada', 9001);
    INSERT INTO tl_gra (filmat, codmat, codcor, codtam, filusu, codusu, datope, msglog, coduid) VALUES
        ('001', '000801', 'BR', 'P', '001', '000911', trunc(agora()) - 10 + interval '14 hours',
         'Grade incluída', NULL);
    INSERT INTO td_cnc (codtab, nomcnc) VALUES (1, 'Magazine Vizinho') ON CONFLICT DO NOTHING;
    INSERT INTO kv_cnc (codcnc, codfil, sequen, preatu, datatu, preant, datant)
    VALUES (1, '001', 'HP00000971', 21.5, trunc(agora()) - 5, 20, trunc(agora()) - 35);
END
$$;
