-- C 3 CartaoTaxas
select cast(KV_TCP.CARTAO as varchar(5)) as "CarTax_CarChave",
       KV_TCP.CODFIL as "CarTax_FilChave",
       KV_TCP.NUMPAR as "CarTax_Parcelas",
       KV_TCP.SOBTOD as "CarTax_SobParcelas",
       KV_TCP.TAXCAR as "CarTax_TaxaCredito",
       KV_TCP.TAXDEB as "CarTax_TaxaDebito",
       cast('true' as varchar(5)) as "B_CarTax_Ativo"
  from KV_TCP
 where KV_TCP.ATU_EM >= :dateHour_Inicio
   and KV_TCP.ATU_EM < :dateHour_Fim
 order by KV_TCP.ATU_EM
