BEGIN;
ALTER TABLE guarda ADD COLUMN gua_msgjson text;
UPDATE base SET bas_verbas = 5 WHERE bas_verbas < 5;
END;
