BEGIN;
ALTER TABLE guarda ADD COLUMN gua_mensageria integer NOT NULL DEFAULT 0;
ALTER TABLE guarda ADD CONSTRAINT ck_gua_mensageria CHECK (gua_mensageria IN (0, 1));
UPDATE guarda SET gua_mensageria = 1 WHERE gua_modfis = '55';
UPDATE base SET bas_verbas = 20 WHERE bas_verbas < 20;
END;
