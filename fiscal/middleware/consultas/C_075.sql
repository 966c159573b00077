-- C 75 Aliquotas(IBP)
select cast(KV_IBP.CODFIL || KV_IBP.SEQUEN as varchar(13)) as "Ali_Chave",
       KV_IBP.CHAVE as "Ali_ChaveDaValidade",
       KV_IBP.CODIGO as "Ali_Codigo",
       coalesce(KV_IBP.COD_EX, 0) as "Ali_CodigoExcecao",
       KV_IBP.TABELA as "Ali_TipoProduto",
       KV_IBP.ALIFEDNAC as "Ali_FederalNacional",
       KV_IBP.ALIFEDIMP as "Ali_FederalImportado",
       KV_IBP.ALIEST as "Ali_Estadual",
       KV_IBP.ALIMUN as "Ali_Municipal",
       KV_IBP.DATINI as "Ali_Inicio",
       KV_IBP.DATFIM as "Ali_Fim",
       KV_IBP.FONTE as "Ali_Fonte",
       KV_IBP.SIGEST as "Ali_UfSigla",
       KV_IBP.VERSAO as "Ali_Versao"
  from KV_IBP
 where KV_IBP.ATU_EM >= :dateHour_Inicio and KV_IBP.ATU_EM < :dateHour_Fim
   and KV_IBP.SIGEST is not null
   and KV_IBP.FONTE is not null
   and KV_IBP.VERSAO is not null
   and (KV_IBP.DATFIM is null or trunc(KV_IBP.DATFIM) >= trunc(Agora()))
 order by KV_IBP.ATU_EM
