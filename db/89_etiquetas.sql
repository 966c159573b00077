-- Product labels of the sales program: the smaller-of function of the label quantities, the programmed prices, the
-- product extra fields, and demo rows (in 99_demo_produtos_etiquetas.sql; the
-- tests call it themselves).

SET search_path = public, dialeto, oracle, pg_catalog;

-- The smaller of two numbers; a missing one gives the other.
CREATE FUNCTION GETMIN(pa numeric, pb numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN pa IS NULL THEN pb WHEN pb IS NULL THEN pa ELSE least(pa, pb) END
$$;

-- Programmed prices: the price a grade cell takes in a price table at a coming change (ULTREA).
CREATE TABLE tw_pre (
    filpre   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    codpre   INTEGER NOT NULL,
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    codmoe   INTEGER,
    precov   NUMERIC(15,4),
    ultrea   TIMESTAMP,
    CONSTRAINT pk_wpre PRIMARY KEY (filpre, sequen),
    CONSTRAINT fk_wpre_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES kv_gra (filmat, codmat, codcor, codtam)
);
CREATE INDEX ix_wpre_tabela ON tw_pre (filpre, codpre, ultrea);

-- Extra fields of a product.
CREATE TABLE tp_pro (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    CONSTRAINT pk_ppro PRIMARY KEY (filmat, codmat)
);

