-- C 48 Transportadora
select cast(KV_CLI.FILCLI || KV_CLI.CODCLI as varchar(9)) as "Tra_ParChave",
       KV_CLI.COD_RNTC as "Tra_RNTC",
       cast(case when coalesce(KV_CLI.SIGNAT, 0) >= 0 then 'true' else 'false' end as varchar(5)) as "B_Tra_Ativa"
  from KV_CLI
  join KV_REL on KV_REL.FILPAR = KV_CLI.FILCLI and KV_REL.CODPAR = KV_CLI.CODCLI and KV_REL.TIPPAR = 'T'
 where KV_CLI.ATU_EM >= :dateHour_Inicio
   and KV_CLI.ATU_EM < :dateHour_Fim
/*<opcional>*/   and (KV_CLI.LABORATORIO = :int_Laboratorio or KV_CLI.FLGTIP = 5 or (KV_CLI.FILCLI = '001' and KV_CLI.CODCLI < '   100'))/*</opcional>*/
 order by KV_CLI.ATU_EM
