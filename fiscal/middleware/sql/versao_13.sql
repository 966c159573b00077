BEGIN;
CREATE SEQUENCE sq_conret_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE consultaretaguarda (
    conret_id integer NOT NULL DEFAULT nextval('sq_conret_id'),
    conret_origem char(1) NOT NULL,
    conret_codtab integer NOT NULL,
    conret_versao integer NOT NULL DEFAULT 1,
    conret_titulo varchar(255),
    conret_sqlstr text NOT NULL,
    CONSTRAINT consultaretaguarda_pkey PRIMARY KEY (conret_id)
);
CREATE UNIQUE INDEX iuq_conretchave ON consultaretaguarda (conret_origem, conret_codtab, conret_versao);
UPDATE base SET bas_verbas = 13 WHERE bas_verbas < 13;
END;
