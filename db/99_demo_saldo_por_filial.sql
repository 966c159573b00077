-- Demo rows of the stock balance screen (db/89_estoque_consultas.sql) over those of the balance by grade and of
-- the movements (loaded before). Not loaded into the test template: the tests call the function themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- The stock balance screen's rows over those of the balance by grade, on the shirt's CAM-BR-M: the stock type 1
-- "Depósito" with a purchase of 6 on the third day before today in branch 001 and its balance (one reserved,
-- location "Corredor 3"), and its retail price 14.90; a DAV of branch 001 reserving 1 since yesterday; the
-- future-delivery nature 902 with an issued item of 3 still to deliver from branch 002; an open purchase order of 10
-- from the supplier "Têxtil Sul"; and a promotion of 10.50 on the wholesale table until tomorrow.
CREATE OR REPLACE FUNCTION carrega_demo_saldo_estoque() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    dia3 timestamp := trunc(agora()) - 3 + interval '11 hours';
    dia1 timestamp := trunc(agora()) - 1 + interval '16 hours';
BEGIN
    INSERT INTO td_mul (codtab, desmul, mulati) VALUES (1, 'Depósito', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov, salant, qtdven, qtdcom, qtdout, venfis)
    VALUES ('001', '001', '000801', 'BR', 'M', 1, dia3, 0, 0, 6, 0, 0);
    INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv, locali)
    VALUES ('001', '001', '000801', 'BR', 'M', 1, 6, 1, 'Corredor 3') ON CONFLICT DO NOTHING;
    UPDATE kv_gra SET precov = 14.9 WHERE filmat = '001' AND codmat = '000801' AND codcor = 'BR' AND codtam = 'M';
    UPDATE kv_sal SET locali = 'Prateleira A' WHERE codfil = '001' AND filmat = '001' AND codmat = '000801'
                                                AND codcor = 'BR' AND codtam = 'M' AND codmul = 0;

    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, flgtip) VALUES
        ('001', '009001', 'Marina', 'Costa', 0), ('001', '009002', 'Têxtil Sul Ltda', NULL, 1)
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_rel (filpar, codpar, tippar) VALUES ('001', '009002', 'F') ON CONFLICT DO NOTHING;

    INSERT INTO kv_orc (codfil, tipped, numped, ped_em, filcli, codcli, filusu, codusu)
    VALUES ('001', '1', '00000601', dia1, '001', '009001', '001', '000002');
    INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest, filres)
    VALUES ('001', '1', '00000601', 1, '001', '000801', 'BR', 'M', 1, 'R', NULL);

    INSERT INTO td_nat (codtab, nature, natati, natfud) VALUES (902, 'Venda para entrega futura', 'T', 1)
    ON CONFLICT DO NOTHING;
    INSERT INTO kv_ven (codfil, sequen, codser, numecf, numnot, dathor, codnat, flgest, filcli, codcli)
    VALUES ('001', 'SE00000001', 'NFE', '001', '8101', dia3, 902, 'F', '001', '009001');
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov, lanest,
                        qtdpen, qtdfut, ven_dathor, filres, codmul)
    VALUES ('001', 'SE00000001', 1, '001', '000801', 'BR', 'M', 3, 42, 'N', 'R', 3, 0, dia3, '002', 0);

    INSERT INTO kv_ped (codfil, numped, datped, datent, filfor, codfor, flgest)
    VALUES ('001', 'SE000001', trunc(agora()) - 3, trunc(agora()) + 7, '001', '009002', 'A');
    INSERT INTO kv_ipe (codfil, numped, numite, flgest, filmat, codmat, codcor, codtam, qtdite)
    VALUES ('001', 'SE000001', 1, 'A', '001', '000801', 'BR', 'M', 10);

    INSERT INTO kv_cpm (codfil, sequen, filmat, codmat, codcor, codtam, datini, datfim, precpm, filpro, filpre, seqpre)
    VALUES ('001', 'SE1', '001', '000801', 'BR', 'M', trunc(agora()) - 1, trunc(agora()) + 1, 10.5, '002', '001',
            'SG4');
END
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_saldo_estoque();
\endif
