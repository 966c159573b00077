-- Cashier days of the checkouts: opened ('A') on the server's date and closed ('F') by the fiscal library.
CREATE TABLE kv_ccx (
    codfil   VARCHAR(3) NOT NULL,
    numecf   VARCHAR(3) NOT NULL,
    databe   TIMESTAMP NOT NULL,             -- opening date, without time
    flgest   CHAR(1) NOT NULL,
    filusu   VARCHAR(3),                     -- the user who opened or closed the day
    codusu   VARCHAR(6),
    datfec   TIMESTAMP,                      -- closing date
    CONSTRAINT pk_ccx PRIMARY KEY (codfil, numecf, databe)
);
