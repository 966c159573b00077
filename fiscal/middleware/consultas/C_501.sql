-- C 501 Reforço
select KV_FIN.VLRMOV as "Valor",
       KV_FIN.DATOPE as "Data"
  from KV_FIN
 where KV_FIN.DOC_ID = :str_Documento
   and KV_FIN.FLGFIN = 'R'
