-- The demo store's tax settings of the DAV (db/85_dav_impostos.sql): the consumer-sale nature and customer that
-- every tax run of the DAV screen reads, as a configured store has them.
-- Not loaded into the test template: the tests that want them call carrega_demo_dav_impostos() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

CREATE OR REPLACE FUNCTION carrega_demo_dav_impostos()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    -- SP is the branches' state, RJ a delivery state
    UPDATE td_est SET pericm = 18, icmint = 18, norint = 0, icmimp = 4, basmar = 'F' WHERE estado = 'SP';
    UPDATE td_est SET pericm = 12, icmint = 20, norint = 0, icmimp = 4, basmar = 'T' WHERE estado = 'RJ';
    -- 001 of the real-profit regime; 005 a Simples branch in the same state
    UPDATE td_fil SET regtri = 'N', tipluc = 'R', regesp = 0, substituta = 'F', trisim = NULL, percre = 'F',
                      tipcom = 'V', peropefix = 2, perope = 3
     WHERE codfil = '001';
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja, regtri, tipluc, regesp, cgcfil, codcid, percre, alisim_icms,
                        trisim, peropefix, perope, venpis, vencof)
        VALUES ('005', 'Loja Simples', 'T', 'SP', 'S', NULL, 0, '11222333000505', '3550308', 'T', 2.5, 'N', 1, 2, 0, 0)
        ON CONFLICT DO NOTHING;
    -- the consumer-sale nature
    INSERT INTO td_nat (codtab, nature, natati, tribut, servin, tipnat, cstnor, cst_st, natden, natfor, financ, conloc)
        VALUES (1, 'Venda ao consumidor', 'T', 'T', NULL, 'V', '00', '60', 5102, 6102, 'T', 'F')
        ON CONFLICT (codtab) DO UPDATE SET tipnat = 'V', tribut = 'T', natden = 5102, natfor = 6102;
    UPDATE kv_cfg SET natven = 1, vc_filcli = '001', vc_codcli = '000001', transpicm = 'T', perparicm = 100,
                      peripitra = 90, peripiata = 90, clirevsemie = 'F', ckpaconsfi = 'F';
    INSERT INTO kv_fun (nomfun, datfun) VALUES ('PIS_S_ICMS', DATE '2020-01-01') ON CONFLICT DO NOTHING;
    -- rates: ICMS 18 and 12, IPI 10
    INSERT INTO td_icm (codtab, resicm) VALUES (371, 18), (372, 12) ON CONFLICT DO NOTHING;
    INSERT INTO td_ipi (codtab, resipi) VALUES (371, 10) ON CONFLICT DO NOTHING;
    -- the paint has rows for SP (taxed) and RJ (substituted); the roller and the tape only for SP
    INSERT INTO kv_iuf (filmat, codmat, estado, regesp, subtri, resicm, calsub, mvaven, flgred) VALUES
        ('001', '000010', 'SP', 0, '0', 371, 'R', 40, 'C'),
        ('001', '000010', 'RJ', 0, '3', 372, 'D', 55, 'J'),
        ('001', '000020', 'SP', 0, '0', 371, 'R', 0, 'C'),
        ('001', '000030', 'SP', 0, '2', 371, 'R', 0, 'C')
        ON CONFLICT DO NOTHING;
    UPDATE kv_pro SET codipi = 371, oripro = 0, class1 = '7', depart = NULL WHERE filmat = '001' AND codmat = '000010';
    -- freight subsidies: class 7 12 %, customer category 1 18 %, category 3 5 %; another branch's 30 % is ignored
    INSERT INTO kv_tsf (codfil, tabela, codtab, persub) VALUES
        ('001', 'TD_CL1', 7, 12), ('001', 'TD_CT1', 1, 18), ('001', 'TD_CT3', 3, 5), ('002', 'TD_CL1', 7, 30)
        ON CONFLICT DO NOTHING;
END;
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_dav_impostos();
\endif
