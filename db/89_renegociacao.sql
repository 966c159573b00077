-- Renegotiation of receivables: the updated value of an open instalment and the cash operation that received one.

-- Value of an open instalment updated to p_data: VLRPAR plus KV_CFG.JURREC % a day since DATVEN, to the cent.
-- NULL when the instalment does not exist or is not open. p_tipo is kept for the callers; 0 is the only kind.
CREATE FUNCTION calcrecatu(p_codfil VARCHAR, p_sequen VARCHAR, p_numpar INTEGER, p_subpar VARCHAR, p_tipo INTEGER,
                           p_data TIMESTAMP) RETURNS NUMERIC
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_valor  numeric;
    v_datven timestamp;
    v_estado char(1);
    v_juros  numeric;
    v_dias   integer;
BEGIN
    SELECT rec.vlrpar, rec.datven, rec.flgest INTO v_valor, v_datven, v_estado
      FROM kv_rec rec
     WHERE rec.codfil = p_codfil AND rec.sequen = p_sequen AND rec.numpar = p_numpar
       AND trim(rec.subpar) = trim(p_subpar);
    IF NOT FOUND OR v_estado IS DISTINCT FROM 'A' THEN
        RETURN NULL;
    END IF;
    SELECT coalesce(max(cfg.jurrec), 0) INTO v_juros FROM kv_cfg cfg;
    v_dias := greatest(0, p_data::date - coalesce(v_datven, p_data)::date);
    RETURN round(coalesce(v_valor, 0) + coalesce(v_valor, 0) * v_juros / 100 * v_dias, 2);
END
$$;

-- Short text of the cash operation (KV_OPE) that received an instalment: date, checkout and means; empty when none.
CREATE FUNCTION operacaocaixa(p_origem VARCHAR, p_codfil VARCHAR, p_sequen VARCHAR, p_numpar INTEGER,
                              p_subpar VARCHAR) RETURNS VARCHAR
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v varchar;
BEGIN
    IF p_origem <> 'REC' THEN
        RETURN '';
    END IF;
    SELECT to_char(ope.datope, 'DD/MM/YYYY') || ' Caixa ' || coalesce(ope.numecf, '') || ' ' || coalesce(ope.meipgt, '')
      INTO v
      FROM kv_ope ope
     WHERE ope.filrec = p_codfil AND ope.seqrec = p_sequen AND ope.numpar = p_numpar
       AND trim(ope.subpar) = trim(p_subpar)
     ORDER BY ope.datope DESC
     LIMIT 1;
    RETURN coalesce(v, '');
END
$$;

-- One row per saved renegotiation: the customer, the user, the plan and the plan row's conditions.
CREATE SEQUENCE sqren AS bigint START 1;
GRANT USAGE, SELECT, UPDATE ON SEQUENCE sqren TO PUBLIC;
CREATE TABLE kv_ren (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) DEFAULT lpad(nextval('sqren')::text, 10, ' ') NOT NULL, -- the insert sends none
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    filpgt   VARCHAR(3),
    codpgt   VARCHAR(6),
    vlrpri   NUMERIC(15,4),             -- the entry
    vlrpar   NUMERIC(15,4),
    qtdpar   INTEGER,
    datpri   TIMESTAMP,
    datseq   TIMESTAMP,                 -- the second due date
    datope   TIMESTAMP,
    CONSTRAINT pk_ren PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_ren_cli ON kv_ren (filcli, codcli);

-- Demo: the customer 001/ 52001 with two open sales (overdue and future instalments, items), an instalment paid
-- by cheque and a sale in state 'Q'; three renegotiation plans, a series for the new sales and the daily interest;
-- the nature 510200 and the account "DIVIDAS RENEGOCIADAS" of the renegotiated sales, a price table and a business unit.
CREATE FUNCTION carrega_demo_renegociacao() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO kv_cfg (natven) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM kv_cfg);
    UPDATE kv_cfg SET jurrec = 0.1;
    INSERT INTO td_fil (codfil, nomfil) VALUES ('001', 'Matriz') ON CONFLICT DO NOTHING;
    INSERT INTO td_ser (codser, desser, serati, titavu) VALUES ('RN', 'Renegociação', 'T', 'T')
        ON CONFLICT DO NOTHING;
    -- what the renegotiated sale takes: its nature, its account, the branch's price table and a business unit
    INSERT INTO td_nat (codtab, nature, natati, tribut, financ, natden)
    SELECT 951, 'Renegociação de dívidas', 'T', 'N', 'T', 510200
     WHERE NOT EXISTS (SELECT 1 FROM td_nat WHERE natden = 510200);
    INSERT INTO td_cta (cfgcol, filcta, seqcta, tipcta) VALUES ('DIVIDAS RENEGOCIADAS', '001', '        90', 'N')
        ON CONFLICT DO NOTHING;
    UPDATE kv_cfg SET filpre = '001', codpre = 1 WHERE filpre IS NULL AND codpre IS NULL;
    INSERT INTO td_ctr (codtab, desctr, ctrati) VALUES (1, 'Varejo', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom) VALUES ('001', ' 52001', 'MARIA', 'OLIVEIRA')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, dathor, vlrliq, vlrnot, flgest, filcli, codcli)
    VALUES ('001', '0000095001', '001', 'D1', '   501', TIMESTAMP '2026-09-10 10:00:00', 300, 300, 'A', '001', ' 52001'),
           ('001', '0000095002', '001', 'D1', '   502', TIMESTAMP '2026-10-05 16:20:00', 100, 100, 'A', '001', ' 52001'),
           ('001', '0000095003', '001', 'D1', '   503', TIMESTAMP '2026-10-20 11:00:00', 90, 90, 'Q', '001', ' 52001');
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov)
    VALUES ('001', '0000095001', 1, '001', '000001', '0', '0', 2, 150),
           ('001', '0000095002', 1, '001', '000002', '0', '0', 1, 100);
    INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, datven, seqche)
    VALUES ('001', '0000095001', 1, ' 0', 'A', 150, TIMESTAMP '2026-11-10', NULL),
           ('001', '0000095001', 2, ' 0', 'A', 150, TIMESTAMP '2027-01-10', NULL),
           ('001', '0000095002', 1, ' 0', 'A', 50, TIMESTAMP '2026-12-05', NULL),
           ('001', '0000095002', 2, ' 0', 'A', 30, TIMESTAMP '2027-01-05', NULL),
           ('001', '0000095002', 3, ' 0', 'A', 20, TIMESTAMP '2027-02-05', '0000000777'),
           ('001', '0000095003', 1, ' 0', 'A', 90, TIMESTAMP '2026-11-20', NULL);
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, renego, codcob, rensob, desjur, jurren, priide, primin,
                        primax, paride, parmin, parmax, de1ide, de1min, de1max, jurtot, praide, pramin, pramax, period)
    VALUES ('001', '000901', 'Renegociação sobre o valor original', 'RENEG ORIGINAL', 0, 'T', 1, 'O', 0, 10,
            25, 10, 100, 4, 1, 12, 0, -5, 5, 0, 0, 0, 30, 0),
           ('001', '000902', 'Renegociação sobre o valor atualizado', 'RENEG ATUALIZADO', 2, 'T', 1, 'A', 50, 0,
            0, 0, 100, 3, 1, 12, 0, -10, 5, 0, 30, 0, 45, 0),
           ('001', '000903', 'Renegociação em três vezes', 'RENEG 3X', 0, 'T', 1, 'O', 0, 0,
            33, 0, 100, 3, 1, 3, 0, -5, 5, 1, 0, 0, 30, 0)
        ON CONFLICT DO NOTHING;
END
$$;

-- The customer history's event view of this table (db/89_historico_parceiro.sql).
-- Renegotiations of the partner's debts.
CREATE OR REPLACE VIEW tv_eve_ren AS
SELECT CAST('REN' AS VARCHAR(3)) AS tipeve, CAST('Renegociação' AS VARCHAR(40)) AS deseve, ren.codfil,
       CAST(TRIM(ren.sequen) AS VARCHAR(40)) AS eve_id, ren.datope, CAST(' ' AS VARCHAR(30)) AS siteve,
       ren.filusu, ren.codusu, ren.filcli, ren.codcli, CAST(ren.sequen AS VARCHAR(20)) AS chveve,
       CAST(COALESCE(ren.vlrpri, 0) + COALESCE(ren.vlrpar, 0) * COALESCE(ren.qtdpar, 0) AS NUMERIC(15,2)) AS vlreve,
       CAST(' ' AS CHAR(1)) AS flgest, CAST(NULL AS TEXT) AS msgeve, CAST(0 AS INTEGER) AS coreve,
       CAST(NULL AS TIMESTAMP) AS datven, CAST(NULL AS TIMESTAMP) AS pagame, CAST(pla.despgt AS VARCHAR(60)) AS despgt
  FROM kv_ren ren
  LEFT JOIN kv_pla pla ON pla.filpgt = ren.filpgt AND pla.codpgt = ren.codpgt;
