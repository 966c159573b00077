-- Costs of the DAV items: the purchase cost of a grade cell at a date.

-- Purchase costs by date: the cost CUSCOM of a cell from DATCUS on, at a branch (CODFIL NULL: every branch).
CREATE TABLE kv_cdt (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5) NOT NULL,
    codtam   VARCHAR(5) NOT NULL,
    datcus   TIMESTAMP NOT NULL,
    codfil   VARCHAR(3),
    cuscom   NUMERIC(15,4),
    CONSTRAINT fk_cdt_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES kv_gra (filmat, codmat, codcor, codtam)
);
CREATE INDEX ix_cdt_gra ON kv_cdt (filmat, codmat, codcor, codtam, datcus);

-- CustoData(kind, date, FILMAT, CODMAT, CODCOR, CODTAM, branch, currency): the purchase cost of the cell in force
-- at the date (the latest row from that day or before), the branch's own row before one of every branch; 0 when
-- none. Kind '1' is the purchase cost, the only kind the sales program asks; the currency 0 is the national one.
CREATE FUNCTION CustoData(ptipo varchar, pdata timestamp, pfilmat varchar, pcodmat varchar, pcodcor varchar,
                          pcodtam varchar, pcodfil varchar, pmoeda integer)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT c.cuscom
                       FROM kv_cdt c
                      WHERE ptipo = '1' AND coalesce(pmoeda, 0) = 0
                        AND c.filmat = pfilmat AND c.codmat = pcodmat AND c.codcor = pcodcor AND c.codtam = pcodtam
                        AND (c.codfil IS NULL OR c.codfil = pcodfil)
                        AND c.datcus < date_trunc('day', pdata) + interval '1 day'
                      ORDER BY (c.codfil IS NOT NULL) DESC, c.datcus DESC
                      LIMIT 1), 0)
$$;
