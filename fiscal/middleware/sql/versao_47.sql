BEGIN;
ALTER TABLE guarda ADD COLUMN gua_exptabfis varchar(1) NOT NULL DEFAULT 'F';
ALTER TABLE guarda ADD CONSTRAINT ck_gua_exptabfis CHECK (gua_exptabfis IN ('T', 'F'));
CREATE INDEX ilc_gua_exptabfis ON guarda (gua_exptabfis);
UPDATE base SET bas_verbas = 47 WHERE bas_verbas < 47;
END;
