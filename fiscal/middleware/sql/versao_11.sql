BEGIN;
ALTER TABLE inutilizacao ADD COLUMN inu_export varchar(1) NOT NULL DEFAULT 'F';
ALTER TABLE inutilizacao ADD CONSTRAINT ck_inu_export CHECK (inu_export IN ('T', 'F'));
ALTER TABLE inutilizacao ADD COLUMN inu_isowner varchar(1) NOT NULL DEFAULT 'T';
ALTER TABLE inutilizacao ADD CONSTRAINT ck_inu_isowner CHECK (inu_isowner IN ('T', 'F'));
UPDATE base SET bas_verbas = 11 WHERE bas_verbas < 11;
END;
