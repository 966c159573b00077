BEGIN;
CREATE SEQUENCE sq_inu_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE inutilizacao (
    inu_id integer NOT NULL DEFAULT nextval('sq_inu_id'),
    inu_cnpj varchar(14) NOT NULL,
    inu_serie integer NOT NULL,
    inu_numini integer NOT NULL,
    inu_numfim integer NOT NULL,
    inu_cstat integer NOT NULL DEFAULT 0,
    ini_justif varchar(255) NOT NULL,
    inu_datinc timestamp NOT NULL DEFAULT now(),
    inu_atu_em timestamp NOT NULL DEFAULT now(),
    inu_motivo varchar(255),
    inu_protocolo varchar(20),
    inu_filven char(3),
    inu_seqven char(10),
    inu_gua_id integer,
    inu_contagem integer NOT NULL DEFAULT 1,
    CONSTRAINT inutilizacao_pkey PRIMARY KEY (inu_id),
    CONSTRAINT fk_inu_gua FOREIGN KEY (inu_gua_id) REFERENCES guarda (gua_id)
        MATCH SIMPLE ON UPDATE NO ACTION ON DELETE NO ACTION
);
CREATE UNIQUE INDEX iuq_inutchave ON inutilizacao (inu_cnpj, inu_serie, inu_numini, inu_numfim, inu_cstat);
CREATE INDEX ifk_inu_gua ON inutilizacao (inu_gua_id);
CREATE INDEX ilc_inu_cstat_motivo ON inutilizacao (inu_cstat, inu_motivo);
UPDATE base SET bas_verbas = 6 WHERE bas_verbas < 6;
END;
