-- The DAV movement screen and the online-shop sales control: the delivery-list entries KV_IRO, the procedure
-- VINCULA_ROMANEIO, the KV_DOM texts of ORC/TIPPED, ORC/FLGEST and ORC/FLGECO, and the demo rows.

-- One entry per separation row carried by a delivery list (KV_ROM CODFIL, SEQUEN; the KV_IVO row FILVOL, SEQUEN as
-- FILVOL, SEQIVO). ENTREG 'A' (or empty) open, 'E' delivered; the customer and the date are those the customer history
-- shows as delivery events.
CREATE TABLE kv_iro (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filvol   VARCHAR(3) NOT NULL,
    seqivo   VARCHAR(10) NOT NULL,
    entreg   CHAR(1) DEFAULT 'A',
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    datope   TIMESTAMP DEFAULT LOCALTIMESTAMP(0),
    CONSTRAINT pk_iro PRIMARY KEY (codfil, sequen, filvol, seqivo)
);
CREATE INDEX ix_iro_cli ON kv_iro (filcli, codcli);

-- Gives every separation line that sits in a delivery list its entry, with the customer of its DAV; an entry is
-- marked delivered once its list is delivered. Called with no arguments before each search of the movement
-- screen; it returns nothing.
CREATE FUNCTION vincula_romaneio() RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO kv_iro (codfil, sequen, filvol, seqivo, entreg, filcli, codcli, datope)
    SELECT ivo.filrom, ivo.seqrom, ivo.filvol, ivo.sequen, CASE WHEN rom.flgest = 'E' THEN 'E' ELSE 'A' END, orc.filcli,
           orc.codcli, COALESCE(rom.datope, rom.datrom, LOCALTIMESTAMP(0))
      FROM kv_ivo ivo
     INNER JOIN kv_rom rom ON rom.codfil = ivo.filrom AND rom.sequen = ivo.seqrom
      LEFT JOIN kv_orc orc ON orc.codfil = ivo.filped AND orc.tipped = ivo.tipped AND orc.numped = ivo.numped
     WHERE NOT EXISTS (SELECT 1 FROM kv_iro iro
                        WHERE iro.codfil = ivo.filrom AND iro.sequen = ivo.seqrom AND iro.filvol = ivo.filvol
                          AND iro.seqivo = ivo.sequen);
    UPDATE kv_iro iro SET entreg = 'E'
      FROM kv_rom rom
     WHERE rom.codfil = iro.codfil AND rom.sequen = iro.sequen AND rom.flgest = 'E'
       AND COALESCE(iro.entreg, 'A') <> 'E';
END;
$$;

INSERT INTO kv_dom (codarq, nomcpo, codchr, desdom, codtab) VALUES
    ('ORC', 'TIPPED', 'O', 'Orçamento', 1),
    ('ORC', 'TIPPED', 'S', 'Ordem de Serviço', 2),
    ('ORC', 'TIPPED', 'P', 'Pré-Venda', 3),
    ('ORC', 'FLGEST', 'A', 'Em Aberto', 1),
    ('ORC', 'FLGEST', 'E', 'Vendido', 2),
    ('ORC', 'FLGEST', 'C', 'Cancelado', 3),
    ('ORC', 'FLGEST', 'O', 'Concluído', 4),
    ('ORC', 'FLGECO', 'T', 'Pagamento em Análise', 1),
    ('ORC', 'FLGECO', 'R', 'Pendente de Pagamento', 2),
    ('ORC', 'FLGECO', 'P', 'Pagamento Aprovado', 3),
    ('ORC', 'FLGECO', 'F', 'Pagamento Efetivado', 4),
    ('ORC', 'FLGECO', 'E', 'Produto Enviado', 5)
    ON CONFLICT DO NOTHING;

-- The customer history's event view of this table (db/89_historico_parceiro.sql).
-- Deliveries of the partner's goods: 'A' open, 'E' done.
CREATE OR REPLACE VIEW tv_eve_iro AS
SELECT CAST('IRO' AS VARCHAR(3)) AS tipeve, CAST('Entrega (Romaneio)' AS VARCHAR(40)) AS deseve, iro.codfil,
       CAST(TRIM(iro.sequen) || '-' || TRIM(iro.seqivo) AS VARCHAR(40)) AS eve_id, iro.datope,
       CAST(CASE iro.entreg WHEN 'A' THEN 'Em Aberto' WHEN 'E' THEN 'Executada' WHEN 'C' THEN 'Cancelada'
                            ELSE iro.entreg END AS VARCHAR(30)) AS siteve,
       CAST(NULL AS VARCHAR(3)) AS filusu, CAST(NULL AS VARCHAR(6)) AS codusu, iro.filcli, iro.codcli,
       CAST(RPAD(iro.sequen, 10) || LPAD(TRIM(iro.seqivo), 10, ' ') AS VARCHAR(20)) AS chveve,
       CAST(0.00 AS NUMERIC(15,2)) AS vlreve, iro.entreg AS flgest, CAST(NULL AS TEXT) AS msgeve,
       CAST(0 AS INTEGER) AS coreve, CAST(NULL AS TIMESTAMP) AS datven, CAST(NULL AS TIMESTAMP) AS pagame,
       CAST(NULL AS VARCHAR(60)) AS despgt
  FROM kv_iro iro
 WHERE iro.filcli IS NOT NULL;
