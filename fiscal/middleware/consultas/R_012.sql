-- R 12 Totais por Tabela de Preço
select KV_TPR.DESPRE as TIPO,
       sum(TV_VEN.VLRLIQ) as valor
  from TV_VEN
  join KV_TPR on KV_TPR.CODFIL = TV_VEN.FILPRE and KV_TPR.CODPRE = TV_VEN.CODPRE
 where TV_VEN.CODFIL = :str_Filial
/*<opcional>*/   and TV_VEN.NUMECF = :str_Numecf/*</opcional>*/
   and TV_VEN.DATHOR between :dateHour_Data and to_date(to_char(:dateHour_Data, 'dd/mm/yyyy') || ' 235959', 'dd/mm/yyyy hh24miss')
   and TV_VEN.FLGEST <> 'C'
   and TV_VEN.FINANC = 'T'
   and TV_VEN.LANVEN = 'T'
 group by KV_TPR.DESPRE
 order by sum(TV_VEN.VLRLIQ) desc
