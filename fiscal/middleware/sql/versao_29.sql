BEGIN;
ALTER TABLE base ADD COLUMN bas_ultdatnfse timestamp;
UPDATE base SET bas_ultdatnfse = date_trunc('day', localtimestamp - interval '2 months');
UPDATE base SET bas_verbas = 29 WHERE bas_verbas < 29;
END;
