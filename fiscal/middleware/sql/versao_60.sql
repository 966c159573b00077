BEGIN;
ALTER TABLE fiscoestoque ADD COLUMN fisest_codope integer;
ALTER TABLE fiscoestoque ADD COLUMN fisest_msgope text;
CREATE INDEX ilc_fisest_codope ON fiscoestoque (fisest_codope);
ALTER TABLE fiscoreducaoz ADD COLUMN fisred_codope integer;
ALTER TABLE fiscoreducaoz ADD COLUMN fisred_msgope text;
CREATE INDEX ilc_fisred_codope ON fiscoreducaoz (fisred_codope);
UPDATE base SET bas_verbas = 60 WHERE bas_verbas < 60;
END;
