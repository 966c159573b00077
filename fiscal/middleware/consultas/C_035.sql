-- C 35 ParticipanteCCC
select cast(KV_LIM.FILCLI || KV_LIM.CODCLI as varchar(9)) as "ParCCC_ParChave",
       cast('true' as varchar(5)) as "B_ParCCC_Ativo",
       cast(KV_LIM.TIPCCC as varchar(5)) as "ParCCC_CCCChave",
       KV_LIM.OBSERV as "ParCCC_Observacao",
       KV_LIM.LIMCCC as "ParCCC_Limite",
       KV_LIM.VSALDO as "ParCCC_Saldo"
  from KV_LIM
  join KV_CLI on KV_CLI.FILCLI = KV_LIM.FILCLI and KV_CLI.CODCLI = KV_LIM.CODCLI
 where KV_CLI.ATU_EM >= :dateHour_Inicio
   and KV_CLI.ATU_EM < :dateHour_Fim
/*<opcional>*/   and (KV_CLI.LABORATORIO = :int_Laboratorio or KV_CLI.FLGTIP = 5 or (KV_CLI.FILCLI = '001' and KV_CLI.CODCLI < '   100'))/*</opcional>*/
 order by KV_LIM.ATU_EM
