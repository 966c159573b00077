-- The register file of the PAF-ECF, blocks P, C, E and H. The price list, the fuellings and the stock read tables
-- of other areas (their columns are there: KV_PRO.RESIPI, TD_TAN.GRAFIL and GRACOD, KV_ABA.DATABE, KV_IVE.CODABA);
-- block H reads the change of coupons handed on, KV_TRC, through the view TV_REGISTROSFISCORA_H2.

SET search_path = public, dialeto, oracle, pg_catalog;

-- The change of a coupon that did not go back to the buyer: to a card company's credit (CNPJ_CRED_CARTAO), a
-- capitalisation title (TITULO_CAPITALIZACAO, its number as typed) or a donation to an entity
-- (CNPJ_ENTIDADE_RECEB_DOACAO, with the donor's CPF_ADQUIRENTE_DOADOR). One row per coupon: the checkout
-- transaction (KV_LID) of CODFIL, NUMECF and TRN_ID; the buyer is FILCLI, CODCLI.
CREATE TABLE kv_trc (
    codfil   VARCHAR(3) NOT NULL,
    numecf   VARCHAR(3) NOT NULL,
    trn_id   BIGINT NOT NULL,
    dattrc   TIMESTAMP,
    vlrtrc   NUMERIC(15,4),
    cnpj_cred_cartao VARCHAR(18),
    titulo_capitalizacao VARCHAR(20),
    cpf_adquirente_doador VARCHAR(14),
    cnpj_entidade_receb_doacao VARCHAR(18),
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    CONSTRAINT pk_trc PRIMARY KEY (codfil, numecf, trn_id),
    CONSTRAINT fk_trc_lid FOREIGN KEY (codfil, numecf, trn_id) REFERENCES kv_lid (codfil, numecf, trn_id),
    CONSTRAINT fk_trc_cli FOREIGN KEY (filcli, codcli) REFERENCES kv_cli (filcli, codcli)
);

-- One row per coupon whose change was handed on: the change, where it went, the coupon's counters and fiscal day,
-- then every signed row behind it (the printer TD_ECF as DECF_, the buyer KV_CLI as CLI_, the transaction KV_LID as
-- LID_, its first cash operation KV_OPE as OPE_), each with its access row as UID_ and the same prefix. A missing
-- printer, buyer or operation leaves its columns empty, so that the record is listed and marked.
CREATE VIEW tv_registrosfiscora_h2 AS
SELECT trc.codfil                                   AS codfil,
       trc.numecf                                   AS numecf,
       COALESCE(ope.datope, lid.dathor)             AS datope,
       lid.datfis                                   AS datfis,
       trc.cnpj_cred_cartao                         AS cnpj_cred_cartao,
       decf.serecf                                  AS serecf,
       decf.ecfmfa                                  AS ecfmfa,
       decf.ecftip                                  AS ecftip,
       decf.marecf                                  AS marecf,
       decf.modecf                                  AS modecf,
       lid.concoo                                   AS concoo,
       lid.conccf                                   AS conccf,
       trc.vlrtrc                                   AS vlrtrc,
       trc.dattrc                                   AS dattrc,
       trc.cpf_adquirente_doador                    AS cpf_adquirente_doador,
       trc.titulo_capitalizacao                     AS titulo_capitalizacao,
       trc.cnpj_entidade_receb_doacao               AS cnpj_entidade_receb_doacao,
       decf.filecf AS decf_filecf, decf.numecf AS decf_numecf, decf.serecf AS decf_serecf,
       decf.ecfmfa AS decf_ecfmfa, decf.ecftip AS decf_ecftip, decf.marecf AS decf_marecf,
       decf.modecf AS decf_modecf, decf.vswecf AS decf_vswecf, decf.dswecf AS decf_dswecf,
       decf.codori AS decf_codori, decf.assina AS decf_assina,
       uid_decf.coduid AS uid_decf_coduid, uid_decf.useros AS uid_decf_useros, uid_decf.datope AS uid_decf_datope,
       uid_decf.nommaq AS uid_decf_nommaq, uid_decf.verbas AS uid_decf_verbas, uid_decf.versis AS uid_decf_versis,
       uid_decf.nomsis AS uid_decf_nomsis, uid_decf.session_id AS uid_decf_session_id,
       uid_decf.assina AS uid_decf_assina, uid_decf.codemp AS uid_decf_codemp,
       cli.filcli AS cli_filcli, cli.codcli AS cli_codcli, cli.nomcli AS cli_nomcli, cli.numdoc AS cli_numdoc,
       cli.ultnom AS cli_ultnom, cli.assina AS cli_assina,
       uid_cli.coduid AS uid_cli_coduid, uid_cli.useros AS uid_cli_useros, uid_cli.datope AS uid_cli_datope,
       uid_cli.nommaq AS uid_cli_nommaq, uid_cli.verbas AS uid_cli_verbas, uid_cli.versis AS uid_cli_versis,
       uid_cli.nomsis AS uid_cli_nomsis, uid_cli.session_id AS uid_cli_session_id,
       uid_cli.assina AS uid_cli_assina, uid_cli.codemp AS uid_cli_codemp,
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
  FROM kv_trc trc
 INNER JOIN kv_lid lid ON lid.codfil = trc.codfil AND lid.numecf = trc.numecf AND lid.trn_id = trc.trn_id
  LEFT JOIN td_ecf decf ON decf.filecf = lid.codfil AND decf.numecf = lid.numecf
  LEFT JOIN kv_cli cli ON cli.filcli = trc.filcli AND cli.codcli = trc.codcli
  LEFT JOIN LATERAL (SELECT o.* FROM kv_ope o
                      WHERE o.codfil = trc.codfil AND o.numecf = trc.numecf AND o.trn_id = trc.trn_id
                      ORDER BY o.datope, o.vlrope LIMIT 1) ope ON TRUE
  LEFT JOIN kv_uid uid_decf ON uid_decf.coduid = decf.coduid
  LEFT JOIN kv_uid uid_cli ON uid_cli.coduid = cli.coduid
  LEFT JOIN kv_uid uid_lid ON uid_lid.coduid = lid.coduid
  LEFT JOIN kv_uid uid_ope ON uid_ope.coduid = ope.coduid;
