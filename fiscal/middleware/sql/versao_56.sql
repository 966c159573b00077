BEGIN;
CREATE SEQUENCE sq_crt_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
CREATE TABLE csrt (
    crt_id integer NOT NULL DEFAULT nextval('sq_crt_id'),
    crt_uf char(2) NOT NULL,
    crt_idcsrt numeric(2),
    crt_csrt varchar(255),
    crt_datacsrt timestamp NOT NULL,
    crt_atu_em timestamp NOT NULL DEFAULT now(),
    CONSTRAINT csrt_pkey PRIMARY KEY (crt_id)
);
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'AC', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'AL', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'AM', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'AP', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'BA', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'CE', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'DF', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'ES', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'GO', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'MA', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'MG', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'MS', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'MT', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'PA', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'PB', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'PE', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'PI', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'PR', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'RJ', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'RN', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'RO', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'RR', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'RS', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'SC', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'SE', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'SP', timestamp '2019-03-06 00:00:00' FROM dual;
INSERT INTO csrt (crt_uf, crt_datacsrt) SELECT 'TO', timestamp '2019-03-06 00:00:00' FROM dual;
CREATE INDEX ilc_crt_uf ON csrt (crt_uf);
UPDATE base SET bas_verbas = 56 WHERE bas_verbas < 56;
END;
