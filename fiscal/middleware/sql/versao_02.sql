BEGIN;
ALTER TABLE guarda ADD COLUMN gua_reciboven text;
ALTER TABLE guarda ADD COLUMN gua_recibocan text;
UPDATE base SET bas_verbas = 2 WHERE bas_verbas < 2;
END;
