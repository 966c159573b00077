-- The sales program's login: the domain table it loads and the back office's application error. Its demo
-- rows are in 95_demo_vendalo.sql.

SET search_path = public, dialeto, oracle, pg_catalog;

-- The one domain table of the look-up lists loaded after login that no other area makes.
CREATE TABLE td_com (
    codtab   INTEGER NOT NULL,
    descom   VARCHAR(60),
    comati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_dcom PRIMARY KEY (codtab)
);

-- An application error raised the way the back office's functions raise theirs: "ORA-20001: " and the
-- text, then the call-stack line.
CREATE FUNCTION erro_aplicacao(ptexto VARCHAR)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'ORA-20001: %ORA-06512: em "KORVEL.ERRO_APLICACAO", linha 4', ptexto;
END
$$;

