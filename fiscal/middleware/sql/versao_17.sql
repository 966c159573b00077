BEGIN;
CREATE SEQUENCE sq_fisred_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE SEQUENCE sq_fisest_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE fiscoreducaoz (
    fisred_id integer NOT NULL DEFAULT nextval('sq_fisred_id'),
    fisred_codfilial varchar(3) NOT NULL,
    fisred_numecf varchar(3) NOT NULL,
    fisred_crz integer NOT NULL,
    fisred_cro integer NOT NULL,
    fisred_datareducaoz timestamp NOT NULL,
    fisred_conteudo text,
    fisred_datenv timestamp,
    fisred_recibo varchar(254),
    fisred_msgret text,
    fisred_erro text,
    fisred_datinc timestamp NOT NULL DEFAULT now(),
    fisred_atu_em timestamp NOT NULL DEFAULT now(),
    CONSTRAINT fisred_pkey PRIMARY KEY (fisred_id)
);
CREATE UNIQUE INDEX iuq_fisred_rz ON fiscoreducaoz (fisred_codfilial, fisred_numecf, fisred_crz, fisred_cro);
CREATE INDEX ilc_fisred_codfilial ON fiscoreducaoz (fisred_codfilial);
CREATE INDEX ilc_fisred_numecf ON fiscoreducaoz (fisred_numecf);
CREATE INDEX ilc_fisred_datenv ON fiscoreducaoz (fisred_datenv);
CREATE TABLE fiscoestoque (
    fisest_id integer NOT NULL DEFAULT nextval('sq_fisest_id'),
    fisest_codfilial varchar(3) NOT NULL,
    fisest_dataestoque timestamp NOT NULL,
    fisest_conteudo text,
    fisest_datenv timestamp,
    fisest_recibo varchar(254),
    fisest_msgret text,
    fisest_erro text,
    fisest_datinc timestamp NOT NULL DEFAULT now(),
    fisest_atu_em timestamp NOT NULL DEFAULT now(),
    CONSTRAINT fisest_pkey PRIMARY KEY (fisest_id)
);
CREATE UNIQUE INDEX iuq_fisest_dataestoque ON fiscoestoque (fisest_codfilial, fisest_dataestoque);
CREATE INDEX ilc_fisest_codfilial ON fiscoestoque (fisest_codfilial);
CREATE INDEX ilc_fisest_datenv ON fiscoestoque (fisest_datenv);
UPDATE base SET bas_verbas = 17 WHERE bas_verbas < 17;
END;
