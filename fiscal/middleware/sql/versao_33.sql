BEGIN;
CREATE SEQUENCE sq_ses_id INCREMENT 1 MINVALUE 1 START 1 CACHE 1;
ALTER TABLE sessao ALTER COLUMN ses_id SET DEFAULT nextval('sq_ses_id');
CREATE FUNCTION ajusta_sq_ses_id() RETURNS void AS $BODY$
DECLARE
    v_maior integer;
BEGIN
    SELECT max(ses_id) INTO v_maior FROM sessao;
    IF v_maior IS NOT NULL THEN
        PERFORM setval('sq_ses_id', v_maior);
    END IF;
END;
$BODY$ LANGUAGE plpgsql;
SELECT ajusta_sq_ses_id();
DROP FUNCTION ajusta_sq_ses_id();
UPDATE base SET bas_verbas = 33 WHERE bas_verbas < 33;
END;
