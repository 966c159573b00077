-- R 5 Caixas Índices Item Venda
select sum(KV_IVE.QTDMOV) as QTDITENS,
       round(avg(KV_IVE.VLRMOV / nullif(KV_IVE.QTDMOV, 0)), 2) as VALOR_MEDIO_UNI
  from KV_IVE
  join KV_VEN on KV_VEN.CODFIL = KV_IVE.CODFIL and KV_VEN.SEQUEN = KV_IVE.SEQUEN
 where KV_VEN.CODFIL = :str_Filial
/*<opcional>*/   and KV_VEN.NUMECF = :str_Numecf/*</opcional>*/
   and KV_VEN.DATHOR between :dateHour_Data and to_date(to_char(:dateHour_Data, 'dd/mm/yyyy') || ' 235959', 'dd/mm/yyyy hh24miss')
   and KV_VEN.FLGEST <> 'C'
   and KV_VEN.FINANC = 'T'
   and KV_VEN.LANVEN = 'T'
   and KV_IVE.SITKIT in ('2', '3')
   and KV_IVE.SITMOV <> 'C'
