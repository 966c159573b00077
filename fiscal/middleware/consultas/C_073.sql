-- C 73 Lotes
select cast(KV_LOT.CODFIL || KV_LOT.SEQUEN as varchar(13)) as "Lot_Chave",
       KV_LOT.NUMLOT as "Lot_Codigo",
       KV_LOT.DATVAL as "Lot_Validade",
       cast(case when coalesce(KV_LOT.FLGPON, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Lot_PontaDeEstoque",
       cast(KV_GRA.FILMAT || KV_GRA.SEQUEN as varchar(13)) as "Lot_ProChave",
       cast(KV_LOT.FILFOR || KV_LOT.CODFOR as varchar(9)) as "Lot_ForChave",
       cast('true' as varchar(5)) as "B_Lot_Ativo",
       KV_LOT.TONALI as "Lot_Tonalidade",
       KV_LOT.TAMANH as "Lot_Tamanho",
       KV_SLT.QTDEST + case when KV_SLT.CODMUL = 0 and KV_SLT.CODFIL = KV_LOT.CODFIL then coalesce(KV_LOT.QTDINI, 0)
                            else 0 end as "Lot_Estoque",
       KV_SLT.RESERV as "Lot_Reserva",
       KV_LOT.PERABA as "Lot_PercentualAbatimento",
       KV_LOT.CODALT as "Lot_RFID"
  from KV_LOT
  join KV_GRA on KV_GRA.FILMAT = KV_LOT.FILMAT and KV_GRA.CODMAT = KV_LOT.CODMAT and KV_GRA.CODCOR = KV_LOT.CODCOR
             and KV_GRA.CODTAM = KV_LOT.CODTAM
  join KV_PRO on KV_PRO.FILMAT = KV_LOT.FILMAT and KV_PRO.CODMAT = KV_LOT.CODMAT
  join KV_SLT on KV_SLT.FILLOT = KV_LOT.CODFIL and KV_SLT.SEQLOT = KV_LOT.SEQUEN
 where KV_SLT.CODFIL = :str_Filial
   and KV_SLT.CODMUL = to_number(:str_Estoque)
   and KV_SLT.MOVSLT = 'T'
/*<opcional>*/   and KV_LOT.ATU_EM >= :dateHour_Inicio/*</opcional>*/
/*<opcional>*/   and KV_LOT.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and KV_GRA.FILMAT = substr(:str_Produto, 1, 3)/*</opcional>*/
/*<opcional>*/   and KV_GRA.SEQUEN = substr(:str_Produto, 4, 10)/*</opcional>*/
/*<opcional>*/   and greatest(KV_LOT.ATU_EM, coalesce(KV_SLT.ATU_EM, KV_LOT.ATU_EM)) >= :dateHour_Maior/*</opcional>*/
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
/*<opcional>*/   and mod(to_number(KV_PRO.CODMAT), :int_QtdGrupos) = :int_Grupo/*</opcional>*/
/*<opcional>*/   and (KV_LOT.ATU_EM >= :dateHour_Inicializacao or KV_SLT.QTDEST > 0)/*</opcional>*/
