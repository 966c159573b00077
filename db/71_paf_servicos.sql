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

