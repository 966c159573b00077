-- C 27 Indicador
select cast(KV_CLI.FILCLI || KV_CLI.CODCLI as varchar(9)) as "Ind_ParChave",
       KV_CLI.CMSIND as "Ind_Comissao",
       cast(case when coalesce(KV_CLI.SIGNAT, 0) >= 0 then 'true' else 'false' end as varchar(5)) as "B_Ind_Ativo"
  from KV_CLI
  join KV_REL on KV_REL.FILPAR = KV_CLI.FILCLI and KV_REL.CODPAR = KV_CLI.CODCLI and KV_REL.TIPPAR = 'I'
 where KV_CLI.ATU_EM >= :dateHour_Inicio
   and KV_CLI.ATU_EM < :dateHour_Fim
 order by KV_CLI.ATU_EM
