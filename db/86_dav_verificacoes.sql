-- Pre-save checks of the DAV screen: demo rows of the columns they read.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Restrictions by document: the customer's kind (FLGTIP, '0' person) and document with each restriction row.
CREATE VIEW tv_res AS
SELECT cli.numdoc, CAST(coalesce(cli.flgtip, 0) AS varchar(1)) AS flgtip, res.tipres, res.restri, res.limite,
       res.divida
  FROM kv_cli cli
  JOIN (SELECT filcli, codcli, tipres, restri, limite, divida FROM tv_res_001_vq7t
        UNION ALL
        SELECT filcli, codcli, tipres, restri, limite, divida FROM tv_res_003_vq7t
        UNION ALL
        SELECT filcli, codcli, tipres, restri, limite, divida FROM tv_res_004_vq7t
        UNION ALL
        SELECT filcli, codcli, tipres, restri, limite, divida FROM tv_res_006_vq7t) res
    ON res.filcli = cli.filcli AND res.codcli = cli.codcli
 WHERE cli.numdoc IS NOT NULL
UNION ALL
SELECT che.numdoc, CASE WHEN length(trim(che.numdoc)) = 14 THEN '1' ELSE '0' END, che.tipres, che.restri,
       che.limite, che.divida
  FROM tv_res_002_vq7t che;

-- The customers linked to the one GravaVinculos prepared, per database session.
CREATE TABLE kv_wvres (
    sessao   INTEGER NOT NULL,
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    CONSTRAINT pk_wvres PRIMARY KEY (sessao, filcli, codcli)
);

-- The restrictions of the customers linked to the prepared one, for this session.
CREATE VIEW tv_res_005 AS
SELECT res.numdoc, res.flgtip, res.tipres, res.restri, res.limite, res.divida
  FROM kv_wvres vin
  JOIN kv_cli cli ON cli.filcli = vin.filcli AND cli.codcli = vin.codcli
  JOIN tv_res res ON res.numdoc = cli.numdoc
 WHERE vin.sessao = pg_backend_pid();

-- Prepares the linked customers of a customer for this session, following FILVIN/CODVIN; in a cycle the chain
-- comes back to a customer already prepared and fails on PK_WVRES.
CREATE FUNCTION gravavinculos(pfilcli varchar, pcodcli varchar) RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    vfil varchar := pfilcli;
    vcod varchar := pcodcli;
    nfil varchar;
    ncod varchar;
    n    integer := 0;
BEGIN
    DELETE FROM kv_wvres WHERE sessao = pg_backend_pid();
    LOOP
        SELECT filvin, codvin INTO nfil, ncod FROM kv_cli WHERE filcli = vfil AND codcli = vcod;
        EXIT WHEN nfil IS NULL OR ncod IS NULL;
        INSERT INTO kv_wvres (sessao, filcli, codcli) VALUES (pg_backend_pid(), nfil, ncod);
        n := n + 1;
        vfil := nfil;
        vcod := ncod;
    END LOOP;
    RETURN n;
END $$;

