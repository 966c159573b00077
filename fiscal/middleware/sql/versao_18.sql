BEGIN;
CREATE SEQUENCE sq_eve_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE evento (
    eve_id integer NOT NULL DEFAULT nextval('sq_eve_id'),
    eve_id_replicacao integer NOT NULL,
    eve_gua_id integer NOT NULL,
    eve_cstat integer NOT NULL DEFAULT 0,
    eve_texto text NOT NULL,
    eve_xml text,
    eve_datinc timestamp NOT NULL DEFAULT now(),
    eve_motivo varchar(255),
    eve_msgerr text,
    eve_ok varchar(1) NOT NULL DEFAULT 'F',
    eve_contagem integer NOT NULL DEFAULT 1,
    eve_export varchar(1) NOT NULL DEFAULT 'F',
    eve_isowner varchar(1) NOT NULL DEFAULT 'T',
    CONSTRAINT evento_pkey PRIMARY KEY (eve_id),
    CONSTRAINT fk_eve_gua FOREIGN KEY (eve_gua_id) REFERENCES guarda (gua_id)
        MATCH SIMPLE ON UPDATE NO ACTION ON DELETE NO ACTION
);
CREATE INDEX ifk_eve_gua ON evento (eve_gua_id);
CREATE INDEX ilc_eve_cstat_motivo ON evento (eve_cstat, eve_motivo);
UPDATE base SET bas_verbas = 18 WHERE bas_verbas < 18;
END;
