-- Demo rows of the renegotiation (db/89_renegociacao.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_renegociacao() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo: the customer 001/ 52001 with two open sales (overdue and future instalments, items), an instalment paid
-- by cheque and a sale in state 'Q'; three renegotiation plans, a series for the new sales and the daily interest;
-- the nature 510200 and the account "DIVIDAS RENEGOCIADAS" of the renegotiated sales, a price table and a business unit.
CREATE OR REPLACE FUNCTION carrega_demo_renegociacao() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO kv_cfg (natven) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM kv_cfg);
    UPDATE kv_cfg SET jurrec = 0.1;
    INSERT INTO td_fil (codfil, nomfil) VALUES ('001', 'Matriz') ON CONFLICT DO NOTHING;
    INSERT INTO td_ser (codser, desser, serati, titavu) VALUES ('RN', 'Renegociação', 'T', 'T')
        ON CONFLICT DO NOTHING;
    -- what the renegotiated sale takes: its nature, its account, the branch's price table and a business unit
    INSERT INTO td_nat (codtab, nature, natati, tribut, financ, natden)
    SELECT 951, 'Renegociação de dívidas', 'T', 'N', 'T', 510200
     WHERE NOT EXISTS (SELECT 1 FROM td_nat WHERE natden = 510200);
    INSERT INTO td_cta (cfgcol, filcta, seqcta, tipcta) VALUES ('DIVIDAS RENEGOCIADAS', '001', '        90', 'N')
        ON CONFLICT DO NOTHING;
    UPDATE kv_cfg SET filpre = '001', codpre = 1 WHERE filpre IS NULL AND codpre IS NULL;
    INSERT INTO td_ctr (codtab, desctr, ctrati) VALUES (1, 'Varejo', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom) VALUES ('001', ' 52001', 'MARIA', 'OLIVEIRA')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, dathor, vlrliq, vlrnot, flgest, filcli, codcli)
    VALUES ('001', '0000095001', '001', 'D1', '   501', TIMESTAMP '2026-09-10 10:00:00', 300, 300, 'A', '001', ' 52001'),
           ('001', '0000095002', '001', 'D1', '   502', TIMESTAMP '2026-10-05 16:20:00', 100, 100, 'A', '001', ' 52001'),
           ('001', '0000095003', '001', 'D1', '   503', TIMESTAMP '2026-10-20 11:00:00', 90, 90, 'Q', '001', ' 52001');
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov)
    VALUES ('001', '0000095001', 1, '001', '000001', '0', '0', 2, 150),
           ('001', '0000095002', 1, '001', '000002', '0', '0', 1, 100);
    INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, datven, seqche)
    VALUES ('001', '0000095001', 1, ' 0', 'A', 150, TIMESTAMP '2026-11-10', NULL),
           ('001', '0000095001', 2, ' 0', 'A', 150, TIMESTAMP '2027-01-10', NULL),
           ('001', '0000095002', 1, ' 0', 'A', 50, TIMESTAMP '2026-12-05', NULL),
           ('001', '0000095002', 2, ' 0', 'A', 30, TIMESTAMP '2027-01-05', NULL),
           ('001', '0000095002', 3, ' 0', 'A', 20, TIMESTAMP '2027-02-05', '0000000777'),
           ('001', '0000095003', 1, ' 0', 'A', 90, TIMESTAMP '2026-11-20', NULL);
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, renego, codcob, rensob, desjur, jurren, priide, primin,
                        primax, paride, parmin, parmax, de1ide, de1min, de1max, jurtot, praide, pramin, pramax, period)
    VALUES ('001', '000901', 'Renegociação sobre o valor original', 'RENEG ORIGINAL', 0, 'T', 1, 'O', 0, 10,
            25, 10, 100, 4, 1, 12, 0, -5, 5, 0, 0, 0, 30, 0),
           ('001', '000902', 'Renegociação sobre o valor atualizado', 'RENEG ATUALIZADO', 2, 'T', 1, 'A', 50, 0,
            0, 0, 100, 3, 1, 12, 0, -10, 5, 0, 30, 0, 45, 0),
           ('001', '000903', 'Renegociação em três vezes', 'RENEG 3X', 0, 'T', 1, 'O', 0, 0,
            33, 0, 100, 3, 1, 3, 0, -5, 5, 1, 0, 0, 30, 0)
        ON CONFLICT DO NOTHING;
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_renegociacao();
\endif
