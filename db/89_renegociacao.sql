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
