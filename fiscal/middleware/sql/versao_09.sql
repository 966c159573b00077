BEGIN;
ALTER TABLE guarda ADD COLUMN gua_cnpj varchar(14);
DROP INDEX iuq_gua_nota_nf;
CREATE UNIQUE INDEX iuq_gua_nota_nf ON guarda (gua_cnpj, gua_numecf, gua_codser, gua_numnot);
CREATE INDEX ilc_gua_nota_nf ON guarda (gua_codfil, gua_numecf, gua_codser, gua_numnot);
UPDATE base SET bas_verbas = 9 WHERE bas_verbas < 9;
END;
