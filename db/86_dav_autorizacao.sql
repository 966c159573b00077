-- The DAV's authorisation requests: one row per failed rule of a DAV, raised 'P' pending by the checks before
-- a save and turned 'A' approved by a supervisor in the authorisation dialog. SEQUEN is given on insert.
CREATE SEQUENCE sqaut;
CREATE TABLE kv_aut (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) DEFAULT CAST(nextval('sqaut') AS VARCHAR(10)) NOT NULL,
    tipaut   INTEGER NOT NULL,          -- request type (the rule that failed)
    filusu   VARCHAR(3),                -- the approving supervisor, or the last user identified
    codusu   VARCHAR(6),
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    filmat   VARCHAR(3),                -- product cell of an item rule
    codmat   VARCHAR(6),
    codcor   VARCHAR(5),
    codtam   VARCHAR(5),
    comple   VARCHAR(500),              -- the rule's message
    numped   VARCHAR(10),
    tipped   CHAR(1),
    modulo   CHAR(2),                   -- origin: 'OR' the DAV screen
    datope   TIMESTAMP,
    flgest   CHAR(1) DEFAULT 'P',       -- 'P' pending, 'A' approved
    taxdes   NUMERIC(15,4),             -- rate of the discount (negative) or surcharge the request is about
    msgerr   VARCHAR(500),
    seqven   VARCHAR(10),               -- the sale (KV_VEN of CODFIL) the request was made for
    CONSTRAINT pk_aut PRIMARY KEY (codfil, sequen),
    CONSTRAINT ck_aut_flgest CHECK (flgest IN ('P', 'A'))
);
CREATE INDEX ix_aut_orc ON kv_aut (codfil, tipped, numped);

-- Demo users of the authorisation dialog (called by 99_demo_dav_autorizacao.sql; tests call it themselves):
-- the schema owner without a single permission letter, a supervisor with permissions 237 and 169 and a
-- maximum discount of 10 %, a salesman with permission 29 and a deactivated salesman; approval reasons.
CREATE FUNCTION carrega_demo_dav_autorizacao() RETURNS void LANGUAGE plpgsql AS $$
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
