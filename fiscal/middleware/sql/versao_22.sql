BEGIN;
ALTER TABLE guarda ADD COLUMN gua_lock integer NOT NULL DEFAULT 0;
ALTER TABLE guarda ADD COLUMN gua_atu_em timestamp NOT NULL DEFAULT now();
ALTER TABLE inutilizacao ADD COLUMN inu_lock integer NOT NULL DEFAULT 0;
ALTER TABLE email ADD COLUMN ema_lock integer NOT NULL DEFAULT 0;
ALTER TABLE evento ADD COLUMN eve_lock integer NOT NULL DEFAULT 0;
ALTER TABLE evento ADD COLUMN eve_atu_em timestamp NOT NULL DEFAULT now();
CREATE OR REPLACE FUNCTION tggua() RETURNS trigger AS $BODY$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF NEW.gua_lock IS DISTINCT FROM OLD.gua_lock THEN
            RAISE EXCEPTION 'PG-20003 Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.';
        END IF;
        NEW.gua_lock := (OLD.gua_lock + 1) % 100000;
    END IF;
    RETURN NEW;
END;
$BODY$ LANGUAGE plpgsql;
CREATE TRIGGER tggua BEFORE INSERT OR UPDATE ON guarda FOR EACH ROW EXECUTE PROCEDURE tggua();
CREATE OR REPLACE FUNCTION tginu() RETURNS trigger AS $BODY$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF NEW.inu_lock IS DISTINCT FROM OLD.inu_lock THEN
            RAISE EXCEPTION 'PG-20003 Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.';
        END IF;
        NEW.inu_lock := (OLD.inu_lock + 1) % 100000;
    END IF;
    RETURN NEW;
END;
$BODY$ LANGUAGE plpgsql;
CREATE TRIGGER tginu BEFORE INSERT OR UPDATE ON inutilizacao FOR EACH ROW EXECUTE PROCEDURE tginu();
CREATE OR REPLACE FUNCTION tgema() RETURNS trigger AS $BODY$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF NEW.ema_lock IS DISTINCT FROM OLD.ema_lock THEN
            RAISE EXCEPTION 'PG-20003 Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.';
        END IF;
        NEW.ema_lock := (OLD.ema_lock + 1) % 100000;
    END IF;
    RETURN NEW;
END;
$BODY$ LANGUAGE plpgsql;
CREATE TRIGGER tgema BEFORE INSERT OR UPDATE ON email FOR EACH ROW EXECUTE PROCEDURE tgema();
CREATE OR REPLACE FUNCTION tgeve() RETURNS trigger AS $BODY$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF NEW.eve_lock IS DISTINCT FROM OLD.eve_lock THEN
            RAISE EXCEPTION 'PG-20003 Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.';
        END IF;
        NEW.eve_lock := (OLD.eve_lock + 1) % 100000;
    END IF;
    RETURN NEW;
END;
$BODY$ LANGUAGE plpgsql;
CREATE TRIGGER tgeve BEFORE INSERT OR UPDATE ON evento FOR EACH ROW EXECUTE PROCEDURE tgeve();
UPDATE base SET bas_verbas = 22 WHERE bas_verbas < 22;
END;
