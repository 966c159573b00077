BEGIN;
UPDATE base SET bas_verbas = 46 WHERE bas_verbas < 46;
END;
