-- C 39 Portador
select cast(TD_COB.CODTAB as varchar(5)) as "Por_Chave",
       TD_COB.DESCOB as "Por_Nome",
       TD_COB.TIPCOB as "Por_Tipo",
       cast(coalesce(TD_COB.COBPAD, TD_COB.CODTAB) as varchar(5)) as "Por_PortadorPagtoParcialChave",
       cast(case when coalesce(TD_COB.GERTIT, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Por_GeraTituloBancario",
       cast(case when coalesce(TD_COB.COBATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Por_Ativo",
       TD_COB.COBLET as "Por_Letra",
       TD_COB.COBIMG as "Por_LinkImagem",
       TD_COB.COBNIV as "Por_NivelTela",
       cast(TD_COB.CODTAB + 510 as numeric(3)) as "Por_MeioChave",
       KV_CTB.CODBCO as "Por_Banco",
       KV_CTB.NUMAGE as "Por_Agencia",
       KV_CTB.DIGAGE as "Por_DigitoAgencia",
       KV_CTB.CTACRR as "Por_ContaCorrente",
       KV_CTB.DIGCRR as "Por_DigitoContaCorrente",
       TD_COB.CODCCB as "Por_CodigoCarteira",
       KV_CTBXCCB.NUMAGE_NOSNUM as "Por_AgenciaFicticia",
       KV_CTBXCCB.CODCNV as "Por_CodigoConvenio",
       cast(KV_CCB.CARBCO as varchar(20)) as "Por_ApelidoCarteira",
       KV_CCB.TIPDOC as "Por_TipoDocumento",
       KV_CCB.FRMCAD as "Por_TipoCarteira",
       KV_CCB.EMIBLQ as "Por_ResponabilidadeEmissao",
       KV_CCB.LOCPAG as "Por_LocalPagamento",
       cast(case when coalesce(KV_CTBXCCB.LAYPAD, 4) in (4, 5, 8, 9, 18, 19) then 'C' else 'P' end as varchar(1)) as "Por_LayoutBoleto",
       KV_CFG.COD_ECB_TIT as "Por_EspecieDocumento",
       KV_ECB.SIGECB as "Por_EspecieCobranca",
       INS1.DESINS as "Por_Instrucao1",
       INS2.DESINS as "Por_Instrucao2",
       KV_CTA.FILNUM as "Por_FilialChave",
       KV_CTBXCCB.CODMOD as "Por_CodigoModalidade",
       KV_CTBXCCB.CODCED as "Por_CodigoCedente",
       KV_CTBXCCB.CODTRA as "Por_CodigoTransmissao",
       KV_CTBXCCB.CODGER as "Por_CodigoGeracao",
       KV_CTBXCCB.LAYREM as "Por_LayoutRemessa"
  from TD_COB
 cross join KV_CFG
  left join KV_CTB on KV_CTB.TIPCTA = TD_COB.TIPCTA and KV_CTB.FILCTA = TD_COB.FILCTA
                  and KV_CTB.SEQCTA = TD_COB.SEQCTA and KV_CTB.TIPCTB = TD_COB.TIPCTB
  left join KV_CTBXCCB on KV_CTBXCCB.CODBCO = KV_CTB.CODBCO and KV_CTBXCCB.NUMAGE = KV_CTB.NUMAGE
                      and KV_CTBXCCB.CTACRR = KV_CTB.CTACRR and KV_CTBXCCB.CODCCB = TD_COB.CODCCB
  left join KV_CCB on KV_CCB.CODBCO = KV_CTBXCCB.CODBCO and KV_CCB.CODCCB = KV_CTBXCCB.CODCCB
  left join KV_CRB on KV_CRB.CODTAB = KV_CCB.CODCRB
  left join KV_REM on KV_REM.CODBCO = KV_CTB.CODBCO and KV_REM.CODREM = KV_CFG.INT_INC_TIT
  left join TD_INS INS1 on INS1.CODTAB = KV_REM.INSTR1
  left join TD_INS INS2 on INS2.CODTAB = KV_REM.INSTR2
  left join KV_ECB on KV_ECB.CODBCO = KV_CTB.CODBCO and KV_ECB.CODECB = KV_CFG.COD_ECB_TIT
  left join KV_CTA on KV_CTA.CODFIL = KV_CTB.FILCTA and KV_CTA.SEQUEN = KV_CTB.SEQCTA
                  and KV_CTA.TIPCTA = KV_CTB.TIPCTA and KV_CTA.USOCTA = KV_CTB.CTACTB
 order by TD_COB.ATU_EM, TD_COB.CODTAB
