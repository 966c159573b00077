-- C 621 Preco Count
select count(*) as "Qtd"
  from KV_PRE
  join KV_PRO on KV_PRO.FILMAT = KV_PRE.FILMAT and KV_PRO.CODMAT = KV_PRE.CODMAT
 where KV_PRE.ATU_EM >= :dateHour_Inicio
/*<opcional>*/   and KV_PRE.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
   and (KV_PRO.SIGNAT is null or KV_PRO.SIGNAT >= 0 or KV_PRO.ATU_EM >= to_date('01/01/2017', 'dd/mm/yyyy'))
