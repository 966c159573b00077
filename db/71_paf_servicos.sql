-- The technical production index: the inputs, with quantities, that go into each own product.
CREATE TABLE kv_itp (
    filmat   VARCHAR(3) NOT NULL,       -- the own product's grade cell
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    filins   VARCHAR(3) NOT NULL,       -- the input's grade cell
    codins   VARCHAR(6) NOT NULL,
    corins   VARCHAR(5) NOT NULL,
    tamins   VARCHAR(5) NOT NULL,
    qtdins   NUMERIC(15,4),             -- quantity of the input per unit of the product
    CONSTRAINT pk_itp PRIMARY KEY (filmat, codmat, codcor, codtam, filins, codins, corins, tamins),
    CONSTRAINT fk_itp_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES kv_gra (filmat, codmat, codcor, codtam),
    CONSTRAINT fk_itp_gra_ins FOREIGN KEY (filins, codins, corins, tamins) REFERENCES kv_gra (filmat, codmat, codcor, codtam)
);

-- Demo: one own product (a mixed paint) with two inputs. Tests call it in their own databases.
CREATE FUNCTION carrega_demo_paf_servicos() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_med (codtab, unimed) VALUES (901, 'L'), (902, 'KG') ON CONFLICT DO NOTHING;
    INSERT INTO kv_pro (filmat, codmat, desmat, refbas) VALUES
        ('001', '900001', 'Tinta Preparada Verde', 'TPV'),
        ('001', '900002', 'Base Acrílica', 'BAS'),
        ('001', '900003', 'Pigmento Verde', 'PIG');
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, unidad) VALUES
        ('001', '900001', '1', '1', 'TPV-18', 901),
        ('001', '900002', '1', '1', 'BAS-18', 901),
        ('001', '900003', '1', '1', 'PIG-01', 902);
    INSERT INTO kv_itp (filmat, codmat, codcor, codtam, filins, codins, corins, tamins, qtdins) VALUES
        ('001', '900001', '1', '1', '001', '900002', '1', '1', 17.5),
        ('001', '900001', '1', '1', '001', '900003', '1', '1', 0.25);
END;
$$;
