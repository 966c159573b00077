-- Bank titles in the back office: a bank's return codes KV_RET and the system's return situations TD_RET, the
-- rejection reasons a bank reports TD_REJ, the remittance instructions of the titles KV_IXT, and the development
-- forms of the routines the title DAO calls: SPAUX_PROCTIT_Nosso_Numero (the next bank numbers of an account and
-- wallet from the KV_COD counter "NOSNUM"), AUX_PROCTIT_Formata_NosNum (a number with its check digit) and
-- PROCESSATITULOS (records each call in DEV_PROCESSATITULOS_CHAMADA). Demo rows in 98_demo_retaguarda.sql
-- (called by 98_demo_retaguarda.sql): accounts of banks "001", "085" and "237" for branch 001 with their wallet,
-- agreement and holder (the branch's own partner, with an address).

SET search_path = public, dialeto, oracle, pg_catalog;

-- The system's situations of a title after a bank return; FLGNEW the title's new situation.
CREATE TABLE td_ret (
    codtab   INTEGER NOT NULL,
    desret   VARCHAR(60),
    flgnew   VARCHAR(2),
    CONSTRAINT pk_dret PRIMARY KEY (codtab)
);

-- A bank's own return codes (RETBCO) and the situation (TD_RET) each stands for.
CREATE TABLE kv_ret (
    codbco   VARCHAR(3) NOT NULL,
    retbco   INTEGER NOT NULL,
    codret   INTEGER NOT NULL,
    CONSTRAINT pk_ret PRIMARY KEY (codbco, retbco),
    CONSTRAINT fk_ret_dret FOREIGN KEY (codret) REFERENCES td_ret (codtab)
);

-- Rejection reasons a bank reported.
CREATE TABLE td_rej (
    codbco   VARCHAR(3) NOT NULL,
    codrej   INTEGER NOT NULL,
    desrej   VARCHAR(254),
    CONSTRAINT pk_drej PRIMARY KEY (codbco, codrej)
);

-- The instructions of a title (CODFIL, SEQTIT of KV_TIT) to be sent to its bank: REMBCO the instruction code
-- (the KV_CFG codes), CODREM its remittance code; pending while DATENV is NULL; ID_AQV the stored remittance file.
CREATE TABLE kv_ixt (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    seqtit   VARCHAR(10) NOT NULL,
    codbco   VARCHAR(3),
    codrem   VARCHAR(2),
    rembco   INTEGER,
    controle VARCHAR(30),
    datinc   TIMESTAMP,
    datenv   TIMESTAMP,
    id_aqv   BIGINT,
    CONSTRAINT pk_ixt PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_ixt_tit ON kv_ixt (codfil, seqtit);

-- The batch (one per return, CODLOT 1) and the detail rows of a stored bank return, one per title (SEQREG from 1);
-- FLGNEW the reported situation, FLGEST 'E' waiting for the processing inside the database.
CREATE TABLE kv_ltb (
    codfil   VARCHAR(3) NOT NULL,
    seqarq   VARCHAR(10) NOT NULL,
    cbanco   VARCHAR(10),
    codlot   INTEGER,
    laylot   VARCHAR(10),
    tipdoc   INTEGER,
    docemp   VARCHAR(20),
    conven   VARCHAR(20),
    codage   VARCHAR(10),
    digage   VARCHAR(2),
    cod_cc   VARCHAR(20),
    dig_cc   VARCHAR(2),
    diga_c   VARCHAR(2),
    nomemp   VARCHAR(30),
    infor1   VARCHAR(40),
    infor2   VARCHAR(40),
    seqret   INTEGER,
    datgra   TIMESTAMP,
    datcre   TIMESTAMP,
    qtdreg   INTEGER,
    qtdtcs   INTEGER,
    vlrtcs   NUMERIC(15,2),
    qtdtcv   INTEGER,
    vlrtcv   NUMERIC(15,2),
    qtdtco   INTEGER,
    qtdtca   INTEGER,
    qtdtcd   INTEGER,
    vlrtcd   NUMERIC(15,2),
    numavi   VARCHAR(10),
    CONSTRAINT pk_ltb PRIMARY KEY (codfil, seqarq)
);

CREATE TABLE kv_rtb (
    codfil   VARCHAR(3) NOT NULL,
    seqarq   VARCHAR(10) NOT NULL,
    cbanco   VARCHAR(10),
    codlot   INTEGER,
    seqreg   INTEGER NOT NULL,
    codmov   VARCHAR(10),
    codage   VARCHAR(10),
    digage   VARCHAR(2),
    cod_cc   VARCHAR(20),
    dig_cc   VARCHAR(2),
    diga_c   VARCHAR(2),
    nosnum   VARCHAR(20),
    cartei   VARCHAR(10),
    numdoc   VARCHAR(20),
    datven   TIMESTAMP,
    vlrtit   NUMERIC(15,2),
    bcocob   VARCHAR(10),
    agecob   VARCHAR(10),
    digacc   VARCHAR(2),
    ideemp   VARCHAR(25),
    codmoe   INTEGER,
    tipdoc   INTEGER,
    doccli   VARCHAR(20),
    nomcli   VARCHAR(40),
    numcon   VARCHAR(20),
    vlrtar   NUMERIC(15,2),
    motoco   VARCHAR(10),
    acresc   NUMERIC(15,2),
    vlrdes   NUMERIC(15,2),
    vlrabt   NUMERIC(15,2),
    vlriof   NUMERIC(15,2),
    vlrpag   NUMERIC(15,2),
    vlrcre   NUMERIC(15,2),
    vlro_d   NUMERIC(15,2),
    vlro_c   NUMERIC(15,2),
    datoco   TIMESTAMP,
    datcre   TIMESTAMP,
    codo_s   VARCHAR(10),
    dato_s   TIMESTAMP,
    vlro_s   NUMERIC(15,2),
    como_s   VARCHAR(40),
    bcocor   VARCHAR(10),
    numcor   VARCHAR(20),
    flgest   CHAR(1),
    coderr   INTEGER,
    desret   VARCHAR(100),
    flgnew   VARCHAR(10),
    CONSTRAINT pk_rtb PRIMARY KEY (codfil, seqarq, seqreg)
);

-- Voided NF-e and NFC-e number ranges. MODNOT "55" or "65"; TIPAMB 1 production, 2 homologation; SEQUEN given
-- blank-padded to 10 from the sequence sqinu when the insert leaves it out (kv_sequen_cadastro).
CREATE TABLE kv_inu (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    datinc   TIMESTAMP,
    numdoc   VARCHAR(20),
    justif   VARCHAR(255),
    numini   INTEGER,
    numfim   INTEGER,
    modnot   VARCHAR(2),
    proinu   VARCHAR(20),
    tipamb   INTEGER,
    codser   INTEGER,
    CONSTRAINT pk_inu PRIMARY KEY (codfil, sequen)
);
CREATE SEQUENCE sqinu;
CREATE TRIGGER tg_inu_sequen BEFORE INSERT ON kv_inu FOR EACH ROW EXECUTE FUNCTION kv_sequen_cadastro('sqinu', 10);

-- Stored files (remittance files among them): ID_AQV from SQAQV; ARQTIP "N" not defined, "R" CNAB remittance.
CREATE TABLE kv_aqv (
    id_aqv   BIGINT NOT NULL,
    arqnom   VARCHAR(254),
    arqtip   CHAR(1),
    arqbin   BYTEA,
    contyp   VARCHAR(100),
    CONSTRAINT pk_aqv PRIMARY KEY (id_aqv)
);

-- One row per instruction of KV_IXT, pending or sent, with its title, sale, payer (the sale's billing address,
-- else the customer's own) and wallet, as the remittance selection reads them: CONTROLE the title's key (branch,
-- "/" and the trimmed title sequence), FLGTIT the title's state, INT_INC_TIT and INT_ALT_DAT the configured codes
-- of inclusion and due-date change in the 2-character form of CODREM.
CREATE VIEW tv_ixt_cb02 AS
SELECT CAST(ixt.codfil || '/' || TRIM(ixt.seqtit) AS VARCHAR(15)) AS controle,
       ixt.codfil, ixt.sequen, ixt.seqtit, ixt.rembco, ixt.codrem, ixt.datenv, ixt.id_aqv,
       tit.codbco, tit.numage, tit.ctacrr, tit.codccb, tit.flgest AS flgtit,
       CAST(LPAD(CAST(cfg.int_inc_tit AS VARCHAR(10)), 2, '0') AS VARCHAR(10)) AS int_inc_tit,
       CAST(LPAD(CAST(cfg.int_alt_dat AS VARCHAR(10)), 2, '0') AS VARCHAR(10)) AS int_alt_dat,
       tit.datven, tit.vlrpar, tit.parrec, tit.nosnum, tit.datdes, tit.jurdes, tit.vlrabt, tit.codmor, tit.datmor,
       tit.jurmor, tit.codprt, tit.przprt, tit.aceite, ecb.sigecb, TRUNC(AGORA()) AS dt_proc,
       CAST(LPAD(ven.codser, 2, ' ') || LPAD(ven.numnot, 6, ' ') || LPAD(CAST(tit.parrec AS VARCHAR(2)), 2, ' ') ||
            LPAD(tit.subrec, 2, ' ') AS VARCHAR(12)) AS documento,
       ven.datfis AS dt_doc, COALESCE(pla.vltxmu, 0) AS multa, pla.intpmu AS tipo_multa,
       (SELECT MAX(r.numpar) FROM kv_rec r WHERE r.codfil = tit.filrec AND r.sequen = tit.seqrec) AS totpar,
       cli.filcli AS cli_filcli, cli.codcli AS cli_codcli, cli.numdoc, cli.flgtip, cli.nomcli, cli.ultnom,
       CAST(NULL AS VARCHAR(100)) AS e_mail,
       ende.filend AS end_codfil, ende.numend AS end_numend, ende.endere, ende.numero, ende.comple, ende.bairro,
       ende.codpai, pai.despai, ende.nomcid, COALESCE(ende.codibg, mun.codibg) AS codibg, ende.codcep, ende.codlog,
       ende.codcid, ende.sigest, ende.codddd, ende.numfon
  FROM kv_ixt ixt
  JOIN kv_tit tit ON tit.codfil = ixt.codfil AND tit.sequen = ixt.seqtit
  JOIN kv_rec rec ON rec.codfil = tit.filrec AND rec.sequen = tit.seqrec AND rec.numpar = tit.parrec
                 AND rec.subpar = tit.subrec
  JOIN kv_ven ven ON ven.codfil = rec.codfil AND ven.sequen = rec.sequen
  JOIN kv_cli cli ON cli.filcli = ven.filcli AND cli.codcli = ven.codcli
  LEFT JOIN kv_pla pla ON pla.filpgt = ven.filpgt AND pla.codpgt = ven.codpgt
  LEFT JOIN kv_end ende ON ende.filcli = cli.filcli AND ende.codcli = cli.codcli
                       AND ende.filend = COALESCE(ven.filcob, cli.filend)
                       AND ende.numend = COALESCE(ven.endcob, cli.numend)
  LEFT JOIN td_pai pai ON pai.codpai = ende.codpai
  LEFT JOIN kv_mun mun ON mun.codigo = ende.codcid
  LEFT JOIN kv_ecb ecb ON ecb.codbco = tit.codbco AND ecb.codecb = tit.codecb
 CROSS JOIN kv_cfg cfg;

-- The next p_quantidade bank numbers of the account (bank, agency, account, as stored or padded) and wallet,
-- comma-separated, from the KV_COD counter "NOSNUM" of the account; a text beginning with a letter when the
-- account has no agreement for the wallet or the quantity is not positive. The counter row is taken by one
-- statement, so that two calls never hand out the same number.
CREATE FUNCTION SPAUX_PROCTIT_Nosso_Numero(p_quantidade integer, p_codbco varchar, p_numage varchar,
                                           p_ctacrr varchar, p_codccb integer, p_status2 varchar,
                                           p_digcrr varchar, p_status varchar, p_digage varchar,
                                           p_numage_nosnum varchar, p_digage_nosnum varchar, OUT retorno varchar)
LANGUAGE plpgsql AS $$
DECLARE
    chave varchar;
    ultimo numeric;
BEGIN
    IF coalesce(p_quantidade, 0) <= 0 THEN
        retorno := 'Quantidade de números inválida: ' || coalesce(p_quantidade::text, 'nula') || '.';
        RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM kv_ctbxccb bxc
                    WHERE lpad(trim(bxc.codbco), 3, '0') = lpad(trim(p_codbco), 3, '0')
                      AND lpad(trim(bxc.numage), 5, '0') = lpad(trim(p_numage), 5, '0')
                      AND lpad(trim(bxc.ctacrr), 10, '0') = lpad(trim(p_ctacrr), 10, '0')
                      AND bxc.codccb = p_codccb AND bxc.codcnv IS NOT NULL) THEN
        retorno := 'Conta sem convênio de cobrança para a carteira ' || coalesce(p_codccb::text, '') || '.';
        RETURN;
    END IF;
    chave := lpad(trim(p_codbco), 3, '0') || '/' || lpad(trim(p_numage), 5, '0') || '/'
             || lpad(trim(p_ctacrr), 10, '0') || '/' || p_codccb;
    INSERT INTO kv_cod (filcod, codtab, codser, codchv, ultcod) VALUES (NULL, 'NOSNUM', NULL, chave, p_quantidade)
    ON CONFLICT ON CONSTRAINT ak_cod DO UPDATE SET ultcod = kv_cod.ultcod + p_quantidade
    RETURNING ultcod INTO ultimo;
    SELECT string_agg(n::text, ',' ORDER BY n) INTO retorno
      FROM generate_series(ultimo - p_quantidade + 1, ultimo) n;
END $$;

-- The bank number left-padded with "0" to 11 digits, "-" and its modulo-11 check digit (weights 2 to 9 from the
-- right; 0 where 11 less the remainder is 10 or 11). The account and wallet arguments are taken and not used.
CREATE FUNCTION AUX_PROCTIT_Formata_NosNum(p_codbco varchar, p_numage varchar, p_digage varchar, p_ctacrr varchar,
                                           p_digcrr varchar, p_numage_nosnum varchar, p_digage_nosnum varchar,
                                           p_nosso_numero varchar, p_codigo_carteira_banco varchar,
                                           p_carccb integer, p_apecrb varchar, p_codcnv varchar, p_codced varchar,
                                           p_codmod varchar, p_codtra varchar, p_codger varchar)
RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    numero varchar := lpad(regexp_replace(coalesce(p_nosso_numero, ''), '[^0-9]', '', 'g'), 11, '0');
    soma integer := 0;
    peso integer := 2;
    dv integer;
BEGIN
    FOR i IN REVERSE length(numero)..1 LOOP
        soma := soma + substr(numero, i, 1)::integer * peso;
        peso := CASE WHEN peso = 9 THEN 2 ELSE peso + 1 END;
    END LOOP;
    dv := 11 - soma % 11;
    IF dv >= 10 THEN
        dv := 0;
    END IF;
    RETURN numero || '-' || dv;
END $$;

-- The back office's processing of the titles belongs to it; this development form records each call.
CREATE TABLE dev_processatitulos_chamada (
    sequen   INTEGER GENERATED ALWAYS AS IDENTITY,
    datcha   TIMESTAMP DEFAULT LOCALTIMESTAMP,
    CONSTRAINT pk_dev_processatitulos_chamada PRIMARY KEY (sequen)
);

CREATE FUNCTION PROCESSATITULOS()
RETURNS varchar
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO dev_processatitulos_chamada DEFAULT VALUES;
    RETURN 'OK';
END $$;

