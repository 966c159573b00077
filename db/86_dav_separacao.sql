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

