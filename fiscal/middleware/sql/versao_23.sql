BEGIN;
ALTER TABLE guarda ADD COLUMN gua_canhoto varchar(105);
UPDATE base SET bas_verbas = 23 WHERE bas_verbas < 23;
END;
