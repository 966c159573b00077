-- Demo rows of the product history (db/89_historico_produto.sql) over the product finders' rows (loaded before).
-- Not loaded into the test template: the tests that want them call the function themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- The shirt's CAM-BR-P over the last six months in branches 001 and 002: a purchase at the start of each month in
-- both, sales every ten days, an adjustment in 002 and the balance rows; the table "Vitrine" and the inactive
-- table "Atacado Antigo" with their prices, two price-log rows, product and cell log rows (the product's with the
-- access register 9001), and a competitor's prices.
CREATE OR REPLACE FUNCTION carrega_demo_historico_produto() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    inicio timestamp := date_trunc('month', trunc(agora())) - interval '5 months' + interval '1 minute';
    fil varchar;
    mes integer;
    dia integer;
    saldo numeric;
    fiscal numeric;
    gerencial numeric;
    seq integer := 0;
    data timestamp;
BEGIN
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'Loja Centro', 'T', 'SP') ON CONFLICT DO NOTHING;
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('002', 'Loja Norte', 'T', 'SP') ON CONFLICT DO NOTHING;
    INSERT INTO td_mul (codtab, desmul, mulati) VALUES (0, 'Loja', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO kv_usu (filusu, codusu, apeusu, nomusu, signat)
    VALUES ('001', '000911', 'COMPRADOR', 'Comprador da Rede', 1) ON CONFLICT DO NOTHING;
    INSERT INTO kv_uid (coduid, useros, datope, nommaq, verbas, versis, nomsis)
    VALUES (9001, 'maria', trunc(agora()) - 20, 'ESTACAO-07', 512, '7.0.0', 'Retaguarda') ON CONFLICT DO NOTHING;

    FOREACH fil IN ARRAY ARRAY['001', '002'] LOOP
        saldo := 0;
        fiscal := 0;
        gerencial := 0;
        FOR mes IN 0..5 LOOP
            data := inicio + make_interval(months => mes) + interval '9 hours';
            seq := seq + 1;
            INSERT INTO kv_com (codfil, sequen, codser, numnot, datent, datope, flgest, filfor, codfor, finnfe)
            VALUES (fil, 'HP' || lpad(seq::text, 8, '0'), '1', (8000 + seq)::text, data, data, 'F', '001', '000911', '1');
            INSERT INTO kv_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, cusrep, cusfre,
                                sitmov, com_datope, vlr_cm, qtd_cm, vlrcmg, frefis)
            VALUES (fil, 'HP' || lpad(seq::text, 8, '0'), 1, '001', '000801', 'BR', 'P', 20, 200 + mes * 10,
                    10 + mes * 0.5, 0.8, 'N', data, 200 + mes * 10, 20, 210 + mes * 10, 16);
            INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov, salant, qtdven, qtdcom, qtdout,
                                venfis, vlrcom, fis_financ, ger_financ, filico, seqico, numico)
            VALUES (fil, '001', '000801', 'BR', 'P', 0, data, saldo, 0, 20, 0, 0, 200 + mes * 10, fiscal + 200 + mes * 10,
                    gerencial + 210 + mes * 10, fil, 'HP' || lpad(seq::text, 8, '0'), 1);
            fiscal := fiscal + 200 + mes * 10;
            gerencial := gerencial + 210 + mes * 10;
            saldo := saldo + 20;
            FOR dia IN 0..2 LOOP
                data := inicio + make_interval(months => mes, days => 3 + dia * 9) + interval '15 hours';
                CONTINUE WHEN data > agora();
                INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov, salant, qtdven, qtdcom,
                                    qtdout, venfis, vlrout, venfin, vlrven, fis_financ, ger_financ)
                VALUES (fil, '001', '000801', 'BR', 'P', 0, data, saldo, CASE WHEN fil = '001' THEN 4 ELSE 2 END,
                        0, 0, 0, 0, 0, CASE WHEN fil = '001' THEN 79.6 ELSE 39.8 END,
                        round(fiscal * (saldo - CASE WHEN fil = '001' THEN 4 ELSE 2 END) / saldo, 4),
                        round(gerencial * (saldo - CASE WHEN fil = '001' THEN 4 ELSE 2 END) / saldo, 4));
                fiscal := round(fiscal * (saldo - CASE WHEN fil = '001' THEN 4 ELSE 2 END) / saldo, 4);
                gerencial := round(gerencial * (saldo - CASE WHEN fil = '001' THEN 4 ELSE 2 END) / saldo, 4);
                saldo := saldo - CASE WHEN fil = '001' THEN 4 ELSE 2 END;
            END LOOP;
            data := inicio + make_interval(months => mes, days => 25) + interval '11 hours';
            IF fil = '002' AND mes = 3 THEN
                INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov, salant, qtdven, qtdcom,
                                    qtdout, venfis, vlrout, venfin, fis_financ, ger_financ)
                VALUES (fil, '001', '000801', 'BR', 'P', 0, data, saldo, 0, 0, -3, 0, -30, 0,
                        round(fiscal * (saldo - 3) / saldo, 4), round(gerencial * (saldo - 3) / saldo, 4));
                fiscal := round(fiscal * (saldo - 3) / saldo, 4);
                gerencial := round(gerencial * (saldo - 3) / saldo, 4);
                saldo := saldo - 3;
            END IF;
        END LOOP;
        INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv, precmp, repcmp, frecmp)
        VALUES (fil, '001', '000801', 'BR', 'P', 0, saldo, 0, 10, 12.5, 0.8)
        ON CONFLICT (codfil, filmat, codmat, codcor, codtam, codmul) DO UPDATE SET qtdest = EXCLUDED.qtdest;
    END LOOP;

    INSERT INTO kv_tpr (codfil, codpre, despre, varejo, signat)
    VALUES ('001', 71, 'Vitrine', 0, 1), ('001', 72, 'Atacado Antigo', 0, -1) ON CONFLICT DO NOTHING;
    INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, sequen) VALUES
        ('001', 71, '001', '000801', 'BR', 'P', 19.9, NULL, 'HP00000971'),
        ('001', 72, '001', '000801', 'BR', 'P', 15.5, NULL, 'HP00000972');
    INSERT INTO tl_pre (filpre, seqpre, filusu, codusu, datope, msglog, coduid) VALUES
        ('001', 'HP00000971', '001', '000911', trunc(agora()) - 40 + interval '10 hours',
         'Preço alterado de 18,90 para 19,90', NULL),
        ('001', 'HP00000972', '001', '000911', trunc(agora()) - 100 + interval '16 hours',
         'Tabela Atacado Antigo desativada', NULL);
    INSERT INTO tl_pro (filmat, codmat, filusu, codusu, datope, msglog, coduid) VALUES
        ('001', '000801', '001', '000911', trunc(agora()) - 20 + interval '9 hours', 'Descrição alterada', 9001);
    INSERT INTO tl_gra (filmat, codmat, codcor, codtam, filusu, codusu, datope, msglog, coduid) VALUES
        ('001', '000801', 'BR', 'P', '001', '000911', trunc(agora()) - 10 + interval '14 hours',
         'Grade incluída', NULL);
    INSERT INTO td_cnc (codtab, nomcnc) VALUES (1, 'Magazine Vizinho') ON CONFLICT DO NOTHING;
    INSERT INTO kv_cnc (codcnc, codfil, sequen, preatu, datatu, preant, datant)
    VALUES (1, '001', 'HP00000971', 21.5, trunc(agora()) - 5, 20, trunc(agora()) - 35);
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_historico_produto();
\endif
