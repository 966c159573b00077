BEGIN;
ALTER TABLE controles ADD COLUMN ctl_ultimolotenfse integer NOT NULL DEFAULT 0;
UPDATE base SET bas_verbas = 32 WHERE bas_verbas < 32;
END;
