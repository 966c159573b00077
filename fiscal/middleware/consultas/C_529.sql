-- C 529 ProximaNota
select max(to_number(KV_VEN.NUMNOT)) as "Valor"
  from KV_VEN
 where KV_VEN.CODFIL = :str_Filial
   and KV_VEN.CODSER = :str_Serie
   and KV_VEN.NUMNOT not like '###%'
