-- Demo rows of the customer dialogs of the DAV screen (db/86_dav_clientes.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_clientes() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows of the customer dialogs (called by 99_demo_dav_clientes.sql): branch 001 works for itself and
-- its highest customer code is 41230; external customers X (imported, no telephone), RESTR (restricted,
-- already local) and LIVRE (local, no restriction); cities by postal-code range; a plan code kept by two
-- branches; sales of customer 41230 with items, a kit and installments; the charge manager.
CREATE OR REPLACE FUNCTION carrega_demo_dav_clientes() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    UPDATE kv_idf SET codloj = '001';
    UPDATE kv_cfg SET cob_fil_gerente = '001', cob_cod_gerente = '000001';
    INSERT INTO kv_cfg (cob_fil_gerente, cob_cod_gerente) SELECT '001', '000001' WHERE NOT EXISTS (SELECT 1 FROM kv_cfg);
    INSERT INTO kv_usu (filusu, codusu, apeusu) VALUES ('001', '000001', 'GERENTE') ON CONFLICT DO NOTHING;
    INSERT INTO kv_usu (filusu, codusu, apeusu) VALUES ('001', '000002', 'VENDE') ON CONFLICT DO NOTHING;
    INSERT INTO td_fil (codfil, nomfil) VALUES ('001', 'Matriz'), ('002', 'Filial Norte') ON CONFLICT DO NOTHING;
    INSERT INTO td_end (codtab, desend) VALUES (91, 'Residencial') ON CONFLICT (codtab) DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, flgtip, codext)
    VALUES ('001', ' 41230', 'ANA', 'SOUZA', 0, 'LIVRE'),
           ('001', ' 41229', 'BRUNO', 'LIMA', 1, 'RESTR');
    INSERT INTO kv_end (filcli, codcli, filend, numend, endere, codcep, codddd, numfon)
    VALUES ('001', ' 41230', '001', 1, 'Rua das Flores', '79990100', '27', '33334444');
    INSERT INTO kv_mun (codigo, nomcid, sigest, cepini, codcep)
    VALUES ('7999001', 'Vila Serena', 'ES', '79990000', '79990999'),
           ('7999002', 'Serra Alta', 'ES', '79900000', '79999999');
    INSERT INTO tx_cli_ext (codext, nomcli, ultnom, numdoc, flgtip, datnas, valor1, tipend, endcob, endcor,
                            endere, comple, codcep, codddd, numfon, codcid, numero, bairro)
    VALUES ('X', 'CARLA', 'MENDES', '12345678909', 0, TIMESTAMP '1990-05-17', 1500, 91, 'T', 'T',
            'Avenida Central', 'Casa 2', '79990100', '27', NULL, '0000000', '120', 'Centro'),
           ('RESTR', 'BRUNO', 'LIMA', NULL, 1, NULL, NULL, 91, 'T', 'T',
            'Rua Um', NULL, '79990200', '27', '30001000', NULL, '1', NULL),
           ('LIVRE', 'ANA', 'SOUZA', NULL, 0, NULL, NULL, 91, 'T', 'T',
            'Rua das Flores', NULL, '79990100', '27', '33334444', NULL, '5', NULL);
    INSERT INTO tx_res_ext (codext, numres, motivo) VALUES ('RESTR', 1, 'Cheque devolvido');
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt) VALUES ('001', '000077', 'Dez vezes loja', '10X'),
                                                               ('002', '000077', 'Dez vezes outra', '10X-2');
    INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, vlrliq, vlrnot, filcli, codcli,
                        filven, codven, codpgt, filcob, endcob)
    VALUES ('001', '0000090001', '001', 'D1', '   123', 4, TIMESTAMP '2026-03-10 10:00:00', 300, 300,
            '001', ' 41230', '001', '000002', '000077', '001', 1),
           ('001', '0000090002', '002', 'D1', '   045', 5, TIMESTAMP '2026-03-12 15:30:00', 80, 80,
            '001', ' 41230', '001', '000002', '000077', NULL, NULL);
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitkit, qtdpen)
    VALUES ('001', '0000090001', 1, '001', '000001', '0', '0', 2, 200, NULL, 1),
           ('001', '0000090001', 2, '001', '000002', '0', '0', 1, 100, '1', 0),
           ('001', '0000090001', 3, '001', '000003', '0', '0', 1, 0, '3', 0);
    INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, datven)
    VALUES ('001', '0000090001', 1, ' 0', 'A', 150, TIMESTAMP '2026-04-10'),
           ('001', '0000090001', 2, ' 0', 'A', 150, TIMESTAMP '2026-05-10'),
           ('001', '0000090002', 1, ' 0', 'P', 80, TIMESTAMP '2026-04-12');
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_clientes();
\endif
