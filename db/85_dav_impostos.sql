-- The DAV's taxes: the freight-subsidy percentages KV_TSF and demo rows (in
-- 99_demo_dav_impostos.sql and by the tests after the DAV demo rows): two states, a normal and a Simples branch,
-- the consumer-sale customer and nature, the feature PIS_S_ICMS, the products' state rows and freight-subsidy rows.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Freight-subsidy percentage of a branch for a code of a classification table (TD_CL1 to TD_CL4, TD_DEP, TD_CT1
-- to TD_CT3).
CREATE TABLE IF NOT EXISTS kv_tsf (
    codfil   VARCHAR(3) NOT NULL,
    tabela   VARCHAR(10) NOT NULL,
    codtab   INTEGER NOT NULL,
    persub   NUMERIC(15,4),
    CONSTRAINT pk_tsf PRIMARY KEY (codfil, tabela, codtab)
);

