BEGIN;
CREATE SEQUENCE sq_guaret_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE guardaretorno (
    guaret_id integer NOT NULL DEFAULT nextval('sq_guaret_id'),
    guaret_gua_id integer NOT NULL,
    guaret_cstat integer NOT NULL,
    guaret_xmotivo varchar(255) NOT NULL,
    guaret_datret timestamp NOT NULL DEFAULT now(),
    guaret_datinc timestamp NOT NULL DEFAULT now(),
    CONSTRAINT guardaretorno_pkey PRIMARY KEY (guaret_id),
    CONSTRAINT fk_guaret_gua FOREIGN KEY (guaret_gua_id) REFERENCES guarda (gua_id)
        MATCH SIMPLE ON UPDATE NO ACTION ON DELETE NO ACTION
);
UPDATE base SET bas_verbas = 59 WHERE bas_verbas < 59;
END;
