BEGIN;
ALTER TABLE inutilizacao RENAME COLUMN ini_justif TO inu_justif;
UPDATE base SET bas_verbas = 10 WHERE bas_verbas < 10;
END;
