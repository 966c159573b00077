-- Demo rows of the balance by grade (db/89_estoque_grade.sql) over those of the finders and of the grade search
-- (loaded just before).
-- Not loaded into the test template: the tests that want them call the three functions themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- The shirt CAM of grade 5 (colours PR and BR; sizes P and M, and the box CX whose balance M holds): the long
-- names of its colours and sizes; movements on the third and on the last day before today in branches 001 and 002
-- (also one of the box, which has no column); today's balances with reservations; the retail table 001/1 and the
-- wholesale table 001/9 "Atacado Depósito" (VAREJO 1) meant for branch 002 (FILDES), with the shirt's prices.
CREATE OR REPLACE FUNCTION carrega_demo_saldo_grade() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    dia3 timestamp := trunc(agora()) - 3 + interval '10 hours';
    dia1 timestamp := trunc(agora()) - 1 + interval '15 hours';
BEGIN
    INSERT INTO td_mul (codtab, desmul, mulati) VALUES (0, 'Loja', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('002', 'Depósito', 'T', 'SP') ON CONFLICT DO NOTHING;
    UPDATE kv_div SET nomext = nomite WHERE coddiv = 5 AND nomext IS NULL;
    UPDATE kv_sub SET nomext = nomite WHERE codsub = 5 AND nomext IS NULL;

    INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov, salant, qtdven, qtdcom, qtdout, venfis)
    VALUES ('001', '001', '000801', 'PR', 'P', 0, dia3, 0, 0, 5, 0, 0),
           ('001', '001', '000801', 'PR', 'P', 0, dia1, 5, 2, 0, 0, 0),
           ('001', '001', '000801', 'PR', 'M', 0, dia3, 0, 0, 12, 0, 0),
           ('001', '001', '000801', 'PR', 'M', 0, dia1, 12, 2, 0, 0, 0),
           ('001', '001', '000801', 'BR', 'M', 0, dia3, 0, 0, 8, 0, 0),
           ('001', '001', '000801', 'BR', 'M', 0, dia1, 8, 2, 0, 0, 0),
           ('001', '001', '000801', 'PR', 'CX', 0, dia3, 0, 0, 3, 0, 0),
           ('002', '001', '000801', 'PR', 'P', 0, dia3, 0, 0, 9, 0, 0),
           ('002', '001', '000801', 'PR', 'P', 0, dia1, 9, 2, 0, 0, 0);
    INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv) VALUES
        ('001', '001', '000801', 'BR', 'M', 0, 6, 2), ('001', '001', '000801', 'PR', 'CX', 0, 5, 0),
        ('002', '001', '000801', 'PR', 'M', 0, 4, 1), ('002', '001', '000801', 'BR', 'P', 0, 2, 0)
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv)
    VALUES ('002', '001', '000801', 'PR', 'P', 0, 7, 2) ON CONFLICT DO NOTHING;

    INSERT INTO kv_tpr (codfil, codpre, despre, varejo, signat) VALUES ('001', 1, 'Varejo', 2, 2) ON CONFLICT DO NOTHING;
    INSERT INTO kv_tpr (codfil, codpre, despre, varejo, signat, fildes)
    VALUES ('001', 9, 'Atacado Depósito', 1, 2, '002') ON CONFLICT DO NOTHING;
    INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, flgest, sequen) VALUES
        ('001', 9, '001', '000801', 'PR', 'P', 10, 'T', 'SG1'), ('001', 9, '001', '000801', 'PR', 'M', 11, 'T', 'SG2'),
        ('001', 9, '001', '000801', 'BR', 'P', 10, 'T', 'SG3'), ('001', 9, '001', '000801', 'BR', 'M', 11, 'T', 'SG4');
    UPDATE kv_pre SET precov = 14 WHERE filpre = '001' AND codpre = 1 AND filmat = '001' AND codmat = '000801'
                                    AND codcor = 'BR' AND codtam = 'M';
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_saldo_grade();
\endif
