BEGIN;
ALTER TABLE guarda ADD COLUMN gua_impressaoautomatica varchar(1) NOT NULL DEFAULT 'T';
UPDATE base SET bas_verbas = 38 WHERE bas_verbas < 38;
END;
