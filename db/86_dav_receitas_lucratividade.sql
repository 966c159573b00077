-- Prescription numbers of the controlled lists that number their prescriptions themselves ("RCE" and the value).
-- Created unquoted: the sales program asks for NextVal('sqNUMRCT').
CREATE SEQUENCE sqNUMRCT AS bigint START 1;
GRANT USAGE, SELECT, UPDATE ON SEQUENCE sqNUMRCT TO PUBLIC;

-- The DAV items with the values the profitability view reads (price parts, taxes, costs, commission).
CREATE VIEW tv_ior_luc AS
SELECT ior.codfil, ior.tipped, ior.numped, ior.numite, ior.ordite, ior.filmat, ior.codmat, ior.codcor, ior.codtam,
       ior.flgest, ior.qtdite, ior.vlrcus, ior.desrat, ior.vlrfre, ior.vlrseg, ior.vlricm, ior.vlripi, ior.vlrpis,
       ior.vlrcof, ior.vlrsoc, ior.vlrirr, ior.vlrope, ior.vlropefix, ior.vlrcom, ior.cusmar, ior.cuspro
  FROM kv_ior ior;

-- Financial cost of an item's price over the DAV's average term:
--   PRECO x (LIQUIDO / TOTAL) x TAXFIN / 100 x PRAZO / PRAFIN, rounded to 4 decimals,
-- the share of the price that is financed (the DAV total less freight and discount) at TAXFIN % per PRAFIN days,
-- pro rata of the average term in days. NULL when an argument is NULL, TOTAL is not above 0 or PRAFIN is not
-- above 0; 0 when the term is 0 or negative.
CREATE FUNCTION CUSTO_FINANCEIRO(ptotal numeric, pliquido numeric, ppreco numeric, pprazo numeric, ptaxfin numeric,
                                 pprafin numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
SELECT CASE
         WHEN ptotal IS NULL OR pliquido IS NULL OR ppreco IS NULL OR pprazo IS NULL OR ptaxfin IS NULL
              OR pprafin IS NULL OR ptotal <= 0 OR pprafin <= 0 THEN NULL
         WHEN pprazo <= 0 THEN 0
         ELSE round(ppreco * (pliquido / ptotal) * ptaxfin / 100 * pprazo / pprafin, 4)
       END
$$;

