-- Purchase simulation: the supplier records of the products, the simulated purchase prices, the taxes such
-- a purchase carries into the purchasing branch, and the queue of changes that make those taxes stale.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Changes waiting for the update of the supplier taxes: origin and the changed record's fixed-width key.
CREATE TABLE IF NOT EXISTS tm_ifc (
    origem   VARCHAR(4) NOT NULL,
    regist   VARCHAR(60),                    -- not read for "CFG"
    flgest   CHAR(1) DEFAULT 'N' NOT NULL,   -- 'N' pending, 'P' taken by a run
    userid   INTEGER,                        -- session of the run that took it
    CONSTRAINT ck_ifc_flgest CHECK (flgest IN ('N', 'P'))
);
CREATE INDEX IF NOT EXISTS ix_tm_ifc_flgest ON tm_ifc (flgest, userid);

-- Supplier records of a product.
CREATE TABLE IF NOT EXISTS kv_ifo (
    codfil            VARCHAR(3) NOT NULL,
    sequen            VARCHAR(10) NOT NULL,
    filmat            VARCHAR(3) NOT NULL,
    codmat            VARCHAR(6) NOT NULL,
    filfor            VARCHAR(3) NOT NULL,
    codfor            VARCHAR(6) NOT NULL,
    uf_ori            CHAR(2) NOT NULL,
    flgsub            CHAR(1),
    icmtip            CHAR(1),                -- "0" taxed ... "4" state-exempt
    peripi            NUMERIC(15,4),
    pericm_int_orig   NUMERIC(15,4),
    pericm_int_dest   NUMERIC(15,4),
    pericm_for_dest   NUMERIC(15,4),
    redicm            NUMERIC(15,4),
    flgred_icm_p_st   CHAR(1),
    permva            NUMERIC(15,4),
    oripro            INTEGER,
    CONSTRAINT pk_ifo PRIMARY KEY (codfil, sequen),
    CONSTRAINT ak_ifo_fornecedor UNIQUE (filmat, codmat, filfor, codfor, uf_ori)
);

-- Simulated purchase prices per grade cell and supplier.
CREATE TABLE IF NOT EXISTS kv_pxf (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   INTEGER NOT NULL,
    codtam   INTEGER NOT NULL,
    filfor   VARCHAR(3) NOT NULL,
    codfor   VARCHAR(6) NOT NULL,
    tipfor   CHAR(1) DEFAULT 'F' NOT NULL,
    presim   NUMERIC(15,4),
    dacsim   NUMERIC(15,4),            -- discount (negative) or surcharge percentage
    fresim   NUMERIC(15,4),
    CONSTRAINT pk_pxf PRIMARY KEY (filmat, codmat, codcor, codtam, filfor, codfor, tipfor)
);

-- Taxes of a simulated purchase per grade cell, supplier, supplier state and purchasing branch.
CREATE TABLE IF NOT EXISTS kv_ifc (
    filmat     VARCHAR(3) NOT NULL,
    codmat     VARCHAR(6) NOT NULL,
    codcor     INTEGER NOT NULL,
    codtam     INTEGER NOT NULL,
    filfor     VARCHAR(3) NOT NULL,
    codfor     VARCHAR(6) NOT NULL,
    uf_ori     CHAR(2) NOT NULL,
    filcmp     VARCHAR(3) NOT NULL,
    outtax     NUMERIC(15,4) DEFAULT 0,
    vlrfre     NUMERIC(15,4) DEFAULT 0,
    vlrseg     NUMERIC(15,4) DEFAULT 0,
    basipi     NUMERIC(15,4) DEFAULT 0,
    vlripi     NUMERIC(15,4) DEFAULT 0,
    vlripifre  NUMERIC(15,4) DEFAULT 0,
    redicm     NUMERIC(15,4) DEFAULT 0,
    basicm     NUMERIC(15,4) DEFAULT 0,
    pericm     NUMERIC(15,4) DEFAULT 0,
    vlricm     NUMERIC(15,4) DEFAULT 0,
    bas_st     NUMERIC(15,4) DEFAULT 0,
    vlr_st     NUMERIC(15,4) DEFAULT 0,
    desrat     NUMERIC(15,4) DEFAULT 0,
    lucmva     NUMERIC(15,4) DEFAULT 0,
    CONSTRAINT pk_ifc PRIMARY KEY (filmat, codmat, codcor, codtam, filfor, codfor, uf_ori, filcmp)
);

-- Demo: branch 001 in SP buys product 001/00100 (two grade cells) from an in-state supplier (SP) and an
-- interstate one (MG); both cells have simulated prices from the interstate supplier, one cell from the
-- in-state one; product 001/00200 has a supplier record but no price. The simulation is switched on.
CREATE OR REPLACE FUNCTION carrega_demo_simulacao_compra() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    SET LOCAL search_path = public, dialeto, oracle, pg_catalog;
    INSERT INTO td_fil (codfil, nomfil, ufloja, regtri, ie_fil, desipi, tipluc)
        SELECT '001', 'Matriz', 'SP', 'N', '110042490114', 'F', 'R'
        WHERE NOT EXISTS (SELECT 1 FROM td_fil WHERE codfil = '001');
    UPDATE td_fil SET ufloja = 'SP', regtri = 'N', ie_fil = '110042490114', desipi = 'F', tipluc = 'R'
        WHERE codfil = '001';
    IF NOT EXISTS (SELECT 1 FROM kv_cfg) THEN
        INSERT INTO kv_cfg (fpv_preco_simulado, filcmp) VALUES ('T', '001');
    ELSE
        UPDATE kv_cfg SET fpv_preco_simulado = 'T', filcmp = '001';
    END IF;
    INSERT INTO td_rgc (codtab, desrgc, flgenc) VALUES (901, 'Regime da simulação', 'F')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, codfre, codfre_enc) VALUES
        ('001', '000501', 'Fornecedor Paulista', 'Ltda', 1, NULL),
        ('001', '000502', 'Fornecedor Mineiro', 'S.A.', NULL, 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_pro (filmat, codmat, desmat, oripro, tippro, codrgc, signat) VALUES
        ('001', '00100', 'Tinta acrílica 18 L', 0, 0, 901, 1),
        ('001', '00200', 'Rolo de lã 23 cm', 0, 0, 901, 1)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_gra (filmat, codmat, codcor, codtam, pesbru) VALUES
        ('001', '00100', '1', '10', 18.5),
        ('001', '00100', '2', '10', 18.5),
        ('001', '00200', '1', '1', 0.3)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_ifo (codfil, sequen, filmat, codmat, filfor, codfor, uf_ori, flgsub, icmtip, peripi,
                        pericm_int_orig, pericm_int_dest, pericm_for_dest, redicm, flgred_icm_p_st, permva, oripro)
    VALUES ('001', '0000000001', '001', '00100', '001', '000501', 'SP', 'F', '0', 5, 18, 18, 18, 0, 'F', 0, 0),
           ('001', '0000000002', '001', '00100', '001', '000502', 'MG', 'F', '0', 5, 18, 18, 12, 0, 'F', 0, 0),
           ('001', '0000000003', '001', '00200', '001', '000501', 'SP', 'F', '0', 0, 18, 18, 18, 0, 'F', 0, 0)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, presim, dacsim, fresim) VALUES
        ('001', '00100', 1, 10, '001', '000501', 'F', 250.00, -5, 10.00),
        ('001', '00100', 1, 10, '001', '000502', 'F', 230.00, 0, 15.00),
        ('001', '00100', 2, 10, '001', '000502', 'F', 240.00, 2, 15.00)
        ON CONFLICT DO NOTHING;
END;
$$;
