BEGIN;
CREATE SEQUENCE sq_bas_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE base (
    bas_id integer NOT NULL DEFAULT nextval('sq_bas_id'),
    bas_verbas integer NOT NULL,
    CONSTRAINT base_pkey PRIMARY KEY (bas_id)
);
INSERT INTO base (bas_verbas) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM base);
END;
