BEGIN;
ALTER TABLE inutilizacao ADD COLUMN inu_datinu timestamp;
UPDATE base SET bas_verbas = 36 WHERE bas_verbas < 36;
END;
