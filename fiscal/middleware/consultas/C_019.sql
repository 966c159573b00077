-- C 19 EAN
select cast(KV_GRA.FILMAT || KV_GRA.SEQUEN as varchar(13)) as "EAN_ProChave",
       KV_EAN.CODEAN as "EAN_Codigo",
       cast(case when coalesce(TD_EAN.USAVEN, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_EAN_UsaNaVenda",
       KV_EAN.USOEAN as "EAN_Uso",
       cast('true' as varchar(5)) as "B_EAN_Ativo",
       cast(KV_EAN.CODFIL || KV_EAN.SEQUEN as varchar(13)) as "EAN_Chave"
  from KV_EAN
  join TD_EAN on TD_EAN.CODTAB = KV_EAN.USOEAN
  join KV_PRO on KV_PRO.FILMAT = KV_EAN.FILMAT and KV_PRO.CODMAT = KV_EAN.CODMAT
  join KV_GRA on KV_GRA.FILMAT = KV_EAN.FILMAT and KV_GRA.CODMAT = KV_EAN.CODMAT
             and KV_GRA.CODCOR = KV_EAN.CODCOR and KV_GRA.CODTAM = KV_EAN.CODTAM
 where KV_PRO.ATU_EM >= :dateHour_Inicio and KV_PRO.ATU_EM < :dateHour_Fim
   and ((KV_PRO.SIGNAT is null or KV_PRO.SIGNAT >= 0) and KV_GRA.GRAATI = 'T'
        or KV_PRO.ATU_EM >= to_date('01/01/2017', 'dd/mm/yyyy'))
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
 order by KV_EAN.ATU_EM
