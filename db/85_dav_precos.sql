-- Demo rows of the DAV's item pricing: a second price table that asks for the total quantity, an IPI rate,
-- a promotion with a quota, one with a minimum quantity, one of a single plan on a product whose CODMAT holds
-- an apostrophe, the sale and return natures the quota count reads, and two DAVs with those products.

SET search_path = public, dialeto, oracle, pg_catalog;

