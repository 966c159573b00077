-- Partners written by the fiscal library from the checkout: the customer change log and the origin marks of
-- the rows it changes.

SET search_path = public, dialeto, oracle, pg_catalog;

-- One line per change of a customer, with the user and the time of the change.
CREATE TABLE tl_cli (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    datope   TIMESTAMP,
    msglog   VARCHAR(4000)
);
CREATE INDEX ix_lcli_cli ON tl_cli (filcli, codcli);

-- Named marks the programs write into DUMMY of the rows they change: 'W' a change that came from the checkout
-- (VEM_DE_TGWCLI), 'M' the keep-the-change-time mark (MANTEM_ATU_EM). No rule of this schema acts on them.
CREATE OR REPLACE FUNCTION constante(nome TEXT) RETURNS CHAR(1) LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    CASE upper(nome)
        WHEN 'VEM_DE_TGWCLI' THEN RETURN 'W';
        WHEN 'MANTEM_ATU_EM' THEN RETURN 'M';
        ELSE RAISE EXCEPTION 'Constante desconhecida: %', nome;
    END CASE;
END $$;
