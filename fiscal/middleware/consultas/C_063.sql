-- C 63 Marca
select cast(KV_MAR.FILMAR || lpad(KV_MAR.CODMAR, 6) || KV_MAR.ITEMAR as varchar(14)) as "Mar_Chave",
       KV_MAR.DESMAR as "Mar_Nome",
       cast(case when coalesce(KV_CLI.SIGNAT, 0) >= 0 then 'true' else 'false' end as varchar(5)) as "B_Mar_Ativa"
  from KV_MAR
  join KV_CLI on KV_CLI.FILCLI = KV_MAR.FILMAR and KV_CLI.CODCLI = lpad(KV_MAR.CODMAR, 6)
 where KV_CLI.ATU_EM >= :dateHour_Inicio and KV_CLI.ATU_EM < :dateHour_Fim
 order by KV_CLI.ATU_EM
