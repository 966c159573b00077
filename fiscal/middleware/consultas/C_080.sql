-- C 80 AdicionalProduto
select cast(KV_SAD.CODFIL || KV_SAD.SEQUEN as varchar(13)) as "AdcPro_Chave",
       cast(case when coalesce(KV_SAD.SIGNAT, 0) >= 0 then 'true' else 'false' end as varchar(5)) as "B_AdcPro_Ativo",
       cast(KV_SAD.CODSAD as varchar(5)) as "AdcPro_AdicionalChave",
       cast(KV_GRA.FILMAT || KV_GRA.SEQUEN as varchar(13)) as "AdcPro_ProChave",
       KV_SAD.VALSAD as "AdcPro_Valor",
       KV_SAD.PERSAD as "AdcPro_Percentual",
       KV_SAD.CODSEG as "AdcPro_CodigoNaSeguradora"
  from KV_SAD
  join KV_GRA on KV_GRA.FILMAT = KV_SAD.FILMAT and KV_GRA.CODMAT = KV_SAD.CODMAT
             and KV_GRA.CODCOR = KV_SAD.CODCOR and KV_GRA.CODTAM = KV_SAD.CODTAM
  join KV_PRO on KV_PRO.FILMAT = KV_SAD.FILMAT and KV_PRO.CODMAT = KV_SAD.CODMAT
 where KV_PRO.ATU_EM >= :dateHour_Inicio
/*<opcional>*/   and KV_PRO.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and (KV_GRA.FILMAT, KV_GRA.SEQUEN) in (:set_Produtos)/*</opcional>*/
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
   and ((KV_PRO.SIGNAT is null or KV_PRO.SIGNAT >= 0) and KV_GRA.GRAATI = 'T'
        or KV_PRO.ATU_EM >= to_date('01/01/2017', 'dd/mm/yyyy'))
