BEGIN;
DROP INDEX iuq_gua_nota_nf;
ALTER TABLE guarda DROP COLUMN gua_numite CASCADE;
CREATE UNIQUE INDEX iuq_gua_nota_nf ON guarda (gua_cnpj, gua_numecf, gua_codser, gua_numnot);
UPDATE base SET bas_verbas = 30 WHERE bas_verbas < 30;
END;
