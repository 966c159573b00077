BEGIN;
CREATE TABLE controles (
    ctl_id integer NOT NULL DEFAULT 1,
    ctl_ultatustatus timestamp,
    ctl_ultdatnfse timestamp,
    CONSTRAINT controles_pkey PRIMARY KEY (ctl_id)
);
INSERT INTO controles (ctl_ultatustatus, ctl_ultdatnfse) SELECT bas_ultatustatus, bas_ultdatnfse FROM base;
ALTER TABLE base DROP COLUMN bas_ultatustatus CASCADE;
ALTER TABLE base DROP COLUMN bas_ultdatnfse CASCADE;
UPDATE base SET bas_verbas = 31 WHERE bas_verbas < 31;
END;
