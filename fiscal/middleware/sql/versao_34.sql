BEGIN;
CREATE OR REPLACE FUNCTION TEXT_CONCAT(p_texto1 text, p_texto2 text) RETURNS text AS $BODY$
BEGIN
    IF p_texto1 IS NULL THEN
        RETURN p_texto2;
    END IF;
    RETURN p_texto1 || chr(13) || chr(10) || p_texto2;
END;
$BODY$ LANGUAGE plpgsql IMMUTABLE;
CREATE AGGREGATE AGREGATXT(text) (SFUNC = TEXT_CONCAT, STYPE = text);
CREATE OR REPLACE VIEW ALL_TABLES AS
SELECT t.schemaname AS owner, t.tablename AS table_name, NULL::text AS _name
  FROM pg_tables t;
CREATE OR REPLACE VIEW USER_TABLES AS
SELECT c.relname AS table_name, NULL::text AS _name,
       (SELECT substr(replace(AGREGATXT(trim(a.attname) ORDER BY array_position(i.indkey::int2[], a.attnum)),
                            chr(13) || chr(10), ';'), 1, 254)
           FROM pg_index i
           JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey::int2[])
          WHERE i.indrelid = c.oid AND i.indisprimary) AS primarykey
  FROM pg_tables tb
  JOIN pg_namespace n ON n.nspname = tb.schemaname
  JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = tb.tablename
 WHERE tb.schemaname = current_schema() OR tb.tableowner = current_schema();
CREATE OR REPLACE VIEW ALL_TAB_COLUMNS AS
SELECT n.nspname AS owner, c.relname AS table_name, a.attname AS column_name,
       t.typname AS data_type,
       CASE WHEN a.atttypid = 1700 THEN trunc((a.atttypmod - 4) / 65536)
            WHEN a.atttypmod < 0 THEN t.typlen ELSE a.atttypmod - 4 END AS data_length,
       CASE WHEN a.atttypid = 1700 THEN trunc((a.atttypmod - 4) / 65536)
            WHEN a.atttypmod < 0 THEN t.typlen ELSE a.atttypmod - 4 END AS data_precision,
       CASE WHEN a.atttypid = 1700 THEN (a.atttypmod - 4) % 65536 END AS data_scale,
       CASE WHEN a.attnotnull THEN 'N' ELSE 'Y' END AS nullable,
       a.attnum AS column_id,
       pg_get_expr(d.adbin, d.adrelid) AS data_default
  FROM pg_class c
  JOIN pg_namespace n ON n.oid = c.relnamespace
  JOIN pg_attribute a ON a.attrelid = c.oid
  JOIN pg_type t ON t.oid = a.atttypid
  LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
 WHERE c.relkind IN ('r', 'v')
   AND NOT a.attisdropped
   AND a.atttypid NOT BETWEEN 26 AND 29
   AND has_table_privilege(c.oid, 'SELECT');
CREATE OR REPLACE VIEW USER_TAB_COLUMNS AS
SELECT c.relname AS table_name,
       (SELECT substr(replace(AGREGATXT(trim(a.attname) ORDER BY array_position(i.indkey::int2[], a.attnum)),
                            chr(13) || chr(10), ';'), 1, 254)
           FROM pg_index i
           JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey::int2[])
          WHERE i.indrelid = c.oid AND i.indisprimary) AS primarykey,
       a.attname AS column_name,
       t.typname AS data_type,
       CASE WHEN a.atttypid = 1700 THEN trunc((a.atttypmod - 4) / 65536)
            WHEN a.atttypmod < 0 THEN t.typlen ELSE a.atttypmod - 4 END AS data_length,
       CASE WHEN a.atttypid = 1700 THEN trunc((a.atttypmod - 4) / 65536)
            WHEN a.atttypmod < 0 THEN t.typlen ELSE a.atttypmod - 4 END AS data_precision,
       CASE WHEN a.atttypid = 1700 THEN (a.atttypmod - 4) % 65536 END AS data_scale,
       a.attnum AS column_id,
       pg_get_expr(d.adbin, d.adrelid) AS data_default
  FROM pg_class c
  JOIN pg_namespace n ON n.oid = c.relnamespace
  JOIN pg_attribute a ON a.attrelid = c.oid
  JOIN pg_type t ON t.oid = a.atttypid
  LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
 WHERE c.relkind IN ('r', 'v')
   AND NOT a.attisdropped
   AND a.atttypid NOT BETWEEN 26 AND 29
   AND has_table_privilege(c.oid, 'SELECT')
   AND n.nspname = current_schema();
CREATE OR REPLACE FUNCTION Equal(p_valor1 numeric, p_valor2 numeric) RETURNS integer AS $BODY$
BEGIN
    IF p_valor1 IS NULL AND p_valor2 IS NULL THEN
        RETURN 1;
    END IF;
    IF p_valor1 IS NULL OR p_valor2 IS NULL OR p_valor1 <> p_valor2 THEN
        RETURN 0;
    END IF;
    RETURN 1;
END;
$BODY$ LANGUAGE plpgsql IMMUTABLE;
CREATE OR REPLACE FUNCTION Equal(p_valor1 varchar, p_valor2 varchar) RETURNS integer AS $BODY$
BEGIN
    IF (p_valor1 IS NULL AND trim(p_valor2) = '') OR (p_valor2 IS NULL AND trim(p_valor1) = '') THEN
        RAISE NOTICE 'Foi comparado um valor vazio com um valor nulo';
    END IF;
    IF p_valor1 IS NULL AND p_valor2 IS NULL THEN
        RETURN 1;
    END IF;
    IF p_valor1 IS NULL OR p_valor2 IS NULL OR p_valor1 <> p_valor2 THEN
        RETURN 0;
    END IF;
    RETURN 1;
END;
$BODY$ LANGUAGE plpgsql;
CREATE OR REPLACE FUNCTION Equal(p_valor1 timestamp, p_valor2 timestamp) RETURNS integer AS $BODY$
BEGIN
    IF p_valor1 IS NULL AND p_valor2 IS NULL THEN
        RETURN 1;
    END IF;
    IF p_valor1 IS NULL OR p_valor2 IS NULL OR p_valor1 <> p_valor2 THEN
        RETURN 0;
    END IF;
    RETURN 1;
END;
$BODY$ LANGUAGE plpgsql IMMUTABLE;
CREATE SEQUENCE sq_logs_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE logs (
    log_id integer NOT NULL DEFAULT nextval('sq_logs_id'),
    log_tabela varchar(255) NOT NULL,
    log_codtab integer NOT NULL,
    log_coluna varchar(255) NOT NULL,
    log_datope timestamp NOT NULL DEFAULT now(),
    log_operad varchar(1) NOT NULL,
    log_de text,
    log_para text,
    CONSTRAINT logs_pkey PRIMARY KEY (log_id)
);
ALTER TABLE logs ADD CONSTRAINT ck_log_operad CHECK (log_operad IN ('A', 'E', 'I'));
CREATE INDEX ilc_log_tabela ON logs (log_tabela);
CREATE INDEX ilc_log_coluna ON logs (log_coluna);
CREATE INDEX ilc_log_datope ON logs (log_datope);
UPDATE base SET bas_verbas = 34 WHERE bas_verbas < 34;
END;
