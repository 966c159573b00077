-- C 505 Instalações do ECF
select coalesce(max(KV_LID.INSTAL) + 1, 1) as "Qtd",
       greatest(coalesce(max(KV_LID.TRN_ID), 0), coalesce(max(KV_LID.CONCOO), 0)) as "Valor",
       cast('true' as varchar(5)) as "B_Ok"
  from KV_LID
 where KV_LID.CODFIL = :str_Filial
   and KV_LID.NUMECF = :str_ECF
