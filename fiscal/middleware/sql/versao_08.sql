BEGIN;
UPDATE guarda SET gua_codser = '----------' WHERE gua_codser IS NULL;
ALTER TABLE guarda ALTER COLUMN gua_codser SET NOT NULL;
UPDATE base SET bas_verbas = 8 WHERE bas_verbas < 8;
END;
