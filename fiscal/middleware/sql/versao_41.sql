BEGIN;
ALTER TABLE guarda ADD COLUMN gua_nfsecodigocancelamento varchar(20);
ALTER TABLE guarda ADD COLUMN gua_nfsexmlcancelamento text;
UPDATE base SET bas_verbas = 41 WHERE bas_verbas < 41;
END;
