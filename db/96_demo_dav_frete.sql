-- Demo rows of the DAV freight (db/87_dav_frete.sql), after the DAV area's demo rows.
-- Not loaded into the test template: the tests that want them call carrega_demo_frete() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Needs carrega_demo_vendalo() and carrega_demo_dav().
CREATE OR REPLACE FUNCTION carrega_demo_frete() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- policies: per weight (the vehicle 1 of the DAV area), per delivery, by region
    UPDATE td_fre SET tipcob = 'P', valpes = 0.5 WHERE codtab = 1;
    INSERT INTO td_fre (codtab, desfre, freati, tipcob, valpes, valent, valqtd, perven, perdes, mindes, fremin) VALUES
        (3, 'Frete por entrega', 'T', 'E', NULL, 100, NULL, NULL, NULL, NULL, NULL),
        (4, 'Frete por região', 'T', 'R', NULL, NULL, NULL, NULL, NULL, NULL, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO td_reg (codtab, regiao, regati) VALUES (1, 'Centro', 'T'), (2, 'Litoral', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO td_pes (codtab, despes, pesati, pesini, pesfim) VALUES (3, 'Até uma tonelada', 'T', 0, 1000)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_frp (codreg, codfre, codpes, vlrfre) VALUES (1, 4, 3, 80) ON CONFLICT DO NOTHING;
    -- vehicles: 3 per delivery (100 kg a load), 4 by region, 5 without policy
    INSERT INTO td_vei (codtab, placas, veiati, codfre, pesmax) VALUES (3, 'ENT3A45', 'T', 3, 100),
                                                                     (4, 'REG4B56', 'T', 4, 1000),
                                                                     (5, 'SEM5C67', 'T', NULL, 0)
        ON CONFLICT DO NOTHING;
    INSERT INTO td_mul (codtab, desmul, mulati) VALUES (0, 'Loja', 'T'), (1, 'Depósito', 'T'), (3, 'Expedição', 'T')
        ON CONFLICT DO NOTHING;
    UPDATE td_fil SET mul_tipent0 = 0, mul_tipent1 = 1, mul_tipent2 = 3, mul_tipent3 = 1, mul_tipent4 = 0,
                      mul_tipent5 = 1, mul_tipent7 = 1
     WHERE codfil = '001';
END;
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_frete();
\endif
