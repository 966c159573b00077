-- Demo rows of the bonus redemption (db/89_bonus.sql), after the product and partner demos it completes.
-- Not loaded into the test template: the tests that want them call carrega_demo_bonus() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows of the bonus redemption (called by 99_demo_resgate_bonus.sql, after the product and partner demos; the
-- tests call it themselves): one bonus unit worth 0.50; the managerial account 001/96-G of 'RESGATE_BONUS'; the
-- cash account 001/93-N of the branch's terminal '000' through the bearer 90; the purchase price 10.00 of the
-- cement CIM-20 redeemable with bonus; the payment plan of the consumer sale, when unset, for the bonus DAV.
CREATE OR REPLACE FUNCTION carrega_demo_bonus() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO kv_cfg (natven) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM kv_cfg);
    UPDATE kv_cfg SET valor_bon = 0.50, dias_bonus = coalesce(dias_bonus, 90),
                      data_bonus = coalesce(data_bonus, TRUNC(Agora()) - 365),
                      vc_filpgt = coalesce(vc_filpgt, '001'), vc_codpgt = coalesce(vc_codpgt, '000001');
    -- the consumer sale's plan is in force and takes any sale value, as in a configured store
    UPDATE kv_pla SET datmin = coalesce(datmin, TIMESTAMP '2020-01-01 00:00:00'),
                      datmax = coalesce(datmax, TIMESTAMP '2099-12-31 00:00:00'),
                      vlrmin = coalesce(vlrmin, 0), vlrmax = coalesce(vlrmax, 100000)
     WHERE (filpgt, codpgt) IN (SELECT vc_filpgt, vc_codpgt FROM kv_cfg);
    INSERT INTO kv_cta (codfil, sequen, tipcta, titcta, usocta)
    VALUES ('001', '93', 'N', 'Caixa do ECF 001', 'A'), ('001', '96', 'G', 'Resgate de bônus', 'B')
    ON CONFLICT DO NOTHING;
    INSERT INTO td_cta (cfgcol, filcta, seqcta, tipcta) VALUES ('RESGATE_BONUS', '001', '96', 'G')
    ON CONFLICT DO NOTHING;
    INSERT INTO td_cob (codtab, descob, cobati, tipcob, gertit, filcta, seqcta, tipcta)
    VALUES (90, 'Caixa do ECF 001', 'T', 'E', 'F', '001', '93', 'N') ON CONFLICT DO NOTHING;
    INSERT INTO td_ecf (codtab, numecf, ecfati, filecf, porecf)
    SELECT 900, '000', 'T', '001', 90
     WHERE NOT EXISTS (SELECT 1 FROM td_ecf WHERE filecf = '001' AND numecf = '000');
    UPDATE kv_gra SET precom = 10, usabon = 'T', qtdbon = coalesce(qtdbon, 10) WHERE refpro = 'CIM-20';
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_bonus();
\endif
