-- Demo rows of the sales program foundation (db/60_vendalo.sql), after the general demo data.
-- Not loaded into the test template: the tests that want them call carrega_demo_vendalo() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_vendalo();
SELECT carrega_demo_sessao();

-- Database logins of the sales program's demo users (made only when missing), as in 90_demo.sql.
DO $$
DECLARE
    login record;
BEGIN
    -- Databases loaded at the same time would race to make the same roles: they take turns.
    LOCK TABLE pg_catalog.pg_authid IN SHARE ROW EXCLUSIVE MODE;
    FOR login IN SELECT * FROM (VALUES ('CAIXA', 'Troco93'), ('ANTIGO', 'Velho71'), ('VENCIDO', 'Prazo47'),
                                       ('FIXO', 'Fixo7391')) AS l (nome, senha) LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = login.nome) THEN
            EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE korvel_usuarios', login.nome, login.senha);
        END IF;
        EXECUTE format('ALTER ROLE %I SET search_path = public, dialeto, oracle, pg_catalog', login.nome);
    END LOOP;
END
$$;
\endif
