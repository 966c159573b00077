-- Demo rows of the financial update (db/89_financeiro.sql), after the sale of carrega_demo_dav_clientes().
-- Not loaded into the test template: the tests that want them call carrega_demo_financeiro() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo of the debts summary: the company TRANSPORTES ALFA in two branches (CNPJs of one root) with open and paid
-- invoices and their debits, debits not yet invoiced, cash sales, a returned and a pending cheque and limits; two
-- persons whose CPFs share 8 digits, a foreign customer with a cheque and two customers without document.
CREATE OR REPLACE FUNCTION carrega_demo_debitos() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('001', 'Matriz', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO td_ccc (codtab, desccc, cccati) VALUES (61, 'Combustível', 'T'), (62, 'Frete', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, numdoc, estran)
    VALUES ('001', ' 61001', 'TRANSPORTES ALFA LTDA', 'ALFA MATRIZ', '12345678000190', 'F'),
           ('001', ' 61002', 'TRANSPORTES ALFA LTDA', 'ALFA FILIAL', '12345678000270', 'F'),
           ('001', ' 61003', 'JOAO', 'SILVA', '11122233344', 'F'),
           ('001', ' 61004', 'ANA', 'SOUZA', '11122233355', 'F'),
           ('001', ' 61005', 'ALFA EXPORT CORP', 'ALFA EXTERIOR', '98765432000110', 'T'),
           ('001', ' 61006', 'PEDRO', 'SEM DOCUMENTO', NULL, 'F'),
           ('001', ' 61007', 'LUCIA', 'SEM DOCUMENTO', NULL, 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, dathor, vlrliq, vlrnot, flgest, filcli, codcli)
    VALUES ('001', '0000096101', '001', 'FT', '  9101', TIMESTAMP '2026-11-01 08:00:00', 300, 300, 'A', '001', ' 61001'),
           ('001', '0000096102', '001', 'FT', '  9102', TIMESTAMP '2026-09-01 08:00:00', 120, 120, 'Q', '001', ' 61001'),
           ('001', '0000096103', '001', 'FT', '  9103', TIMESTAMP '2026-11-05 08:00:00', 70, 70, 'A', '001', ' 61002'),
           ('001', '0000096104', '001', 'FT', '  9104', TIMESTAMP '2026-06-10 08:00:00', 40, 40, 'Q', '001', ' 61002'),
           ('001', '0000096105', '001', 'FT', '  9105', TIMESTAMP '2026-11-10 08:00:00', 25, 25, 'A', '001', ' 61003'),
           ('001', '0000096106', '001', 'FT', '  9106', TIMESTAMP '2026-11-10 08:00:00', 35, 35, 'A', '001', ' 61004'),
           ('001', '0000096107', '001', 'FT', '  9107', TIMESTAMP '2026-11-10 08:00:00', 15, 15, 'A', '001', ' 61005'),
           ('001', '0000096108', '001', 'FT', '  9108', TIMESTAMP '2026-11-10 08:00:00', 12, 12, 'A', '001', ' 61006'),
           ('001', '0000096109', '001', 'FT', '  9109', TIMESTAMP '2026-11-10 08:00:00', 13, 13, 'A', '001', ' 61007'),
           -- cash sales: open, paid and cancelled of the matrix, an open one of the other branch
           ('001', '0000096120', '001', 'D1', '  9120', TIMESTAMP '2026-12-01 10:00:00', 10, 10, 'A', '001', ' 61001'),
           ('001', '0000096121', '001', 'D1', '  9121', TIMESTAMP '2026-10-01 10:00:00', 45, 45, 'Q', '001', ' 61001'),
           ('001', '0000096122', '001', 'D1', '  9122', TIMESTAMP '2026-10-02 10:00:00', 8, 8, 'C', '001', ' 61001'),
           ('001', '0000096123', '001', 'D1', '  9123', TIMESTAMP '2026-12-02 10:00:00', 7, 7, 'A', '001', ' 61002')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, vlrpgt, datven, pagame)
    VALUES ('001', '0000096101', 1, ' 0', 'A', 300, NULL, TIMESTAMP '2026-12-01', NULL),
           ('001', '0000096102', 1, ' 0', 'P', 120, 120, TIMESTAMP '2026-10-01', TIMESTAMP '2026-10-01 15:00:00'),
           ('001', '0000096103', 1, ' 0', 'A', 70, NULL, TIMESTAMP '2026-12-05', NULL),
           ('001', '0000096104', 1, ' 0', 'P', 40, 40, TIMESTAMP '2026-07-10', TIMESTAMP '2026-07-10 15:00:00'),
           ('001', '0000096105', 1, ' 0', 'A', 25, NULL, TIMESTAMP '2026-12-10', NULL),
           ('001', '0000096106', 1, ' 0', 'A', 35, NULL, TIMESTAMP '2026-12-10', NULL),
           ('001', '0000096107', 1, ' 0', 'A', 15, NULL, TIMESTAMP '2026-12-10', NULL),
           ('001', '0000096108', 1, ' 0', 'A', 12, NULL, TIMESTAMP '2026-12-10', NULL),
           ('001', '0000096109', 1, ' 0', 'A', 13, NULL, TIMESTAMP '2026-12-10', NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ccc (codfil, sequen, filcli, codcli, tipccc, vlrlan, status, datope, placas, nommot, qtdlit, qtd_km,
                        origem, destin, cupfis, comple, filfat, seqfat)
    VALUES ('001', '0000961001', '001', ' 61001', 61, -200, 'A', TIMESTAMP '2026-10-10 07:30:00', 'ABC1234', 'CARLOS',
            33.5, 120500, NULL, NULL, '001/4410', NULL, '001', '0000096101'),
           ('001', '0000961002', '001', ' 61001', 62, -100, 'A', TIMESTAMP '2026-10-12 09:00:00', 'ABC1234', 'CARLOS',
            NULL, NULL, 'Campinas', 'Santos', NULL, 'Carga de peças', '001', '0000096101'),
           ('001', '0000961003', '001', ' 61001', 61, -120, 'A', TIMESTAMP '2026-08-10 07:30:00', 'DEF5678', 'BRUNO',
            20, 98000, NULL, NULL, '001/4300', NULL, '001', '0000096102'),
           ('001', '0000961004', '001', ' 61002', 61, -70, 'A', TIMESTAMP '2026-10-20 07:30:00', 'GHI9012', 'RUI',
            21, 50300, NULL, NULL, '001/4420', NULL, '001', '0000096103'),
           ('001', '0000961005', '001', ' 61002', 61, -40, 'A', TIMESTAMP '2026-05-20 07:30:00', 'GHI9012', 'RUI',
            12, 41000, NULL, NULL, '001/4100', NULL, '001', '0000096104'),
           ('001', '0000961006', '001', ' 61003', 61, -25, 'A', TIMESTAMP '2026-10-20 07:30:00', NULL, NULL,
            7, NULL, NULL, NULL, '001/4421', NULL, '001', '0000096105'),
           ('001', '0000961007', '001', ' 61004', 61, -35, 'A', TIMESTAMP '2026-10-20 07:30:00', NULL, NULL,
            9, NULL, NULL, NULL, '001/4422', NULL, '001', '0000096106'),
           ('001', '0000961008', '001', ' 61005', 61, -15, 'A', TIMESTAMP '2026-10-20 07:30:00', NULL, NULL,
            4, NULL, NULL, NULL, '001/4423', NULL, '001', '0000096107'),
           ('001', '0000961009', '001', ' 61006', 61, -12, 'A', TIMESTAMP '2026-10-20 07:30:00', NULL, NULL,
            3, NULL, NULL, NULL, '001/4424', NULL, '001', '0000096108'),
           ('001', '0000961010', '001', ' 61007', 61, -13, 'A', TIMESTAMP '2026-10-20 07:30:00', NULL, NULL,
            3, NULL, NULL, NULL, '001/4425', NULL, '001', '0000096109'),
           -- not yet invoiced
           ('001', '0000961020', '001', ' 61001', 61, -30, 'A', TIMESTAMP '2026-12-03 07:30:00', 'ABC1234', 'CARLOS',
            5, 121000, NULL, NULL, '001/4500', NULL, NULL, NULL),
           ('001', '0000961021', '001', ' 61001', 62, -20, 'A', TIMESTAMP '2026-12-02 09:00:00', 'ABC1234', 'CARLOS',
            NULL, NULL, 'Santos', 'Campinas', NULL, 'Retorno', NULL, NULL),
           ('001', '0000961022', '001', ' 61002', 61, -5, 'A', TIMESTAMP '2026-12-04 07:30:00', 'GHI9012', 'RUI',
            1, 51000, NULL, NULL, '001/4501', NULL, NULL, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_chr (codfil, sequen, flgest, codbco, codage, numcon, numche, datven, vlrche, filcli, codcli, numdoc,
                        datope, alinea, numecf)
    VALUES ('001', '0000096201', 'V', '341', '0100', '12345', '000101', TIMESTAMP '2026-11-15', 80, '001', ' 61001',
            '12345678000190', TIMESTAMP '2026-11-16', 11, '001'),
           ('001', '0000096202', 'A', '341', '0100', '12345', '000102', TIMESTAMP '2027-01-15', 20, '001', ' 61001',
            '12345678000190', NULL, NULL, '001'),
           ('001', '0000096203', 'A', '001', '0200', '54321', '000201', TIMESTAMP '2027-01-20', 33, '001', ' 61002',
            '12345678000270', NULL, NULL, '001'),
           ('001', '0000096204', 'A', '001', '0200', '77777', '000301', TIMESTAMP '2027-01-20', 11, '001', ' 61003',
            '11122233344', NULL, NULL, '001'),
           ('001', '0000096205', 'A', '001', '0300', '88888', '000401', TIMESTAMP '2027-01-20', 9, '001', ' 61005',
            '98765432000110', NULL, NULL, '001'),
           ('001', '0000096206', 'C', '341', '0100', '12345', '000099', TIMESTAMP '2026-09-15', 50, '001', ' 61001',
            '12345678000190', TIMESTAMP '2026-09-16', NULL, '001')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_lim (filcli, codcli, tipccc, limccc, vsaldo, plano, profat, portad, carenc, descon, observ)
    VALUES ('001', ' 61001', 61, 1000, 700, 'Mensal', TIMESTAMP '2027-01-05', 1, 5, 0, 'Frota própria'),
           ('001', ' 61002', 61, 500, 430, 'Quinzenal', TIMESTAMP '2026-12-20', 1, 0, 0, NULL),
           ('001', ' 61003', 61, 100, 75, 'Mensal', TIMESTAMP '2027-01-05', NULL, NULL, NULL, NULL),
           ('001', ' 61004', 61, 100, 65, 'Mensal', TIMESTAMP '2027-01-05', NULL, NULL, NULL, NULL)
        ON CONFLICT DO NOTHING;
END
$$;

-- Demo: the treasury accounts of every branch, the cash and revenue accounts of branch 001 and three waiting
-- postings of the sale 001/0000090001 (carrega_demo_dav_clientes), one with an account that does not exist.
CREATE OR REPLACE FUNCTION carrega_demo_financeiro() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO kv_cta (codfil, sequen, tipcta, titcta, usocta)
    VALUES ('001', '80', 'N', 'Caixa da loja', 'A'), ('001', '81', 'G', 'Receita de vendas', 'A'),
           ('001', '90', 'N', 'Tesouraria', 'A')
    ON CONFLICT DO NOTHING;
    -- the deposit of the grade demos, which load later, gets its treasury here
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('002', 'Depósito', 'T', 'SP') ON CONFLICT DO NOTHING;
    UPDATE td_fil SET tesfil = coalesce(tesfil, '001'), tesseq = coalesce(tesseq, '90'), testip = coalesce(testip, 'N');
    INSERT INTO tl_fin (origem, filori, seqori, numpar, subpar, filcta, seqcta, tipcta, filcrt, seqcrt, tipcrt,
                        filcli, codcli, datlan, vlrlan, tiplan, histor)
    VALUES ('REC', '001', '0000090001', NULL, NULL, '001', '80', 'N', '001', '81', 'G', '001', ' 41230',
            TIMESTAMP '2026-03-10 10:00:00', 100, 'REC', 'Entrada da venda 123'),
           ('REC', '001', '0000090001', 1, ' 0', '001', '80', 'N', '001', '81', 'G', '001', ' 41230',
            TIMESTAMP '2026-04-10 00:00:00', 150, 'REC', 'Parcela 1 da venda 123'),
           ('REC', '001', '0000090001', 2, ' 0', '001', '89', 'N', '001', '81', 'G', '001', ' 41230',
            TIMESTAMP '2026-05-10 00:00:00', 150, 'REC', 'Parcela 2 da venda 123');
    PERFORM carrega_demo_debitos();
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_financeiro();
\endif
