BEGIN;
ALTER TABLE inutilizacao ADD COLUMN inu_xml text;
UPDATE base SET bas_verbas = 44 WHERE bas_verbas < 44;
END;
