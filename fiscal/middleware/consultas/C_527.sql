-- C 527 Consulta contrato
select cast('8' || KV_SAV.CODFIL || KV_SAV.SEQUEN as varchar(14)) as "Ctt_Chave",
       KV_SAV.NUMSEQ as "Ctt_Numero",
       cast(KV_SAV.FILSAD || KV_SAV.SEQSAD as varchar(14)) as "Ctt_AdcProChave",
       cast(KV_SAV.CODSAD as varchar(5)) as "Ctt_AdicionalChave",
       cast(case KV_SAV.TIPPED when 'S' then '1' when 'O' then '2' when 'P' then '3' else KV_SAV.TIPPED end
            || KV_SAV.FILPED || KV_SAV.NUMPED as varchar(12)) as "Ctt_ChaveOrigem",
       KV_SAV.NUMITE as "Ctt_ItemOrigem",
       KV_SAV.TIPVAL as "Ctt_TipoDeValidade",
       KV_SAV.VALIDA as "Ctt_Validade",
       KV_SAV.VALSAD as "Ctt_Valor",
       KV_SAV.VALSADORI as "Ctt_ValorOriginal",
       KV_SAV.PERSADORI as "Ctt_PercentualOriginal",
       cast(case when coalesce(KV_SAV.SOMTOT, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Ctt_SomaTotal",
       KV_SAV.PERIOF as "Ctt_PercentualDeIOF",
       KV_SAV.VLRIOF as "Ctt_ValorDeIOF",
       KV_SAV.VLRCOM as "Ctt_ValorDeComissao",
       KV_SAV.CDIMEI as "Ctt_CodigoIMEI",
       KV_SAV.CODAVU as "Ctt_CodigoAvulso",
       KV_SAV.OBSERV as "Ctt_Observacao",
       to_char(KV_SAV.DATINI, 'DD-MM-YYYY') as "Ctt_Inicio",
       to_char(KV_SAV.DATFIM, 'DD-MM-YYYY') as "Ctt_Fim"
  from KV_SAV
 where KV_SAV.FLGEST = 'A'
   and KV_SAV.CODFIL = :str_Filial
/*<opcional>*/   and KV_SAV.SEQUEN = substr(:str_Documento, 5, 10)/*</opcional>*/
/*<opcional>*/   and KV_SAV.TIPPED = case substr(:str_Chave, 1, 1) when '1' then 'S' when '2' then 'O' when '3' then 'P'
                                                     else substr(:str_Chave, 1, 1) end/*</opcional>*/
/*<opcional>*/   and KV_SAV.FILPED = substr(:str_Chave, 2, 3)/*</opcional>*/
/*<opcional>*/   and KV_SAV.NUMPED = substr(:str_Chave, 5, 8)/*</opcional>*/
