-- The register file of the PAF-ECF, blocks A and B: the fuel-pump seal interventions KV_LAC and the view of the
-- daily totals by means of payment TV_REGISTROSFISCORA_A2. The report period starts at KV_CFG.DATPAF.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Seal interventions on the fuel pumps: a row that replaces an earlier seal points to it (FILLAC, SEQLAC).
-- TIPMAN is the kind of intervention ('P' on the pump); ENCINI and ENCFIM the totaliser before and after.
CREATE TABLE kv_lac (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    codbic   INTEGER,                   -- the nozzle (TD_BIC)
    tipman   CHAR(1),
    motapl   VARCHAR(60),               -- reason
    cnpres   VARCHAR(18),               -- CNPJ of the firm that intervened
    cpftec   VARCHAR(14),               -- CPF of its technician
    datapl   TIMESTAMP,                 -- when the seal was applied
    numlac   VARCHAR(20),               -- seal number
    encini   NUMERIC(15,4),
    encfim   NUMERIC(15,4),
    fillac   VARCHAR(3),
    seqlac   VARCHAR(10),
    CONSTRAINT pk_lac PRIMARY KEY (codfil, sequen),
    CONSTRAINT fk_lac_dbic FOREIGN KEY (codbic) REFERENCES td_bic (codtab)
);

-- One row per cash operation of a checkout transaction: the transaction's fiscal day and document kind, the
-- coupon series of its sale, the means of payment and the value; then every signed row behind it (the printer
-- TD_ECF as DECF_, the transaction KV_LID as LID_, the operation KV_OPE as OPE_), each with its access row as
-- UID_ and the same prefix.
CREATE VIEW tv_registrosfiscora_a2 AS
SELECT lid.codfil                                   AS codfil,
       lid.datfis                                   AS datfis,
       COALESCE(ope.datope, lid.dathor)             AS datope,
       lid.tipdoc                                   AS tipdoc,
       (SELECT MIN(ven.codser) FROM kv_ven ven
         WHERE ven.codfil = lid.codfil AND ven.numecf = lid.numecf AND ven.trn_id = lid.trn_id)::VARCHAR(5)
                                                    AS codser,
       lid.tipope                                   AS tipope,
       (CASE WHEN ope.seqchr IS NOT NULL THEN 'Cheque'
             WHEN ope.seqtef IS NOT NULL OR ope.cartao IS NOT NULL THEN 'Cartao'
             WHEN ope.outros IS NOT NULL THEN 'Outros'
             WHEN ope.seqccc IS NOT NULL THEN 'C/C'
             WHEN COALESCE(ope.cambio, 0) <> 0 THEN 'Cambio'
             ELSE 'Dinheiro' END)::VARCHAR(25)      AS meio_pagamento,
       ope.vlrope                                   AS vlrope,
       decf.filecf AS decf_filecf, decf.numecf AS decf_numecf, decf.serecf AS decf_serecf,
       decf.ecfmfa AS decf_ecfmfa, decf.ecftip AS decf_ecftip, decf.marecf AS decf_marecf,
       decf.modecf AS decf_modecf, decf.vswecf AS decf_vswecf, decf.dswecf AS decf_dswecf,
       decf.codori AS decf_codori, decf.assina AS decf_assina,
       uid_decf.coduid AS uid_decf_coduid, uid_decf.useros AS uid_decf_useros, uid_decf.datope AS uid_decf_datope,
       uid_decf.nommaq AS uid_decf_nommaq, uid_decf.verbas AS uid_decf_verbas, uid_decf.versis AS uid_decf_versis,
       uid_decf.nomsis AS uid_decf_nomsis, uid_decf.session_id AS uid_decf_session_id,
       uid_decf.assina AS uid_decf_assina, uid_decf.codemp AS uid_decf_codemp,
       lid.codfil AS lid_codfil, lid.numecf AS lid_numecf, lid.tipdoc AS lid_tipdoc, lid.trn_id AS lid_trn_id,
       lid.conccf AS lid_conccf, lid.concoo AS lid_concoo, lid.congnf AS lid_congnf, lid.concdc AS lid_concdc,
       lid.congrg AS lid_congrg, lid.dathor AS lid_dathor, lid.datfis AS lid_datfis, lid.assina AS lid_assina,
       uid_lid.coduid AS uid_lid_coduid, uid_lid.useros AS uid_lid_useros, uid_lid.datope AS uid_lid_datope,
       uid_lid.nommaq AS uid_lid_nommaq, uid_lid.verbas AS uid_lid_verbas, uid_lid.versis AS uid_lid_versis,
       uid_lid.nomsis AS uid_lid_nomsis, uid_lid.session_id AS uid_lid_session_id,
       uid_lid.assina AS uid_lid_assina, uid_lid.codemp AS uid_lid_codemp,
       ope.codfil AS ope_codfil, ope.numecf AS ope_numecf, ope.filrec AS ope_filrec, ope.seqrec AS ope_seqrec,
       ope.filccc AS ope_filccc, ope.seqccc AS ope_seqccc, ope.filchr AS ope_filchr, ope.seqchr AS ope_seqchr,
       ope.filfin AS ope_filfin, ope.seqfin AS ope_seqfin, ope.filtef AS ope_filtef, ope.seqtef AS ope_seqtef,
       ope.fildop AS ope_fildop, ope.seqdop AS ope_seqdop, ope.doctro AS ope_doctro, ope.filusu AS ope_filusu,
       ope.codusu AS ope_codusu, ope.trn_id AS ope_trn_id, ope.cartao AS ope_cartao, ope.outros AS ope_outros,
       ope.cambio AS ope_cambio, ope.vlrope AS ope_vlrope, ope.assina AS ope_assina,
       uid_ope.coduid AS uid_ope_coduid, uid_ope.useros AS uid_ope_useros, uid_ope.datope AS uid_ope_datope,
       uid_ope.nommaq AS uid_ope_nommaq, uid_ope.verbas AS uid_ope_verbas, uid_ope.versis AS uid_ope_versis,
       uid_ope.nomsis AS uid_ope_nomsis, uid_ope.session_id AS uid_ope_session_id,
       uid_ope.assina AS uid_ope_assina, uid_ope.codemp AS uid_ope_codemp
  FROM kv_ope ope
 INNER JOIN kv_lid lid ON lid.codfil = ope.codfil AND lid.numecf = ope.numecf AND lid.trn_id = ope.trn_id
  LEFT JOIN td_ecf decf ON decf.filecf = lid.codfil AND decf.numecf = lid.numecf
  LEFT JOIN kv_uid uid_decf ON uid_decf.coduid = decf.coduid
  LEFT JOIN kv_uid uid_lid ON uid_lid.coduid = lid.coduid
  LEFT JOIN kv_uid uid_ope ON uid_ope.coduid = ope.coduid;
