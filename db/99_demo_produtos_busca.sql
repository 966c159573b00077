-- Demo rows of the product finders (db/88_produtos_busca.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_produtos_busca() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows of the finders (called by 99_demo_produtos_busca.sql; the tests call it themselves): the grade list 5
-- of two colours (PR, BR) and the sizes P, M and the box CX of 4 units of M; the shirt CAM in both colours and
-- the three sizes, CX-PR without price; the one-cell cement CIM (EAN 7891000000019, also the grade reference
-- of the shirt CAM-BR-P's EAN twin); the contract product CTR, the deactivated DES, the batch product LOT with
-- two batches; a product of branch 000; price tables 001/1 and 001/2, and a promotion of CAM-PR-M today.
CREATE OR REPLACE FUNCTION carrega_demo_produtos_busca() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_gra (codtab, nomgra, graati, coddiv, codsub) VALUES (5, 'Camisas', 'T', 5, 5);
    INSERT INTO kv_div (coddiv, codite, nomite, orddiv) VALUES (5, 'PR', 'Preta', 1), (5, 'BR', 'Branca', 2);
    INSERT INTO kv_sub (codsub, codite, nomite, ordsub, fatcon)
    VALUES (5, 'P', 'Pequena', 1, 1), (5, 'M', 'Média', 2, 1), (5, 'CX', 'Caixa', 3, 4);
    INSERT INTO td_sub (codtab, nomsub, codsal) VALUES (5, 'Camisas', 'M');
    UPDATE td_fil SET imgfil = 'filial.png' WHERE codfil = '001';

    INSERT INTO kv_pro (filmat, codmat, desmat, espmat, refbas, tippro, contra, usalot, signat, codgra, depart,
                        nomimg) VALUES
        ('001', '000801', 'Camisa Polo', 'Algodão', 'CAM', 0, 'N', 'F', 1, 5, NULL, 'camisa.png'),
        ('001', '000802', 'Cimento Cola', 'Saco 20 kg', 'CIM', 0, NULL, 'F', 1, NULL, NULL, NULL),
        ('001', '000803', 'Contrato de Manutenção', NULL, 'CTR', 1, 'S', 'F', 1, NULL, NULL, NULL),
        ('001', '000804', 'Desativado Antigo', NULL, 'DES', 0, NULL, 'F', -2, NULL, NULL, NULL),
        ('001', '000805', 'Argamassa Lote', 'Saco 20 kg', 'LOT', 0, NULL, 'T', 1, NULL, NULL, NULL),
        ('000', '000806', 'Produto Auxiliar', NULL, 'AUX', 0, NULL, 'F', 1, NULL, NULL, NULL),
        ('001', '000807', 'Serviço de Entrega', NULL, 'SRV', 1, NULL, 'F', 1, NULL, NULL, NULL);
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, itediv, itesub, graati) VALUES
        ('001', '000801', 'PR', 'P', 'CAM-PR-P', 'Preta', 'Pequena', 'T'),
        ('001', '000801', 'PR', 'M', 'CAM-PR-M', 'Preta', 'Média', 'T'),
        ('001', '000801', 'PR', 'CX', 'CAM-PR-CX', 'Preta', 'Caixa', 'T'),
        ('001', '000801', 'BR', 'P', 'CAM-BR-P', 'Branca', 'Pequena', 'T'),
        ('001', '000801', 'BR', 'M', 'CAM-BR-M', 'Branca', 'Média', 'T'),
        ('001', '000801', 'BR', 'CX', 'CAM-BR-CX', 'Branca', 'Caixa', 'F'),
        ('001', '000802', '00', 'UN', 'CIM-20', NULL, NULL, 'T'),
        ('001', '000803', '00', 'UN', 'CTR-01', NULL, NULL, 'T'),
        ('001', '000804', '00', 'UN', 'DES-01', NULL, NULL, 'T'),
        ('001', '000805', '00', 'UN', 'LOT-20', NULL, NULL, 'T'),
        ('000', '000806', '00', 'UN', 'AUX-01', NULL, NULL, 'T'),
        ('001', '000807', '00', 'UN', 'SRV-01', NULL, NULL, 'T');
    -- CIM-20 is a grade reference of the cement and an EAN of the shirt's CAM-BR-P
    INSERT INTO kv_ean (codean, filmat, codmat, codcor, codtam)
    VALUES ('7891000000019', '001', '000802', '00', 'UN'), ('CIM-20', '001', '000801', 'BR', 'P');
    INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, flgest, sequen) VALUES
        ('001', 1, '001', '000801', 'PR', 'P', 12.9, 'T', 'B1'), ('001', 1, '001', '000801', 'PR', 'M', 14, 'T', 'B2'),
        ('001', 1, '001', '000801', 'BR', 'P', 12.9, 'T', 'B3'), ('001', 1, '001', '000801', 'BR', 'M', 14, 'F', 'B4'),
        ('001', 1, '001', '000802', '00', 'UN', 25.5, 'T', 'B5'), ('001', 1, '001', '000805', '00', 'UN', 30, 'T', 'B6'),
        ('000', 1, '000', '000806', '00', 'UN', 1, 'T', 'B7'), ('001', 1, '001', '000807', '00', 'UN', 50, 'T', 'B8'),
        ('001', 2, '001', '000801', 'PR', 'P', 11, 'T', 'B9');
    INSERT INTO kv_cpm (codfil, sequen, filmat, codmat, codcor, codtam, filpgt, codpgt, datini, datfim, precpm,
                        filpro, filpre, seqpre)
    VALUES ('001', 'P1', '001', '000801', 'PR', 'M', NULL, NULL, trunc(agora()) - 1, trunc(agora()) + 1, 13.5,
            NULL, '001', 'B2');
    INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv) VALUES
        ('001', '001', '000801', 'PR', 'P', 0, 3, 0), ('001', '001', '000801', 'PR', 'M', 0, 10, 1),
        ('001', '001', '000801', 'BR', 'P', 0, 1, 0), ('001', '001', '000802', '00', 'UN', 0, 2, 0),
        ('001', '001', '000805', '00', 'UN', 0, 9, 0);
    INSERT INTO kv_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, lotati, filfor, codfor)
    VALUES ('001', 'LB1', '001', '000805', '00', 'UN', 'B-001', 'T', '001', '000400'),
           ('001', 'LB2', '001', '000805', '00', 'UN', 'B-002', 'T', '001', '000400');
    INSERT INTO kv_slt (codfil, fillot, seqlot, codmul, qtdest, reserv)
    VALUES ('001', '001', 'LB1', 0, 4, 0), ('002', '001', 'LB1', 0, 2, 0), ('001', '001', 'LB2', 0, 3, 0);
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_produtos_busca();
\endif
