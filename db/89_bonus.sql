-- Bonus redemption of the sales program: its demo rows. The bonus ledger KV_BON lives in 80_retaguarda.sql, the
-- current-account postings KV_CCC (numbered from sqccc) and the financial postings KV_FIN in 82_catalogo.sql.

SET search_path = public, dialeto, oracle, pg_catalog;

