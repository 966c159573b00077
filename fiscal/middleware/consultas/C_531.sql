-- C 531 Saldo de Bônus
select sum(KV_BON.VLRLAN) as "Valor"
  from KV_BON
 cross join KV_CFG
 where (KV_BON.FILCLI, KV_BON.CODCLI) in (:set_Clientes)
   and KV_BON.DATRES is null
   and ADD_DAY(KV_BON.DATOPE, coalesce(KV_CFG.DIAS_BONUS, 0)) >= Agora()
   and KV_BON.DATOPE > coalesce(KV_CFG.DATA_BONUS, to_date('01/01/1900', 'dd/mm/yyyy'))
