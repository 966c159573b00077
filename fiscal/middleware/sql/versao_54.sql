BEGIN;
UPDATE base SET bas_verbas = 54 WHERE bas_verbas < 54;
END;
