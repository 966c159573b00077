BEGIN;
UPDATE base SET bas_verbas = 45 WHERE bas_verbas < 45;
END;
