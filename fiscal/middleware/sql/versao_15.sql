BEGIN;
CREATE SEQUENCE sq_numnot_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE numeronota (
    numnot_id integer NOT NULL DEFAULT nextval('sq_numnot_id'),
    numnot_codfil char(3) NOT NULL,
    numnot_codser char(3) NOT NULL,
    numnot_ultcod numeric(8) NOT NULL,
    CONSTRAINT numeronota_pkey PRIMARY KEY (numnot_id)
);
CREATE UNIQUE INDEX iuq_numnot_filser ON numeronota (numnot_codfil, numnot_codser);
UPDATE base SET bas_verbas = 15 WHERE bas_verbas < 15;
END;
