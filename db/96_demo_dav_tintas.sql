-- Demo rows of the DAV's kit and tint items (db/86_dav_tintas.sql), after the DAV area's demo rows.
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_tintas() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

CREATE OR REPLACE FUNCTION carrega_demo_dav_tintas()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO kv_pro (filmat, codmat, desmat, refbas, tippro, pesbru, pesliq, fatcon, usalot, montar, valest) VALUES
        ('001', '000140', 'Tinta Personalizada', 'TINTA', 0, 0, 0, 1, 'F', 'F', 'F'),
        ('001', '000141', 'Base Acrílica A', 'BASEA', 0, 4, 3.6, 1, 'F', 'F', 'T'),
        ('001', '000142', 'Corante Amarelo', 'CORAM', 0, 0.1, 0.1, 1, 'F', 'F', 'T'),
        ('001', '000143', 'Corante Azul', 'CORAZ', 0, 0.1, 0.1, 1, 'F', 'F', 'T'),
        ('001', '000144', 'Corante Preto', 'CORPR', 0, 0.1, 0.1, 1, 'F', 'F', 'T'),
        ('001', '000150', 'Kit Pintura', 'KITP', 0, 0, 0, 1, 'F', 'F', 'F'),
        ('001', '000151', 'Bandeja Plástica', 'BAND', 0, 0.2, 0.2, 1, 'F', 'F', 'T'),
        ('001', '000152', 'Lixa d''Água', 'LIXA', 0, 0.01, 0.01, 1, 'F', 'F', 'T'),
        ('001', '000145', 'Corante Vermelho', 'CORVM', 0, 0.1, 0.1, 1, 'F', 'F', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, pesbru, pesliq) VALUES
        ('001', '000140', '00', 'UN', 'TINTA', NULL, NULL), ('001', '000141', '01', '3,6L', 'BASEA-36', 4, 3.6),
        ('001', '000142', '00', 'ML', 'CORAM', NULL, NULL), ('001', '000143', '00', 'ML', 'CORAZ', NULL, NULL),
        ('001', '000144', '00', 'ML', 'CORPR', NULL, NULL), ('001', '000150', '00', 'UN', 'KITP', NULL, NULL),
        ('001', '000151', '00', 'UN', 'BAND', NULL, NULL), ('001', '000152', '00', 'UN', 'LIXA', NULL, NULL),
        ('001', '000145', '00', 'ML', 'CORVM', NULL, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) VALUES
        ('001', 1, '001', '000140', '00', 'UN', 0), ('001', 1, '001', '000141', '01', '3,6L', 60),
        ('001', 1, '001', '000142', '00', 'ML', 10),
        ('001', 1, '001', '000143', '00', 'ML', 8), ('001', 1, '001', '000144', '00', 'ML', 12),
        ('001', 1, '001', '000150', '00', 'UN', 40), ('001', 1, '001', '000151', '00', 'UN', 15),
        ('001', 1, '001', '000152', '00', 'UN', 2.5)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv) VALUES
        ('001', '001', '000141', '01', '3,6L', 0, 12, 2), ('001', '001', '000142', '00', 'ML', 0, 500, 0),
        ('001', '001', '000151', '00', 'UN', 0, 30, 0)
        ON CONFLICT DO NOTHING;
    UPDATE kv_cfg SET filmat_tin = '001', codmat_tin = '000140', codcor_tin = '00', codtam_tin = 'UN';

    -- the formula: base 0.5 per unit, two colourants, a third one switched off
    INSERT INTO kv_graxsc (codfil, id, filmat, codmat, codcor, codtam, cod_base, preco_min) VALUES
        ('001', 1, '001', '000141', '01', '3,6L', 1, 35), ('001', 2, '001', '000142', '00', 'ML', 0, NULL),
        ('001', 3, '001', '000143', '00', 'ML', 0, NULL), ('001', 4, '001', '000144', '00', 'ML', 0, NULL),
        ('001', 5, '001', '000145', '00', 'ML', 0, NULL)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_tin (codfil, sequen, desmat, espmat, codext, sistin, flgest, descri, desgru, nomcor, descor,
                        desbas, desemb) VALUES
        ('001', '1', 'Verde Limão', 'Acrílico fosco', 'VL-01', 0, 'A', 'Látex Acrílico Fosco', 'Acrílicos',
         'Verde Limão', 'Verde claro cítrico', 'A', '3,6 L'),
        ('001', '2', 'Azul Profundo', 'Acrílico semibrilho', 'AP-02', 0, 'A', 'Acrílico Semibrilho', 'Acrílicos',
         'Azul Profundo', 'Azul escuro', 'B', '18 L'),
        ('001', '3', 'Cinza Urbano', 'Esmalte', 'CU-03', 1, 'A', 'Esmalte Sintético', 'Esmaltes', 'Cinza Urbano',
         'Cinza médio', 'C', '0,9 L'),
        -- its lines sum below the base's minimum price: sold at the minimum
        ('001', '6', 'Azul Celeste', 'Acrílico fosco', 'AC-06', 0, 'A', 'Látex Acrílico Fosco', 'Látex',
         'Azul Celeste', 'Celeste claro', 'A', '0,9 L')
        ON CONFLICT DO NOTHING;
    -- the texts of the tint systems, by number (the combo) and by text (DescricaoDominio)
    INSERT INTO kv_dom (codarq, nomcpo, codchr, codint, desdom, codtab) VALUES
        ('TIN', 'SISTIN', '0', 0, 'SelfColor', 1), ('TIN', 'SISTIN', '1', 1, 'ShotColor', 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_iti (codfil, sequen, numite, tipiti, flgati, filcxs, id_cxs, qtdite) VALUES
        ('001', '1', 1, 'C', 'T', '001', 2, 0.77), ('001', '1', 2, 'B', 'T', '001', 1, 0.5),
        ('001', '1', 3, 'C', 'T', '001', 3, 0.25), ('001', '1', 4, 'C', 'F', '001', 4, 0.3),
        -- two base lines; of the three colourants one is switched off and red has no price in table 1
        ('001', '2', 1, 'B', 'T', '001', 1, 1), ('001', '2', 2, 'B', 'T', '001', 1, 0.5),
        ('001', '2', 3, 'C', 'T', '001', 2, 0.0125), ('001', '2', 4, 'C', 'F', '001', 3, 0.3),
        ('001', '2', 5, 'C', 'T', '001', 5, 0.2),
        -- a ShotColor formula
        ('001', '3', 1, 'B', 'T', '001', 1, 1), ('001', '3', 2, 'C', 'T', '001', 4, 0.1),
        -- 15 of base and 4 of blue, below the base's minimum of 35
        ('001', '6', 1, 'B', 'T', '001', 1, 0.25), ('001', '6', 2, 'C', 'T', '001', 3, 0.5)
        ON CONFLICT DO NOTHING;

    -- the kit: roller, sandpaper and tray
    INSERT INTO kv_kit (filmat, codmat, codcor, codtam, sequen, filite, codite, corite, tamite, qtdite) VALUES
        ('001', '000150', '00', 'UN', 1, '001', '000020', '00', 'UN', 1),
        ('001', '000150', '00', 'UN', 2, '001', '000152', '00', 'UN', 2),
        ('001', '000150', '00', 'UN', 3, '001', '000151', '00', 'UN', 1)
        ON CONFLICT DO NOTHING;

    -- a manufacturing of the SelfColor machine, not yet tied to a DAV item
    INSERT INTO kv_bsc (codfil, id, filusu, codusu, datinc, vlrmov, qtdmov, flgest, filpre, codpre, filmat, codmat,
                        codcor, codtam, precov, flgori, cod_embalagem, cod_base, cod_grupo, cod_produto, tip_formula,
                        cod_formula) VALUES
        ('001', 500, '001', '000010', localtimestamp, 60, 1, 'A', '001', 1, '001', '000141', '01', '3,6L', 60, 'S',
         'E36', 'BA', 'ACR', 'P01', 'S', 'F-500')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_csc (codfil, id, numite, cod_color, qtdite, filmat, codmat, codcor, codtam, precov) VALUES
        ('001', 500, 1, 'AM', 0.77, '001', '000142', '00', 'ML', 10),
        ('001', 500, 2, 'AZ', 0.25, '001', '000143', '00', 'ML', 8),
        ('001', 500, 3, 'PR', 0.125, '001', '000144', '00', 'ML', 12)
        ON CONFLICT DO NOTHING;
END;
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_tintas();
\endif
