BEGIN;
UPDATE base SET bas_verbas = 53 WHERE bas_verbas < 53;
END;
