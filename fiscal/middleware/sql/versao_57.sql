BEGIN;
UPDATE base SET bas_verbas = 57 WHERE bas_verbas < 57;
END;
