-- R 4 Caixas Índices Venda
select count(*) as QTDVEN,
       case when count(*) = 0 then 0 else round(sum(KV_VEN.VLRLIQ) / count(*), 2) end as TICKET_MEDIO
  from KV_VEN
  join KV_CLI on KV_CLI.FILCLI = KV_VEN.FILCLI and KV_CLI.CODCLI = KV_VEN.CODCLI
 where KV_VEN.CODFIL = :str_Filial
/*<opcional>*/   and KV_VEN.NUMECF = :str_Numecf/*</opcional>*/
   and KV_VEN.DATHOR between :dateHour_Data and to_date(to_char(:dateHour_Data, 'dd/mm/yyyy') || ' 235959', 'dd/mm/yyyy hh24miss')
   and KV_VEN.FLGEST <> 'C'
   and KV_VEN.FINANC = 'T'
   and KV_VEN.LANVEN = 'T'
