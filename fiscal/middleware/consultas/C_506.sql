-- C 506 Saldo e Limite de CCC
select cast(KV_CLI.FILCLI || KV_CLI.CODCLI as varchar(9)) as "ParCCC_ParChave",
       cast('true' as varchar(5)) as "B_ParCCC_Ativo",
       cast(TD_CCC.CODTAB as varchar(5)) as "ParCCC_CCCChave",
       KV_LIM.OBSERV as "ParCCC_Observacao",
       KV_LIM.LIMCCC as "ParCCC_Limite",
       KV_LIM.VSALDO as "ParCCC_Saldo"
  from KV_CLI
 cross join TD_CCC
  left join KV_LIM on KV_LIM.FILCLI = KV_CLI.FILCLI and KV_LIM.CODCLI = KV_CLI.CODCLI and KV_LIM.TIPCCC = TD_CCC.CODTAB
 where (KV_CLI.FILCLI, KV_CLI.CODCLI) in (:set_Clientes)
