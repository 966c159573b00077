-- Domain tables of the look-up lists of plain form: a code, a text and (most of them) an active flag.
-- One row of the table below per domain table, in the sequence of the list numbers; the areas that
-- need more of a domain list its other columns in "extras". The signed ones (units, ICMS and ISS rates, which the
-- fiscal files check) also carry CODUID and ASSINA. Tables that other files define are not repeated here
-- (KV_USU, TD_MUL, TD_ENT, KV_DOM).

SET search_path = public, dialeto, oracle, pg_catalog;

DO $$
DECLARE
    d record;
    codigo text;
    -- rows the fiscal files check carry their signature and access row
    assinadas text[] := ARRAY['td_med', 'td_icm', 'td_iss'];
    -- the tax rate lists, whose "text" is the rate
    taxas text[] := ARRAY['td_icm', 'td_ipi', 'td_iss', 'td_irr', 'td_ies', 'td_ime', 'td_ire', 'td_ir1', 'td_ir2'];
    -- columns some domains carry beyond code, text and flag
    extras jsonb := jsonb_build_object(
        -- the reduced rate for final consumers, shown beside the resale rate (list 15)
        'td_ire', ', redcon NUMERIC(7,4), aplcon CHAR(1), redtra NUMERIC(7,4)',
        -- the unit's description
        'td_med', ', desmed VARCHAR(60), codpos_dmed VARCHAR(40)',
        -- card operators: rates and days of credit and debit, the administrator partner, the accreditor code and
        -- the flag codes of debit and credit
        'td_car', ', taxcar NUMERIC(15,4), taxdeb NUMERIC(15,4), diacar INTEGER, diadeb INTEGER, filadm VARCHAR(3),'
                  || ' codadm VARCHAR(6), codcre VARCHAR(20), bandeb VARCHAR(10), bancre VARCHAR(10),'
                  || ' procar CHAR(1), porcar INTEGER, carlet CHAR(1), carimg VARCHAR(254), carniv INTEGER,'
                  || ' regcar VARCHAR(10), carlim NUMERIC(15,2), minaut INTEGER',
        -- divisions and subdivisions (colours and sizes) of the grade lists
        'td_gra', ', coddiv INTEGER, codsub INTEGER',
        -- the picture of a department's products
        'td_dep', ', nomimg VARCHAR(254), imgdep VARCHAR(254), codpos_ddep VARCHAR(40)',
        -- the letter, picture, screen level and cash limit of a currency
        'td_moe', ', moelet CHAR(1), moeimg VARCHAR(254), moeniv INTEGER, moelim NUMERIC(15,2)',
        -- the letter and picture of a picture group
        'td_img', ', letimg CHAR(1), nomimg VARCHAR(254)',
        -- the change time of a country
        'td_pai', ', atu_em TIMESTAMP',
        -- the tax settings of a nature of sale
        'td_nat', ', tribut CHAR(1), servin CHAR(1), tipnat CHAR(1), cstnor VARCHAR(3), cst_st VARCHAR(3),'
                  || ' natden INTEGER, natfor INTEGER, financ CHAR(1), conloc CHAR(1), lanven CHAR(1), movest CHAR(1),'
                  || ' consfi CHAR(1), natred VARCHAR(10), natref VARCHAR(10), natesd VARCHAR(10), natesf VARCHAR(10),'
                  || ' sitpis VARCHAR(2), sitcof VARCHAR(2), devvin CHAR(1), natmen INTEGER, natpre INTEGER,'
                  -- the future-delivery kind of a nature (NULL: none)
                  || ' natfud INTEGER',
        -- the postal-code range of a region (the customer screen takes the region of a typed CEP)
        'td_reg', ', cepini VARCHAR(10), cepfim VARCHAR(10)',
        -- the report template file of a label format, in the report folder
        'td_eti', ', rbfile VARCHAR(254)',
        -- the checkout's settings of a current-account kind: complement asked, another customer allowed, fiscal
        -- register, letter, picture, screen level, promissory-note text, cash limit, bonus value, deposits and
        -- withdrawals allowed, days of validity
        'td_ccc', ', comccc CHAR(1), cliliv CHAR(1), regccc VARCHAR(10), ccclet CHAR(1), cccimg VARCHAR(254),'
                  || ' cccniv INTEGER, sqlccc VARCHAR(4000), ccclim NUMERIC(15,2), vlrbon NUMERIC(15,2), ccccai CHAR(1),'
                  || ' diaret INTEGER',
        -- the same of another payment means
        'td_out', ', dadrec CHAR(1), outlet CHAR(1), outimg VARCHAR(254), outniv INTEGER, outlim NUMERIC(15,2),'
                  || ' regout VARCHAR(10)',
        -- a cash withdrawal or supply kind: menu code, identified transfer, use (2 voucher refund), history asked,
        -- its account and highest value
        'td_cai', ', caimen INTEGER, transf CHAR(1), cx_usu INTEGER, cx_his CHAR(1), filcai VARCHAR(3),'
                  || ' seqcai VARCHAR(10), tipcai CHAR(1), cx_max NUMERIC(15,2)',
        -- the card of a financing company
        'td_fin', ', cartao INTEGER',
        -- the active flag of a service-job module and the kind of a service-job situation
        'td_mod', ', modati CHAR(1)',
        -- 'T': the controlled list numbers its prescriptions itself ("RCE" and sqNUMRCT)
        'td_lpc', ', tiprce CHAR(1)',
        'td_sit', ', tipsit INTEGER',
        -- the next remittance number of a bank
        'td_bco', ', prxrem INTEGER',
        -- the nickname of a wallet
        'kv_crb', ', apecrb VARCHAR(20)');
BEGIN
    FOR d IN
        SELECT * FROM (VALUES
            (0, 'Classe1', 'td_cl1', 'class1', 'cl1ati', 'codtab'),
            (1, 'Classe2', 'td_cl2', 'class2', 'cl2ati', 'codtab'),
            (2, 'Classe3', 'td_cl3', 'class3', 'cl3ati', 'codtab'),
            (3, 'Classe4', 'td_cl4', 'class4', 'cl4ati', 'codtab'),
            (4, 'Departamento', 'td_dep', 'desdep', 'depati', 'codtab'),
            (5, 'Etiqueta', 'td_eti', 'deseti', 'etiati', 'codtab'),
            (6, 'Sazonalidade', 'td_saz', 'dessaz', 'sazati', 'codtab'),
            (7, 'UniMedida', 'td_med', 'unimed', 'medati', 'codtab'),
            (8, 'ICMS', 'td_icm', 'resicm', 'icmati', 'codtab'),
            (9, 'IPI', 'td_ipi', 'resipi', 'ipiati', 'codtab'),
            (10, 'ISS', 'td_iss', 'resiss', 'issati', 'codtab'),
            (11, 'IRRF', 'td_irr', 'resirr', 'irrati', 'codtab'),
            (12, 'ICMS_CE', 'td_ies', 'icmses', 'es_ati', 'codtab'),
            (13, 'ICMS_ME', 'td_ime', 'icmsme', 'me_ati', 'codtab'),
            (14, 'ICMS_BR', 'td_ire', 'icmsre', 're_ati', 'codtab'),
            (16, 'ICMS_7', 'td_ir1', 'icmsr1', 'r1_ati', 'codtab'),
            (17, 'ICMS_12', 'td_ir2', 'icmsr2', 'r2_ati', 'codtab'),
            (18, 'Tributario', 'td_tri', 'codtri', 'triati', 'codtab'),
            (19, 'Fiscal', 'td_fis', 'codfis', 'fisati', 'codtab'),
            (21, 'Moeda', 'td_moe', 'desmoe', 'moeati', 'codtab'),
            (22, 'ListaGrade', 'td_gra', 'nomgra', 'graati', 'codtab'),
            (23, 'Categ1', 'td_ct1', 'nomct1', 'ct1ati', 'codtab'),
            (24, 'Setor', 'td_set', 'desset', 'setati', 'codtab'),
            (25, 'Categ2', 'td_ct2', 'nomct2', 'ct2ati', 'codtab'),
            (26, 'Categ3', 'td_ct3', 'nomct3', 'ct3ati', 'codtab'),
            (33, 'Cartao', 'td_car', 'desout', 'carati', 'codtab'),
            (34, 'Concor', 'td_cnc', 'nomcnc', 'cncati', 'codtab'),
            (37, 'Grupo', 'td_gru', 'desgru', 'gruati', 'codtab'),
            (38, 'CentroResultado', 'td_ctr', 'desctr', 'ctrati', 'codtab'),
            (40, 'Coletor', 'td_col', 'nomcol', 'colati', 'codtab'),
            (41, 'DocPagar', 'td_dop', 'desdop', 'dopati', 'codtab'),
            (43, 'DCLATAR', 'td_clt', 'desclt', NULL, 'codtab'),
            (44, 'DJusAtr', 'td_jus', 'desjus', NULL, 'codtab'),
            (45, 'Modulo', 'td_mod', 'modulo', NULL, 'codtab'),
            (46, 'Financeira', 'td_fin', 'desfin', 'finati', 'codtab'),
            (49, 'TipoVeiculo', 'td_vtp', 'desvtp', 'vtpati', 'codtab'),
            (50, 'CorVeiculo', 'td_vcr', 'descor', 'corati', 'codtab'),
            (51, 'DDesconto', 'td_des', 'tipdes', NULL, 'codtab'),
            (52, 'Liberacao', 'td_lib', 'deslib', NULL, 'codtab'),
            (54, 'VendasPerdidas', 'td_vpe', 'motvpe', 'vpeati', 'codtab'),
            (59, 'Homologacao', 'td_hom', 'deshom', NULL, 'codhom'),
            (60, 'Natureza', 'td_nat', 'nature', 'natati', 'codtab'),
            (63, 'Banco', 'td_bco', 'nbanco', 'bcoati', 'cbanco'),
            (64, 'Carteira', 'td_ccb', 'desccb', 'ccbati', 'codtab'),
            (65, 'CarteiraBancos', 'kv_crb', 'descrb', NULL, 'codtab'),
            (66, 'Especie', 'td_ecb', 'desecb', 'ecbati', 'codtab'),
            (67, 'Instrucoes', 'td_ins', 'desins', 'insati', 'codtab'),
            (69, 'Severidade', 'td_pri', 'despri', 'priati', 'codtab'),
            (70, 'Funcionalidade', 'td_fun', 'desfun', 'funati', 'codtab'),
            (73, 'TipoConta', 'td_ccc', 'desccc', 'cccati', 'codtab'),
            (77, 'Situacao', 'td_sit', 'dessit', 'sitati', 'codtab'),
            (79, 'LPC', 'td_lpc', 'deslpc', 'lpcati', 'codtab'),
            (85, 'Regiao', 'td_reg', 'regiao', 'regati', 'codtab'),
            (89, 'TipoMon', 'td_mon', 'desmon', 'monati', 'codtab'),
            (90, 'TipTed', 'td_ted', 'dested', 'tedati', 'codtab'),
            (99, 'Pais', 'td_pai', 'despai', NULL, 'codpai'),
            (145, 'SangriaReforca', 'td_cai', 'cx_des', 'cx_ati', 'codtab'),
            (147, 'TipoOutros', 'td_out', 'descar', 'outati', 'codtab'),
            (151, 'GrupoImagem', 'td_img', 'desimg', 'imgati', 'codtab')
        ) AS t (lista, nome, tabela, texto, ativo, codigo)
    LOOP
        codigo := CASE WHEN d.codigo = 'codtab' THEN 'INTEGER' ELSE 'VARCHAR(10)' END;
        EXECUTE format('CREATE TABLE %I (%I %s NOT NULL, %I %s%s%s%s, CONSTRAINT %I PRIMARY KEY (%I))',
                       d.tabela, d.codigo, codigo, d.texto,
                       CASE WHEN d.tabela = ANY (taxas) THEN 'NUMERIC(7,4)' ELSE 'VARCHAR(60)' END,
                       CASE WHEN d.ativo IS NULL THEN '' ELSE format(', %I CHAR(1) DEFAULT ''T''', d.ativo) END,
                       CASE WHEN d.tabela = ANY (assinadas) THEN ', coduid INTEGER, assina VARCHAR(4000)' ELSE '' END,
                       COALESCE(extras ->> d.tabela, ''),
                       'pk_' || CASE WHEN d.tabela LIKE 'td\_%' THEN 'd' ELSE '' END || substr(d.tabela, 4),
                       d.codigo);
        EXECUTE format('COMMENT ON TABLE %I IS %L', d.tabela, 'Lista ' || d.lista || ' ' || d.nome);
    END LOOP;
END
$$;
