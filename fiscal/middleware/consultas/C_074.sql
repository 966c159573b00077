-- C 74 Saldo dos Lotes
select cast(KV_LOT.CODFIL || KV_LOT.SEQUEN as varchar(13)) as "Lot_Chave",
       KV_SLT.QTDEST + case when KV_SLT.CODMUL = 0 and KV_SLT.CODFIL = KV_LOT.CODFIL then coalesce(KV_LOT.QTDINI, 0)
                            else 0 end as "Lot_Estoque",
       KV_SLT.RESERV as "Lot_Reserva"
  from KV_SLT
  join KV_LOT on KV_LOT.CODFIL = KV_SLT.FILLOT and KV_LOT.SEQUEN = KV_SLT.SEQLOT
  join KV_PRO on KV_PRO.FILMAT = KV_LOT.FILMAT and KV_PRO.CODMAT = KV_LOT.CODMAT
 where KV_SLT.ATU_EM >= :dateHour_Inicio
   and KV_SLT.ATU_EM < :dateHour_Fim
   and KV_SLT.CODFIL = :str_Filial
   and KV_SLT.CODMUL = to_number(:str_Estoque)
   and KV_SLT.MOVSLT = 'T'
/*<opcional>*/   and mod(to_number(KV_PRO.CODMAT), :int_QtdGrupos) = :int_Grupo/*</opcional>*/
/*<opcional>*/   and (KV_LOT.ATU_EM >= :dateHour_Inicializacao or KV_SLT.QTDEST > 0)/*</opcional>*/
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
