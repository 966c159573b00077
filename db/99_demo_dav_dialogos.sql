-- Demo rows of the look-up dialogs of the DAV screen (db/86_dav_dialogos.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_dialogos() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows of the dialogs (called by 99_demo_dav_dialogos.sql; the tests call it themselves after
-- carrega_demo_vendalo() and carrega_demo_dav()): three levels of equipment types with equipment of the customer
-- 000100, a CNAE section with its divisions to a full code, vehicles of the carrier 000300 and of the customer,
-- a gift list of the customer and agreements of the customer.
CREATE OR REPLACE FUNCTION carrega_demo_dav_dialogos() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO kv_teq (codfil, sequen, filteq, seqteq, destip, imgeqp) VALUES
        ('001', '         1', NULL, NULL, 'Informática', 1),
        ('001', '         2', '001', '         1', 'Computador', 2),
        ('001', '         3', '001', '         2', 'Placa-mãe', 3),
        ('001', '         4', '001', '         1', 'Impressora', 4),
        ('001', '         5', NULL, NULL, 'Veículos', 5);
    INSERT INTO kv_eqp (codfil, sequen, filteq, seqteq, numser, deseqp, observ, filcli, codcli, signat) VALUES
        ('001', '        10', '001', '         1', 'RACK-01', 'Rack de servidores', 'Sala técnica', '001', '000100', 2),
        ('001', '        11', '001', '         2', 'PC-778', 'Computador do caixa', 'Garantia até 2027', '001',
         '000100', 2),
        ('001', '        12', '001', '         3', 'MB-4410', 'Placa-mãe de reposição', NULL, '001', '000100', 2),
        ('001', '        13', '001', '         4', 'IMP-09', 'Impressora térmica', NULL, '001', '000100', 2),
        ('001', '        14', '001', '         3', 'MB-9000', 'Placa-mãe de outro cliente', NULL, '001', '000300', 2);

    INSERT INTO kv_nae (codnae, nomnae, nivnae, secnae) VALUES
        ('47', 'Comércio varejista', 1, 'G'),
        ('475', 'Comércio varejista de equipamentos de informática e comunicação', 2, 'G'),
        ('4751', 'Comércio varejista especializado de equipamentos de informática', 3, 'G'),
        ('4751201', 'Comércio varejista especializado de equipamentos e suprimentos de informática', 4, 'G'),
        ('4752', 'Comércio varejista especializado de equipamentos de telefonia', 3, 'G'),
        ('4752100', 'Comércio varejista especializado de equipamentos de telefonia e comunicação', 4, 'G'),
        ('10', 'Fabricação de alimentos', 1, 'C'),
        ('101', 'Abate e fabricação de produtos de carne', 2, 'C'),
        ('1011201', 'Frigorífico - abate de bovinos', 3, 'C')
        ON CONFLICT (codnae) DO UPDATE SET nivnae = excluded.nivnae, secnae = excluded.secnae;

    INSERT INTO td_vtp (codtab, desvtp, vtpati) VALUES (1, 'Caminhão', 'T'), (2, 'Automóvel', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO td_vcr (codtab, descor, corati) VALUES (1, 'Branco', 'T'), (2, 'Prata', 'T') ON CONFLICT DO NOTHING;
    UPDATE kv_vei SET codtip = 1, codcor = 1, marvei = 'VOLVO', modvei = 'FH 540', anovei = 2021
     WHERE placas = 'TRA1234';
    UPDATE kv_vei SET codtip = 2, codcor = 2, marvei = 'FIAT', modvei = 'UNO', anovei = 2015 WHERE placas = 'ANA2024';
    INSERT INTO kv_vei (placas, filcli, codcli, veiati, desvei, sigest, codtip, codcor, marvei, modvei, anovei) VALUES
        ('ABC1D23', '001', '000300', 'T', 'Carreta', 'SP', 1, 1, 'SCANIA', 'R 450', 2022),
        ('ABC2E34', '001', '000300', 'F', 'Caminhão antigo', 'SP', 1, 2, 'MERCEDES', '1113', 1980),
        ('ABC3F45', '001', '000100', 'T', 'Carro da cliente', 'RJ', 2, 2, 'FIAT', 'PALIO', 2012);

    INSERT INTO kv_lis (codfil, sequen, codext, filcli, codcli, deslis, datval, flgest) VALUES
        ('001', '         1', 'L-1', '001', '000100', 'CASAMENTO ANA E PEDRO', TIMESTAMP '2027-06-30 00:00:00', 'A'),
        ('001', '         2', 'L-2', '001', '000100', 'CHÁ DE CASA NOVA', TIMESTAMP '2025-01-31 00:00:00', 'C');
    INSERT INTO kv_ili (codfil, sequen, numite, codext, filmat, codmat, codcor, codtam, qtdite, sitmov) VALUES
        ('001', '         1', 1, 'I-1', '001', '000010', '01', '18L', 2, 'N'),
        ('001', '         1', 2, 'I-2', '001', '000020', '00', 'UN', 5, 'N'),
        ('001', '         1', 3, 'I-3', '001', '000030', '00', 'UN', 3, 'N'),
        ('001', '         1', 4, 'I-4', '001', '000030', '00', 'UN', 1, 'C'),
        ('001', '         2', 1, 'I-5', '001', '000020', '00', 'UN', 1, 'N');

    INSERT INTO kv_desxcli (filcli, codcli, tipaco, acordo, vlrven, datval) VALUES
        ('001', '000100', 'P', -3, 0, NULL),
        ('001', '000100', 'V', -5, 0, NULL);
END;
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_dialogos();
\endif
