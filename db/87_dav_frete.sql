-- Freight of the DAV: demo policies of the vehicles, a region with one weight band, and the stock locations of
-- the delivery types of branch 001. The tables are in 10_core.sql (TD_FIL), 60_vendalo.sql (TD_FRE, TD_PES,
-- TD_VEI), 12_dominios.sql (TD_REG) and 78_dav.sql (KV_FRP).

SET search_path = public, dialeto, oracle, pg_catalog;

