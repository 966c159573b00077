BEGIN;
UPDATE guarda SET gua_modfis = CASE WHEN gua_satserie IS NULL THEN '65' ELSE '59' END WHERE gua_modfis IS NULL;
ALTER TABLE guarda ALTER COLUMN gua_modfis SET NOT NULL;
ALTER TABLE guarda ADD CONSTRAINT ck_gua_modfis CHECK (gua_modfis IN ('55', '59', '65'));
DROP INDEX ilc_gua_situacao CASCADE;
CREATE INDEX ilc_gua_situacao ON guarda (gua_situacao, gua_modfis);
UPDATE base SET bas_verbas = 4 WHERE bas_verbas < 4;
END;
