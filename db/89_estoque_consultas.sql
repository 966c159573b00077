-- Stock queries of the sales program: the movement view TV_MOV that the movement list reads, and demo function
-- carrega_demo_estoque_consultas() (called by 99_demo_estoque_consultas.sql after the balance by grade's rows; the
-- tests call it themselves).

SET search_path = public, dialeto, oracle, pg_catalog;

-- The movements of the grade cells, development form: the items of the issued documents (KV_IVE of KV_VEN, with
-- the document's nature) leave the stock (negative QTDMOV), the items of the purchase invoices (KV_ICO of KV_COM)
-- enter it; both in sub-stock 0. LANEST 'S' or 'C' moves stock, anything else does not; SITMOV 'C' is cancelled.
CREATE VIEW tv_mov AS
SELECT ive.codfil, ive.filmat, ive.codmat, ive.codcor, ive.codtam, 0 AS codmul, ven.dathor AS datmov,
       CAST('V' AS VARCHAR(2)) AS tipmov,
       CAST(coalesce(ven.codser || ' ', '') || coalesce(ven.numnot, ven.sequen) AS VARCHAR(30)) AS docume,
       CAST(nat.nature AS VARCHAR(60)) AS nature, -ive.qtdmov AS qtdmov, ive.vlrmov,
       coalesce(ive.sitmov, 'N') AS sitmov, CAST(coalesce(ive.lanest, 'S') AS VARCHAR(10)) AS lanest,
       ven.filusu, ven.codusu, ven.filcli AS filpar, ven.codcli AS codpar
  FROM kv_ive ive
  JOIN kv_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
  LEFT JOIN td_nat nat ON nat.codtab = ven.codnat
UNION ALL
SELECT ico.codfil, ico.filmat, ico.codmat, ico.codcor, ico.codtam, 0, com.datent, CAST('C' AS VARCHAR(2)),
       CAST(coalesce(com.codser || ' ', '') || coalesce(com.numnot, com.sequen) AS VARCHAR(30)),
       CAST('Compra' AS VARCHAR(60)), ico.qtdmov, ico.vlrmov,
       CASE WHEN com.flgest = 'D' THEN 'C' ELSE coalesce(ico.sitmov, 'N') END, CAST('S' AS VARCHAR(10)),
       NULL, NULL, com.filfor, com.codfor
  FROM kv_ico ico
  JOIN kv_com com ON com.codfil = ico.codfil AND com.sequen = ico.sequen;

-- The shirt's CAM-PR-M in branch 001: a purchase of 12 on the third day before today (its movement row of
-- 89_estoque_grade.sql opens the balance), a sale of 2 on the last day before today, a cancelled sale of 1 that
-- day, and today a sale of 1 that does not move stock (LANEST 'N').
CREATE FUNCTION carrega_demo_estoque_consultas() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    dia3 timestamp := trunc(agora()) - 3 + interval '10 hours';
    dia1 timestamp := trunc(agora()) - 1 + interval '15 hours';
BEGIN
    INSERT INTO td_nat (codtab, nature, natati) VALUES (901, 'Venda ao consumidor', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO kv_com (codfil, sequen, codser, numnot, datent, flgest, filfor, codfor)
    VALUES ('001', 'HM00000001', '1', '5501', dia3, 'F', NULL, NULL);
    INSERT INTO kv_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov)
    VALUES ('001', 'HM00000001', 1, '001', '000801', 'PR', 'M', 12, 96, 'N');
    INSERT INTO kv_ven (codfil, sequen, codser, numnot, dathor, codnat, flgest) VALUES
        ('001', 'HM00000002', 'NFC', '7001', dia1, 901, 'F'),
        ('001', 'HM00000003', 'NFC', '7002', dia1 + interval '1 hour', 901, 'F'),
        ('001', 'HM00000004', 'NFC', '7003', trunc(agora()) + interval '9 hours', 901, 'F');
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov, lanest) VALUES
        ('001', 'HM00000002', 1, '001', '000801', 'PR', 'M', 2, 28, 'N', 'S'),
        ('001', 'HM00000003', 1, '001', '000801', 'PR', 'M', 1, 14, 'C', 'S'),
        ('001', 'HM00000004', 1, '001', '000801', 'PR', 'M', 1, 14, 'N', 'N');
END
$$;

-- Rewrites the current balance of a cell in a branch and sub-stock from its movements up to today (inserts the
-- balance row when the cell has none there).
CREATE FUNCTION atualizamov(pcodfil varchar, pfilmat varchar, pcodmat varchar, pcodcor varchar, pcodtam varchar,
                            pcodmul integer)
RETURNS numeric
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    saldo numeric := saldodafilial(agora(), pfilmat, pcodmat, pcodcor, pcodtam, pcodfil, pcodmul);
BEGIN
    UPDATE kv_sal SET qtdest = saldo, atu_em = localtimestamp
     WHERE codfil = pcodfil AND filmat = pfilmat AND codmat = pcodmat AND codcor = pcodcor AND codtam = pcodtam
       AND codmul = pcodmul;
    IF NOT FOUND THEN
        INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv, atu_em)
        VALUES (pcodfil, pfilmat, pcodmat, pcodcor, pcodtam, pcodmul, saldo, 0, localtimestamp);
    END IF;
    RETURN saldo;
END
$$;

-- The stock balance screen's rows over those of the balance by grade, on the shirt's CAM-BR-M: the stock type 1
-- "Depósito" with a purchase of 6 on the third day before today in branch 001 and its balance (one reserved,
-- location "Corredor 3"), and its retail price 14.90; a DAV of branch 001 reserving 1 since yesterday; the
-- future-delivery nature 902 with an issued item of 3 still to deliver from branch 002; an open purchase order of 10
-- from the supplier "Têxtil Sul"; and a promotion of 10.50 on the wholesale table until tomorrow.
CREATE FUNCTION carrega_demo_saldo_estoque() RETURNS void LANGUAGE plpgsql AS $$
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
