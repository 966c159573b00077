-- Oracle-style dialect accepted by the back-office schema.
--
-- Statements are written once in the Oracle form (DUAL, TO_DATE, TRUNC, USERENV, ...). On PostgreSQL
-- the session search path is
--     public, dialeto, oracle, pg_catalog
-- so that our own schema "dialeto" and the orafce schema "oracle" come before pg_catalog and shadow
-- the PostgreSQL built-ins of the same signature (pg_catalog.to_date drops the time, for one).
-- orafce gives DUAL, TO_DATE with time, TRUNC of dates, one-argument TO_CHAR of numbers and dates,
-- NVL, SUBSTR, INSTR, ADD_MONTHS, LAST_DAY and more; "dialeto" holds only what orafce lacks.

CREATE EXTENSION IF NOT EXISTS orafce;

CREATE SCHEMA IF NOT EXISTS dialeto;
GRANT USAGE ON SCHEMA dialeto TO PUBLIC;
GRANT USAGE ON SCHEMA oracle TO PUBLIC;

-- connectby(), the tree function of the PostgreSQL form of the tree queries.
CREATE EXTENSION IF NOT EXISTS tablefunc SCHEMA dialeto;

-- The search path of every session of this database. Cloned databases do not inherit database
-- settings, so the roles of the cluster get it too, and the client sets it when it connects.
DO $$
BEGIN
    EXECUTE format('ALTER DATABASE %I SET search_path = public, dialeto, oracle, pg_catalog', current_database());
    EXECUTE format('ALTER ROLE %I SET search_path = public, dialeto, oracle, pg_catalog', current_user);
END
$$;

SET search_path = public, dialeto, oracle, pg_catalog;

-- USERENV('SESSIONID'): the session number, equal to PROCPID of TV_PG_STAT_ACTIVITY (the backend pid).
CREATE FUNCTION dialeto.userenv(parametro text)
RETURNS integer
LANGUAGE plpgsql STABLE STRICT
AS $$
BEGIN
    IF upper(parametro) IN ('SESSIONID', 'SID') THEN
        RETURN pg_catalog.pg_backend_pid();
    END IF;
    RAISE EXCEPTION 'USERENV: parâmetro inválido: %', parametro USING ERRCODE = '22023';
END
$$;

-- TO_DATE is orafce's, which keeps the time; an empty text is NULL, as Oracle stores it, not year 1 BC.
CREATE FUNCTION dialeto.to_date(texto text, formato text)
RETURNS oracle.date
LANGUAGE sql STABLE STRICT
AS $$ SELECT CASE WHEN texto = '' THEN NULL ELSE oracle.to_date(texto, formato) END $$;
CREATE FUNCTION dialeto.to_date(texto text)
RETURNS oracle.date
LANGUAGE sql STABLE STRICT
AS $$ SELECT CASE WHEN texto = '' THEN NULL ELSE oracle.to_date(texto) END $$;

-- One-argument TO_CHAR gives VARCHAR, as Oracle's does: connectby() and unions of its results
-- need one type. Numbers and dates are orafce's conversion; a text (which orafce lacks) is itself,
-- so that to_char('x') and to_char(null) resolve instead of being ambiguous.
CREATE FUNCTION dialeto.to_char(valor text)
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$ SELECT valor::varchar $$;
CREATE FUNCTION dialeto.to_char(valor smallint)
RETURNS varchar LANGUAGE sql STABLE STRICT
AS $$ SELECT oracle.to_char(valor)::varchar $$;
CREATE FUNCTION dialeto.to_char(valor integer)
RETURNS varchar LANGUAGE sql STABLE STRICT
AS $$ SELECT oracle.to_char(valor)::varchar $$;
CREATE FUNCTION dialeto.to_char(valor bigint)
RETURNS varchar LANGUAGE sql STABLE STRICT
AS $$ SELECT oracle.to_char(valor)::varchar $$;
CREATE FUNCTION dialeto.to_char(valor real)
RETURNS varchar LANGUAGE sql STABLE STRICT
AS $$ SELECT oracle.to_char(valor)::varchar $$;
CREATE FUNCTION dialeto.to_char(valor double precision)
RETURNS varchar LANGUAGE sql STABLE STRICT
AS $$ SELECT oracle.to_char(valor)::varchar $$;
CREATE FUNCTION dialeto.to_char(valor numeric)
RETURNS varchar LANGUAGE sql STABLE STRICT
AS $$ SELECT oracle.to_char(valor)::varchar $$;
CREATE FUNCTION dialeto.to_char(valor timestamp)
RETURNS varchar LANGUAGE sql STABLE STRICT
AS $$ SELECT oracle.to_char(valor)::varchar $$;

-- LPAD and RPAD of numbers, as Oracle converts the number to text first.
CREATE FUNCTION dialeto.lpad(valor numeric, tamanho integer, preenche text)
RETURNS text LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.lpad(valor::text, tamanho, preenche) $$;
CREATE FUNCTION dialeto.lpad(valor bigint, tamanho integer, preenche text)
RETURNS text LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.lpad(valor::text, tamanho, preenche) $$;
CREATE FUNCTION dialeto.lpad(valor integer, tamanho integer, preenche text)
RETURNS text LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.lpad(valor::text, tamanho, preenche) $$;
CREATE FUNCTION dialeto.lpad(valor numeric, tamanho integer)
RETURNS text LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.lpad(valor::text, tamanho) $$;
CREATE FUNCTION dialeto.lpad(valor bigint, tamanho integer)
RETURNS text LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.lpad(valor::text, tamanho) $$;
CREATE FUNCTION dialeto.lpad(valor integer, tamanho integer)
RETURNS text LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.lpad(valor::text, tamanho) $$;
CREATE FUNCTION dialeto.rpad(valor numeric, tamanho integer, preenche text)
RETURNS text LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.rpad(valor::text, tamanho, preenche) $$;
CREATE FUNCTION dialeto.rpad(valor bigint, tamanho integer, preenche text)
RETURNS text LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.rpad(valor::text, tamanho, preenche) $$;
CREATE FUNCTION dialeto.rpad(valor integer, tamanho integer, preenche text)
RETURNS text LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.rpad(valor::text, tamanho, preenche) $$;
CREATE FUNCTION dialeto.rpad(valor numeric, tamanho integer)
RETURNS text LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.rpad(valor::text, tamanho) $$;
CREATE FUNCTION dialeto.rpad(valor bigint, tamanho integer)
RETURNS text LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.rpad(valor::text, tamanho) $$;
CREATE FUNCTION dialeto.rpad(valor integer, tamanho integer)
RETURNS text LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.rpad(valor::text, tamanho) $$;

-- ABS of a text, which Oracle converts to a number first (counters take the highest code of
-- tables whose codes are texts this way).
CREATE FUNCTION dialeto.abs(valor text)
RETURNS numeric LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.abs(pg_catalog.btrim(valor)::numeric) $$;

-- Oracle date arithmetic: a date plus or minus a number of days (fractions are parts of a day).
-- PostgreSQL has no timestamp +/- number operator, so nothing of its own is shadowed here.
CREATE FUNCTION dialeto.data_mais_dias(d timestamp, dias numeric)
RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT d + dias * interval '1 day' $$;
CREATE FUNCTION dialeto.data_menos_dias(d timestamp, dias numeric)
RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT d - dias * interval '1 day' $$;
CREATE FUNCTION dialeto.dias_mais_data(dias numeric, d timestamp)
RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT d + dias * interval '1 day' $$;

CREATE OPERATOR dialeto.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = dialeto.data_mais_dias);
CREATE OPERATOR dialeto.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = dialeto.data_menos_dias);
CREATE OPERATOR dialeto.+ (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = dialeto.dias_mais_data);

-- Integer and float variants, so that "d + 1" and a bound double find an exact operator.
CREATE FUNCTION dialeto.data_mais_dias(d timestamp, dias integer)
RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT d + dias * interval '1 day' $$;
CREATE FUNCTION dialeto.data_menos_dias(d timestamp, dias integer)
RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT d - dias * interval '1 day' $$;
CREATE FUNCTION dialeto.data_mais_dias(d timestamp, dias double precision)
RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT d + dias * interval '1 day' $$;
CREATE FUNCTION dialeto.data_menos_dias(d timestamp, dias double precision)
RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT d - dias * interval '1 day' $$;

CREATE OPERATOR dialeto.+ (LEFTARG = timestamp, RIGHTARG = integer, FUNCTION = dialeto.data_mais_dias);
CREATE OPERATOR dialeto.- (LEFTARG = timestamp, RIGHTARG = integer, FUNCTION = dialeto.data_menos_dias);
CREATE OPERATOR dialeto.+ (LEFTARG = timestamp, RIGHTARG = double precision, FUNCTION = dialeto.data_mais_dias);
CREATE OPERATOR dialeto.- (LEFTARG = timestamp, RIGHTARG = double precision, FUNCTION = dialeto.data_menos_dias);

-- ALL_USERS: the database users (login roles), as ExisteUsuarioBanco asks for them.
CREATE VIEW dialeto.all_users AS
SELECT r.rolname::varchar(128) AS username,
       r.oid::integer AS user_id,
       CAST(NULL AS timestamp) AS created
  FROM pg_catalog.pg_roles r
 WHERE r.rolcanlogin;
GRANT SELECT ON dialeto.all_users TO PUBLIC;
