BEGIN;
ALTER TABLE inutilizacao ALTER COLUMN inu_modfis DROP NOT NULL;
UPDATE base SET bas_verbas = 51 WHERE bas_verbas < 51;
END;
