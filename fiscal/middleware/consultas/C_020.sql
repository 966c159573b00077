-- C 20 ECF
select TD_FIL.CODFIL as "Fil_Chave",
       TD_ECF.NUMECF as "ECF_Numero",
       cast(case when upper(TD_ECF.SERECF) like '%INDEFINIDO%' then null else TD_ECF.SERECF end as varchar(25)) as "ECF_NumeroSerie",
       cast(TD_FIL.FILTRN || TD_FIL.SEQTRN || TD_FIL.TIPTRN as varchar(14)) as "ECF_CtaTransitoriaChave",
       cast(KV_CTA.CODFIL || KV_CTA.SEQUEN || KV_CTA.TIPCTA as varchar(14)) as "ECF_CtaChave",
       cast(TD_FIL.TESFIL || TD_FIL.TESSEQ || TD_FIL.TESTIP as varchar(14)) as "ECF_CtaAberturaChave",
       cast(TD_FIL.TESFIL || TD_FIL.TESSEQ || TD_FIL.TESTIP as varchar(14)) as "ECF_CtaFechamentoChave",
       cast(TD_FIL.TESFIL || TD_FIL.TESSEQ || TD_FIL.TESTIP as varchar(14)) as "ECF_CtaChequeTrocoChave",
       cast(TD_FIL.TESFIL || TD_FIL.TESSEQ || TD_FIL.TESTIP as varchar(14)) as "ECF_CtaDiferencaChave",
       cast(TD_ECF.CODMUL as varchar(5)) as "ECF_EstChave",
       cast(TD_ECF.PORECF as varchar(5)) as "ECF_PorChave",
       TD_ECF.ECFMFA as "ECF_MFAdcional",
       TD_ECF.ECFTIP as "ECF_Tipo",
       TD_ECF.ECFCOL as "ECF_Colunas",
       cast(coalesce(TD_ECF.CODCTR, '0') as varchar(5)) as "ECF_UniNegChave",
       TD_ECF.MAQECF as "ECF_NomeComputador",
       TD_ECF.TNCIEE as "ECF_CodigoNacional",
       TD_ECF.vq7t_BarrasAltura as "ECF_BarrasAltura",
       TD_ECF.vq7t_BarrasLargura as "ECF_BarrasLargura",
       TD_ECF.vq7t_BarrasPadrao as "ECF_BarrasPadrao",
       TD_ECF.vq7t_IntervaloCargaDeSaldos as "ECF_IntervaloCargaDeSaldos",
       TD_ECF.vq7t_AcaoPadrao as "ECF_AcaoPadrao",
       cast(case when coalesce(TD_ECF.ECFATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_ECF_Ativo",
       cast(TD_ECF.CODTAB as varchar(5)) as "ECF_Chave",
       coalesce(TD_ECF.vq7t_UsaFrete, 'N') as "ECF_UsaFrete",
       cast(case when coalesce(TD_ECF.vq7t_ZSomenteApos24h, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_ECF_ZSomenteApos24hs",
       cast(coalesce((select min(KV_TPR.CODFIL || KV_TPR.CODPRE) from KV_TPR where KV_TPR.FILDES = TD_ECF.FILECF),
                         (select min(KV_TPR.CODFIL || KV_TPR.CODPRE) from KV_TPR where KV_TPR.CODCTR = TD_ECF.CODCTR),
                         (select min(KV_TPR.CODFIL || KV_TPR.CODPRE) from KV_TPR where KV_TPR.ESTADO = TD_FIL.UFLOJA),
                         KV_CFG.FILPRE || KV_CFG.CODPRE) as varchar(8)) as "ECF_TabPreChave",
       coalesce(TD_ECF.NIVLOG, 3) as "ECF_NivelLog",
       coalesce(TD_FIL.SEGMENTO, 99) as "ECF_Segmento",
       cast(case when coalesce(TD_FIL.vq7t_ItemEmUnicaLinha, 'T') = 'F' then 'false' else 'true' end as varchar(5)) as "B_ECF_ItemEmUnicaLinha"
  from TD_ECF
  join TD_FIL on TD_FIL.CODFIL = TD_ECF.FILECF
 cross join KV_CFG
  left join TD_COB on TD_COB.CODTAB = TD_ECF.PORECF and TD_COB.TIPCOB = TD_ECF.COBECF
  left join KV_CTA on KV_CTA.CODFIL = TD_COB.FILCTA and KV_CTA.SEQUEN = TD_COB.SEQCTA
 order by TD_ECF.ATU_EM
