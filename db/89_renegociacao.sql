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
