BEGIN;
CREATE SEQUENCE sq_ema_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE email (
    ema_id integer NOT NULL DEFAULT nextval('sq_ema_id'),
    ema_id_replicacao integer NOT NULL,
    ema_cnpj varchar(14) NOT NULL,
    ema_datinc timestamp NOT NULL DEFAULT now(),
    ema_atu_em timestamp NOT NULL DEFAULT now(),
    ema_de varchar(50) NOT NULL,
    ema_para varchar(50) NOT NULL,
    ema_assunto varchar(255),
    ema_msg text,
    ema_msgerro text,
    ema_situacao varchar(1) NOT NULL DEFAULT 'P',
    ema_gua_id integer,
    ema_export varchar(1) NOT NULL DEFAULT 'F',
    ema_isowner varchar(1) NOT NULL DEFAULT 'T',
    CONSTRAINT email_pkey PRIMARY KEY (ema_id),
    CONSTRAINT fk_ema_gua FOREIGN KEY (ema_gua_id) REFERENCES guarda (gua_id)
        MATCH SIMPLE ON UPDATE NO ACTION ON DELETE NO ACTION
);
CREATE INDEX ilc_ema_datinc ON email (ema_datinc);
CREATE UNIQUE INDEX iuq_ema_cnpj ON email (ema_id_replicacao, ema_cnpj);
CREATE INDEX ifk_ema_gua ON email (ema_gua_id);
ALTER TABLE email ADD CONSTRAINT ck_ema_situacao CHECK (ema_situacao IN ('P', 'E', 'X'));
ALTER TABLE email ADD CONSTRAINT ck_ema_export CHECK (ema_export IN ('T', 'F'));
ALTER TABLE email ADD CONSTRAINT ck_ema_isowner CHECK (ema_isowner IN ('T', 'F'));
UPDATE base SET bas_verbas = 16 WHERE bas_verbas < 16;
END;
