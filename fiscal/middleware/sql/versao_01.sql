BEGIN;
CREATE SEQUENCE sq_gua_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE SEQUENCE sq_lote_nfce INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE SEQUENCE sq_cfg_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE guarda (
    gua_id integer NOT NULL DEFAULT nextval('sq_gua_id'),
    gua_codfil char(3) NOT NULL,
    gua_numecf char(3) NOT NULL,
    gua_numnot integer NOT NULL,
    gua_xml text NOT NULL,
    gua_datinc timestamp NOT NULL DEFAULT now(),
    gua_datcont timestamp,
    gua_datenv timestamp,
    gua_msg varchar(254),
    gua_situacao char(1) NOT NULL,
    CONSTRAINT guarda_pkey PRIMARY KEY (gua_id)
);
CREATE INDEX ilc_gua_datinc ON guarda (gua_datinc);
CREATE INDEX ilc_gua_situacao ON guarda (gua_situacao);
CREATE UNIQUE INDEX iuq_gua_nota ON guarda (gua_codfil, gua_numecf, gua_numnot);
ALTER TABLE guarda ALTER COLUMN gua_msg TYPE text;
CREATE TABLE configuracao (
    cfg_id integer NOT NULL DEFAULT nextval('sq_cfg_id'),
    cfg_config text NOT NULL,
    CONSTRAINT configuracao_pkey PRIMARY KEY (cfg_id)
);
ALTER TABLE configuracao ALTER COLUMN cfg_config DROP NOT NULL;
INSERT INTO configuracao (cfg_config) SELECT NULL WHERE NOT EXISTS (SELECT 1 FROM configuracao);
CREATE TABLE sessao (
    ses_id integer NOT NULL,
    ses_verlay integer NOT NULL,
    ses_codemp integer NOT NULL,
    ses_useros varchar(30),
    ses_datsol timestamp,
    ses_nommaq varchar(30),
    ses_verbas integer,
    ses_nomsis varchar(30),
    ses_versis varchar(10),
    ses_assina varchar(256),
    ses_ultace timestamp,
    CONSTRAINT sessao_pkey PRIMARY KEY (ses_id)
);
ALTER TABLE guarda ADD COLUMN gua_modfis char(2);
ALTER TABLE guarda ADD COLUMN gua_operacao char(1) DEFAULT 'N';
ALTER TABLE guarda ALTER COLUMN gua_operacao SET NOT NULL;
ALTER TABLE guarda ADD CONSTRAINT ck_gua_operacao CHECK (gua_operacao IN ('O', 'N', 'V', 'C'));
ALTER TABLE guarda ADD COLUMN gua_xmltrn text;
ALTER TABLE guarda ADD COLUMN gua_chavea varchar(44);
ALTER TABLE guarda ADD COLUMN gua_sessao numeric(6);
DROP INDEX iuq_gua_nota;
ALTER TABLE guarda ADD COLUMN gua_serie char(3);
ALTER TABLE guarda ADD COLUMN gua_numsat numeric(9);
ALTER TABLE guarda ADD COLUMN gua_trnid bigint;
ALTER TABLE guarda ADD COLUMN gua_cro numeric(5);
CREATE UNIQUE INDEX iuq_gua_nota_nf ON guarda (gua_codfil, gua_numecf, gua_serie, gua_numnot, gua_cro);
CREATE UNIQUE INDEX iuq_gua_nota_sat ON guarda (gua_codfil, gua_numecf, gua_numsat, gua_numnot, gua_cro);
CREATE UNIQUE INDEX iuq_gua_nota_trn ON guarda (gua_codfil, gua_numecf, gua_trnid);
CREATE SEQUENCE sq_gir_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE girosat (
    gir_id integer NOT NULL DEFAULT nextval('sq_gir_id'),
    gir_numerosat integer,
    CONSTRAINT girosat_pkey PRIMARY KEY (gir_id)
);
INSERT INTO girosat (gir_numerosat) SELECT NULL WHERE NOT EXISTS (SELECT 1 FROM girosat);
ALTER TABLE guarda ALTER COLUMN gua_numnot DROP NOT NULL;
ALTER TABLE guarda ALTER COLUMN gua_xml DROP NOT NULL;
ALTER TABLE guarda ADD COLUMN gua_xml_canc text;
ALTER TABLE guarda ADD COLUMN gua_protocolo varchar(20);
UPDATE base SET bas_verbas = 1 WHERE bas_verbas < 1;
END;
