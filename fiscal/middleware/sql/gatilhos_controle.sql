DROP FUNCTION tggua() CASCADE;
CREATE FUNCTION tggua() RETURNS trigger AS $BODY$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF NEW.gua_lock IS DISTINCT FROM OLD.gua_lock THEN
            RAISE EXCEPTION 'PG-20003 Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.';
        END IF;
        IF NEW.gua_situacao IS DISTINCT FROM OLD.gua_situacao AND OLD.gua_situacao = '1'
           AND NEW.gua_situacao IS DISTINCT FROM 'C' THEN
            RAISE EXCEPTION 'RV-00001 - Guarda autorizada não pode ter alterada, apenas cancelada.';
        END IF;
        NEW.gua_lock := (OLD.gua_lock + 1) % 100000;
    END IF;
    RETURN NEW;
END;
$BODY$ LANGUAGE plpgsql;
CREATE TRIGGER tggua BEFORE INSERT OR UPDATE ON guarda FOR EACH ROW EXECUTE PROCEDURE tggua();
DROP FUNCTION tginu() CASCADE;
CREATE FUNCTION tginu() RETURNS trigger AS $BODY$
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
/*-- IGNORE ERRO --*/
DROP FUNCTION tgema() CASCADE;
CREATE FUNCTION tgema() RETURNS trigger AS $BODY$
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
/*-- IGNORE ERRO --*/
DROP FUNCTION tgeve() CASCADE;
CREATE FUNCTION tgeve() RETURNS trigger AS $BODY$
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
/*-- IGNORE ERRO --*/
DROP FUNCTION tgcrt() CASCADE;
CREATE FUNCTION tgcrt() RETURNS trigger AS $BODY$
BEGIN
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    NEW.crt_atu_em := now();
    RETURN NEW;
END;
$BODY$ LANGUAGE plpgsql;
CREATE TRIGGER tgcrt BEFORE INSERT OR UPDATE OR DELETE ON csrt FOR EACH ROW EXECUTE PROCEDURE tgcrt();
