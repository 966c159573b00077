-- Demo payment plans of the DAV's plan arithmetic and installments: ideal values, equal splits, cash
-- discount, surcharge, an entry value, a fortnightly plan, one with flexible due dates, an expired one and one
-- of a customer category; each with its validity, its limits and the payment means it accepts. The cash plan's
-- one payment is its entry, and it takes the prices of a customer's agreement.

SET search_path = public, dialeto, oracle, pg_catalog;

CREATE FUNCTION carrega_demo_planos()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, propor, renego, signat, preinf, flgesp, praide,
                        paride, priide, de1ide, jurtot, entvlr, period, diaflx, jurflx, parmin, parmax, primin,
                        primax, de1min, de1max, datmin, datmax, usadin, usacam, usacre, usache, usatef, usac_c,
                        usaout)
    VALUES ('001', '000010', 'Entrada + 3 vezes', 'E+3', 2, 'F', 'F', 2, 'F', 'F', 30, 4, 25, 0, 0, 'F', 0, 0, 0,
            1, 4, 0, 100, 0, 0,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'T', 'F', 'T', 'F', 'F', 'F', 'F'),
           ('001', '000011', '3 vezes sem entrada', '3X', 2, 'F', 'F', 2, 'F', 'F', 30, 3, 0, 0, 0, 'F', 0, 0, 0,
            1, 3, 0, 0, 0, 0,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'F', 'F', 'T', 'F', 'F', 'F', 'F'),
           ('001', '000012', '3 pagamentos iguais', '3IG', 2, 'F', 'F', 2, 'F', 'F', 30, 3, 33, 0, 0, 'F', 0, 0, 0,
            1, 3, 0, 100, 0, 0,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'T', 'F', 'T', 'F', 'F', 'F', 'F'),
           ('001', '000013', '1 + 2 divididos', '1+2', 2, 'F', 'F', 2, 'F', 'F', 30, 3, -1, 0, 0, 'F', 0, 0, 0,
            1, 3, 0, 100, 0, 0,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'T', 'F', 'T', 'F', 'F', 'F', 'F'),
           ('001', '000014', 'À vista com 5% de desconto', 'AV5', 2, 'F', 'F', 2, 'T', 'F', 0, 1, 100, -5, 1, 'F',
            0, 0, 0, 1, 1, 100, 100, -5, 0,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'T', 'F', 'F', 'F', 'T', 'F', 'F'),
           ('001', '000015', '1 + 4 com acréscimo', '1+4A', 2, 'F', 'F', 2, 'F', 'F', 30, 5, 20, 3, 0, 'F', 0, 0, 0,
            1, 5, 0, 100, 0, 3,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'T', 'F', 'F', 'T', 'T', 'F', 'F'),
           ('001', '000016', 'Quinzenal 3 vezes', 'Q3', 2, 'F', 'F', 2, 'F', 'F', 15, 3, 0, 0, 0, 'F', 15, 0, 0,
            1, 3, 0, 0, 0, 0,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'F', 'F', 'F', 'F', 'F', 'T', 'F'),
           ('001', '000017', 'Vencimentos flexíveis', 'FLEX', 2, 'F', 'F', 2, 'F', 'T', 30, 4, 25, 2, 0, 'F', 0, 15,
            0.1, 1, 4, 0, 100, 0, 2,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'T', 'F', 'F', 'F', 'F', 'F', 'F'),
           ('001', '000018', 'Entrada de 150 + 3 vezes', 'E150', 2, 'F', 'F', 2, 'F', 'F', 30, 4, 150, 0, 0, 'T', 0,
            0, 0, 1, 4, 0, 1000, 0, 0,
            TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 'T', 'F', 'F', 'T', 'F', 'F', 'F')
    ON CONFLICT DO NOTHING;
    -- A plan that expired, and one kept for the customers of category 7 in the second position.
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, propor, renego, signat, preinf, flgesp, praide,
                        paride, priide, de1ide, jurtot, entvlr, period, diaflx, jurflx, parmin, parmax, primin,
                        primax, de1min, de1max, datmin, datmax, categ2, usadin, usacam, usacre, usache, usatef,
                        usac_c, usaout)
    VALUES ('001', '000019', 'Campanha de 2020 (encerrada)', 'C2020', 2, 'F', 'F', 2, 'F', 'F', 30, 2, 0, 0, 0, 'F',
            0, 0, 0, 1, 2, 0, 0, 0, 0, TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2020-12-31 00:00:00', NULL, 'T',
            'F', 'F', 'F', 'F', 'F', 'F'),
           ('001', '000020', 'Clientes da categoria 7', 'CAT7', 2, 'F', 'F', 2, 'M', 'F', 30, 3, 0, 0, 0, 'F', 0, 0,
            0, 1, 3, 0, 0, -2, 0, TIMESTAMP '2020-01-01 00:00:00', TIMESTAMP '2099-12-31 00:00:00', 7, 'T', 'F', 'T',
            'F', 'F', 'F', 'F')
    ON CONFLICT DO NOTHING;
    -- The sale values every plan accepts, as a store sets them.
    UPDATE kv_pla SET vlrmin = 0, vlrmax = 100000
     WHERE filpgt = '001' AND codpgt BETWEEN '000010' AND '000020' AND vlrmin IS NULL AND vlrmax IS NULL;
END;
$$;
