-- C 623 Saldos de Lote Count
select count(*) as "Qtd"
  from KV_SLT
  join KV_LOT on KV_LOT.CODFIL = KV_SLT.FILLOT and KV_LOT.SEQUEN = KV_SLT.SEQLOT
  join KV_PRO on KV_PRO.FILMAT = KV_LOT.FILMAT and KV_PRO.CODMAT = KV_LOT.CODMAT
 where KV_SLT.CODFIL = :str_Filial
   and KV_SLT.CODMUL = to_number(:str_Estoque)
   and KV_SLT.ATU_EM >= :dateHour_Inicio
   and KV_SLT.ATU_EM < :dateHour_Fim
   and (KV_PRO.SIGNAT is null or KV_PRO.SIGNAT >= 0 or KV_PRO.ATU_EM >= to_date('01/01/2017', 'dd/mm/yyyy'))
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
