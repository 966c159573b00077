BEGIN;
ALTER TABLE guarda ADD COLUMN gua_nfsenumero varchar(20);
ALTER TABLE guarda ADD COLUMN gua_nfsecodigoverificacao varchar(20);
ALTER TABLE guarda ADD COLUMN gua_nfsexmlconsulta text;
UPDATE base SET bas_verbas = 40 WHERE bas_verbas < 40;
END;
