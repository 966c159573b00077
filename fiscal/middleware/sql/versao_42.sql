BEGIN;
ALTER TABLE guarda ADD COLUMN gua_impressora varchar(254);
UPDATE base SET bas_verbas = 42 WHERE bas_verbas < 42;
END;
