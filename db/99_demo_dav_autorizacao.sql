-- Demo users of the DAV's authorisation dialog (db/86_dav_autorizacao.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_autorizacao() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Demo users of the authorisation dialog (called by 99_demo_dav_autorizacao.sql; tests call it themselves):
-- the schema owner without a single permission letter, a supervisor with permissions 237 and 169 and a
-- maximum discount of 10 %, a salesman with permission 29 and a deactivated salesman; approval reasons.
CREATE OR REPLACE FUNCTION carrega_demo_dav_autorizacao() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO kv_usu (filusu, codusu, apeusu, codext, nomusu, csenha, permis, nivusu, supmax, cfgini, signat)
    VALUES ('001', '000040', qualdono(), '0000000040', 'Dono do Banco', upper(md5('Dono4040')),
            repeat('N', 1000), 0, 0, 'F', 2),
           ('001', '000041', 'SUPERV', '0000000041', 'Supervisor da Loja', upper(md5('Super41x')),
            repeat('N', 168) || 'S' || repeat('N', 67) || 'S' || repeat('N', 763), 1, 10, 'F', 2),
           ('001', '000042', 'VENDE', '0000000042', 'Vendedor Autorizado', upper(md5('Vende42y')),
            repeat('N', 28) || 'S' || repeat('N', 971), 2, 0, 'F', 2),
           ('001', '000043', 'INATIVO', '0000000043', 'Vendedor Desativado', upper(md5('Inat43z')),
            repeat('N', 28) || 'S' || repeat('N', 971), 2, 0, 'F', -1)
        ON CONFLICT DO NOTHING;
    INSERT INTO td_apr (codtab, desapr, aprova, apraati) VALUES
        (1, 'Crédito aprovado pela gerência', 'A', 'T'),
        (2, 'Cadastro incompleto', 'R', 'T'),
        (3, 'Restrição no cadastro', 'R', 'T')
        ON CONFLICT DO NOTHING;
END;
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_autorizacao();
\endif
