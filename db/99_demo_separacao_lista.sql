-- Demo rows of the separation list (db/89_separacao_lista.sql), after the goods separation's demo rows.
-- Not loaded into the test template: the tests that want them call carrega_demo_separacao_lista() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows of the separation list (called by 99_demo_separacao_lista.sql, after carrega_demo_separacao(); the tests
-- call both themselves): the customer 001/000100 when missing, the names of the four class levels when unset, DAV O
-- 00000175 with 4 of the screw PS840 (its open row counted 1, so 3 left) and the invoice 001 / 01 / 001 - 175
-- (sequence 0000000175) with 2 of it, which the first search gives its row.
CREATE OR REPLACE FUNCTION carrega_demo_separacao_lista() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom) VALUES ('001', '000100', 'Ana', 'Souza')
        ON CONFLICT DO NOTHING;
    -- the company's names of its product class levels, where it has none
    UPDATE kv_cfg SET class1 = coalesce(class1, 'Grupo'), class2 = coalesce(class2, 'Subgrupo'),
                      class3 = coalesce(class3, 'Linha'), class4 = coalesce(class4, 'Coleção');
    INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, ped_em, flgest, vlrtot, vlrfre, vlrdes, filpgt, codpgt,
                        tipent, filven, codven, filusu, codusu, filpre, codpre, predav, signat)
        VALUES ('001', 'O', '00000175', '001', '000100', localtimestamp(0), 'A', 5, 0, 0, '001', '000001', '1', '001',
                '000010', '001', '000011', '001', 1, 'D', 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, vlrent,
                        flgest, promoc, flgenc, tipent, filres, codmul, datinc, signat)
        VALUES ('001', 'O', '00000175', 1, 1, '001', '000701', '00', 'UN', 4, 1.25, 1.25, 'A', 'N', 'F', '1', '001', 0,
                localtimestamp(0), 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ivo (filvol, sequen, filped, tipped, numped, numite, contem, flgest)
        VALUES ('001', '      9175', '001', 'O', '00000175', 1, 1, 'A')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, filcli, codcli, dathor, flgest)
        VALUES ('001', '0000000175', '001', '01', '   175', '001', '000100', localtimestamp(0), 'A')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, ven_dathor)
        VALUES ('001', '0000000175', 1, '001', '000701', '00', 'UN', 2, 1.25, localtimestamp(0))
        ON CONFLICT DO NOTHING;
END $$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_separacao_lista();
\endif
