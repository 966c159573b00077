BEGIN;
UPDATE base SET bas_verbas = 43 WHERE bas_verbas < 43;
END;
