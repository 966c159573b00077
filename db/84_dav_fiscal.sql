-- The DAVs of the fiscal files for the demo: a row signer in the database-side form and its demo rows
-- (96_demo_dav_fiscal.sql): two signed DAVs of branch 001 with goods
-- and service items, a payment and change rows, and the product, unit, tax and printer rows they are read with.

SET search_path = public, dialeto, oracle, pg_catalog;

-- The text forms of a signed row: T text trimmed of blanks and controls with only a to z upper-cased,
-- I whole number (0 for none), D "DD/MM/YYYY HH:MM:SS" (nothing for none), V value times 10000.
CREATE FUNCTION texto_assinatura(p_valor TEXT, p_forma CHAR) RETURNS TEXT
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_forma
        WHEN 'T' THEN translate(regexp_replace(coalesce(p_valor, ''), '^[\x01-\x20]+|[\x01-\x20]+$', '', 'g'),
                                'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')
        WHEN 'I' THEN coalesce(nullif(trim(p_valor), ''), '0')::BIGINT::TEXT
        WHEN 'D' THEN coalesce(to_char(p_valor::TIMESTAMP, 'DD/MM/YYYY HH24:MI:SS'), '')
        WHEN 'V' THEN trim_scale(round(coalesce(p_valor::NUMERIC, 0) * 10000, 4))::TEXT
    END
$$;

-- Signs the rows of a table that p_condicao selects in the plain form (table name, fields, "0"), as the back
-- office does: MD5 of the Windows-1252 text followed by the signing salt (setting korvel.salt_assinatura), upper
-- case. p_campos lists the fields in row-text order as "COLUMN FORM, ..." (the forms of texto_assinatura);
-- p_condicao is SQL text of the demo loader's own, never outside input.
CREATE FUNCTION assina_linhas_demo(p_tabela TEXT, p_coluna TEXT, p_campos TEXT, p_condicao TEXT DEFAULT 'TRUE')
RETURNS INTEGER
LANGUAGE plpgsql AS $$
DECLARE
    salt  TEXT := current_setting('korvel.salt_assinatura');
    campo TEXT;
    texto TEXT := quote_literal(upper(p_tabela));
    n     INTEGER;
BEGIN
    FOREACH campo IN ARRAY regexp_split_to_array(p_campos, '\s*,\s*') LOOP
        texto := texto || format(' || texto_assinatura(CAST(%I AS TEXT), %L)', lower(split_part(campo, ' ', 1)),
                                 split_part(campo, ' ', 2));
    END LOOP;
    -- the salt goes as a parameter, so that no statement text (nor an error's context) holds it
    EXECUTE format('UPDATE %I SET %I = upper(md5(convert_to(%s || ''0'' || $1, ''WIN1252''))) WHERE %s',
                   lower(p_tabela), lower(p_coluna), texto, p_condicao)
        USING salt;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END;
$$;

