-- C 615 ImpostoUF Count
select count(*) as "Qtd"
  from KV_IUF
  join KV_GRA on KV_GRA.FILMAT = KV_IUF.FILMAT and KV_GRA.CODMAT = KV_IUF.CODMAT
  join KV_PRO on KV_PRO.FILMAT = KV_IUF.FILMAT and KV_PRO.CODMAT = KV_IUF.CODMAT
 where KV_IUF.ATU_EM >= :dateHour_Inicio
/*<opcional>*/   and KV_IUF.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
   and ((KV_PRO.SIGNAT is null or KV_PRO.SIGNAT >= 0) and KV_GRA.GRAATI = 'T'
        or KV_PRO.ATU_EM >= to_date('01/01/2017', 'dd/mm/yyyy'))
