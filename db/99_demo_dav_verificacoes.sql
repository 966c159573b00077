-- Demo rows of the DAV screen's pre-save checks (db/86_dav_verificacoes.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_verificacoes() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows (called by 99_demo_dav_verificacoes.sql; the tests call it themselves after carrega_demo_vendalo()
-- and carrega_demo_dav()): an address classification, DAV series of the document kinds "C", "A" and "F", the
-- document kinds of two products, the validity of the retail price table, a card plan without billing reserved
-- to supervisors, the company settings of the checks and a cycle of linked customers.
CREATE OR REPLACE FUNCTION carrega_demo_dav_verificacoes() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_arc (codtab, desarc, arcati) VALUES (1, 'ÁREA DE RISCO', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO td_ser (codser, desser, serati, serord, modnot, serdoc, obslin, obscol) VALUES
        ('C1', 'Cupom fiscal', 'T', 'T', '2D', 'C', 5, 60),
        ('A1', 'Cupom ou nota', 'T', 'T', '55', 'A', 5, 60),
        ('F1', 'Nota fiscal', 'T', 'T', '55', 'F', 5, 60)
        ON CONFLICT DO NOTHING;
    UPDATE kv_pro SET tipdoc = 'C' WHERE filmat = '001' AND codmat = '000020';
    UPDATE kv_pro SET tipdoc = 'F' WHERE filmat = '001' AND codmat = '000030';
    UPDATE kv_tpr SET datmin = TIMESTAMP '2026-01-01 00:00:00', datmax = TIMESTAMP '2099-12-31 00:00:00'
     WHERE codfil = '001' AND codpre = 1;
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, propor, renego, signat, codcob, praide, paride,
                        priide, entvlr, parmin, parmax, primin, primax, de1min, de1max, nivusu, usadin, usacam,
                        usacre, usache, usatef, usac_c, usaout)
    VALUES ('001', '000090', 'Cartão de crédito', 'CARTAO', 2, 'F', 'F', 2, -1, 0, 1, 0, 'F', 1, 1, 0, 0, 0, 0, 1,
            'F', 'F', 'T', 'F', 'T', 'F', 'F')
        ON CONFLICT DO NOTHING;
    UPDATE kv_cfg SET valortransferencia = 'V', usa_placa_orcamento = 'N', vinculo_placa_orcamento = 'F',
                      enviar_entrega = 'F', impede_orc_maior_limite = 'T', impprevent = 'F', separar_entrega = 'F',
                      lim_tiptol = 'V', lim_pertol = 0, lim_valtol = 0;
    -- Two companies linked to each other: a cycle of linked customers.
    INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, flgtip, filvin, codvin, signat) VALUES
        ('001', '000911', 'Ciclo Um Ltda', '11222333000181', 1, '001', '000912', 1),
        ('001', '000912', 'Ciclo Dois Ltda', '11222333000262', 1, '001', '000911', 1)
        ON CONFLICT DO NOTHING;
END $$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_verificacoes();
\endif
