-- Demo rows of the stock queries (db/89_estoque_consultas.sql) over those of the balance by grade (loaded before).
-- Not loaded into the test template: the tests that want them call the functions themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- The shirt's CAM-PR-M in branch 001: a purchase of 12 on the third day before today (its movement row of
-- 89_estoque_grade.sql opens the balance), a sale of 2 on the last day before today, a cancelled sale of 1 that
-- day, and today a sale of 1 that does not move stock (LANEST 'N').
CREATE OR REPLACE FUNCTION carrega_demo_estoque_consultas() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    dia3 timestamp := trunc(agora()) - 3 + interval '10 hours';
    dia1 timestamp := trunc(agora()) - 1 + interval '15 hours';
BEGIN
    INSERT INTO td_nat (codtab, nature, natati) VALUES (901, 'Venda ao consumidor', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO kv_com (codfil, sequen, codser, numnot, datent, flgest, filfor, codfor)
    VALUES ('001', 'HM00000001', '1', '5501', dia3, 'F', NULL, NULL);
    INSERT INTO kv_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov)
    VALUES ('001', 'HM00000001', 1, '001', '000801', 'PR', 'M', 12, 96, 'N');
    INSERT INTO kv_ven (codfil, sequen, codser, numnot, dathor, codnat, flgest) VALUES
        ('001', 'HM00000002', 'NFC', '7001', dia1, 901, 'F'),
        ('001', 'HM00000003', 'NFC', '7002', dia1 + interval '1 hour', 901, 'F'),
        ('001', 'HM00000004', 'NFC', '7003', trunc(agora()) + interval '9 hours', 901, 'F');
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov, lanest) VALUES
        ('001', 'HM00000002', 1, '001', '000801', 'PR', 'M', 2, 28, 'N', 'S'),
        ('001', 'HM00000003', 1, '001', '000801', 'PR', 'M', 1, 14, 'C', 'S'),
        ('001', 'HM00000004', 1, '001', '000801', 'PR', 'M', 1, 14, 'N', 'N');
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_estoque_consultas();
\endif
