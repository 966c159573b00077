BEGIN;
ALTER TABLE guarda ADD COLUMN gua_recibo varchar(15);
UPDATE base SET bas_verbas = 52 WHERE bas_verbas < 52;
END;
