-- Server functions and sequences of the back-office schema that the programs call.
-- The functions that read tables are PL/pgSQL, so that they load before the tables do.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Keys of the access register (KV_UID.CODUID), whichever way they are asked for.
CREATE SEQUENCE squid AS integer START 1;
-- One distinct number per call, for the row-number emulation (temporary sequences SQROWNUMTEMPn).
CREATE SEQUENCE sqrownum AS bigint START 1;
GRANT USAGE, SELECT, UPDATE ON SEQUENCE squid, sqrownum TO PUBLIC;

-- Server date and time, to the second (what KV_UID signs and stores).
CREATE FUNCTION agora()
RETURNS timestamp
LANGUAGE sql STABLE
AS $$ SELECT date_trunc('second', statement_timestamp())::timestamp $$;

-- The date moved by a number of days.
CREATE FUNCTION add_day(d timestamp, dias numeric)
RETURNS timestamp
LANGUAGE sql IMMUTABLE
AS $$ SELECT d + dias * interval '1 day' $$;

-- A new key of the access register, distinct per call.
CREATE FUNCTION conectauid()
RETURNS integer
LANGUAGE sql VOLATILE
AS $$ SELECT nextval('public.squid')::integer $$;

-- The next code of a table and series, as text; each call hands out a new one.
-- KV_UID shares SQUID with the other ways of making access-register keys; any other table and
-- series has a sequence of its own (sqpc_<table>[_<series>]), made on first use.
CREATE FUNCTION proximocodigo(ptabela varchar, pserie varchar)
RETURNS varchar
LANGUAGE plpgsql VOLATILE
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    tabela text := lower(btrim(ptabela));
    serie text := lower(btrim(coalesce(pserie, '')));
    nome text;
    valor bigint;
BEGIN
    IF tabela IS NULL OR tabela !~ '^[a-z_][a-z0-9_$#]{0,29}$' THEN
        RAISE EXCEPTION 'ProximoCodigo: tabela inválida: %', ptabela USING ERRCODE = '22023';
    END IF;
    IF serie !~ '^[a-z0-9_]{0,10}$' THEN
        RAISE EXCEPTION 'ProximoCodigo: série inválida: %', pserie USING ERRCODE = '22023';
    END IF;
    IF tabela = 'kv_uid' THEN
        RETURN nextval('public.squid')::varchar;
    END IF;
    nome := 'sqpc_' || tabela || CASE WHEN serie = '' THEN '' ELSE '_' || serie END;
    BEGIN
        valor := nextval(format('public.%I', nome)::regclass);
    EXCEPTION WHEN undefined_table THEN
        BEGIN
            EXECUTE format('CREATE SEQUENCE IF NOT EXISTS public.%I AS bigint START 1', nome);
        EXCEPTION WHEN unique_violation OR duplicate_table THEN
            NULL; -- made by a concurrent first call
        END;
        valor := nextval(format('public.%I', nome)::regclass);
    END;
    RETURN valor::varchar;
END
$$;

-- The user's permissions, character n standing for permission n ("S" granted).
CREATE FUNCTION permissoesusuario(pfilusu varchar, pcodusu varchar)
RETURNS varchar
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    resultado varchar;
BEGIN
    SELECT usu.permis INTO resultado
      FROM kv_usu usu
     WHERE usu.filusu = pfilusu
       AND usu.codusu = pcodusu;
    RETURN resultado;
END
$$;

-- The schema owner: the role that owns KV_IDF, upper-cased as the programs compare user names (on
-- Oracle the owner user of the schema). Never a schema name, which a user could take as nickname.
CREATE FUNCTION qualdono()
RETURNS varchar
LANGUAGE sql STABLE
AS $$
SELECT coalesce((SELECT upper(pg_catalog.pg_get_userbyid(c.relowner))::varchar
                   FROM pg_catalog.pg_class c
                   JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
                  WHERE c.relname = 'kv_idf' AND c.relkind = 'r' AND n.nspname NOT LIKE 'pg_temp%'
                  ORDER BY n.nspname = 'public' DESC
                  LIMIT 1),
                upper(current_user)::varchar)
$$;

-- Tablespace of a relation, the database's default when it has none of its own.
CREATE FUNCTION espaco_da_relacao(prelacao text)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
SELECT coalesce((SELECT t.spcname::varchar
                   FROM pg_catalog.pg_class c
                   JOIN pg_catalog.pg_tablespace t ON t.oid = c.reltablespace
                  WHERE c.relname = prelacao
                  LIMIT 1),
                (SELECT t.spcname::varchar
                   FROM pg_catalog.pg_database d
                   JOIN pg_catalog.pg_tablespace t ON t.oid = d.dattablespace
                  WHERE d.datname = current_database()))
$$;

-- Data and index tablespaces of the schema.
CREATE FUNCTION localdado()
RETURNS varchar
LANGUAGE sql STABLE
AS $$ SELECT espaco_da_relacao('kv_uid') $$;

CREATE FUNCTION localindice()
RETURNS varchar
LANGUAGE sql STABLE
AS $$ SELECT espaco_da_relacao('pk_uid') $$;

-- The server's session list (PROCPID is the backend pid, what USERENV('SESSIONID') gives).
CREATE VIEW tv_pg_stat_activity AS
SELECT a.pid AS procpid,
       a.datname,
       a.usename,
       a.application_name,
       a.client_addr,
       a.client_hostname,
       a.backend_start,
       a.state
  FROM pg_catalog.pg_stat_activity a
 WHERE a.pid IS NOT NULL;
GRANT SELECT ON tv_pg_stat_activity TO PUBLIC;

-- Text naming the origin of a sale item: branch/number-item, none without an origin number.
CREATE FUNCTION getorigem(pfilial text, pnumori text, piteori text)
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$
SELECT CASE WHEN nullif(btrim(pnumori), '') IS NULL THEN NULL
            ELSE (btrim(coalesce(pfilial, '')) || '/' || btrim(pnumori)
                  || CASE WHEN nullif(btrim(piteori), '') IS NULL THEN '' ELSE '-' || btrim(piteori) END)::varchar
       END
$$;

CREATE FUNCTION getorigem(pfilial text, pnumori numeric, piteori numeric)
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$ SELECT getorigem(pfilial, pnumori::text, piteori::text) $$;

CREATE FUNCTION getorigem(pfilial text, pnumori text, piteori numeric)
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$ SELECT getorigem(pfilial, pnumori, piteori::text) $$;
