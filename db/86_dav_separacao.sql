-- Goods separation of the DAVs as the DAV screen reads it: the packing lists (delivery manifests) whose
-- separation rows are KV_IVO (db/78_dav.sql). The rows are written by the warehouse's separation, outside the
-- sales program.

-- Packing lists: FLGEST 'F' a closed load.
CREATE TABLE kv_rom (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    datrom   TIMESTAMP,
    placas   VARCHAR(7),
    flgest   CHAR(1),
    vlrfre   NUMERIC(15,4),             -- freight
    observ   VARCHAR(254),
    datope   TIMESTAMP,
    filusu   VARCHAR(3),                -- the user who made the list
    codusu   VARCHAR(6),
    filtra   VARCHAR(3),                -- the carrier (KV_REL type 'T')
    codtra   VARCHAR(6),
    filmot   VARCHAR(3),                -- the driver (KV_REL type 'O')
    codmot   VARCHAR(6),
    tipmot   CHAR(1),                   -- the driver's partner kind
    codext   VARCHAR(40),               -- key of the manifest in an outside system
    CONSTRAINT pk_rom PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_rom_codext ON kv_rom (codext);

-- An insert that sends no SEQUEN gets the next number of the sequence, blank-padded to 10.
CREATE SEQUENCE sqrom;
CREATE FUNCTION kv_rom_sequen() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.sequen IS NULL OR btrim(NEW.sequen) = '' THEN
        NEW.sequen := lpad(CAST(nextval('sqrom') AS VARCHAR(10)), 10, ' ');
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER tg_rom_sequen BEFORE INSERT ON kv_rom FOR EACH ROW EXECUTE FUNCTION kv_rom_sequen();

-- TV_IVO (db/80_retaguarda.sql) with the manifest and the product of the row: of the DAV item, else of the sold
-- item, else of the purchase-order item.
CREATE OR REPLACE VIEW tv_ivo AS
SELECT ivo.filrom, ivo.seqrom, ivo.filped, ivo.tipped, ivo.numped, ivo.numite, ivo.flgest, ior.qtdite,
       CASE WHEN ior.numite IS NOT NULL THEN ior.qtdite ELSE ivo.qtdsep END AS qtdsep, ivo.contem, ivo.qtdfal,
       ivo.filvol, ivo.sequen, ivo.filipe, ivo.numipe, ivo.iteipe, rom.codfil AS rom_codfil, rom.sequen AS rom_sequen,
       COALESCE(ior.filmat, ive.filmat, ipe.filmat) AS pro_filmat,
       COALESCE(ior.codmat, ive.codmat, ipe.codmat) AS pro_codmat,
       COALESCE(ior.filmat, ive.filmat, ipe.filmat) AS gra_filmat,
       COALESCE(ior.codmat, ive.codmat, ipe.codmat) AS gra_codmat,
       CASE WHEN ior.numite IS NOT NULL THEN ior.codcor WHEN ive.numite IS NOT NULL THEN ive.codcor
            ELSE ipe.codcor END AS gra_codcor,
       CASE WHEN ior.numite IS NOT NULL THEN ior.codtam WHEN ive.numite IS NOT NULL THEN ive.codtam
            ELSE ipe.codtam END AS gra_codtam
  FROM kv_ivo ivo
  LEFT JOIN kv_ior ior ON ior.codfil = ivo.filped AND ior.tipped = ivo.tipped AND ior.numped = ivo.numped
                      AND ior.numite = ivo.numite
  LEFT JOIN kv_ive ive ON ive.codfil = ivo.filive AND ive.sequen = ivo.seqive AND ive.numite = ivo.numive
  LEFT JOIN kv_ipe ipe ON ipe.codfil = ivo.filipe AND ipe.numped = ivo.numipe AND ipe.numite = ivo.iteipe
  LEFT JOIN kv_rom rom ON rom.codfil = ivo.filrom AND rom.sequen = ivo.seqrom;

-- Demo DAV O 00000040 of branch 001 (after carrega_demo_dav()):
--   item 1  separated in the open packing list 001/0000000040 (state 'D')
--   item 2  separated in the closed packing list 001/0000000041 (state 'E')
--   item 3  bought from the supplier for the customer (an open KV_IVEXIPE row), a cancelled separation ('C')
--   item 4  sold item 001/0000000040/1, separated through the sold item (state 'P')
CREATE FUNCTION carrega_demo_separacao()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, ped_em, flgest, vlrtot, vlrfre, vlrdes, filpgt, codpgt,
                        tipent, filven, codven, filusu, codusu, filpre, codpre, predav, signat)
        VALUES ('001', 'O', '00000040', '001', '000100', localtimestamp(0), 'A', 100, 0, 0, '001', '000001', '1', '001',
                '000010', '001', '000011', '001', 1, 'D', 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, vlrent,
                        flgest, promoc, flgenc, tipent, filres, codmul, filive, seqive, numive, signat)
        VALUES ('001', 'O', '00000040', 1, 1, '001', '000020', '00', 'UN', 1, 25, 25, 'A', 'N', 'F', '1', '001', 0,
                NULL, NULL, NULL, 1),
               ('001', 'O', '00000040', 2, 2, '001', '000020', '00', 'UN', 1, 25, 25, 'A', 'N', 'F', '1', '001', 0,
                NULL, NULL, NULL, 1),
               ('001', 'O', '00000040', 3, 3, '001', '000020', '00', 'UN', 1, 25, 25, 'A', 'N', 'T', '1', '001', 0,
                NULL, NULL, NULL, 1),
               ('001', 'O', '00000040', 4, 4, '001', '000020', '00', 'UN', 1, 25, 25, 'E', 'N', 'F', '1', '001', 0,
                '001', '0000000040', 1, 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ven (codfil, sequen, flgest) VALUES ('001', '0000000040', 'A') ON CONFLICT DO NOTHING;
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov)
        VALUES ('001', '0000000040', 1, '001', '000020', '00', 'UN', 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_rom (codfil, sequen, datrom, flgest)
        VALUES ('001', '0000000040', localtimestamp(0), 'A'), ('001', '0000000041', localtimestamp(0), 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ivo (filvol, sequen, filrom, seqrom, filped, tipped, numped, numite, qtdsep, flgest, filive, seqive,
                        numive)
        VALUES ('001', '      9040', '001', '0000000040', '001', 'O', '00000040', 1, NULL, 'D', NULL, NULL, NULL),
               ('001', '      9041', '001', '0000000041', '001', 'O', '00000040', 2, NULL, 'E', NULL, NULL, NULL),
               ('001', '      9042', '001', '0000000040', '001', 'O', '00000040', 3, NULL, 'C', NULL, NULL, NULL),
               ('001', '      9043', '001', '0000000040', NULL, NULL, NULL, NULL, 1, 'P', '001', '0000000040', 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ivexipe (codfil, tipped, numped, numite, sequen, filipe, numipe, iteipe, flgest)
        VALUES ('001', 'O', '00000040', 3, 1, '001', '00000040', 1, 'A')
        ON CONFLICT DO NOTHING;

    -- The separation screen's documents of branch 001, over three goods and a service of their own:
    --   DAV O 00000170  three goods items and a service, no rows yet
    --   DAV O 00000171  a service only
    --   DAV O 00000172  sold (FLGEST 'E')
    --   DAV O 00000173  a row packed in a box (SEQVOL)
    --   invoice 001 / 01 / 001 - 170 (sequence 0000000170) with two goods items
    --   replenishment order 001 / 00000170 (supplier "     0") with two items
    -- and the stock-room operator SEPARA (badge 0000000170, permissions 83 and 176, password "Separa70") and the
    -- stock-room head CONFERE (badge 0000000171, permissions 83 and 431, password "Confere71").
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'Loja Centro', 'T', 'SP') ON CONFLICT DO NOTHING;
    INSERT INTO kv_pro (filmat, codmat, desmat, espmat, refbas, tippro, nomimg) VALUES
        ('001', '000701', 'Parafuso Sextavado', '8 x 40 mm', 'PS840', 0, NULL),
        ('001', '000702', 'Arruela Lisa', '8 mm', 'AL8', 0, NULL),
        ('001', '000703', 'Cabo Flexível', '2,5 mm² metro', 'CF25', 0, NULL),
        ('001', '000709', 'Montagem', NULL, 'MONT', 1, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, itediv, itesub, locali) VALUES
        ('001', '000701', '00', 'UN', 'PS840', 'ZINCADO', 'UNIDADE', 'A0102'),
        ('001', '000702', '00', 'UN', 'AL8', 'ZINCADO', 'UNIDADE', 'A0103'),
        ('001', '000703', '00', 'MT', 'CF25', 'AZUL', 'METRO', 'B0201'),
        ('001', '000709', '00', 'UN', 'MONT', NULL, NULL, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv) VALUES
        ('001', '001', '000701', '00', 'UN', 0, 120, 0), ('001', '001', '000702', '00', 'UN', 0, 300, 0),
        ('001', '001', '000703', '00', 'MT', 0, 85.5, 0)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, ped_em, flgest, vlrtot, vlrfre, vlrdes, filpgt, codpgt,
                        tipent, filven, codven, filusu, codusu, filpre, codpre, predav, signat)
    SELECT '001', 'O', n, '001', '000100', localtimestamp(0), CASE n WHEN '00000172' THEN 'E' ELSE 'A' END, 100, 0,
           0, '001', '000001', '1', '001', '000010', '001', '000011', '001', 1, 'D', 1
      FROM unnest(ARRAY['00000170', '00000171', '00000172', '00000173']) n
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, vlrent,
                        flgest, promoc, flgenc, tipent, filres, codmul, signat)
        VALUES ('001', 'O', '00000170', 1, 1, '001', '000701', '00', 'UN', 5, 1.25, 1.25, 'A', 'N', 'F', '1', '001', 0, 1),
               ('001', 'O', '00000170', 2, 2, '001', '000702', '00', 'UN', 10, 0.35, 0.35, 'A', 'N', 'F', '1', '001', 0, 1),
               ('001', 'O', '00000170', 3, 3, '001', '000703', '00', 'MT', 7.5, 4.9, 4.9, 'A', 'N', 'F', '1', '001', 0, 1),
               ('001', 'O', '00000170', 4, 4, '001', '000709', '00', 'UN', 1, 30, 30, 'A', 'N', 'F', '1', '001', 0, 1),
               ('001', 'O', '00000171', 1, 1, '001', '000709', '00', 'UN', 1, 30, 30, 'A', 'N', 'F', '1', '001', 0, 1),
               ('001', 'O', '00000172', 1, 1, '001', '000701', '00', 'UN', 2, 1.25, 1.25, 'E', 'N', 'F', '1', '001', 0, 1),
               ('001', 'O', '00000173', 1, 1, '001', '000702', '00', 'UN', 4, 0.35, 0.35, 'A', 'N', 'F', '1', '001', 0, 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ivo (filvol, sequen, filped, tipped, numped, numite, contem, flgest, seqvol)
        VALUES ('001', '      9173', '001', 'O', '00000173', 1, 4, 'P', '0000000001')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, filcli, codcli, dathor, flgest)
        VALUES ('001', '0000000170', '001', '01', '   170', '001', '000100', localtimestamp(0), 'A')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov)
        VALUES ('001', '0000000170', 1, '001', '000701', '00', 'UN', 3, 1.25),
               ('001', '0000000170', 2, '001', '000703', '00', 'MT', 2.5, 4.9)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ped (codfil, numped, datped, filfor, codfor, flgest)
        VALUES ('001', '00000170', localtimestamp(0), '001', '     0', 'A')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ipe (codfil, numped, numite, flgest, filmat, codmat, codcor, codtam, qtdite, vlruni)
        VALUES ('001', '00000170', 1, 'A', '001', '000702', '00', 'UN', 20, 0.333),
               ('001', '00000170', 2, 'A', '001', '000701', '00', 'UN', 6, 1.25)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_usu (filusu, codusu, apeusu, codext, nomusu, csenha, permis, nivusu, cfgini, signat)
        VALUES ('001', '000170', 'SEPARA', '0000000170', 'Separador do Estoque', upper(md5('Separa70')),
                repeat('N', 82) || 'S' || repeat('N', 92) || 'S' || repeat('N', 824), 2, 'F', 2),
               ('001', '000171', 'CONFERE', '0000000171', 'Chefe do Estoque', upper(md5('Confere71')),
                repeat('N', 82) || 'S' || repeat('N', 347) || 'S' || repeat('N', 569), 1, 'F', 2)
        ON CONFLICT DO NOTHING;
    -- the goods' bar codes, and DAV O 00000174 with two rows of one product (2 and 3 units)
    INSERT INTO kv_ean (codean, filmat, codmat, codcor, codtam) VALUES
        ('7891700000701', '001', '000701', '00', 'UN'), ('7891700000702', '001', '000702', '00', 'UN'),
        ('7891700000703', '001', '000703', '00', 'MT')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, ped_em, flgest, vlrtot, vlrfre, vlrdes, filpgt, codpgt,
                        tipent, filven, codven, filusu, codusu, filpre, codpre, predav, signat)
        VALUES ('001', 'O', '00000174', '001', '000100', localtimestamp(0), 'A', 6.25, 0, 0, '001', '000001', '1',
                '001', '000010', '001', '000011', '001', 1, 'D', 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, vlrent,
                        flgest, promoc, flgenc, tipent, filres, codmul, signat)
        VALUES ('001', 'O', '00000174', 1, 1, '001', '000701', '00', 'UN', 2, 1.25, 1.25, 'A', 'N', 'F', '1', '001', 0, 1),
               ('001', 'O', '00000174', 2, 2, '001', '000701', '00', 'UN', 3, 1.25, 1.25, 'A', 'N', 'F', '1', '001', 0, 1)
        ON CONFLICT DO NOTHING;
END
$$;
