-- Partners written by the fiscal library from the checkout: the origin marks of
-- the rows it changes.

SET search_path = public, dialeto, oracle, pg_catalog;

-- The customer change log TL_CLI the partner writer fills is in 89_historico_parceiro.sql (loaded first).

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
