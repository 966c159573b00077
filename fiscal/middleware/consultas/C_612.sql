-- C 612 Produto Count
select count(*) as "Qtd"
  from KV_PRO
  left join KV_GRA on KV_GRA.FILMAT = KV_PRO.FILMAT and KV_GRA.CODMAT = KV_PRO.CODMAT
 where KV_PRO.ATU_EM >= :dateHour_Inicio
/*<opcional>*/   and KV_PRO.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
   and (KV_PRO.SIGNAT is null or KV_PRO.SIGNAT >= 0 or KV_PRO.ATU_EM >= to_date('01/01/2017', 'dd/mm/yyyy'))
