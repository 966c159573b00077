BEGIN;
ALTER TABLE inutilizacao ADD COLUMN inu_explojane varchar(1) NOT NULL DEFAULT 'F';
ALTER TABLE inutilizacao ADD CONSTRAINT ck_inu_explojane CHECK (inu_explojane IN ('T', 'F'));
CREATE INDEX ilc_inu_explojane ON inutilizacao (inu_explojane);
UPDATE base SET bas_verbas = 49 WHERE bas_verbas < 49;
END;
