BEGIN;
ALTER TABLE guarda ADD COLUMN gua_chaveduv varchar(44);
ALTER TABLE guarda ADD COLUMN gua_sitduv char(1);
ALTER TABLE guarda ADD COLUMN gua_xmlduv text;
ALTER TABLE guarda ADD COLUMN gua_xmlcancduv text;
CREATE INDEX ilc_gua_sitduv ON guarda (gua_sitduv) WHERE gua_sitduv = 'P';
UPDATE base SET bas_verbas = 62 WHERE bas_verbas < 62;
END;
