BEGIN;
ALTER TABLE guarda ADD COLUMN gua_dataautorizacao timestamp;
ALTER TABLE guarda ADD COLUMN gua_protocolocanc varchar(20);
ALTER TABLE guarda ADD COLUMN gua_datacanc timestamp;
UPDATE base SET bas_verbas = 37 WHERE bas_verbas < 37;
END;
