BEGIN;
CREATE SEQUENCE sq_emaanx_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE emailanexo (
    emaanx_id integer NOT NULL DEFAULT nextval('sq_emaanx_id'),
    emaanx_ema_id integer NOT NULL,
    emaanx_nomearquivo varchar(255) NOT NULL,
    emaanx_conteudo text NOT NULL,
    CONSTRAINT emailanexo_pkey PRIMARY KEY (emaanx_id),
    CONSTRAINT fk_emaanx_ema FOREIGN KEY (emaanx_ema_id) REFERENCES email (ema_id)
        MATCH SIMPLE ON UPDATE NO ACTION ON DELETE NO ACTION
);
CREATE INDEX ifk_emaanx_ema ON emailanexo (emaanx_ema_id);
UPDATE base SET bas_verbas = 25 WHERE bas_verbas < 25;
END;
