-- A store from before the version record: the first schema, with documents in it.
CREATE SEQUENCE sq_gua_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE SEQUENCE sq_lote_nfce INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE SEQUENCE sq_cfg_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE SEQUENCE sq_gir_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE guarda (
    gua_id integer NOT NULL DEFAULT nextval('sq_gua_id') PRIMARY KEY,
    gua_codfil char(3) NOT NULL,
    gua_numecf char(3) NOT NULL,
    gua_numnot integer,
    gua_xml text,
    gua_datinc timestamp NOT NULL DEFAULT now(),
    gua_datcont timestamp,
    gua_datenv timestamp,
    gua_msg text,
    gua_situacao char(1) NOT NULL,
    gua_modfis char(2),
    gua_operacao char(1) NOT NULL DEFAULT 'N' CHECK (gua_operacao IN ('O', 'N', 'V', 'C')),
    gua_xmltrn text,
    gua_chavea varchar(44),
    gua_sessao numeric(6),
    gua_serie char(3),
    gua_numsat numeric(9),
    gua_trnid bigint,
    gua_cro numeric(5),
    gua_xml_canc text,
    gua_protocolo varchar(20)
);
CREATE INDEX ilc_gua_datinc ON guarda (gua_datinc);
CREATE INDEX ilc_gua_situacao ON guarda (gua_situacao);
CREATE UNIQUE INDEX iuq_gua_nota_nf ON guarda (gua_codfil, gua_numecf, gua_serie, gua_numnot, gua_cro);
CREATE UNIQUE INDEX iuq_gua_nota_sat ON guarda (gua_codfil, gua_numecf, gua_numsat, gua_numnot, gua_cro);
CREATE UNIQUE INDEX iuq_gua_nota_trn ON guarda (gua_codfil, gua_numecf, gua_trnid);
CREATE TABLE configuracao (cfg_id integer NOT NULL DEFAULT nextval('sq_cfg_id') PRIMARY KEY, cfg_config text);
INSERT INTO configuracao (cfg_config) VALUES (NULL);
CREATE TABLE sessao (
    ses_id integer NOT NULL PRIMARY KEY, ses_verlay integer NOT NULL, ses_codemp integer NOT NULL,
    ses_useros varchar(30), ses_datsol timestamp, ses_nommaq varchar(30), ses_verbas integer,
    ses_nomsis varchar(30), ses_versis varchar(10), ses_assina varchar(256), ses_ultace timestamp);
INSERT INTO sessao (ses_id, ses_verlay, ses_codemp) VALUES (7, 1, 1), (41, 1, 1);
CREATE TABLE girosat (gir_id integer NOT NULL DEFAULT nextval('sq_gir_id') PRIMARY KEY, gir_numerosat integer);
INSERT INTO girosat (gir_numerosat) VALUES (900001);
-- a CF-e SAT without model, an NFC-e without model, an NF-e, and one stored before the series existed
INSERT INTO guarda (gua_codfil, gua_numecf, gua_numnot, gua_situacao, gua_modfis, gua_serie, gua_numsat)
VALUES ('001', '001', 10, '1', NULL, '001', 900001),
       ('001', '001', 11, '1', NULL, '001', NULL),
       ('001', '002', 12, '1', '55', '002', NULL),
       ('001', '002', 13, '0', '65', NULL, NULL);
