-- Bloco X: the server function the reduction-Z document reads the sold items' net values through.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Net value of a sold item: its value (KV_IVE.VLRMOV) less its share of the document's discount
-- (KV_IVE.DESRAT when negative; a surcharge share is not taken off). 0 for an unknown item.
CREATE FUNCTION rateio_valorliquido_ecf(pcodfil varchar, psequen varchar, pnumite integer)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
SELECT coalesce((SELECT coalesce(ive.vlrmov, 0) + least(coalesce(ive.desrat, 0), 0)
                   FROM kv_ive ive
                  WHERE ive.codfil = pcodfil AND ive.sequen = psequen AND ive.numite = pnumite), 0)
$$;
