-- The demo payment plans as a configured store keeps them, loaded after every other demo file: a plan the DAV
-- screen offers that was stored without a validity gets the one a store gives its plans, so that the demo lists
-- no plan that counts as expired (an empty end of validity does); the cash plan takes cash.
-- Not loaded into the test template.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
UPDATE kv_pla
   SET datmin = coalesce(datmin, TIMESTAMP '2020-01-01 00:00:00'), datmax = TIMESTAMP '2099-12-31 00:00:00'
 WHERE datmax IS NULL AND signat >= 0 AND aplica IN (0, 2, 5) AND coalesce(propor, 'F') <> 'T' AND renego = 'F';
UPDATE kv_pla
   SET usadin = 'T', usacam = 'F', usacre = 'F', usache = 'F', usatef = 'F', usac_c = 'F', usaout = 'F'
 WHERE filpgt = '001' AND codpgt = '000001' AND usadin IS NULL;
\endif
