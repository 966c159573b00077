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

-- Demo rows (called by 99_demo_dav_verificacoes.sql; the tests call it themselves after carrega_demo_vendalo()
-- and carrega_demo_dav()): an address classification, DAV series of the document kinds "C", "A" and "F", the
-- document kinds of two products, the validity of the retail price table, a card plan without billing reserved
-- to supervisors, the company settings of the checks and a cycle of linked customers.
CREATE FUNCTION carrega_demo_dav_verificacoes() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_arc (codtab, desarc, arcati) VALUES (1, 'ÁREA DE RISCO', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO td_ser (codser, desser, serati, serord, modnot, serdoc, obslin, obscol) VALUES
        ('C1', 'Cupom fiscal', 'T', 'T', '2D', 'C', 5, 60),
        ('A1', 'Cupom ou nota', 'T', 'T', '55', 'A', 5, 60),
        ('F1', 'Nota fiscal', 'T', 'T', '55', 'F', 5, 60)
        ON CONFLICT DO NOTHING;
    UPDATE kv_pro SET tipdoc = 'C' WHERE filmat = '001' AND codmat = '000020';
    UPDATE kv_pro SET tipdoc = 'F' WHERE filmat = '001' AND codmat = '000030';
    UPDATE kv_tpr SET datmin = TIMESTAMP '2026-01-01 00:00:00', datmax = TIMESTAMP '2099-12-31 00:00:00'
     WHERE codfil = '001' AND codpre = 1;
    INSERT INTO kv_pla (filpgt, codpgt, despgt, apepgt, aplica, propor, renego, signat, codcob, praide, paride,
                        priide, entvlr, parmin, parmax, primin, primax, de1min, de1max, nivusu, usadin, usacam,
                        usacre, usache, usatef, usac_c, usaout)
    VALUES ('001', '000090', 'Cartão de crédito', 'CARTAO', 2, 'F', 'F', 2, -1, 0, 1, 0, 'F', 1, 1, 0, 0, 0, 0, 1,
            'F', 'F', 'T', 'F', 'T', 'F', 'F')
        ON CONFLICT DO NOTHING;
    UPDATE kv_cfg SET valortransferencia = 'V', usa_placa_orcamento = 'N', vinculo_placa_orcamento = 'F',
                      enviar_entrega = 'F', impede_orc_maior_limite = 'T', impprevent = 'F', separar_entrega = 'F',
                      lim_tiptol = 'V', lim_pertol = 0, lim_valtol = 0;
    -- Two companies linked to each other: a cycle of linked customers.
    INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, flgtip, filvin, codvin, signat) VALUES
        ('001', '000911', 'Ciclo Um Ltda', '11222333000181', 1, '001', '000912', 1),
        ('001', '000912', 'Ciclo Dois Ltda', '11222333000262', 1, '001', '000911', 1)
        ON CONFLICT DO NOTHING;
END $$;
