-- Demo data: one company, one branch, two users with known passwords (db/README.md).
-- Not loaded into the test template: test databases start empty and tests insert what they need.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo

SET search_path = public, dialeto, oracle, pg_catalog;

INSERT INTO kv_idf (verbas, verseg, manut, release) VALUES (220, '5,11', 'F', 0);

INSERT INTO kv_fun (nomfun) VALUES ('ASSINS');

INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'Loja Centro', 'T', 'SP');

INSERT INTO kv_cfg (natven, transpicm, recpar_devolucao, ckpaconsfi, clirevsemie, peripiata, peripitra, perparicm,
                    dest_st_inffisco, expirar_senha, singulint, pluralint, singuldec, pluraldec, codtab,
                    vq7t_versao_produ, vq7t_detver_produ, vq7t_releas_produ, vq7t_versao_homol, vq7t_detver_homol,
                    vq7t_releas_homol, vq7t_regra_atualizacao, mai_fr, mai_to)
VALUES (1, 'F', 'F', 'F', 'F', 0, 0, 0, 'T', NULL, 'Real', 'Reais', 'Centavo', 'Centavos', 1,
        5.11, 'a', 3, 5.12, 'b', 1, 'A', 'caixa@lojacentro.example', 'fiscal@lojacentro.example');

-- Passwords are kept as the upper-case hexadecimal MD5 (CSENHA); the older codes stay empty.
-- GERENTE holds every permission; VENDEDOR every one but 258 (enter a deactivated branch).
INSERT INTO kv_usu (filusu, codusu, apeusu, codext, nomusu, csenha, permis, nivusu, cfgini, signat)
VALUES ('001', '000001', 'GERENTE', '0000000001', 'Gerente da Loja', upper(md5('Balcao48')), repeat('S', 1000), 0,
        'F', 2),
       ('001', '000002', 'VENDEDOR', '0000000002', 'Vendedor de Balcao', upper(md5('Venda37x')),
        repeat('S', 257) || 'N' || repeat('S', 742), 0, 'F', 2);

INSERT INTO kv_pcs (id_pcs, nompcs, tippcs, pcsati, pcsger, pcsfil, pcsecf, pcsser)
VALUES (1, 'USA_PEDIX_DESK_WEB', 'B', 'T', 'T', 'T', 'F', 'F');
INSERT INTO kv_ipc (id_pcs, ipcati, vlrboo) VALUES (1, 'T', 'F');
-- The DAV's tax calculation raises the own-ICMS base of a sale with ST when the branch says so.
INSERT INTO kv_pcs (id_pcs, nompcs, tippcs, pcsati, pcsger, pcsfil, pcsecf, pcsser)
VALUES (2, 'BASE_ICMSPROPRIO_MARJ', 'B', 'T', 'T', 'T', 'F', 'F');
INSERT INTO kv_ipc (id_pcs, ipcati, vlrboo) VALUES (2, 'T', 'F');

-- Database logins of the demo users (roles are cluster-wide: made only when missing), with the
-- same passwords, the programs' rights on the schema and the dialect's search path.
DO $$
DECLARE
    login record;
BEGIN
    -- Databases loaded at the same time would race to make the same roles: they take turns.
    LOCK TABLE pg_catalog.pg_authid IN SHARE ROW EXCLUSIVE MODE;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'korvel_usuarios') THEN
        CREATE ROLE korvel_usuarios NOLOGIN;
    END IF;
    FOR login IN SELECT * FROM (VALUES ('GERENTE', 'Balcao48'), ('VENDEDOR', 'Venda37x')) AS l (nome, senha) LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = login.nome) THEN
            EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE korvel_usuarios', login.nome, login.senha);
        END IF;
        EXECUTE format('ALTER ROLE %I SET search_path = public, dialeto, oracle, pg_catalog', login.nome);
    END LOOP;
END
$$;

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO korvel_usuarios;
GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO korvel_usuarios;

\endif
