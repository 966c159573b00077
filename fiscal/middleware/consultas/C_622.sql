-- C 622 Lote Count
select count(*) as "Qtd"
  from KV_LOT
  join KV_PRO on KV_PRO.FILMAT = KV_LOT.FILMAT and KV_PRO.CODMAT = KV_LOT.CODMAT
 where KV_LOT.ATU_EM >= :dateHour_Inicio
   and KV_LOT.ATU_EM < :dateHour_Fim
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
   and (KV_PRO.SIGNAT is null or KV_PRO.SIGNAT >= 0 or KV_PRO.ATU_EM >= to_date('01/01/2017', 'dd/mm/yyyy'))
