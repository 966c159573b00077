BEGIN;
CREATE SEQUENCE sq_numlot_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE numerolote (
    numlot_id integer NOT NULL DEFAULT nextval('sq_numlot_id'),
    numlot_modfis char(2) NOT NULL,
    numlot_codfil varchar(20) NOT NULL,
    numlot_codser varchar(20) NOT NULL,
    numlot_ultcod integer NOT NULL DEFAULT 0,
    CONSTRAINT numerolote_pkey PRIMARY KEY (numlot_id)
);
CREATE UNIQUE INDEX iuq_numlot ON numerolote (numlot_modfis, numlot_codfil, numlot_codser);
ALTER TABLE controles DROP COLUMN ctl_ultimolotenfse;
ALTER TABLE guarda ADD COLUMN gua_lote varchar(20);
ALTER TABLE guarda ALTER COLUMN gua_protocolo TYPE varchar(50);
ALTER TABLE guarda ALTER COLUMN gua_protocolocanc TYPE varchar(50);
UPDATE base SET bas_verbas = 39 WHERE bas_verbas < 39;
END;
