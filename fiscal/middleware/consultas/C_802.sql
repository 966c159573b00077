-- C 802 Log Exclusão
select cast(KV_DEL.CODTAB as varchar(10)) as "Del_Chave",
       KV_DEL.TABELA as "Del_Tabela",
       cast(rtrim(KV_DEL.CHAVE1) as varchar(20)) as "Del_Chave1",
       cast(rtrim(KV_DEL.CHAVE2) as varchar(20)) as "Del_Chave2"
  from KV_DEL
 where KV_DEL.ATU_EM >= :dateHour_Inicio and KV_DEL.ATU_EM < :dateHour_Fim
   and KV_DEL.TABELA in ('KV_CAM', 'KV_EAN', 'KV_FILXPLA', 'KV_LIM', 'KV_TCP')
   and KV_DEL.RE_INC = 'F'
 order by KV_DEL.TABELA, KV_DEL.ATU_EM
