-- Stock checks of the DAV screen, its lot frame and the similar-products search: the similar products of a grade
-- cell and the demo rows of the balance panel, the lots and the similar products.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Grade cells registered as similar to a grade cell (FILSIM, CODSIM, CORSIM, TAMSIM).
CREATE TABLE kv_sim (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    filsim   VARCHAR(3) NOT NULL,
    codsim   VARCHAR(6) NOT NULL,
    corsim   VARCHAR(5) NOT NULL,
    tamsim   VARCHAR(5) NOT NULL,
    atu_em   TIMESTAMP,
    CONSTRAINT pk_sim PRIMARY KEY (filmat, codmat, codcor, codtam, filsim, codsim, corsim, tamsim),
    CONSTRAINT fk_sim_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES kv_gra (filmat, codmat, codcor, codtam),
    CONSTRAINT fk_sim_gra_sim FOREIGN KEY (filsim, codsim, corsim, tamsim)
        REFERENCES kv_gra (filmat, codmat, codcor, codtam)
);

