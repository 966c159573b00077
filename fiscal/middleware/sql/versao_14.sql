BEGIN;
ALTER TABLE base ADD COLUMN bas_vercon integer NOT NULL DEFAULT 0;
ALTER TABLE base ADD COLUMN bas_verbassis integer NOT NULL DEFAULT 0;
UPDATE base SET bas_verbas = 14 WHERE bas_verbas < 14;
END;
