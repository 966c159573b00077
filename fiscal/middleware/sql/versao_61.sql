BEGIN;
ALTER TABLE guarda ADD COLUMN gua_oricodfil varchar(20);
ALTER TABLE guarda ADD COLUMN gua_orinumecf varchar(20);
ALTER TABLE guarda ADD COLUMN gua_oricodser varchar(20);
ALTER TABLE guarda ADD COLUMN gua_orinumnot integer;
ALTER TABLE guarda ADD COLUMN gua_orimodfis char(2);
ALTER TABLE guarda ADD COLUMN gua_orichavea varchar(44);
UPDATE base SET bas_verbas = 61 WHERE bas_verbas < 61;
END;
