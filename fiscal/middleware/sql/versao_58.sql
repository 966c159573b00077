BEGIN;
ALTER TABLE email DROP CONSTRAINT ck_ema_situacao;
ALTER TABLE email ADD CONSTRAINT ck_ema_situacao CHECK (ema_situacao IN ('P', 'E', 'X', 'D', 'C', 'B'));
UPDATE base SET bas_verbas = 58 WHERE bas_verbas < 58;
END;
