-- R 10 Totais por Tipo de Operação
select TV_VEN.LANVEN,
       cast(TD_NAT.NATURE || coalesce(case when TV_VEN.LANVEN = 'T' then case TV_VEN.MODNOT when '55' then ' (NF-e)' when '65' then ' (NFC-e)' when '59' then ' (SAT)' end end, '') as varchar(40)) as TIPO,
       sum(abs(TV_VEN.VLRLIQ)) as valor
  from TV_VEN
  join KV_CLI on KV_CLI.FILCLI = TV_VEN.FILCLI and KV_CLI.CODCLI = TV_VEN.CODCLI
  join TD_NAT on TD_NAT.CODTAB = TV_VEN.CODNAT
 where TV_VEN.CODFIL = :str_Filial
/*<opcional>*/   and TV_VEN.NUMECF = :str_Numecf/*</opcional>*/
   and TV_VEN.DATHOR between :dateHour_Data and to_date(to_char(:dateHour_Data, 'dd/mm/yyyy') || ' 235959', 'dd/mm/yyyy hh24miss')
   and TV_VEN.FLGEST <> 'C'
   and TV_VEN.FINANC = 'T'
 group by TV_VEN.LANVEN, cast(TD_NAT.NATURE || coalesce(case when TV_VEN.LANVEN = 'T' then case TV_VEN.MODNOT when '55' then ' (NF-e)' when '65' then ' (NFC-e)' when '59' then ' (SAT)' end end, '') as varchar(40))
 order by TV_VEN.LANVEN desc, 2
