-- Demo rows of the sales program's login: the direct-connection feature, the identification and company
-- values the login reads, a branch of the state with the fiscal-printer rule, the password expiry policy,
-- an expired user, a user tied to one branch and one without a database login, and the users' tables in
-- the layout dictionary.
--
-- Made by carrega_demo_sessao(), which the demo database runs after carrega_demo_vendalo() and the
-- database tests run in their own database. Demo logins (development values only):
--   VENCIDO (code 0000000005), password Prazo47: expired, asked to change it at login
--   FIXO    (code 0000000006), password Fixo7391: may work in branch 002 only
--   SEMBANCO (code 0000000007), password Nada4817: no database login (only the program's password)

SET search_path = public, dialeto, oracle, pg_catalog;

-- The one domain table of the look-up lists loaded after login that no other area makes.
CREATE TABLE td_com (
    codtab   INTEGER NOT NULL,
    descom   VARCHAR(60),
    comati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_dcom PRIMARY KEY (codtab)
);

-- An application error raised the way the back office's functions raise theirs: "ORA-20001: " and the
-- text, then the call-stack line.
CREATE FUNCTION erro_aplicacao(ptexto VARCHAR)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'ORA-20001: %ORA-06512: em "KORVEL.ERRO_APLICACAO", linha 4', ptexto;
END
$$;

CREATE FUNCTION carrega_demo_sessao()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO kv_fun (nomfun) VALUES ('SEM_BDE') ON CONFLICT DO NOTHING;
    UPDATE kv_idf SET codloj = '001' WHERE codloj IS NULL;
    UPDATE kv_cfg SET nomemp = coalesce(nomemp, 'Casa Exemplo Materiais Ltda'), vldorc = coalesce(vldorc, 10),
                      expirar_senha = coalesce(expirar_senha, 90);
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja, cgcfil, razsoc, davnfs)
    VALUES ('003', 'LOJA 1', 'T', 'ES', '12345678000195', 'Casa Exemplo Vitoria Ltda', 'T')
        ON CONFLICT DO NOTHING;
    -- with expiry on, the users made before keep their passwords valid
    UPDATE kv_usu SET valsen = TIMESTAMP '2099-12-31 00:00:00' WHERE valsen IS NULL;
    INSERT INTO kv_usu (filusu, codusu, apeusu, codext, nomusu, csenha, valsen, permis, nivusu, cfgini, signat,
                        filatv)
    VALUES ('001', '000005', 'VENCIDO', '0000000005', 'Senha Vencida', upper(md5('Prazo47')),
            TIMESTAMP '2020-01-31 00:00:00', repeat('S', 1000), 2, 'F', 2, NULL),
           ('001', '000006', 'FIXO', '0000000006', 'Somente Loja Norte', upper(md5('Fixo7391')),
            TIMESTAMP '2099-12-31 00:00:00', repeat('S', 1000), 2, 'F', 2, '002'),
           ('001', '000007', 'SEMBANCO', '0000000007', 'Sem Login no Banco', upper(md5('Nada4817')),
            TIMESTAMP '2099-12-31 00:00:00', repeat('S', 1000), 2, 'F', 2, NULL)
        ON CONFLICT DO NOTHING;
    -- the users and their settings in the layout dictionary
    INSERT INTO kv_arq (codtab, path, nomtab)
    VALUES ('USU', 'KV_USU', 'Usuários'), ('INI', 'KV_INI', 'Configurações dos Usuários')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_lay (codtab, nomcpo, nomusu, expres, sequen)
    VALUES ('USU', 'FILUSU', 'Filial do Usuário', 'FILUSU', 1),
           ('USU', 'CODUSU', 'Código do Usuário', 'CODUSU', 2),
           ('USU', 'APEUSU', 'Apelido', 'APEUSU', 3),
           ('INI', 'MODULO', 'Módulo', 'MODULO', 1)
        ON CONFLICT DO NOTHING;
END
$$;
