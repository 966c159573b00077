-- Core tables of the back-office schema: identification, features, settings, branches, users,
-- access register, counters, document locks, system parameters, user settings.
-- Texts are VARCHAR (values are stored as the programs give them, with their own padding);
-- flags are CHAR(1) 'T' / 'F'; dates are TIMESTAMP (Oracle DATE keeps the time of day).

SET search_path = public, dialeto, oracle, pg_catalog;

-- Database identification: one row.
CREATE TABLE kv_idf (
    verbas   INTEGER NOT NULL,          -- database version
    verseg   VARCHAR(10),               -- minimum version of the signing routines ("5,11")
    manut    CHAR(1) DEFAULT 'F',       -- 'T' while in maintenance
    release  INTEGER DEFAULT 0,
    codloj   VARCHAR(3),                -- this store's branch
    verdet   VARCHAR(10),               -- version detail the programs must match
    verper   VARCHAR(10),               -- personalised version the programs must match
    usuadm   VARCHAR(20),               -- nickname of the administrator user
    coddep   VARCHAR(3)                 -- deposit branch of the branches without one
);

-- Database features switched on (names blank-padded); DATFUN the day from which a feature is active.
CREATE TABLE kv_fun (
    nomfun   CHAR(30) NOT NULL,
    datfun   TIMESTAMP,
    CONSTRAINT pk_fun PRIMARY KEY (nomfun)
);

-- Branches.
CREATE TABLE td_fil (
    codfil   VARCHAR(3) NOT NULL,
    nomfil   VARCHAR(60),
    filati   CHAR(1) DEFAULT 'T',
    ufloja   CHAR(2),
    datest   TIMESTAMP,                 -- date the branch was set up
    cgcfil   VARCHAR(18),               -- CNPJ
    ie_fil   VARCHAR(20),               -- state registration
    insmun   VARCHAR(20),               -- municipal registration
    razsoc   VARCHAR(60),               -- company name
    regtri   CHAR(1),                   -- 'S' simplified tax regime
    desipi   CHAR(1),                   -- sale prices include IPI
    tipluc   CHAR(1),                   -- 'R' real profit, else presumed
    poremp   CHAR(1),                   -- company size
    endere   VARCHAR(60),               -- address
    numero   VARCHAR(10),
    comple   VARCHAR(60),
    bairro   VARCHAR(60),
    codcep   VARCHAR(10),
    codcid   VARCHAR(10),               -- city (KV_MUN)
    numfon   VARCHAR(20),
    faxfil   VARCHAR(20),
    respon   VARCHAR(60),               -- contact person
    davfis   CHAR(1) DEFAULT 'F',       -- 'T': issues DAVs on the fiscal printer
    davnfs   CHAR(1) DEFAULT 'F',       -- 'T': issues DAVs on a non-fiscal printer
    preven   CHAR(1) DEFAULT 'F',       -- 'T': issues pre-sales
    patped   VARCHAR(254),              -- folder shared with the checkout
    coddep   VARCHAR(3),                -- deposit branch; the branch itself when empty
    servid   VARCHAR(254),              -- server of the sales program's direct connection
    datbas   VARCHAR(100),              -- its database (PostgreSQL) or SID (Oracle)
    coduid   INTEGER,
    assina   VARCHAR(4000),
    dddfil   VARCHAR(4),
    fonfil   VARCHAR(20),
    enviar_entrega CHAR(1),
    mul_tipent0 INTEGER,                -- stock location (TD_MUL) of the items of delivery type 0
    mul_tipent1 INTEGER,
    mul_tipent2 INTEGER,
    mul_tipent3 INTEGER,
    mul_tipent4 INTEGER,
    mul_tipent5 INTEGER,
    mul_tipent7 INTEGER,                -- type 6 (quote only) has no location
    basicm_maj CHAR(1),
    red_cf   CHAR(1),
    substituta CHAR(1),
    trisim   CHAR(1),
    regesp   INTEGER DEFAULT 0,
    percre   CHAR(1),                   -- 'T': the simplified regime allows ICMS credit
    venpis   NUMERIC(15,4),
    vencof   NUMERIC(15,4),
    alisim_icms NUMERIC(15,4),
    obs_des_st VARCHAR(254),
    tipcom   CHAR(1),
    desipitra CHAR(1),
    perope   NUMERIC(15,4),
    peropefix NUMERIC(15,4),
    persoc   NUMERIC(15,4),
    nomimg   VARCHAR(254),
    imgfil   VARCHAR(254),              -- picture of the products that have none of their own
    limcof   NUMERIC(15,4),             -- withholding limit of service taxes
    retsoc   NUMERIC(15,4),             -- CSLL, PIS and COFINS withheld on services
    perpis   NUMERIC(15,4),
    percof   NUMERIC(15,4),
    filcnt   VARCHAR(3),                -- the accountant (KV_CLI)
    codcnt   VARCHAR(6),
    patnfe   VARCHAR(254),              -- NF-e folder
    ip_middle VARCHAR(100),             -- the branch's middleware
    sisdfe   INTEGER,                   -- messaging of electronic documents (null: the configuration's)
    porta_middle INTEGER,
    filtrn   VARCHAR(3),                -- transit account (KV_CTA)
    seqtrn   VARCHAR(10),
    tiptrn   CHAR(1),
    porret   INTEGER,                   -- bearer of withdrawn cheques
    tipcobret CHAR(1),
    ctr_cc   VARCHAR(10),               -- business unit of invoicing
    serpad   VARCHAR(5),                -- series (TD_SER.CODSER): default, returns, imports, notes over receipts
    serdev   VARCHAR(5),
    serimp   VARCHAR(5),
    sernfreci VARCHAR(5),
    fiscora  CHAR(1) DEFAULT 'F',       -- 'T': the branch follows the fiscal rules of the checkout
    atu_em   TIMESTAMP,                 -- the checkout's branch load
    acr_cf   CHAR(1),
    nf_con   CHAR(1),
    per_fis_rural NUMERIC(15,4),
    per_jur_rural NUMERIC(15,4),
    tipbom   INTEGER,
    datcre   TIMESTAMP,
    baiout   CHAR(1),
    baifil   CHAR(1),
    ckpanomina VARCHAR(60),
    ckpacidche VARCHAR(60),
    filout   VARCHAR(3),
    seqout   VARCHAR(10),
    tipout   CHAR(1),
    intsin   INTEGER,
    obs_st_dev VARCHAR(254),
    obs_perdas VARCHAR(254),
    numser   VARCHAR(20),
    st_interestadual CHAR(1),
    ip_tef   VARCHAR(100),
    codtef   VARCHAR(20),
    tef_avista VARCHAR(254),
    tef_aprazo VARCHAR(254),
    tef_adcionais VARCHAR(254),
    tef_parametros VARCHAR(254),
    ip_pedixlocal VARCHAR(100),
    replica_saldo CHAR(1),
    filven   VARCHAR(3),
    codven   VARCHAR(6),
    percomsug NUMERIC(15,4),
    tesfil   VARCHAR(3),
    tesseq   VARCHAR(10),
    testip   CHAR(1),
    fil_ct   VARCHAR(3),                -- cheque-change account (KV_CTA)
    seq_ct   VARCHAR(10),
    tip_ct   CHAR(1),
    segmento INTEGER,
    vq7t_itememunicalinha CHAR(1),
    codgru   INTEGER,                   -- branch group (stock balances shown together)
    codibg   INTEGER,                   -- IBGE code of the branch's city
    CONSTRAINT pk_dfil PRIMARY KEY (codfil)
);

-- Company settings: one row.
CREATE TABLE kv_cfg (
    natven            INTEGER,
    filcta_trn        VARCHAR(3),
    seqcta_trn        VARCHAR(10),
    tipcta_trn        CHAR(1),
    vc_filcli         VARCHAR(3),
    vc_codcli         VARCHAR(6),
    maxper            INTEGER,          -- the most questions a questionnaire offers at once
    vc_filpgt         VARCHAR(3),        -- payment plan of the consumer customer
    vc_codpgt         VARCHAR(6),
    restricao_vinculo CHAR(1),           -- 'T': sales only to linked customers
    impprevent        CHAR(1),           -- 'T': delivery forecast and period required for types 2, 5 and 7
    separar_entrega   CHAR(1),           -- 'T': kits only with delivery types 0 and 6
    lim_tiptol        CHAR(1),           -- credit-limit tolerance: 'P' percentage, other values a value
    lim_pertol        NUMERIC(15,4),
    lim_valtol        NUMERIC(15,4),
    altera_preco_orc_separado CHAR(1),   -- 'F': items with goods separation are not changed
    arredondam        CHAR(1),           -- 'T': a quantity off the sale multiple is raised to it on request
    nomemp            VARCHAR(60),       -- company name
    vldorc            INTEGER,           -- days a quote stays valid
    transpicm         CHAR(1),
    recpar_devolucao  CHAR(1),
    ckpaconsfi        CHAR(1),
    clirevsemie       CHAR(1),
    peripiata         NUMERIC(15,4),
    peripitra         NUMERIC(15,4),
    perparicm         NUMERIC(15,4),
    fpv_preco_simulado CHAR(1),          -- purchase simulation kept up to date
    filcmp            VARCHAR(3),        -- purchasing branch of the simulation
    dest_st_inffisco  CHAR(1) DEFAULT 'T',
    expirar_senha     INTEGER,           -- days a password stays valid
    rbpath            VARCHAR(254),      -- report templates folder
    path_arquivos     VARCHAR(254),      -- root of the public file store
    singulint         VARCHAR(30),
    pluralint         VARCHAR(30),
    singuldec         VARCHAR(30),
    pluraldec         VARCHAR(30),
    ckpapredec        INTEGER,           -- decimals of prices (4 when null or not above 0)
    coduid            INTEGER,
    assina            VARCHAR(4000),
    fiscora_assina    VARCHAR(4000),  -- the row signature the fiscal files check
    perir    NUMERIC(15,4),
    codser   VARCHAR(5),
    tamanho_observacao VARCHAR(5),  -- series (TD_SER.CODSER) whose OBSLIN and OBSCOL limit the DAV observations
    vei_orc  INTEGER,
    carenciamedicamento INTEGER,
    filmat_tin VARCHAR(3),
    codmat_tin VARCHAR(6),
    codcor_tin VARCHAR(5),
    codtam_tin VARCHAR(5),
    vldestext CHAR(1),
    custo_lucro_markup CHAR(1),        -- cost of a DAV item: 0 replacement + freight, 1 purchase, 2/3 average, 4 price row
    base_markup CHAR(1),               -- markup base of a DAV item: R, I, B, C (1 to 4 the same plus freight)
    taxfin   NUMERIC(15,4),             -- financial rate (%) of the profitability view, per PRAFIN days
    prafin   INTEGER,
    transfer_ser VARCHAR(5),            -- series of transfers
    transfer_nat INTEGER,               -- default natures (TD_NAT): outgoing transfer, ICMS credit, coupon as note
    transfer_icm_nat INTEGER,
    codnat_reimp_cf INTEGER,
    natimp   VARCHAR(10),               -- imports
    natnfreci VARCHAR(10),              -- notes over receipts
    transfer_codcfo INTEGER,            -- entry nature of incoming transfers (TD_CFO)
    vldcliext CHAR(1),
    cob_fil_gerente VARCHAR(3),         -- the charge manager (KV_USU), responsible for the charge calls
    cob_cod_gerente VARCHAR(6),
    usadoc   CHAR(1),
    tippos   CHAR(1),
    tipfar   CHAR(1) DEFAULT 'F',       -- 'T': pharmacy branch
    valida_estoque_pedix CHAR(1) DEFAULT 'T',
    mult_vendedores CHAR(1) DEFAULT 'F',
    sup_aprova_restricao CHAR(1) DEFAULT 'F', -- 'T': the supervisor is asked also for approved DAVs
    reserva_ent_fut CHAR(1) DEFAULT 'F',      -- 'T': future deliveries are reserved
    tipsoft  CHAR(1) DEFAULT 'F',       -- 'T': DAV-OS allowed
    paphoto  CHAR(1) DEFAULT 'F',
    tamcodlote INTEGER DEFAULT 0,       -- size of the lot codes typed in the item entry
    semestlote INTEGER DEFAULT 0,
    filmat_aux VARCHAR(3),              -- auxiliary product cell
    codmat_aux VARCHAR(6),
    codcor_aux VARCHAR(5),
    codtam_aux VARCHAR(5),
    filmat_tra VARCHAR(3),              -- product of ICMS credit notes
    codmat_tra VARCHAR(6),
    codcor_tra VARCHAR(5),
    codtam_tra VARCHAR(5),
    sisdfe   INTEGER DEFAULT 0,         -- messaging of electronic documents: 0 middleware, 1 the other emitter
    filpre   VARCHAR(3),                -- default price table
    codpre   INTEGER,
    filteq   VARCHAR(3),                -- default equipment type
    seqteq   VARCHAR(10),
    filprj   VARCHAR(3),                -- default project
    seqprj   VARCHAR(10),
    tipsugpro INTEGER,                  -- 1: new DAV items open the product suggestions
    ckpaagrupa CHAR(1),                 -- group products on printed notes
    regra_codfis INTEGER,               -- rule of the product fiscal code (1 to 4)
    valortransferencia CHAR(1),         -- value of transferred products (V, R, C, M, G, S)
    oricre   CHAR(1),                   -- origin of external requests
    cc_devolucao INTEGER,               -- account of returns
    une_nome_sobrenome CHAR(1) DEFAULT 'F', -- 'T': the partner search reads name and surname together
    categ1   VARCHAR(30),               -- display names of the three partner categories
    categ2   VARCHAR(30),
    categ3   VARCHAR(30),
    nome_classificacao VARCHAR(30),     -- name of the product classification level
    atu_em   TIMESTAMP,                 -- the checkout's configuration load
    cknomatend VARCHAR(60),
    cfg_parceiro VARCHAR(20),
    usa_placa_orcamento CHAR(1),
    vinculo_placa_orcamento CHAR(1),    -- 'F': a plate of another owner or not registered may be accepted
    impede_orc_maior_limite CHAR(1),    -- 'T': a purchase above the customer's balance asks for authorisation
    ckbemvindo VARCHAR(254),
    ckpanumext CHAR(1),
    cknumextdp CHAR(1),
    ckpaobrven CHAR(1),
    ckpaqtddec INTEGER,
    ckpadiasat INTEGER,
    cknegativo CHAR(1),
    ckusadebap CHAR(1),
    ckpavlrapr CHAR(1),
    cktrocachradepositar CHAR(1),
    cksangrianegativa CHAR(1),
    cc_credfornecedor INTEGER,
    meio_abatimento INTEGER,
    cc_vale_presente INTEGER,
    ckpaqtdaut INTEGER,
    lim_saque_cc NUMERIC(15,4),
    hor_serasa INTEGER,
    dias_ultcom INTEGER,
    meio_estac INTEGER,
    tiprtt_estac INTEGER,
    chequeminimo NUMERIC(15,4),
    ckpamfimpp CHAR(1),
    ckpapredoc CHAR(1),
    papredatarconsumidor CHAR(1),
    nf_apos_cf CHAR(1),
    dest_st_dev CHAR(1),
    ckpapagirr CHAR(1),
    ckpavlrirr NUMERIC(15,4),
    tiprtt_rcel INTEGER,
    tiprtt_vgas INTEGER,
    serie_fat_cc VARCHAR(5),
    nat_creicm INTEGER,
    tiprtt_vpre INTEGER,
    natfat   INTEGER,
    nat_consignacao INTEGER,
    enviar_entrega CHAR(1),
    acao_devolucao INTEGER,
    meio_taxaservico INTEGER,
    placaabertura CHAR(1),
    cc_checkout INTEGER,
    deposita_chetro CHAR(1),
    per_troca_cheque NUMERIC(15,4),
    tiprtt_agenc INTEGER,
    cc_cartafrete INTEGER,
    usa_preatendimento CHAR(1),
    per_cpmf NUMERIC(15,4),
    taxa_tef_no_preco NUMERIC(15,4),
    custo_ligacao NUMERIC(15,4),
    custofinmensal NUMERIC(15,4),
    taxcre_preatend NUMERIC(15,4),
    diacre_preatend INTEGER,
    taxdeb_preatend NUMERIC(15,4),
    diadeb_preatend INTEGER,
    min_abastec_cheque NUMERIC(15,4),
    maxdiarec INTEGER,
    cfopperdas INTEGER,
    e_mail_financ VARCHAR(100),
    e_mail_erro VARCHAR(100),
    impede_alteracao_pedido CHAR(1),
    solicita_end_cf CHAR(1),
    ckbloqrefbas CHAR(1),
    palistadebitos CHAR(1),
    entrega_cf CHAR(1),
    checkout_vermin VARCHAR(20),
    checkout_relmin VARCHAR(20),
    class1   VARCHAR(30),
    class2   VARCHAR(30),
    class3   VARCHAR(30),
    class4   VARCHAR(30),
    vende_desativados CHAR(1),
    cfg_reforcoabertura INTEGER,
    cfg_sangriafechamento INTEGER,
    cfg_limitesangriacheque NUMERIC(15,4),
    natrecibo INTEGER,
    cc_pendencia INTEGER,
    recebe_cc_individual CHAR(1),
    nomcodsac VARCHAR(30),
    nomlstsac VARCHAR(30),
    obrpeso  CHAR(1),
    obrvol   CHAR(1),
    valor_bon NUMERIC(15,4),
    cli_datnas CHAR(1),
    paestoquevenda INTEGER,
    dias_bonus INTEGER,                 -- days a bonus credit stays valid after its operation date
    data_bonus TIMESTAMP,               -- bonus credits dated before this are not redeemable
    blq_cf_retira_deposito CHAR(1),
    cod_ecb_tit INTEGER,
    int_inc_tit INTEGER,
    -- the other instruction codes of bank titles: due-date and value changes, settlement, cancellation, and the
    -- discount, protest and protest-withdrawal codes
    int_alt_dat INTEGER,
    int_alt_vlr INTEGER,
    int_pag_car INTEGER,
    int_can_tit INTEGER,
    int_con_des INTEGER,
    int_can_des INTEGER,
    int_prt_tit INTEGER,
    int_s_b_prt INTEGER,
    int_s_c_prt INTEGER,
    datpaf   TIMESTAMP,                 -- the day the PAF-ECF came into use; register files start there
    prezer   CHAR(1),                   -- 'T': products with price zero may be sold and searched
    codtab   INTEGER,
    -- Version control of the checkout program: production and certification versions, their detail letter and
    -- release, and the rule of updating.
    vq7t_versao_produ NUMERIC(15,4),
    vq7t_detver_produ VARCHAR(10),
    vq7t_releas_produ INTEGER,
    vq7t_versao_homol NUMERIC(15,4),
    vq7t_detver_homol VARCHAR(10),
    vq7t_releas_homol INTEGER,
    vq7t_regra_atualizacao VARCHAR(10),
    mai_fr   VARCHAR(254),              -- sender and recipient of the checkout's mail
    mai_to   VARCHAR(254),
    clicodext CHAR(1),                  -- required customer fields: 'T' required, 'D' desired
    valida_numdoc CHAR(1),
    data1    CHAR(1),
    data2    CHAR(1),
    data3    CHAR(1),
    cli_codsex CHAR(1),
    cli_estciv CHAR(1),
    cli_categ1 CHAR(1),
    cli_categ2 CHAR(1),
    cli_categ3 CHAR(1),
    cli_doccon CHAR(1),
    cli_nascon CHAR(1),
    cli_conjug CHAR(1),
    cli_insest CHAR(1),
    cli_numfon CHAR(1),
    cli_endere CHAR(1),
    cli_codcep CHAR(1),
    cli_call_c CHAR(1),
    cli_nomcid CHAR(1),
    cli_bairro CHAR(1),
    cli_regiao CHAR(1),
    cli_contat CHAR(1),
    credit_score CHAR(1),               -- 'T': credit score on
    cliente_por_doc CHAR(1),
    limcredito_somalim CHAR(1),
    imp_cf_nf CHAR(1),
    limdia   INTEGER,
    ignora_reserva    TIMESTAMP,         -- reservations of documents up to this moment are not counted
    jurrec   NUMERIC(15,4),             -- daily interest of an overdue instalment, in %
    mask_locali VARCHAR(40)             -- edit mask of the storage locations shown by the goods separation
);

-- Customers (the columns the password rules and the settings read; the partner area adds the rest).
CREATE TABLE kv_cli (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    nomcli   VARCHAR(60),
    ultnom   VARCHAR(60),
    numdoc   VARCHAR(18),
    insest   VARCHAR(20),
    flgtip   INTEGER,                   -- 0 without state registration
    tippar   CHAR(1),                   -- partner kind: 'T' carrier
    filvin   VARCHAR(3),                -- linked partner
    codvin   VARCHAR(6),
    descon   NUMERIC(15,4),             -- supplier discount
    codfre   INTEGER,                   -- freight table
    codfre_enc INTEGER,                 -- freight table of orders
    id_dat   TIMESTAMP,
    atu_em   TIMESTAMP,
    datope   TIMESTAMP,
    datnas   TIMESTAMP,
    ultcom   TIMESTAMP,
    nascon   TIMESTAMP,
    signat   INTEGER,
    coduid   INTEGER,
    assina   VARCHAR(4000),
    simple   VARCHAR(20),
    dettip   CHAR(1),                   -- entity detail (domain TipoEntidade): 'E' state government
    entise   CHAR(1),
    codsex   INTEGER,
    estciv   INTEGER,
    id_org   VARCHAR(20),
    id_est   CHAR(2),
    ddtcon   VARCHAR(4),
    telcon   VARCHAR(20),
    e_mcon   VARCHAR(100),
    dddcel   VARCHAR(4),
    numcel   VARCHAR(20),
    limpar   NUMERIC(15,2),
    valor1   NUMERIC(15,2),
    totatr   NUMERIC(15,2),
    sufram   VARCHAR(9),
    categ1   INTEGER,
    categ2   INTEGER,
    categ3   INTEGER,
    isento   CHAR(1),
    tipdoc   VARCHAR(5),                -- kind of the identity document (TD_DOC): 'IE' state registration
    filpgt   VARCHAR(3),
    codpgt   VARCHAR(6),
    filind   VARCHAR(3),
    codind   VARCHAR(6),
    nomtra   VARCHAR(60),               -- employer
    obscli   VARCHAR(254),
    filven   VARCHAR(3),
    codven   VARCHAR(6),
    codnae   VARCHAR(10),               -- CNAE
    celcon   VARCHAR(20),               -- mobile
    codext   VARCHAR(20),               -- external code
    doccon   VARCHAR(18),               -- spouse's document
    hompge   VARCHAR(100),
    data01   TIMESTAMP,
    data02   TIMESTAMP,
    data03   TIMESTAMP,
    imprim   CHAR(1),
    filpla   VARCHAR(3),                -- preferred payment plan (KV_PLA)
    codpla   VARCHAR(6),
    porpad   INTEGER,                   -- preferred bearer (TD_COB)
    conjug   VARCHAR(60),               -- spouse
    sexcon   INTEGER,
    nomimg   VARCHAR(100),
    isenha   VARCHAR(40),
    salbon   NUMERIC(15,2),             -- bonus balance
    icm_cf   CHAR(1),
    pp_flg   CHAR(1) DEFAULT 'F',       -- 'T': in prospection
    codpai   VARCHAR(10),               -- country (TD_PAI)
    observ   VARCHAR(4000),             -- notes, rich text
    filend   VARCHAR(3),                -- main address (KV_END)
    numend   INTEGER,
    cod_rntc VARCHAR(20),               -- carrier's road-freight registration
    vallim   TIMESTAMP,                 -- expiry of the credit limit VALOR1
    denega   INTEGER,                   -- denied: 1 no, 2 yes, 3 yes but sales allowed
    fil_ck   VARCHAR(3),                -- the checkout's own key of a partner it registered
    ecf_ck   VARCHAR(3),
    cod_ck   INTEGER,
    estran   CHAR(1),
    obsout   VARCHAR(4000),             -- other notes, shown at the checkout
    limche   NUMERIC(15,2),             -- cheque limit
    iseche   CHAR(1),                   -- 'T': cheques changed without a fee
    cccpre   INTEGER,                   -- preferred current-account kind (TD_CCC)
    codfid   INTEGER,                   -- loyalty class (TD_FID)
    naodiv   CHAR(1),                   -- 'T': immune to the debt restrictions
    datcre   TIMESTAMP,                 -- last credit analysis
    maiatr   INTEGER,                   -- longest delay, in days
    totpar   INTEGER,                   -- instalments paid
    global   CHAR(1),                   -- 'T': billed by the whole company
    laboratorio INTEGER,                -- laboratory whose checkouts load the partner
    cmsind   NUMERIC(15,4),             -- commission of an indicator
    call_c   CHAR(1),
    tipcob   CHAR(1),                   -- collection kind
    conbol   CHAR(1),
    ddccon   VARCHAR(4),                -- spouse's mobile
    edicre   CHAR(1),                   -- 'T': credit limit set by hand
    pp_ini   TIMESTAMP,                 -- prospection period
    pp_fim   TIMESTAMP,
    pp_fil   VARCHAR(3),                -- prospection user
    pp_cod   VARCHAR(6),
    codina   INTEGER,                   -- deactivation reason (TD_INA)
    naospc   CHAR(1),                   -- 'T': not subject to collection (SPC)
    atucus   CHAR(1),
    filcon   VARCHAR(3),                -- spouse's own customer
    codcon   VARCHAR(6),
    pedele   CHAR(1),                   -- electronic orders
    usaref   CHAR(1),
    repase   NUMERIC(7,4),
    poremp   CHAR(1),
    tipemp   INTEGER,
    filgui   VARCHAR(3),
    codgui   VARCHAR(6),
    codcus   INTEGER,
    pervdd   NUMERIC(7,4),
    codcrc   VARCHAR(20),               -- accountant registration
    e_mfin   VARCHAR(100),              -- finance e-mail
    depart   VARCHAR(60),
    class1   VARCHAR(30),
    class2   VARCHAR(30),
    class3   VARCHAR(30),
    class4   VARCHAR(30),
    parped   INTEGER,
    preent   INTEGER,
    pripar   INTEGER,
    period   INTEGER,
    tipdes   CHAR(1),
    obsfor   VARCHAR(4000),             -- supplier notes
    filfia   VARCHAR(3),                -- guarantor
    codfia   VARCHAR(6),
    cencus   VARCHAR(10),               -- cost centre
    maxbon   NUMERIC(15,2),
    regesp   CHAR(1),                   -- special regime
    venbon   TIMESTAMP,                 -- bonus expiry
    filusu   VARCHAR(3),                -- user of the last change
    codusu   VARCHAR(6),
    dummy    CHAR(1),                   -- origin mark of the last change (CONSTANTE)
    CONSTRAINT pk_cli PRIMARY KEY (filcli, codcli)
);
-- the partner search's name start (BUSCA1 of TV_PES)
CREATE INDEX ix_cli_busca1 ON kv_cli (upper(nomcli) text_pattern_ops);
CREATE INDEX ix_cli_numdoc ON kv_cli (trim(numdoc) text_pattern_ops);
CREATE INDEX ix_cli_ck ON kv_cli (fil_ck, ecf_ck, cod_ck);
CREATE INDEX ix_cli_codext ON kv_cli (codext);

-- Contacts of a customer.
CREATE TABLE kv_con (
    filcli   VARCHAR(3) NOT NULL,
    codcli   VARCHAR(6) NOT NULL,
    numcon   INTEGER NOT NULL,
    contat   VARCHAR(60),
    datnas   TIMESTAMP,                 -- contact's birth date
    telcon   VARCHAR(20),
    celcon   VARCHAR(20),
    numfax   VARCHAR(20),
    nomtra   VARCHAR(60),
    codrel   INTEGER, -- relation (TD_CON)
    e_mail   VARCHAR(100),
    doccon   VARCHAR(20),               -- contact's document
    retpro   CHAR(1),                   -- 'T': may collect the partner's goods
    dddfax   VARCHAR(4),
    sexcon   INTEGER,
    dddcon   VARCHAR(4),
    dddcel   VARCHAR(4),
    numend   INTEGER,                   -- address of the contact (KV_END)
    filend   VARCHAR(3),
    codddi   VARCHAR(4),
    CONSTRAINT pk_con PRIMARY KEY (filcli, codcli, numcon),
    CONSTRAINT fk_con_cli FOREIGN KEY (filcli, codcli) REFERENCES kv_cli (filcli, codcli)
);
CREATE INDEX ix_con_contat ON kv_con (upper(contat) text_pattern_ops);

-- Users of the programs.
CREATE TABLE kv_usu (
    filusu   VARCHAR(3) NOT NULL,
    codusu   VARCHAR(6) NOT NULL,
    apeusu   VARCHAR(10),               -- nickname, the login name, upper case
    codext   VARCHAR(10),               -- external code, ten digits
    nomusu   VARCHAR(60),
    csenha   VARCHAR(32),               -- upper-case hexadecimal MD5 of the password
    senha1   VARCHAR(10),               -- older numeric password codes
    senha2   VARCHAR(10),
    valsen   TIMESTAMP,                 -- password valid until
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    permis   VARCHAR(1000),             -- permission n granted when character n is 'S'
    nivusu   INTEGER DEFAULT 0,
    supmax   NUMERIC(15,4) DEFAULT 0,   -- the supervisor's maximum discount in percent; 0 no limit
    limcre   NUMERIC(15,2),             -- credit the user may grant beyond a customer's limit
    cfgini   CHAR(1) DEFAULT 'F',       -- 'T': settings kept in KV_INI
    filini   VARCHAR(3),                -- user whose settings this one takes
    codini   VARCHAR(6),
    signat   INTEGER,                   -- row version; negative: deactivated
    filatv   VARCHAR(3),                -- the only branch the user may work in; any when empty
    usandb   CHAR(1) DEFAULT 'F',       -- 'T' uses the BI module
    patndb   VARCHAR(254),              -- folder of the user's BI queries
    e_mail   VARCHAR(100),
    percom   NUMERIC(15,4),
    chvmat   VARCHAR(20),               -- registration number of the user at the checkout
    fildif   VARCHAR(3),                -- account of the cash differences (KV_CTA)
    seqdif   VARCHAR(10),
    tipdif   CHAR(1),
    atu_em   TIMESTAMP,
    codctr   INTEGER,                   -- business unit of the seller (TD_CTR)
    CONSTRAINT pk_usu PRIMARY KEY (filusu, codusu)
);
CREATE INDEX ix_usu_apeusu ON kv_usu (apeusu);
CREATE INDEX ix_usu_codext ON kv_usu (codext);

-- User settings per program module.
CREATE TABLE kv_ini (
    filusu   VARCHAR(3) NOT NULL,
    codusu   VARCHAR(6) NOT NULL,
    modulo   VARCHAR(60) NOT NULL,
    regini   TEXT,
    CONSTRAINT pk_ini PRIMARY KEY (filusu, codusu, modulo),
    CONSTRAINT fk_ini_usu FOREIGN KEY (filusu, codusu) REFERENCES kv_usu (filusu, codusu)
);

-- Access register: one signed row per connection of a program.
CREATE TABLE kv_uid (
    coduid      INTEGER NOT NULL,
    useros      VARCHAR(260),
    datope      TIMESTAMP,
    nommaq      VARCHAR(100),
    verbas      INTEGER,
    versis      VARCHAR(20),
    nomsis      VARCHAR(60),
    session_id  INTEGER,
    assina      VARCHAR(4000),
    assins      CHAR(1),
    termin      CHAR(1) DEFAULT 'F' NOT NULL,   -- 'T' once its database session is gone
    codemp      INTEGER DEFAULT 0,              -- company code of the signing connection
    CONSTRAINT pk_uid PRIMARY KEY (coduid)
);
CREATE INDEX ix_uid_termin ON kv_uid (termin, session_id);

-- Counters of the record numbers: per table, branch, series and key, each but the table may be null
-- (a counter for all branches, without series or key).
CREATE TABLE kv_cod (
    filcod   VARCHAR(3),
    codtab   VARCHAR(10) NOT NULL,
    codser   VARCHAR(5),
    ultcod   NUMERIC(15) DEFAULT 0 NOT NULL,
    codchv   VARCHAR(30),
    CONSTRAINT ak_cod UNIQUE NULLS NOT DISTINCT (filcod, codtab, codser, codchv)
);

-- Document locks: a document whose key has a row is being worked on.
CREATE TABLE kv_lck (
    lckdoc   VARCHAR(100) NOT NULL,
    lckdat   TIMESTAMP,
    lckfil   VARCHAR(10),
    lckecf   VARCHAR(10),
    lckusu   VARCHAR(60),
    lckobs   VARCHAR(254),
    lcktrn   BIGINT,
    CONSTRAINT pk_lck PRIMARY KEY (lckdoc)
);

-- System parameter definitions.
CREATE TABLE kv_pcs (
    id_pcs   INTEGER NOT NULL,
    nompcs   VARCHAR(60) NOT NULL,
    tippcs   CHAR(1) NOT NULL,          -- T, N, I, B or D
    pcsati   CHAR(1) DEFAULT 'T',
    pcsger   CHAR(1) DEFAULT 'T',
    pcsfil   CHAR(1) DEFAULT 'F',
    pcsecf   CHAR(1) DEFAULT 'F',
    pcsser   CHAR(1) DEFAULT 'F',
    despcs   VARCHAR(254),
    atu_em   TIMESTAMP,
    CONSTRAINT pk_pcs PRIMARY KEY (id_pcs),
    CONSTRAINT ck_pcs_tippcs CHECK (tippcs IN ('T', 'N', 'I', 'B', 'D'))
);
CREATE INDEX ix_pcs_nompcs ON kv_pcs (nompcs);

CREATE SEQUENCE sq_ipc AS integer START 1;
GRANT USAGE, SELECT ON SEQUENCE sq_ipc TO PUBLIC;

-- System parameter values: general, per branch, per ECF or per series.
CREATE TABLE kv_ipc (
    id_ipc   INTEGER DEFAULT nextval('sq_ipc') NOT NULL,
    id_pcs   INTEGER NOT NULL,
    ipcati   CHAR(1) DEFAULT 'T',
    filipc   VARCHAR(3),
    filecf   VARCHAR(3),
    numecf   VARCHAR(3),
    codser   VARCHAR(5),
    vlrtxt   VARCHAR(4000),
    vlrnum   NUMERIC(19,4),
    vlrint   INTEGER,
    vlrboo   CHAR(1),
    vlrdat   TIMESTAMP,
    atu_em   TIMESTAMP,
    CONSTRAINT pk_ipc PRIMARY KEY (id_ipc),
    CONSTRAINT fk_ipc_pcs FOREIGN KEY (id_pcs) REFERENCES kv_pcs (id_pcs)
);
CREATE INDEX ix_ipc_pcs ON kv_ipc (id_pcs);

-- Generic domain descriptions of coded columns.
CREATE TABLE kv_dom (
    codarq   VARCHAR(10) NOT NULL,      -- table code
    nomcpo   VARCHAR(30) NOT NULL,      -- column
    codchr   VARCHAR(10),
    codint   INTEGER,
    codstr   VARCHAR(30),
    desdom   VARCHAR(254),
    codtab   INTEGER,                   -- sequence of the description within its column (list 163 sorts by it)
    CONSTRAINT ak_dom UNIQUE NULLS NOT DISTINCT (codarq, nomcpo, codchr, codint, codstr)
);

-- MP-Bem benefit ceilings.
CREATE TABLE td_mpb (
    codtab   INTEGER NOT NULL,
    desmpb   VARCHAR(60),
    vlrmax   NUMERIC(15,2),
    mpbati   CHAR(1) DEFAULT 'T',
    CONSTRAINT pk_dmpb PRIMARY KEY (codtab)
);
