-- The customer dialogs of the DAV screen: the external customer register and its restrictions, the charge
-- calls with their installment links, and the delivered and returned quantities of a sold item.

-- The chain's external customer register lies in the back office; these tables stand in for it here.
CREATE TABLE tx_cli_ext (
    codext   VARCHAR(20) NOT NULL,
    nomcli   VARCHAR(60),
    ultnom   VARCHAR(60),
    numdoc   VARCHAR(18),
    doccon   VARCHAR(18),
    datnas   TIMESTAMP,
    estciv   INTEGER,
    hompge   VARCHAR(100),
    flgtip   INTEGER,
    insest   VARCHAR(20),
    codsex   INTEGER,
    categ1   INTEGER,
    categ2   INTEGER,
    categ3   INTEGER,
    data01   TIMESTAMP,
    data02   TIMESTAMP,
    data03   TIMESTAMP,
    datope   TIMESTAMP,
    imprim   CHAR(1),
    valor1   NUMERIC(15,2),
    totatr   NUMERIC(15,2),
    totpar   NUMERIC(15,2),
    maiatr   NUMERIC(15,2),
    filpla   VARCHAR(3),
    codpla   VARCHAR(6),
    porpad   INTEGER,
    ultcom   TIMESTAMP,
    signat   INTEGER,
    conjug   VARCHAR(60),
    nascon   TIMESTAMP,
    sexcon   INTEGER,
    filven   VARCHAR(3),
    codven   VARCHAR(6),
    filvin   VARCHAR(3),
    codvin   VARCHAR(6),
    tipdoc   VARCHAR(5),
    nomimg   VARCHAR(100),
    isenha   VARCHAR(40),
    salbon   NUMERIC(15,2),
    icm_cf   CHAR(1),
    -- the first address
    tipend   INTEGER,
    endcob   CHAR(1),
    endcor   CHAR(1),
    endere   VARCHAR(60),
    comple   VARCHAR(60),
    codcep   VARCHAR(10),
    codddd   VARCHAR(4),
    numfon   VARCHAR(20),
    numfax   VARCHAR(20),
    loctra   VARCHAR(60),
    regiao   INTEGER,
    codlog   VARCHAR(10),
    flgnac   CHAR(1),
    estran   VARCHAR(60),
    codcid   VARCHAR(10),
    contat   VARCHAR(60),
    numero   VARCHAR(10),
    bairro   VARCHAR(60),
    CONSTRAINT pk_tx_cli_ext PRIMARY KEY (codext)
);

CREATE TABLE tx_res_ext (
    codext   VARCHAR(20) NOT NULL,
    numres   INTEGER NOT NULL,
    motivo   VARCHAR(200),              -- the reason shown to the salesperson
    CONSTRAINT pk_tx_res_ext PRIMARY KEY (codext, numres)
);

CREATE VIEW tv_cli_ext AS
SELECT c.*, t.desend
  FROM tx_cli_ext c
  LEFT JOIN td_end t ON t.codtab = c.tipend;

CREATE VIEW tv_res_ext AS
SELECT codext, numres, motivo FROM tx_res_ext;

-- Charge calls of the back office's call register: PERFIL 'C'; SITUAC 'N' new, 'A' in progress, 'R' resolved.
CREATE SEQUENCE sqsup;
CREATE TABLE kv_sup (
    codfil   VARCHAR(3) NOT NULL,
    -- zero-padded, so that CODFIL || SEQUEN orders the calls of a branch
    sequen   VARCHAR(10) DEFAULT LPAD(CAST(nextval('sqsup') AS VARCHAR(10)), 10, '0') NOT NULL,
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    datreg   TIMESTAMP,
    modulo   INTEGER,
    versao   VARCHAR(10),
    situac   CHAR(1),
    filres   VARCHAR(3),
    codres   VARCHAR(6),
    flgcob   CHAR(1),
    codpri   INTEGER,
    tipsup   INTEGER,
    tipcws   CHAR(1),
    codfun   INTEGER,
    perfil   CHAR(1),
    dessup   VARCHAR(200),
    filend   VARCHAR(3),
    numend   INTEGER,
    datpro   TIMESTAMP,                 -- promised payment date
    CONSTRAINT pk_sup PRIMARY KEY (codfil, sequen),
    CONSTRAINT fk_sup_cli FOREIGN KEY (filcli, codcli) REFERENCES kv_cli (filcli, codcli),
    CONSTRAINT ck_sup_situac CHECK (situac IN ('N', 'A', 'R'))
);
CREATE INDEX ix_sup_cli ON kv_sup (filcli, codcli, perfil, situac);

-- An installment of a sale linked to a charge call.
CREATE TABLE kv_cob (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    filrec   VARCHAR(3) NOT NULL,
    seqrec   VARCHAR(10) NOT NULL,
    numpar   INTEGER NOT NULL,
    subpar   VARCHAR(2) NOT NULL,
    codfil   VARCHAR(3),
    datven   TIMESTAMP,
    filsup   VARCHAR(3) NOT NULL,
    seqsup   VARCHAR(10) NOT NULL,
    CONSTRAINT pk_cob PRIMARY KEY (filrec, seqrec, numpar, subpar, filsup, seqsup),
    CONSTRAINT fk_cob_rec FOREIGN KEY (filrec, seqrec, numpar, subpar) REFERENCES kv_rec (codfil, sequen, numpar, subpar),
    CONSTRAINT fk_cob_sup FOREIGN KEY (filsup, seqsup) REFERENCES kv_sup (codfil, sequen)
);

-- Quantity of a sold item already delivered: what was sold less what still waits for delivery.
CREATE FUNCTION qtdentregue(p_codfil VARCHAR, p_sequen VARCHAR, p_numite INTEGER) RETURNS NUMERIC
LANGUAGE sql STABLE AS $$
    SELECT GREATEST(COALESCE(SUM(qtdmov), 0) - COALESCE(SUM(qtdpen), 0), 0)
      FROM kv_ive WHERE codfil = p_codfil AND sequen = p_sequen AND numite = p_numite
$$;

-- Quantity of a sold item given back: the items of return sales (SITMOV 'D') that point at it through
-- NUMORI and ITEORI.
CREATE FUNCTION qtddevolvida(p_codfil VARCHAR, p_sequen VARCHAR, p_numite INTEGER) RETURNS NUMERIC
LANGUAGE sql STABLE AS $$
    SELECT COALESCE(SUM(ABS(qtdmov)), 0)
      FROM kv_ive WHERE codfil = p_codfil AND numori = p_sequen AND iteori = p_numite AND sitmov = 'D'
$$;

-- Demo rows of the customer dialogs (called by 99_demo_dav_clientes.sql): branch 001 works for itself and
-- its highest customer code is 41230; external customers X (imported, no telephone), RESTR (restricted,
-- already local) and LIVRE (local, no restriction); cities by postal-code range; a plan code kept by two
-- branches; sales of customer 41230 with items, a kit and installments; the charge manager.
CREATE FUNCTION carrega_demo_dav_clientes() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    UPDATE kv_idf SET codloj = '001';
    UPDATE kv_cfg SET cob_fil_gerente = '001', cob_cod_gerente = '000001';
    INSERT INTO kv_cfg (cob_fil_gerente, cob_cod_gerente) SELECT '001', '000001' WHERE NOT EXISTS (SELECT 1 FROM kv_cfg);
    INSERT INTO kv_usu (filusu, codusu, apeusu) VALUES ('001', '000001', 'GERENTE') ON CONFLICT DO NOTHING;
    INSERT INTO kv_usu (filusu, codusu, apeusu) VALUES ('001', '000002', 'VENDE') ON CONFLICT DO NOTHING;
    INSERT INTO td_fil (codfil, nomfil) VALUES ('001', 'Matriz'), ('002', 'Filial Norte') ON CONFLICT DO NOTHING;
    INSERT INTO td_end (codtab, desend) VALUES (91, 'Residencial') ON CONFLICT (codtab) DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, flgtip, codext)
    VALUES ('001', ' 41230', 'ANA', 'SOUZA', 0, 'LIVRE'),
           ('001', ' 41229', 'BRUNO', 'LIMA', 1, 'RESTR');
    INSERT INTO kv_end (filcli, codcli, filend, numend, endere, codcep, codddd, numfon)
    VALUES ('001', ' 41230', '001', 1, 'Rua das Flores', '79990100', '27', '33334444');
    INSERT INTO kv_mun (codigo, nomcid, sigest, cepini, codcep)
    VALUES ('7999001', 'Vila Serena', 'ES', '79990000', '79990999'),
           ('7999002', 'Serra Alta', 'ES', '79900000', '79999999');
    INSERT INTO tx_cli_ext (codext, nomcli, ultnom, numdoc, flgtip, datnas, valor1, tipend, endcob, endcor,
                            endere, comple, codcep, codddd, numfon, codcid, numero, bairro)
    VALUES ('X', 'CARLA', 'MENDES', '12345678909', 0, TIMESTAMP '1990-05-17', 1500, 91, 'T', 'T',
            'Avenida Central', 'Casa 2', '79990100', '27', NULL, '0000000', '120', 'Centro'),
           ('RESTR', 'BRUNO', 'LIMA', NULL, 1, NULL, NULL, 91, 'T', 'T',
            'Rua Um', NULL, '79990200', '27', '30001000', NULL, '1', NULL),
           ('LIVRE', 'ANA', 'SOUZA', NULL, 0, NULL, NULL, 91, 'T', 'T',
            'Rua das Flores', NULL, '79990100', '27', '33334444', NULL, '5', NULL);
    INSERT INTO tx_res_ext (codext, numres, motivo) VALUES ('RESTR', 1, 'Cheque devolvido');
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt) VALUES ('001', '000077', 'Dez vezes loja', '10X'),
                                                               ('002', '000077', 'Dez vezes outra', '10X-2');
    INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, vlrliq, vlrnot, filcli, codcli,
                        filven, codven, codpgt, filcob, endcob)
    VALUES ('001', '0000090001', '001', 'D1', '   123', 4, TIMESTAMP '2026-03-10 10:00:00', 300, 300,
            '001', ' 41230', '001', '000002', '000077', '001', 1),
           ('001', '0000090002', '002', 'D1', '   045', 5, TIMESTAMP '2026-03-12 15:30:00', 80, 80,
            '001', ' 41230', '001', '000002', '000077', NULL, NULL);
    INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitkit, qtdpen)
    VALUES ('001', '0000090001', 1, '001', '000001', '0', '0', 2, 200, NULL, 1),
           ('001', '0000090001', 2, '001', '000002', '0', '0', 1, 100, '1', 0),
           ('001', '0000090001', 3, '001', '000003', '0', '0', 1, 0, '3', 0);
    INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, datven)
    VALUES ('001', '0000090001', 1, ' 0', 'A', 150, TIMESTAMP '2026-04-10'),
           ('001', '0000090001', 2, ' 0', 'A', 150, TIMESTAMP '2026-05-10'),
           ('001', '0000090002', 1, ' 0', 'P', 80, TIMESTAMP '2026-04-12');
END
$$;
