BEGIN;
ALTER TABLE base ADD COLUMN bas_ultatustatus timestamp;
UPDATE base SET bas_ultatustatus = date_trunc('day', localtimestamp - interval '2 months');
UPDATE base SET bas_verbas = 26 WHERE bas_verbas < 26;
END;
