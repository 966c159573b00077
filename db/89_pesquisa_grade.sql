-- Grade search of the sales program: the supplier references of the grade cells and the demo rows of the search
-- and of the product values per payment plan.

SET search_path = public, dialeto, oracle, pg_catalog;

-- A supplier's own reference of a grade cell.
CREATE TABLE kv_ref (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    filfor   VARCHAR(3) NOT NULL,
    codfor   VARCHAR(6) NOT NULL,
    reffor   VARCHAR(30) NOT NULL,
    atu_em   TIMESTAMP,
    CONSTRAINT pk_ref PRIMARY KEY (filmat, codmat, codcor, codtam, filfor, codfor, reffor),
    CONSTRAINT fk_ref_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES kv_gra (filmat, codmat, codcor, codtam)
);

-- Demo rows of the grade search over those of the finders (carrega_demo_produtos_busca runs first; the tests call
-- both themselves): the company's default price table 001/1; branch 002 as the deposit of 001; the cement CIM-20
-- redeemable with bonus, sold in multiples of 2, with 10 % IPI; the kit KIT-01 of two cement bags; a supplier
-- reference of the shirt; and the plans of the values per plan: the cash plan (CODEXT
-- "0000000001"), 1 + 4 with a 20 % entry and a 10 % increase, 3 x 33 and a plan of the customers of category 2.
CREATE FUNCTION carrega_demo_pesquisa_grade() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    UPDATE kv_cfg SET filpre = '001', codpre = 1, arredondam = 'F', prezer = 'F';
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('002', 'Depósito', 'T', 'SP') ON CONFLICT DO NOTHING;
    UPDATE td_fil SET coddep = '002', desipi = 'F' WHERE codfil = '001';
    INSERT INTO td_ipi (codtab, resipi, ipiati) VALUES (10, 10, 'T') ON CONFLICT DO NOTHING;
    UPDATE kv_gra SET usabon = 'T', qtdbon = 10 WHERE refpro = 'CIM-20';
    UPDATE kv_pro SET qtdmul = 2, resipi = 10 WHERE filmat = '001' AND codmat = '000802';
    INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv) VALUES
        ('002', '001', '000801', 'PR', 'P', 0, 7, 2), ('002', '001', '000802', '00', 'UN', 0, 40, 0);

    INSERT INTO kv_pro (filmat, codmat, desmat, espmat, refbas, tippro, signat, usalot)
    VALUES ('001', '000808', 'Kit Assentamento', 'Dois sacos', 'KIT', 0, 1, 'F');
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, graati)
    VALUES ('001', '000808', '00', 'UN', 'KIT-01', 'T');
    INSERT INTO kv_kit (filmat, codmat, codcor, codtam, sequen, filite, codite, corite, tamite, qtdite)
    VALUES ('001', '000808', '00', 'UN', 1, '001', '000802', '00', 'UN', 2);
    INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, flgest, sequen)
    VALUES ('001', 1, '001', '000808', '00', 'UN', 45, 'T', 'B10');
    INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv)
    VALUES ('001', '001', '000808', '00', 'UN', 0, 0, 0);

    INSERT INTO kv_ref (filmat, codmat, codcor, codtam, filfor, codfor, reffor)
    VALUES ('001', '000801', 'PR', 'P', '001', '000400', 'FOR-CAM-P');

    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, renego, signat, praide, paride, priide, de1ide,
                        jurtot, entvlr, categ1)
    VALUES ('001', '000041', '1 + 4 com entrada', '1+4', 2, 'F', 2, 30, 5, 20, 10, 0, 'F', NULL),
           ('001', '000042', '3 x 33', '3X33', 2, 'F', 2, 30, 3, 33, 0, 0, 'F', NULL),
           ('001', '000043', 'Clientes da categoria 2', 'CAT2', 2, 'F', 2, 30, 2, 0, 0, 0, 'F', 2)
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, renego, signat, praide, paride, priide, de1ide,
                        jurtot, entvlr, codext)
    VALUES ('001', '000001', 'À vista', 'AVISTA', 0, 'F', 2, 0, 0, 0, 0, 0, 'F', '0000000001')
    ON CONFLICT (filpgt, codpgt) DO UPDATE SET codext = '0000000001', paride = 0, priide = 0, de1ide = 0,
                                               jurtot = 0, entvlr = 'F', praide = 0;
END
$$;
