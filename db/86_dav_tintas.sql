-- Kit and tint items of the DAV: the sequence of the detail rows KV_IORXDET and demo function
-- demo rows (96_demo_dav_tintas.sql, after the DAV demo rows): the default tint product, a tint formula
-- of three active lines and one inactive line, one of two base lines and three colourants (one inactive, one
-- without a price), a ShotColor formula, a kit of three components and one SelfColor manufacturing with three
-- colourants.
--
-- DespesaOperacional ('F' fixed, 'V' variable; price table, classes, department, branch) is in 79_dav_funcoes.sql:
-- the rate of the most specific KV_DOP row, 0 without one.

SET search_path = public, dialeto, oracle, pg_catalog;

CREATE SEQUENCE IF NOT EXISTS sqiorxdet;
-- Keys of the manufacturings the DAV screen creates (KV_BSC.ID), above the demo's.
CREATE SEQUENCE IF NOT EXISTS sqbsc START 1000;

