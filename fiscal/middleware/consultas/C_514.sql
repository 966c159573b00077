-- C 514 Vendedores da DAV
select cast(KV_VDD.FILUSU || KV_VDD.CODUSU as varchar(6)) as "Chave"
  from KV_VDD
 where KV_VDD.TIPPED = case substr(:str_Chave, 1, 1) when '1' then 'S' when '2' then 'O' when '3' then 'P' end
   and KV_VDD.FILPED = substr(:str_Chave, 2, 3)
   and KV_VDD.NUMPED = substr(:str_Chave, 5, 8)
