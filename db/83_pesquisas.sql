-- The search dialogs of the sales program: persons with their spouse and contact rows, product classifications,
-- the disease and medicine registers and their views; demo rows (in
-- 99_demo_pesquisas.sql).

-- Persons: each partner, and one row per spouse and per contact under the partner's key, so that a search by
-- their names finds the partner. BUSCA1 to BUSCA3 are the upper-case name, surname and form of address.
CREATE VIEW tv_pes AS
SELECT cli.filcli, cli.codcli, cli.nomcli, cli.ultnom, cli.nomtra, cli.numdoc, cli.datnas, cli.signat,
       upper(cli.nomcli) AS busca1, upper(cli.ultnom) AS busca2, upper(cli.nomtra) AS busca3
  FROM kv_cli cli
UNION ALL
SELECT cli.filcli, cli.codcli, (spc.conjug || ' - Conjuge de:' || cli.nomcli)::VARCHAR(140), NULL::VARCHAR(60),
       NULL::VARCHAR(60), NULL::VARCHAR(18), NULL::TIMESTAMP, cli.signat, upper(spc.conjug), NULL::TEXT, NULL::TEXT
  FROM kv_spc spc
  JOIN kv_cli cli ON cli.filcli = spc.filcli AND cli.codcli = spc.codcli
 WHERE spc.conjug IS NOT NULL
UNION ALL
SELECT cli.filcli, cli.codcli, (con.contat || ' - Contato de:' || cli.nomcli)::VARCHAR(140), NULL::VARCHAR(60),
       NULL::VARCHAR(60), NULL::VARCHAR(18), con.datnas, cli.signat, upper(con.contat), NULL::TEXT, NULL::TEXT
  FROM kv_con con
  JOIN kv_cli cli ON cli.filcli = con.filcli AND cli.codcli = con.codcli
 WHERE con.contat IS NOT NULL;

-- Product classifications: branch and sequence (blank-padded to ten), description, external code.
CREATE TABLE kv_cla (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    descla   VARCHAR(60),
    codext   VARCHAR(20),
    signat   INTEGER,
    CONSTRAINT pk_cla PRIMARY KEY (codfil, sequen)
);

-- The disease register (by CID code) and the medicine register.
CREATE TABLE kv_cid (
    codcid   VARCHAR(10) NOT NULL,
    descid   VARCHAR(100),
    CONSTRAINT pk_cid PRIMARY KEY (codcid)
);

CREATE TABLE kv_dro (
    coddro   INTEGER NOT NULL,
    desdro   VARCHAR(100),
    CONSTRAINT pk_dro PRIMARY KEY (coddro)
);

CREATE VIEW tv_cid AS SELECT cid.codcid, cid.descid FROM kv_cid cid;
CREATE VIEW tv_dro AS SELECT dro.coddro, dro.desdro FROM kv_dro dro;

