-- Demo rows of the DAV screen's additional services (db/86_dav_servicos.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_servicos() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo rows (called by 99_demo_dav_servicos.sql; the tests call it themselves after carrega_demo_dav()): an
-- extended warranty of 10 % of the item's price sold with 000020 (surcharge up to 20 %, 5 % commission), an
-- insurance of 100.00 with IOF sold with 000010 (discount up to 10 %), which requires the device's IMEI, and the
-- texts of "DSAD"/"FLGPES".
CREATE OR REPLACE FUNCTION carrega_demo_dav_servicos() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_sad (codtab, dessad, sadati, sugorc, valsad, periof, percom_dsad, flgpes, tipval, valida, desmin,
                        acrmax)
    VALUES (901, 'Garantia Estendida', 'T', 'T', NULL, NULL, 5, 'A', '2', 12, 0, 20),
           (902, 'Seguro Roubo', 'T', 'T', 100, 6.38, NULL, 'F', '3', 1, 10, 0)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_sad (codfil, sequen, filmat, codmat, codcor, codtam, codsad, valsad, persad, codseg)
    VALUES ('001', '901', '001', '000020', '00', 'UN', 901, NULL, 10, NULL),
           ('001', '902', '001', '000010', '01', '18L', 902, 100, NULL, 'SEG-01')
        ON CONFLICT DO NOTHING;
    DELETE FROM kv_dom WHERE codarq = 'DSAD' AND nomcpo = 'FLGPES';
    INSERT INTO kv_dom (codarq, nomcpo, codchr, desdom, codtab)
    VALUES ('DSAD', 'FLGPES', 'A', 'Ambas', 1), ('DSAD', 'FLGPES', 'F', 'Física', 2),
           ('DSAD', 'FLGPES', 'J', 'Jurídica', 3)
        ON CONFLICT DO NOTHING;
    UPDATE kv_pro SET obimei = 'T' WHERE filmat = '001' AND codmat = '000010';
END $$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_servicos();
\endif
