-- Balance by grade of the sales program: demo rows (in
-- 99_demo_saldo_grade.sql after the finders' and the grade search's rows; the tests call it themselves). No table
-- of its own: the matrix reads KV_SAL, TR_MOV, SALDOKIT, KV_PRE and KV_TPR.

SET search_path = public, dialeto, oracle, pg_catalog;

