-- Delivery types of the chain. The codes have fixed meanings across the programs:
-- 0 and 3 carry no freight and no delivery weight; 6 is a quote only; 7 is ordered from the supplier.

SET search_path = public, dialeto, oracle, pg_catalog;

CREATE TABLE td_ent (
    tipent   CHAR(1) NOT NULL,          -- '0'..'7'
    codtab   VARCHAR(5),
    desent   VARCHAR(40),
    przent   INTEGER,                   -- days to the delivery forecast; NULL = no deadline
    entati   CHAR(1) DEFAULT 'T',
    entfil   INTEGER DEFAULT 0,         -- reserve branch: 0 by type, 1 the DAV's branch, 2 the depot branch
    CONSTRAINT pk_ent PRIMARY KEY (tipent)
);

INSERT INTO td_ent (tipent, codtab, desent, przent, entati, entfil) VALUES
    ('0', '0', 'Cliente Leva', NULL, 'T', 0),
    ('1', '1', 'Entrega Direta', NULL, 'T', 0),
    ('2', '2', 'Loja Entrega', NULL, 'T', 0),
    ('3', '3', 'Retira no Depósito', NULL, 'T', 0),
    ('4', '4', 'Em Outra Loja', NULL, 'T', 0),
    ('5', '5', 'Entrega Futura', NULL, 'T', 0),
    ('6', '6', 'Apenas Orçamento', NULL, 'T', 0),
    ('7', '7', 'Venda sob Encomenda', NULL, 'T', 0);
