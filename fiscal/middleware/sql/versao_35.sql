BEGIN;
ALTER TABLE logs DROP CONSTRAINT ck_log_operad;
ALTER TABLE logs RENAME COLUMN log_operad TO log_operacao;
ALTER TABLE logs RENAME COLUMN log_codtab TO log_idtab;
ALTER TABLE logs ADD CONSTRAINT ck_log_operacao CHECK (log_operacao IN ('A', 'E', 'I'));
UPDATE base SET bas_verbas = 35 WHERE bas_verbas < 35;
END;
