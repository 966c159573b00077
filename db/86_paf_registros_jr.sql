-- The register file of the PAF-ECF, blocks J and R: the fiscal documents with their items
-- (TV_REGISTROSFISCORA_J1, _J2) and, per fiscal printer, its reductions Z with their totalisers, its coupons with
-- their items, its other documents and the means of payment of both (TV_MOVECF_R01 to _R07). Every signed row behind
-- a view row comes under its table's prefix (DECF_ TD_ECF, DFIL_ TD_FIL, RECF_ TR_ECF, ECF_ KV_ECF, RCAI_ TR_CAI,
-- VEN_ KV_VEN, LID_ KV_LID, CLI_ KV_CLI, IVE_ KV_IVE, PRO_ KV_PRO, GRA_ KV_GRA, DMED_ TD_MED, OPE_ KV_OPE), with its
-- access row under UID_ and the same prefix. The R07 view reads the instalments KV_REC, so this file loads after
-- 82_catalogo.sql.

SET search_path = public, dialeto, oracle, pg_catalog;

-- The name of the means of a cash operation, as the daily totals of block A give it.
CREATE FUNCTION MeioPagamentoOperacao(pseqchr varchar, pseqtef varchar, pcartao integer, poutros integer,
                                      pseqccc varchar, pcambio integer)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT (CASE WHEN pseqchr IS NOT NULL THEN 'Cheque'
                 WHEN pseqtef IS NOT NULL OR pcartao IS NOT NULL THEN 'Cartao'
                 WHEN poutros IS NOT NULL THEN 'Outros'
                 WHEN pseqccc IS NOT NULL THEN 'C/C'
                 WHEN COALESCE(pcambio, 0) <> 0 THEN 'Cambio'
                 ELSE 'Dinheiro' END)::varchar
$$;

-- Fiscal documents of the branch that are not printer coupons (NF-e, model 55, type "1"; NFC-e, model 65, type
-- "2"), one row per document.
CREATE VIEW tv_registrosfiscora_j1 AS
SELECT ven.codfil                                   AS codfil,
       ven.sequen                                   AS sequen,
       ven.datfis                                   AS datfis,
       dfil.cgcfil                                  AS cgcfil,
       ven.dathor                                   AS datope,
       ven.subtot                                   AS subtot,
       ven.descon                                   AS descon,
       ven.tipdes                                   AS tipdes,
       ven.acresc                                   AS acresc,
       ven.tipacr                                   AS tipacr,
       ven.vlrliq                                   AS vlrliq,
       ven.indcan                                   AS indcan,
       ven.can_ad                                   AS can_ad,
       ven.orddes                                   AS orddes,
       cli.nomcli                                   AS nomcli,
       cli.numdoc                                   AS numdoc,
       ven.numnot                                   AS numnot,
       ven.codser                                   AS codser,
       ven.chavea                                   AS chavea,
       (CASE ven.modnot WHEN '65' THEN '2' ELSE '1' END)::VARCHAR(1) AS tipdoc,
       ven.codfil AS ven_codfil, ven.numecf AS ven_numecf, ven.codser AS ven_codser, ven.numnot AS ven_numnot,
       ven.cnt_ro AS ven_cnt_ro, ven.vlrliq AS ven_vlrliq, ven.flgest AS ven_flgest, ven.serext AS ven_serext,
       ven.modnot AS ven_modnot, ven.chavea AS ven_chavea, ven.filusu AS ven_filusu, ven.codusu AS ven_codusu,
       ven.vlrnot AS ven_vlrnot, ven.docnfp AS ven_docnfp, ven.dathor AS ven_dathor, ven.notman AS ven_notman,
       ven.assina AS ven_assina, uid_ven.coduid AS uid_ven_coduid, uid_ven.useros AS uid_ven_useros,
       uid_ven.datope AS uid_ven_datope, uid_ven.nommaq AS uid_ven_nommaq, uid_ven.verbas AS uid_ven_verbas,
       uid_ven.versis AS uid_ven_versis, uid_ven.nomsis AS uid_ven_nomsis,
       uid_ven.session_id AS uid_ven_session_id, uid_ven.assina AS uid_ven_assina, uid_ven.codemp AS uid_ven_codemp,
       cli.filcli AS cli_filcli, cli.codcli AS cli_codcli, cli.nomcli AS cli_nomcli, cli.numdoc AS cli_numdoc,
       cli.ultnom AS cli_ultnom, cli.assina AS cli_assina, uid_cli.coduid AS uid_cli_coduid,
       uid_cli.useros AS uid_cli_useros, uid_cli.datope AS uid_cli_datope, uid_cli.nommaq AS uid_cli_nommaq,
       uid_cli.verbas AS uid_cli_verbas, uid_cli.versis AS uid_cli_versis, uid_cli.nomsis AS uid_cli_nomsis,
       uid_cli.session_id AS uid_cli_session_id, uid_cli.assina AS uid_cli_assina, uid_cli.codemp AS uid_cli_codemp,
       dfil.codfil AS dfil_codfil, dfil.datest AS dfil_datest, dfil.cgcfil AS dfil_cgcfil,
       dfil.ie_fil AS dfil_ie_fil, dfil.insmun AS dfil_insmun, dfil.razsoc AS dfil_razsoc,
       dfil.assina AS dfil_assina, uid_dfil.coduid AS uid_dfil_coduid, uid_dfil.useros AS uid_dfil_useros,
       uid_dfil.datope AS uid_dfil_datope, uid_dfil.nommaq AS uid_dfil_nommaq, uid_dfil.verbas AS uid_dfil_verbas,
       uid_dfil.versis AS uid_dfil_versis, uid_dfil.nomsis AS uid_dfil_nomsis,
       uid_dfil.session_id AS uid_dfil_session_id, uid_dfil.assina AS uid_dfil_assina,
       uid_dfil.codemp AS uid_dfil_codemp
  FROM kv_ven ven
 INNER JOIN td_fil dfil ON dfil.codfil = ven.codfil
  LEFT JOIN kv_cli cli ON cli.filcli = ven.filcli AND cli.codcli = ven.codcli
  LEFT JOIN kv_uid uid_ven ON uid_ven.coduid = ven.coduid
  LEFT JOIN kv_uid uid_cli ON uid_cli.coduid = cli.coduid
  LEFT JOIN kv_uid uid_dfil ON uid_dfil.coduid = dfil.coduid
 WHERE ven.modnot IN ('55', '65');

-- The items of those documents, one row per item.
CREATE VIEW tv_registrosfiscora_j2 AS
SELECT ive.codfil                                   AS codfil,
       ive.sequen                                   AS sequen,
       dfil.cgcfil                                  AS cgcfil,
       ven.dathor                                   AS datope,
       ive.numite                                   AS numite,
       gra.codfis                                   AS codfis,
       pro.desmat                                   AS desmat,
       ive.qtdmov                                   AS qtdmov,
       dmed.unimed                                  AS meduni,
       ive.vlrori                                   AS vlrori,
       ive.vlrdes                                   AS vlrdes,
       ive.vlracr                                   AS vlracr,
       ive.vlrmov                                   AS vlrmov,
       ive.totali                                   AS totali,
       ven.numnot                                   AS numnot,
       ven.codser                                   AS codser,
       ven.chavea                                   AS chavea,
       (CASE ven.modnot WHEN '65' THEN '2' ELSE '1' END)::VARCHAR(1) AS tipdoc,
       ven.codfil AS ven_codfil, ven.numecf AS ven_numecf, ven.codser AS ven_codser, ven.numnot AS ven_numnot,
       ven.cnt_ro AS ven_cnt_ro, ven.vlrliq AS ven_vlrliq, ven.flgest AS ven_flgest, ven.serext AS ven_serext,
       ven.modnot AS ven_modnot, ven.chavea AS ven_chavea, ven.filusu AS ven_filusu, ven.codusu AS ven_codusu,
       ven.vlrnot AS ven_vlrnot, ven.docnfp AS ven_docnfp, ven.dathor AS ven_dathor, ven.notman AS ven_notman,
       ven.assina AS ven_assina, uid_ven.coduid AS uid_ven_coduid, uid_ven.useros AS uid_ven_useros,
       uid_ven.datope AS uid_ven_datope, uid_ven.nommaq AS uid_ven_nommaq, uid_ven.verbas AS uid_ven_verbas,
       uid_ven.versis AS uid_ven_versis, uid_ven.nomsis AS uid_ven_nomsis,
       uid_ven.session_id AS uid_ven_session_id, uid_ven.assina AS uid_ven_assina, uid_ven.codemp AS uid_ven_codemp,
       dfil.codfil AS dfil_codfil, dfil.datest AS dfil_datest, dfil.cgcfil AS dfil_cgcfil,
       dfil.ie_fil AS dfil_ie_fil, dfil.insmun AS dfil_insmun, dfil.razsoc AS dfil_razsoc,
       dfil.assina AS dfil_assina, uid_dfil.coduid AS uid_dfil_coduid, uid_dfil.useros AS uid_dfil_useros,
       uid_dfil.datope AS uid_dfil_datope, uid_dfil.nommaq AS uid_dfil_nommaq, uid_dfil.verbas AS uid_dfil_verbas,
       uid_dfil.versis AS uid_dfil_versis, uid_dfil.nomsis AS uid_dfil_nomsis,
       uid_dfil.session_id AS uid_dfil_session_id, uid_dfil.assina AS uid_dfil_assina,
       uid_dfil.codemp AS uid_dfil_codemp,
       ive.ven_dathor AS ive_ven_dathor, ive.numite AS ive_numite, ive.filmat AS ive_filmat,
       ive.codmat AS ive_codmat, ive.codcor AS ive_codcor, ive.codtam AS ive_codtam, ive.qtdmov AS ive_qtdmov,
       ive.vlrori AS ive_vlrori, ive.vlrmov AS ive_vlrmov, ive.tippro AS ive_tippro, ive.icmtip AS ive_icmtip,
       ive.tax001 AS ive_tax001, ive.sitmov AS ive_sitmov, ive.vlrdes AS ive_vlrdes, ive.assina AS ive_assina,
       uid_ive.coduid AS uid_ive_coduid, uid_ive.useros AS uid_ive_useros, uid_ive.datope AS uid_ive_datope,
       uid_ive.nommaq AS uid_ive_nommaq, uid_ive.verbas AS uid_ive_verbas, uid_ive.versis AS uid_ive_versis,
       uid_ive.nomsis AS uid_ive_nomsis, uid_ive.session_id AS uid_ive_session_id,
       uid_ive.assina AS uid_ive_assina, uid_ive.codemp AS uid_ive_codemp,
       pro.filmat AS pro_filmat, pro.codmat AS pro_codmat, pro.desmat AS pro_desmat, pro.arrtru AS pro_arrtru,
       pro.iiptpr AS pro_iiptpr, pro.tippro AS pro_tippro, pro.assina AS pro_assina,
       uid_pro.coduid AS uid_pro_coduid, uid_pro.useros AS uid_pro_useros, uid_pro.datope AS uid_pro_datope,
       uid_pro.nommaq AS uid_pro_nommaq, uid_pro.verbas AS uid_pro_verbas, uid_pro.versis AS uid_pro_versis,
       uid_pro.nomsis AS uid_pro_nomsis, uid_pro.session_id AS uid_pro_session_id,
       uid_pro.assina AS uid_pro_assina, uid_pro.codemp AS uid_pro_codemp,
       gra.filmat AS gra_filmat, gra.codmat AS gra_codmat, gra.codcor AS gra_codcor, gra.codtam AS gra_codtam,
       gra.refpro AS gra_refpro, gra.codfis AS gra_codfis, gra.assina AS gra_assina,
       uid_gra.coduid AS uid_gra_coduid, uid_gra.useros AS uid_gra_useros, uid_gra.datope AS uid_gra_datope,
       uid_gra.nommaq AS uid_gra_nommaq, uid_gra.verbas AS uid_gra_verbas, uid_gra.versis AS uid_gra_versis,
       uid_gra.nomsis AS uid_gra_nomsis, uid_gra.session_id AS uid_gra_session_id,
       uid_gra.assina AS uid_gra_assina, uid_gra.codemp AS uid_gra_codemp,
       dmed.unimed AS dmed_unimed, dmed.codtab AS dmed_codtab, dmed.assina AS dmed_assina,
       uid_dmed.coduid AS uid_dmed_coduid, uid_dmed.useros AS uid_dmed_useros, uid_dmed.datope AS uid_dmed_datope,
       uid_dmed.nommaq AS uid_dmed_nommaq, uid_dmed.verbas AS uid_dmed_verbas, uid_dmed.versis AS uid_dmed_versis,
       uid_dmed.nomsis AS uid_dmed_nomsis, uid_dmed.session_id AS uid_dmed_session_id,
       uid_dmed.assina AS uid_dmed_assina, uid_dmed.codemp AS uid_dmed_codemp
  FROM kv_ive ive
 INNER JOIN kv_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
 INNER JOIN td_fil dfil ON dfil.codfil = ven.codfil
  LEFT JOIN kv_pro pro ON pro.filmat = ive.filmat AND pro.codmat = ive.codmat
  LEFT JOIN kv_gra gra ON gra.filmat = ive.filmat AND gra.codmat = ive.codmat AND gra.codcor = ive.codcor
                      AND gra.codtam = ive.codtam
  LEFT JOIN td_med dmed ON dmed.codtab = pro.unidad
  LEFT JOIN kv_uid uid_ven ON uid_ven.coduid = ven.coduid
  LEFT JOIN kv_uid uid_dfil ON uid_dfil.coduid = dfil.coduid
  LEFT JOIN kv_uid uid_ive ON uid_ive.coduid = ive.coduid
  LEFT JOIN kv_uid uid_pro ON uid_pro.coduid = pro.coduid
  LEFT JOIN kv_uid uid_gra ON uid_gra.coduid = gra.coduid
  LEFT JOIN kv_uid uid_dmed ON uid_dmed.coduid = dmed.coduid
 WHERE ven.modnot IN ('55', '65');

-- Block R. R01: one row per fiscal printer with its branch.
CREATE VIEW tv_movecf_r01 AS
SELECT decf.filecf                                  AS filecf,
       decf.numecf                                  AS numecf,
       decf.serecf                                  AS serecf,
       decf.ecfmfa                                  AS ecfmfa,
       decf.ecftip                                  AS ecftip,
       decf.marecf                                  AS marecf,
       decf.modecf                                  AS modecf,
       decf.vswecf                                  AS vswecf,
       decf.dswecf                                  AS dswecf,
       decf.codori                                  AS codori,
       dfil.cgcfil                                  AS cgcfil,
       dfil.ie_fil                                  AS ie_fil,
       decf.filecf AS decf_filecf, decf.numecf AS decf_numecf, decf.serecf AS decf_serecf,
       decf.ecfmfa AS decf_ecfmfa, decf.ecftip AS decf_ecftip, decf.marecf AS decf_marecf,
       decf.modecf AS decf_modecf, decf.vswecf AS decf_vswecf, decf.dswecf AS decf_dswecf,
       decf.codori AS decf_codori, decf.assina AS decf_assina, uid_decf.coduid AS uid_decf_coduid,
       uid_decf.useros AS uid_decf_useros, uid_decf.datope AS uid_decf_datope, uid_decf.nommaq AS uid_decf_nommaq,
       uid_decf.verbas AS uid_decf_verbas, uid_decf.versis AS uid_decf_versis, uid_decf.nomsis AS uid_decf_nomsis,
       uid_decf.session_id AS uid_decf_session_id, uid_decf.assina AS uid_decf_assina,
       uid_decf.codemp AS uid_decf_codemp,
       dfil.codfil AS dfil_codfil, dfil.datest AS dfil_datest, dfil.cgcfil AS dfil_cgcfil,
       dfil.ie_fil AS dfil_ie_fil, dfil.insmun AS dfil_insmun, dfil.razsoc AS dfil_razsoc,
       dfil.assina AS dfil_assina, uid_dfil.coduid AS uid_dfil_coduid, uid_dfil.useros AS uid_dfil_useros,
       uid_dfil.datope AS uid_dfil_datope, uid_dfil.nommaq AS uid_dfil_nommaq, uid_dfil.verbas AS uid_dfil_verbas,
       uid_dfil.versis AS uid_dfil_versis, uid_dfil.nomsis AS uid_dfil_nomsis,
       uid_dfil.session_id AS uid_dfil_session_id, uid_dfil.assina AS uid_dfil_assina,
       uid_dfil.codemp AS uid_dfil_codemp
  FROM td_ecf decf
  LEFT JOIN td_fil dfil ON dfil.codfil = decf.filecf
  LEFT JOIN kv_uid uid_decf ON uid_decf.coduid = decf.coduid
  LEFT JOIN kv_uid uid_dfil ON uid_dfil.coduid = dfil.coduid;

-- R02: one row per reduction Z, with the last cash closing of its printer on its day (its user).
CREATE VIEW tv_movecf_r02 AS
SELECT recf.codfil                                  AS codfil,
       recf.numecf                                  AS numecf,
       COALESCE(recf.datope_paf, recf.datope)       AS datfis,
       rcai.codusu                                  AS codusu,
       recf.cnt_rz                                  AS cnt_rz,
       recf.cupfim                                  AS cupfim,
       recf.cnt_ro                                  AS cnt_ro,
       recf.datope                                  AS datope,
       recf.datfec                                  AS datfec,
       recf.gt_fim - recf.gt_ini                    AS vl_vbd,
       recf.dissqn                                  AS dissqn,
       rcai.codfil AS rcai_codfil, rcai.sequen AS rcai_sequen, rcai.filusu AS rcai_filusu,
       rcai.codusu AS rcai_codusu, rcai.assina AS rcai_assina, uid_rcai.coduid AS uid_rcai_coduid,
       uid_rcai.useros AS uid_rcai_useros, uid_rcai.datope AS uid_rcai_datope, uid_rcai.nommaq AS uid_rcai_nommaq,
       uid_rcai.verbas AS uid_rcai_verbas, uid_rcai.versis AS uid_rcai_versis, uid_rcai.nomsis AS uid_rcai_nomsis,
       uid_rcai.session_id AS uid_rcai_session_id, uid_rcai.assina AS uid_rcai_assina,
       uid_rcai.codemp AS uid_rcai_codemp,
       decf.filecf AS decf_filecf, decf.numecf AS decf_numecf, decf.serecf AS decf_serecf,
       decf.ecfmfa AS decf_ecfmfa, decf.ecftip AS decf_ecftip, decf.marecf AS decf_marecf,
       decf.modecf AS decf_modecf, decf.vswecf AS decf_vswecf, decf.dswecf AS decf_dswecf,
       decf.codori AS decf_codori, decf.assina AS decf_assina, uid_decf.coduid AS uid_decf_coduid,
       uid_decf.useros AS uid_decf_useros, uid_decf.datope AS uid_decf_datope, uid_decf.nommaq AS uid_decf_nommaq,
       uid_decf.verbas AS uid_decf_verbas, uid_decf.versis AS uid_decf_versis, uid_decf.nomsis AS uid_decf_nomsis,
       uid_decf.session_id AS uid_decf_session_id, uid_decf.assina AS uid_decf_assina,
       uid_decf.codemp AS uid_decf_codemp,
       recf.codfil AS recf_codfil, recf.numecf AS recf_numecf, recf.datope AS recf_datope,
       recf.cnt_ro AS recf_cnt_ro, recf.cnt_rz AS recf_cnt_rz, recf.interv AS recf_interv,
       recf.cupfim AS recf_cupfim, recf.datope_paf AS recf_datope_paf, recf.datfec AS recf_datfec,
       recf.gt_fim AS recf_gt_fim, recf.gt_ini AS recf_gt_ini, recf.assina AS recf_assina,
       uid_recf.coduid AS uid_recf_coduid, uid_recf.useros AS uid_recf_useros, uid_recf.datope AS uid_recf_datope,
       uid_recf.nommaq AS uid_recf_nommaq, uid_recf.verbas AS uid_recf_verbas, uid_recf.versis AS uid_recf_versis,
       uid_recf.nomsis AS uid_recf_nomsis, uid_recf.session_id AS uid_recf_session_id,
       uid_recf.assina AS uid_recf_assina, uid_recf.codemp AS uid_recf_codemp
  FROM tr_ecf recf
  LEFT JOIN td_ecf decf ON decf.filecf = recf.codfil AND decf.numecf = recf.numecf
  LEFT JOIN LATERAL (SELECT cai.* FROM tr_cai cai
                      WHERE cai.codfil = recf.codfil AND cai.numecf = recf.numecf
                        AND TRUNC(cai.datope) = TRUNC(recf.datope)
                      ORDER BY cai.sequen DESC LIMIT 1) rcai ON TRUE
  LEFT JOIN kv_uid uid_rcai ON uid_rcai.coduid = rcai.coduid
  LEFT JOIN kv_uid uid_decf ON uid_decf.coduid = decf.coduid
  LEFT JOIN kv_uid uid_recf ON uid_recf.coduid = recf.coduid;

-- R03: one row per partial totaliser of a reduction Z.
CREATE VIEW tv_movecf_r03 AS
SELECT ecf.codfil                                   AS codfil,
       ecf.numecf                                   AS numecf,
       ecf.cnt_rz                                   AS cnt_rz,
       ecf.totpar                                   AS totali,
       ecf.vlrtot                                   AS vlrdig,
       decf.filecf AS decf_filecf, decf.numecf AS decf_numecf, decf.serecf AS decf_serecf,
       decf.ecfmfa AS decf_ecfmfa, decf.ecftip AS decf_ecftip, decf.marecf AS decf_marecf,
       decf.modecf AS decf_modecf, decf.vswecf AS decf_vswecf, decf.dswecf AS decf_dswecf,
       decf.codori AS decf_codori, decf.assina AS decf_assina, uid_decf.coduid AS uid_decf_coduid,
       uid_decf.useros AS uid_decf_useros, uid_decf.datope AS uid_decf_datope, uid_decf.nommaq AS uid_decf_nommaq,
       uid_decf.verbas AS uid_decf_verbas, uid_decf.versis AS uid_decf_versis, uid_decf.nomsis AS uid_decf_nomsis,
       uid_decf.session_id AS uid_decf_session_id, uid_decf.assina AS uid_decf_assina,
       uid_decf.codemp AS uid_decf_codemp,
       ecf.codfil AS ecf_codfil, ecf.numecf AS ecf_numecf, ecf.datope AS ecf_datope, ecf.totali AS ecf_totali,
       ecf.tiptot AS ecf_tiptot, ecf.totpar AS ecf_totpar, ecf.cnt_rz AS ecf_cnt_rz, ecf.vlrtot AS ecf_vlrtot,
       ecf.vlrbas AS ecf_vlrbas, ecf.assina AS ecf_assina, uid_ecf.coduid AS uid_ecf_coduid,
       uid_ecf.useros AS uid_ecf_useros, uid_ecf.datope AS uid_ecf_datope, uid_ecf.nommaq AS uid_ecf_nommaq,
       uid_ecf.verbas AS uid_ecf_verbas, uid_ecf.versis AS uid_ecf_versis, uid_ecf.nomsis AS uid_ecf_nomsis,
       uid_ecf.session_id AS uid_ecf_session_id, uid_ecf.assina AS uid_ecf_assina, uid_ecf.codemp AS uid_ecf_codemp
  FROM kv_ecf ecf
  LEFT JOIN td_ecf decf ON decf.filecf = ecf.codfil AND decf.numecf = ecf.numecf
  LEFT JOIN kv_uid uid_decf ON uid_decf.coduid = decf.coduid
  LEFT JOIN kv_uid uid_ecf ON uid_ecf.coduid = ecf.coduid;

-- R04: one row per fiscal coupon (series "CF") with its checkout transaction and customer.
CREATE VIEW tv_movecf_r04 AS
SELECT ven.codfil                                   AS codfil,
       ven.numecf                                   AS numecf,
       ven.sequen                                   AS sequen,
       lid.datfis                                   AS datfis,
       ven.codusu                                   AS codusu,
       ven.numnot                                   AS numnot,
       lid.concoo                                   AS concoo,
       ven.dathor                                   AS dathor,
       ven.subtot                                   AS subtot,
       ven.descon                                   AS descon,
       ven.tipdes                                   AS tipdes,
       ven.acresc                                   AS acresc,
       ven.tipacr                                   AS tipacr,
       ven.vlrliq                                   AS vlrliq,
       ven.indcan                                   AS indcan,
       ven.can_ad                                   AS can_ad,
       ven.orddes                                   AS orddes,
       cli.nomcli                                   AS nomcli,
       cli.numdoc                                   AS numdoc,
       decf.filecf AS decf_filecf, decf.numecf AS decf_numecf, decf.serecf AS decf_serecf,
       decf.ecfmfa AS decf_ecfmfa, decf.ecftip AS decf_ecftip, decf.marecf AS decf_marecf,
       decf.modecf AS decf_modecf, decf.vswecf AS decf_vswecf, decf.dswecf AS decf_dswecf,
       decf.codori AS decf_codori, decf.assina AS decf_assina, uid_decf.coduid AS uid_decf_coduid,
       uid_decf.useros AS uid_decf_useros, uid_decf.datope AS uid_decf_datope, uid_decf.nommaq AS uid_decf_nommaq,
       uid_decf.verbas AS uid_decf_verbas, uid_decf.versis AS uid_decf_versis, uid_decf.nomsis AS uid_decf_nomsis,
       uid_decf.session_id AS uid_decf_session_id, uid_decf.assina AS uid_decf_assina,
       uid_decf.codemp AS uid_decf_codemp,
       ven.codfil AS ven_codfil, ven.numecf AS ven_numecf, ven.codser AS ven_codser, ven.numnot AS ven_numnot,
       ven.cnt_ro AS ven_cnt_ro, ven.vlrliq AS ven_vlrliq, ven.flgest AS ven_flgest, ven.serext AS ven_serext,
       ven.modnot AS ven_modnot, ven.chavea AS ven_chavea, ven.filusu AS ven_filusu, ven.codusu AS ven_codusu,
       ven.vlrnot AS ven_vlrnot, ven.docnfp AS ven_docnfp, ven.dathor AS ven_dathor, ven.notman AS ven_notman,
       ven.assina AS ven_assina, uid_ven.coduid AS uid_ven_coduid, uid_ven.useros AS uid_ven_useros,
       uid_ven.datope AS uid_ven_datope, uid_ven.nommaq AS uid_ven_nommaq, uid_ven.verbas AS uid_ven_verbas,
       uid_ven.versis AS uid_ven_versis, uid_ven.nomsis AS uid_ven_nomsis,
       uid_ven.session_id AS uid_ven_session_id, uid_ven.assina AS uid_ven_assina, uid_ven.codemp AS uid_ven_codemp,
       lid.codfil AS lid_codfil, lid.numecf AS lid_numecf, lid.trn_id AS lid_trn_id, lid.conccf AS lid_conccf,
       lid.concoo AS lid_concoo, lid.congnf AS lid_congnf, lid.concdc AS lid_concdc, lid.tipdoc AS lid_tipdoc,
       lid.dathor AS lid_dathor, lid.congrg AS lid_congrg, lid.datfis AS lid_datfis, lid.assina AS lid_assina,
       uid_lid.coduid AS uid_lid_coduid, uid_lid.useros AS uid_lid_useros, uid_lid.datope AS uid_lid_datope,
       uid_lid.nommaq AS uid_lid_nommaq, uid_lid.verbas AS uid_lid_verbas, uid_lid.versis AS uid_lid_versis,
       uid_lid.nomsis AS uid_lid_nomsis, uid_lid.session_id AS uid_lid_session_id,
       uid_lid.assina AS uid_lid_assina, uid_lid.codemp AS uid_lid_codemp,
       cli.filcli AS cli_filcli, cli.codcli AS cli_codcli, cli.nomcli AS cli_nomcli, cli.numdoc AS cli_numdoc,
       cli.ultnom AS cli_ultnom, cli.assina AS cli_assina, uid_cli.coduid AS uid_cli_coduid,
       uid_cli.useros AS uid_cli_useros, uid_cli.datope AS uid_cli_datope, uid_cli.nommaq AS uid_cli_nommaq,
       uid_cli.verbas AS uid_cli_verbas, uid_cli.versis AS uid_cli_versis, uid_cli.nomsis AS uid_cli_nomsis,
       uid_cli.session_id AS uid_cli_session_id, uid_cli.assina AS uid_cli_assina, uid_cli.codemp AS uid_cli_codemp
  FROM kv_ven ven
 INNER JOIN kv_lid lid ON lid.codfil = ven.codfil AND lid.numecf = ven.numecf AND lid.trn_id = ven.trn_id
  LEFT JOIN td_ecf decf ON decf.filecf = ven.codfil AND decf.numecf = ven.numecf
  LEFT JOIN kv_cli cli ON cli.filcli = ven.filcli AND cli.codcli = ven.codcli
  LEFT JOIN kv_uid uid_decf ON uid_decf.coduid = decf.coduid
  LEFT JOIN kv_uid uid_ven ON uid_ven.coduid = ven.coduid
  LEFT JOIN kv_uid uid_lid ON uid_lid.coduid = lid.coduid
  LEFT JOIN kv_uid uid_cli ON uid_cli.coduid = cli.coduid
 WHERE ven.codser = 'CF';

-- R05: one row per item of a fiscal coupon; the cancelled value is the cancelled quantity at the unit price.
CREATE VIEW tv_movecf_r05 AS
SELECT ive.codfil                                   AS codfil,
       ive.sequen                                   AS sequen,
       ven.numecf                                   AS numecf,
       ven.numnot                                   AS numnot,
       ive.numite                                   AS numite,
       gra.codfis                                   AS codfis,
       pro.desmat                                   AS desmat,
       ive.qtdmov                                   AS qtdmov,
       dmed.unimed                                  AS meduni,
       ive.vlrori                                   AS vlrori,
       ive.vlrdes                                   AS vlrdes,
       ive.vlracr                                   AS vlracr,
       ive.vlrmov                                   AS vlrmov,
       ive.totali                                   AS totali,
       ive.indcan                                   AS indcan,
       ive.qtdcan                                   AS qtdcan,
       ive.qtdcan * ive.vlrori                      AS vl_can,
       ive.vlacan                                   AS vlacan,
       pro.arrtru                                   AS arrtru,
       pro.iiptpr                                   AS iiptpr,
       ive.decqtd                                   AS decqtd,
       ive.dec_vl                                   AS dec_vl,
       decf.filecf AS decf_filecf, decf.numecf AS decf_numecf, decf.serecf AS decf_serecf,
       decf.ecfmfa AS decf_ecfmfa, decf.ecftip AS decf_ecftip, decf.marecf AS decf_marecf,
       decf.modecf AS decf_modecf, decf.vswecf AS decf_vswecf, decf.dswecf AS decf_dswecf,
       decf.codori AS decf_codori, decf.assina AS decf_assina, uid_decf.coduid AS uid_decf_coduid,
       uid_decf.useros AS uid_decf_useros, uid_decf.datope AS uid_decf_datope, uid_decf.nommaq AS uid_decf_nommaq,
       uid_decf.verbas AS uid_decf_verbas, uid_decf.versis AS uid_decf_versis, uid_decf.nomsis AS uid_decf_nomsis,
       uid_decf.session_id AS uid_decf_session_id, uid_decf.assina AS uid_decf_assina,
       uid_decf.codemp AS uid_decf_codemp,
       ive.ven_dathor AS ive_ven_dathor, ive.numite AS ive_numite, ive.filmat AS ive_filmat,
       ive.codmat AS ive_codmat, ive.codcor AS ive_codcor, ive.codtam AS ive_codtam, ive.qtdmov AS ive_qtdmov,
       ive.vlrori AS ive_vlrori, ive.vlrmov AS ive_vlrmov, ive.tippro AS ive_tippro, ive.icmtip AS ive_icmtip,
       ive.tax001 AS ive_tax001, ive.sitmov AS ive_sitmov, ive.vlrdes AS ive_vlrdes, ive.assina AS ive_assina,
       uid_ive.coduid AS uid_ive_coduid, uid_ive.useros AS uid_ive_useros, uid_ive.datope AS uid_ive_datope,
       uid_ive.nommaq AS uid_ive_nommaq, uid_ive.verbas AS uid_ive_verbas, uid_ive.versis AS uid_ive_versis,
       uid_ive.nomsis AS uid_ive_nomsis, uid_ive.session_id AS uid_ive_session_id,
       uid_ive.assina AS uid_ive_assina, uid_ive.codemp AS uid_ive_codemp,
       pro.filmat AS pro_filmat, pro.codmat AS pro_codmat, pro.desmat AS pro_desmat, pro.arrtru AS pro_arrtru,
       pro.iiptpr AS pro_iiptpr, pro.tippro AS pro_tippro, pro.assina AS pro_assina,
       uid_pro.coduid AS uid_pro_coduid, uid_pro.useros AS uid_pro_useros, uid_pro.datope AS uid_pro_datope,
       uid_pro.nommaq AS uid_pro_nommaq, uid_pro.verbas AS uid_pro_verbas, uid_pro.versis AS uid_pro_versis,
       uid_pro.nomsis AS uid_pro_nomsis, uid_pro.session_id AS uid_pro_session_id,
       uid_pro.assina AS uid_pro_assina, uid_pro.codemp AS uid_pro_codemp,
       gra.filmat AS gra_filmat, gra.codmat AS gra_codmat, gra.codcor AS gra_codcor, gra.codtam AS gra_codtam,
       gra.refpro AS gra_refpro, gra.codfis AS gra_codfis, gra.assina AS gra_assina,
       uid_gra.coduid AS uid_gra_coduid, uid_gra.useros AS uid_gra_useros, uid_gra.datope AS uid_gra_datope,
       uid_gra.nommaq AS uid_gra_nommaq, uid_gra.verbas AS uid_gra_verbas, uid_gra.versis AS uid_gra_versis,
       uid_gra.nomsis AS uid_gra_nomsis, uid_gra.session_id AS uid_gra_session_id,
       uid_gra.assina AS uid_gra_assina, uid_gra.codemp AS uid_gra_codemp,
       ven.codfil AS ven_codfil, ven.numecf AS ven_numecf, ven.codser AS ven_codser, ven.numnot AS ven_numnot,
       ven.cnt_ro AS ven_cnt_ro, ven.vlrliq AS ven_vlrliq, ven.flgest AS ven_flgest, ven.serext AS ven_serext,
       ven.modnot AS ven_modnot, ven.chavea AS ven_chavea, ven.filusu AS ven_filusu, ven.codusu AS ven_codusu,
       ven.vlrnot AS ven_vlrnot, ven.docnfp AS ven_docnfp, ven.dathor AS ven_dathor, ven.notman AS ven_notman,
       ven.assina AS ven_assina, uid_ven.coduid AS uid_ven_coduid, uid_ven.useros AS uid_ven_useros,
       uid_ven.datope AS uid_ven_datope, uid_ven.nommaq AS uid_ven_nommaq, uid_ven.verbas AS uid_ven_verbas,
       uid_ven.versis AS uid_ven_versis, uid_ven.nomsis AS uid_ven_nomsis,
       uid_ven.session_id AS uid_ven_session_id, uid_ven.assina AS uid_ven_assina, uid_ven.codemp AS uid_ven_codemp,
       lid.codfil AS lid_codfil, lid.numecf AS lid_numecf, lid.trn_id AS lid_trn_id, lid.conccf AS lid_conccf,
       lid.concoo AS lid_concoo, lid.congnf AS lid_congnf, lid.concdc AS lid_concdc, lid.tipdoc AS lid_tipdoc,
       lid.dathor AS lid_dathor, lid.congrg AS lid_congrg, lid.datfis AS lid_datfis, lid.assina AS lid_assina,
       uid_lid.coduid AS uid_lid_coduid, uid_lid.useros AS uid_lid_useros, uid_lid.datope AS uid_lid_datope,
       uid_lid.nommaq AS uid_lid_nommaq, uid_lid.verbas AS uid_lid_verbas, uid_lid.versis AS uid_lid_versis,
       uid_lid.nomsis AS uid_lid_nomsis, uid_lid.session_id AS uid_lid_session_id,
       uid_lid.assina AS uid_lid_assina, uid_lid.codemp AS uid_lid_codemp,
       dmed.unimed AS dmed_unimed, dmed.codtab AS dmed_codtab, dmed.assina AS dmed_assina,
       uid_dmed.coduid AS uid_dmed_coduid, uid_dmed.useros AS uid_dmed_useros, uid_dmed.datope AS uid_dmed_datope,
       uid_dmed.nommaq AS uid_dmed_nommaq, uid_dmed.verbas AS uid_dmed_verbas, uid_dmed.versis AS uid_dmed_versis,
       uid_dmed.nomsis AS uid_dmed_nomsis, uid_dmed.session_id AS uid_dmed_session_id,
       uid_dmed.assina AS uid_dmed_assina, uid_dmed.codemp AS uid_dmed_codemp
  FROM kv_ive ive
 INNER JOIN kv_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
  LEFT JOIN kv_lid lid ON lid.codfil = ven.codfil AND lid.numecf = ven.numecf AND lid.trn_id = ven.trn_id
  LEFT JOIN td_ecf decf ON decf.filecf = ven.codfil AND decf.numecf = ven.numecf
  LEFT JOIN kv_pro pro ON pro.filmat = ive.filmat AND pro.codmat = ive.codmat
  LEFT JOIN kv_gra gra ON gra.filmat = ive.filmat AND gra.codmat = ive.codmat AND gra.codcor = ive.codcor
                      AND gra.codtam = ive.codtam
  LEFT JOIN td_med dmed ON dmed.codtab = pro.unidad
  LEFT JOIN kv_uid uid_decf ON uid_decf.coduid = decf.coduid
  LEFT JOIN kv_uid uid_ive ON uid_ive.coduid = ive.coduid
  LEFT JOIN kv_uid uid_pro ON uid_pro.coduid = pro.coduid
  LEFT JOIN kv_uid uid_gra ON uid_gra.coduid = gra.coduid
  LEFT JOIN kv_uid uid_ven ON uid_ven.coduid = ven.coduid
  LEFT JOIN kv_uid uid_lid ON uid_lid.coduid = lid.coduid
  LEFT JOIN kv_uid uid_dmed ON uid_dmed.coduid = dmed.coduid
 WHERE ven.codser = 'CF';

-- R06: one row per other document of a printer (every checkout transaction that is not a sale coupon), with its
-- first cash operation and the cash closing whose transactions it lies in.
CREATE VIEW tv_movecf_r06 AS
SELECT lid.codfil                                   AS codfil,
       lid.numecf                                   AS numecf,
       lid.datfis                                   AS datfis,
       rcai.codusu                                  AS codusu,
       lid.concoo                                   AS concoo,
       lid.congnf                                   AS congnf,
       lid.congrg                                   AS congrg,
       lid.concdc                                   AS concdc,
       lid.tipdoc                                   AS tipdoc,
       lid.dathor                                   AS dathor,
       ope.codfil AS ope_codfil, ope.numecf AS ope_numecf, ope.trn_id AS ope_trn_id, ope.vlrope AS ope_vlrope,
       ope.filrec AS ope_filrec, ope.seqrec AS ope_seqrec, ope.filccc AS ope_filccc, ope.seqccc AS ope_seqccc,
       ope.filchr AS ope_filchr, ope.seqchr AS ope_seqchr, ope.filfin AS ope_filfin, ope.seqfin AS ope_seqfin,
       ope.filtef AS ope_filtef, ope.seqtef AS ope_seqtef, ope.cartao AS ope_cartao, ope.outros AS ope_outros,
       ope.cambio AS ope_cambio, ope.fildop AS ope_fildop, ope.seqdop AS ope_seqdop, ope.doctro AS ope_doctro,
       ope.filusu AS ope_filusu, ope.codusu AS ope_codusu, ope.assina AS ope_assina,
       uid_ope.coduid AS uid_ope_coduid, uid_ope.useros AS uid_ope_useros, uid_ope.datope AS uid_ope_datope,
       uid_ope.nommaq AS uid_ope_nommaq, uid_ope.verbas AS uid_ope_verbas, uid_ope.versis AS uid_ope_versis,
       uid_ope.nomsis AS uid_ope_nomsis, uid_ope.session_id AS uid_ope_session_id,
       uid_ope.assina AS uid_ope_assina, uid_ope.codemp AS uid_ope_codemp,
       rcai.codfil AS rcai_codfil, rcai.sequen AS rcai_sequen, rcai.filusu AS rcai_filusu,
       rcai.codusu AS rcai_codusu, rcai.assina AS rcai_assina, uid_rcai.coduid AS uid_rcai_coduid,
       uid_rcai.useros AS uid_rcai_useros, uid_rcai.datope AS uid_rcai_datope, uid_rcai.nommaq AS uid_rcai_nommaq,
       uid_rcai.verbas AS uid_rcai_verbas, uid_rcai.versis AS uid_rcai_versis, uid_rcai.nomsis AS uid_rcai_nomsis,
       uid_rcai.session_id AS uid_rcai_session_id, uid_rcai.assina AS uid_rcai_assina,
       uid_rcai.codemp AS uid_rcai_codemp,
       decf.filecf AS decf_filecf, decf.numecf AS decf_numecf, decf.serecf AS decf_serecf,
       decf.ecfmfa AS decf_ecfmfa, decf.ecftip AS decf_ecftip, decf.marecf AS decf_marecf,
       decf.modecf AS decf_modecf, decf.vswecf AS decf_vswecf, decf.dswecf AS decf_dswecf,
       decf.codori AS decf_codori, decf.assina AS decf_assina, uid_decf.coduid AS uid_decf_coduid,
       uid_decf.useros AS uid_decf_useros, uid_decf.datope AS uid_decf_datope, uid_decf.nommaq AS uid_decf_nommaq,
       uid_decf.verbas AS uid_decf_verbas, uid_decf.versis AS uid_decf_versis, uid_decf.nomsis AS uid_decf_nomsis,
       uid_decf.session_id AS uid_decf_session_id, uid_decf.assina AS uid_decf_assina,
       uid_decf.codemp AS uid_decf_codemp,
       lid.codfil AS lid_codfil, lid.numecf AS lid_numecf, lid.trn_id AS lid_trn_id, lid.conccf AS lid_conccf,
       lid.concoo AS lid_concoo, lid.congnf AS lid_congnf, lid.concdc AS lid_concdc, lid.tipdoc AS lid_tipdoc,
       lid.dathor AS lid_dathor, lid.congrg AS lid_congrg, lid.datfis AS lid_datfis, lid.assina AS lid_assina,
       uid_lid.coduid AS uid_lid_coduid, uid_lid.useros AS uid_lid_useros, uid_lid.datope AS uid_lid_datope,
       uid_lid.nommaq AS uid_lid_nommaq, uid_lid.verbas AS uid_lid_verbas, uid_lid.versis AS uid_lid_versis,
       uid_lid.nomsis AS uid_lid_nomsis, uid_lid.session_id AS uid_lid_session_id,
       uid_lid.assina AS uid_lid_assina, uid_lid.codemp AS uid_lid_codemp
  FROM kv_lid lid
  LEFT JOIN td_ecf decf ON decf.filecf = lid.codfil AND decf.numecf = lid.numecf
  LEFT JOIN LATERAL (SELECT o.* FROM kv_ope o
                      WHERE o.codfil = lid.codfil AND o.numecf = lid.numecf AND o.trn_id = lid.trn_id
                      ORDER BY o.datope, o.vlrope LIMIT 1) ope ON TRUE
  LEFT JOIN LATERAL (SELECT cai.* FROM tr_cai cai
                      WHERE cai.codfil = lid.codfil AND cai.numecf = lid.numecf
                        AND lid.trn_id BETWEEN cai.id_ini AND cai.id_fim
                      ORDER BY cai.sequen DESC LIMIT 1) rcai ON TRUE
  LEFT JOIN kv_uid uid_ope ON uid_ope.coduid = ope.coduid
  LEFT JOIN kv_uid uid_rcai ON uid_rcai.coduid = rcai.coduid
  LEFT JOIN kv_uid uid_decf ON uid_decf.coduid = decf.coduid
  LEFT JOIN kv_uid uid_lid ON uid_lid.coduid = lid.coduid
 WHERE lid.tipdoc IS DISTINCT FROM 'RV';

-- R07: one row per cash operation of a checkout transaction, with the sale of the transaction (its series, "--"
-- without one) and the card of the instalment it settles.
CREATE VIEW tv_movecf_r07 AS
SELECT lid.codfil                                   AS codfil,
       lid.numecf                                   AS numecf,
       lid.concoo                                   AS concoo,
       lid.conccf                                   AS conccf,
       lid.congnf                                   AS congnf,
       lid.tipdoc                                   AS tipdoc,
       lid.tipope                                   AS tipope,
       COALESCE(ven.codser, '--')::VARCHAR(5)       AS codser,
       MeioPagamentoOperacao(ope.seqchr, ope.seqtef, ope.cartao, ope.outros, ope.seqccc, ope.cambio)::VARCHAR(25)
                                                    AS meio_pagamento,
       ope.vlrope                                   AS vlrope,
       ope.indest                                   AS flg_estorno,
       ope.vlrest                                   AS vlr_estorno,
       rec.cartao                                   AS rec_cartao,
       ope.codfil AS ope_codfil, ope.numecf AS ope_numecf, ope.trn_id AS ope_trn_id, ope.vlrope AS ope_vlrope,
       ope.filrec AS ope_filrec, ope.seqrec AS ope_seqrec, ope.filccc AS ope_filccc, ope.seqccc AS ope_seqccc,
       ope.filchr AS ope_filchr, ope.seqchr AS ope_seqchr, ope.filfin AS ope_filfin, ope.seqfin AS ope_seqfin,
       ope.filtef AS ope_filtef, ope.seqtef AS ope_seqtef, ope.cartao AS ope_cartao, ope.outros AS ope_outros,
       ope.cambio AS ope_cambio, ope.fildop AS ope_fildop, ope.seqdop AS ope_seqdop, ope.doctro AS ope_doctro,
       ope.filusu AS ope_filusu, ope.codusu AS ope_codusu, ope.assina AS ope_assina,
       uid_ope.coduid AS uid_ope_coduid, uid_ope.useros AS uid_ope_useros, uid_ope.datope AS uid_ope_datope,
       uid_ope.nommaq AS uid_ope_nommaq, uid_ope.verbas AS uid_ope_verbas, uid_ope.versis AS uid_ope_versis,
       uid_ope.nomsis AS uid_ope_nomsis, uid_ope.session_id AS uid_ope_session_id,
       uid_ope.assina AS uid_ope_assina, uid_ope.codemp AS uid_ope_codemp,
       ven.codfil AS ven_codfil, ven.numecf AS ven_numecf, ven.codser AS ven_codser, ven.numnot AS ven_numnot,
       ven.cnt_ro AS ven_cnt_ro, ven.vlrliq AS ven_vlrliq, ven.flgest AS ven_flgest, ven.serext AS ven_serext,
       ven.modnot AS ven_modnot, ven.chavea AS ven_chavea, ven.filusu AS ven_filusu, ven.codusu AS ven_codusu,
       ven.vlrnot AS ven_vlrnot, ven.docnfp AS ven_docnfp, ven.dathor AS ven_dathor, ven.notman AS ven_notman,
       ven.assina AS ven_assina, uid_ven.coduid AS uid_ven_coduid, uid_ven.useros AS uid_ven_useros,
       uid_ven.datope AS uid_ven_datope, uid_ven.nommaq AS uid_ven_nommaq, uid_ven.verbas AS uid_ven_verbas,
       uid_ven.versis AS uid_ven_versis, uid_ven.nomsis AS uid_ven_nomsis,
       uid_ven.session_id AS uid_ven_session_id, uid_ven.assina AS uid_ven_assina, uid_ven.codemp AS uid_ven_codemp,
       decf.filecf AS decf_filecf, decf.numecf AS decf_numecf, decf.serecf AS decf_serecf,
       decf.ecfmfa AS decf_ecfmfa, decf.ecftip AS decf_ecftip, decf.marecf AS decf_marecf,
       decf.modecf AS decf_modecf, decf.vswecf AS decf_vswecf, decf.dswecf AS decf_dswecf,
       decf.codori AS decf_codori, decf.assina AS decf_assina, uid_decf.coduid AS uid_decf_coduid,
       uid_decf.useros AS uid_decf_useros, uid_decf.datope AS uid_decf_datope, uid_decf.nommaq AS uid_decf_nommaq,
       uid_decf.verbas AS uid_decf_verbas, uid_decf.versis AS uid_decf_versis, uid_decf.nomsis AS uid_decf_nomsis,
       uid_decf.session_id AS uid_decf_session_id, uid_decf.assina AS uid_decf_assina,
       uid_decf.codemp AS uid_decf_codemp,
       lid.codfil AS lid_codfil, lid.numecf AS lid_numecf, lid.trn_id AS lid_trn_id, lid.conccf AS lid_conccf,
       lid.concoo AS lid_concoo, lid.congnf AS lid_congnf, lid.concdc AS lid_concdc, lid.tipdoc AS lid_tipdoc,
       lid.dathor AS lid_dathor, lid.congrg AS lid_congrg, lid.datfis AS lid_datfis, lid.assina AS lid_assina,
       uid_lid.coduid AS uid_lid_coduid, uid_lid.useros AS uid_lid_useros, uid_lid.datope AS uid_lid_datope,
       uid_lid.nommaq AS uid_lid_nommaq, uid_lid.verbas AS uid_lid_verbas, uid_lid.versis AS uid_lid_versis,
       uid_lid.nomsis AS uid_lid_nomsis, uid_lid.session_id AS uid_lid_session_id,
       uid_lid.assina AS uid_lid_assina, uid_lid.codemp AS uid_lid_codemp
  FROM kv_ope ope
 INNER JOIN kv_lid lid ON lid.codfil = ope.codfil AND lid.numecf = ope.numecf AND lid.trn_id = ope.trn_id
  LEFT JOIN td_ecf decf ON decf.filecf = lid.codfil AND decf.numecf = lid.numecf
  LEFT JOIN LATERAL (SELECT v.* FROM kv_ven v
                      WHERE v.codfil = lid.codfil AND v.numecf = lid.numecf AND v.trn_id = lid.trn_id
                      ORDER BY v.sequen LIMIT 1) ven ON TRUE
  LEFT JOIN kv_rec rec ON rec.codfil = ope.filrec AND rec.sequen = ope.seqrec AND rec.numpar = ope.numpar
                      AND rec.subpar = ope.subpar
  LEFT JOIN kv_uid uid_ope ON uid_ope.coduid = ope.coduid
  LEFT JOIN kv_uid uid_ven ON uid_ven.coduid = ven.coduid
  LEFT JOIN kv_uid uid_decf ON uid_decf.coduid = decf.coduid
  LEFT JOIN kv_uid uid_lid ON uid_lid.coduid = lid.coduid;
