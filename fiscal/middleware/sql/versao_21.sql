BEGIN;
ALTER TABLE guarda ADD COLUMN gua_xml_aux text;
UPDATE base SET bas_verbas = 21 WHERE bas_verbas < 21;
END;
