BEGIN;
ALTER TABLE guarda ADD COLUMN gua_emailpara text;
UPDATE base SET bas_verbas = 50 WHERE bas_verbas < 50;
END;
