-- Loaded after every other demo file. The validity of the demo DAVs: a DAV stored without one is valid for the
-- days the company's settings give a quote (KV_CFG.VLDORC, 10 when unset) from the day it was made, as the
-- program writes it on saving, so the DAVs the demo makes today are not past their validity.
-- Not loaded into the test template.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
UPDATE kv_orc
   SET datval = date_trunc('day', ped_em) + make_interval(days => coalesce((SELECT max(vldorc) FROM kv_cfg), 10))
 WHERE datval IS NULL AND ped_em IS NOT NULL;
-- Every demo product says whether it takes assembly ('F': none), as a store's product registration does: a DAV
-- item takes it from its product and the save requires it.
UPDATE kv_pro SET montar = 'F' WHERE montar IS NULL;
\endif
