BEGIN;
ALTER TABLE guarda ADD COLUMN gua_export varchar(1) NOT NULL DEFAULT 'F';
ALTER TABLE guarda ADD CONSTRAINT ck_gua_export CHECK (gua_export IN ('T', 'F'));
ALTER TABLE guarda ADD COLUMN gua_propria varchar(1) NOT NULL DEFAULT 'T';
ALTER TABLE guarda ADD CONSTRAINT ck_gua_propria CHECK (gua_propria IN ('T', 'F'));
UPDATE base SET bas_verbas = 7 WHERE bas_verbas < 7;
END;
