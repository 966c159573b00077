-- Grade search of the sales program: the supplier references of the grade cells and the demo rows of the search
-- and of the product values per payment plan.

SET search_path = public, dialeto, oracle, pg_catalog;

-- A supplier's own reference of a grade cell.
CREATE TABLE kv_ref (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    filfor   VARCHAR(3) NOT NULL,
    codfor   VARCHAR(6) NOT NULL,
    reffor   VARCHAR(30) NOT NULL,
    atu_em   TIMESTAMP,
    CONSTRAINT pk_ref PRIMARY KEY (filmat, codmat, codcor, codtam, filfor, codfor, reffor),
    CONSTRAINT fk_ref_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES kv_gra (filmat, codmat, codcor, codtam)
);

