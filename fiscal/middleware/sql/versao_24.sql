BEGIN;
CREATE TABLE dual (
    x char(1)
);
CREATE UNIQUE INDEX ak_dual_x ON dual (x);
INSERT INTO dual (x) VALUES ('X');
ALTER TABLE dual ADD CONSTRAINT ck_dual_x CHECK (x = 'X');
ALTER TABLE numeronota ADD COLUMN numnot_confirmado varchar(1) NOT NULL DEFAULT 'F';
ALTER TABLE numeronota ADD CONSTRAINT ck_numnot_confirmado CHECK (numnot_confirmado IN ('T', 'F'));
UPDATE base SET bas_verbas = 24 WHERE bas_verbas < 24;
END;
