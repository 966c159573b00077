BEGIN;
ALTER TABLE guarda ADD COLUMN gua_imprimiu varchar(1) NOT NULL DEFAULT 'F';
CREATE INDEX ilc_gua_imprimiu ON guarda (gua_cnpj, gua_modfis, gua_imprimiu);
UPDATE base SET bas_verbas = 19 WHERE bas_verbas < 19;
END;
