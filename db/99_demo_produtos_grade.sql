-- Demo rows of the grade search (db/89_pesquisa_grade.sql) over those of the finders (loaded just before).
-- Not loaded into the test template: the tests that want them call both functions themselves.
-- Last of the demo files: the store's products then read as the search reads them, their names in upper case
-- (the search's name fields are typed in upper case), every product and price row of the demo active, and every
-- product the store sells with its ICMS definition for the store's state (SP) and its customers' (RJ), taxed at
-- 18 % as the roller of the DAV tax demo.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows of the grade search over those of the finders (carrega_demo_produtos_busca runs first; the tests call
-- both themselves): the company's default price table 001/1; branch 002 as the deposit of 001; the cement CIM-20
-- redeemable with bonus, sold in multiples of 2, with 10 % IPI; the kit KIT-01 of two cement bags; a supplier
-- reference of the shirt; and the plans of the values per plan: the cash plan (CODEXT
-- "0000000001"), 1 + 4 with a 20 % entry and a 10 % increase, 3 x 33 and a plan of the customers of category 2.
CREATE OR REPLACE FUNCTION carrega_demo_pesquisa_grade() RETURNS void LANGUAGE plpgsql AS $$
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

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_pesquisa_grade();
UPDATE kv_pro SET desmat = upper(desmat) WHERE desmat <> upper(desmat);
UPDATE kv_pro SET signat = 1 WHERE signat IS NULL;
UPDATE kv_pre SET flgest = 'T' WHERE flgest IS NULL;
INSERT INTO kv_iuf (filmat, codmat, estado, regesp, subtri, resicm, calsub, mvaven, flgred)
SELECT pro.filmat, pro.codmat, uf.estado, 0, '0', 371, 'R', 0, 'C'
  FROM kv_pro pro
 CROSS JOIN (VALUES ('SP'), ('RJ')) AS uf (estado)
 WHERE EXISTS (SELECT 1 FROM td_icm WHERE codtab = 371)
   AND EXISTS (SELECT 1 FROM kv_pre pre WHERE pre.filmat = pro.filmat AND pre.codmat = pro.codmat)
   AND NOT EXISTS (SELECT 1 FROM kv_iuf iuf WHERE iuf.filmat = pro.filmat AND iuf.codmat = pro.codmat
                                             AND iuf.estado = uf.estado)
ON CONFLICT DO NOTHING;
\endif
