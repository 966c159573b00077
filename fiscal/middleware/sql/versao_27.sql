BEGIN;
ALTER TABLE guarda DROP CONSTRAINT ck_gua_modfis;
ALTER TABLE guarda ADD CONSTRAINT ck_gua_modfis CHECK (gua_modfis IN ('55', '59', '65', 'SE'));
ALTER TABLE guarda ADD COLUMN gua_numite integer DEFAULT 0;
ALTER TABLE guarda ALTER COLUMN gua_numite SET NOT NULL;
DROP INDEX iuq_gua_nota_nf;
CREATE UNIQUE INDEX iuq_gua_nota_nf ON guarda (gua_cnpj, gua_numecf, gua_codser, gua_numnot, gua_numite);
UPDATE base SET bas_verbas = 27 WHERE bas_verbas < 27;
END;
