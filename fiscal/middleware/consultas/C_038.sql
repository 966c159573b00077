-- C 38 PlanoFilial
select cast(KV_FILXPLA.CODFIL || KV_FILXPLA.SEQUEN as varchar(13)) as "PlaFil_Chave",
       cast(KV_FILXPLA.FILPGT || KV_FILXPLA.CODPGT as varchar(6)) as "PlaFil_PlaChave",
       KV_FILXPLA.FILSEL as "PlaFil_FilChave",
       cast(KV_FILXPLA.CODCTR as varchar(5)) as "PlaFil_UniNegChave",
       cast('true' as varchar(5)) as "B_PlaFil_Ativo"
  from KV_FILXPLA
  join KV_PLA on KV_PLA.FILPGT = KV_FILXPLA.FILPGT and KV_PLA.CODPGT = KV_FILXPLA.CODPGT
 where KV_PLA.ATU_EM >= :dateHour_Inicio
   and KV_PLA.ATU_EM < :dateHour_Fim
 order by KV_PLA.ATU_EM
