-- C 507 Vale Compra
select max(case when KV_CCC.VLRLAN > 0 then KV_CCC.VLRLAN end) as "Valor",
       case when mod(count(*), 2) = 0 then max(case when KV_CCC.VLRLAN < 0 then KV_CCC.DATOPE end) end as "Data"
  from KV_CCC
 where KV_CCC.NUMDOC = :str_Documento
