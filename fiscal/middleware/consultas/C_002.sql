-- C 2 Cartao
select TD_CAR.DESOUT as "Car_Nome",
       cast(TD_CAR.CODTAB as varchar(5)) as "Car_Chave",
       TD_CAR.DIACAR as "Car_DiasCredito",
       TD_CAR.DIADEB as "Car_DiasDebito",
       TD_CAR.TAXCAR as "Car_TaxaCredito",
       TD_CAR.TAXDEB as "Car_TaxaDebito",
       TD_CAR.CARLET as "Car_Letra",
       TD_CAR.CARIMG as "Car_LinkImagem",
       TD_CAR.CARNIV as "Car_NivelTela",
       TD_CAR.REGCAR as "Car_RegistradorECF",
       cast(case when coalesce(TD_CAR.PROCAR, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Car_Proprio",
       cast(TD_CAR.PORCAR as varchar(5)) as "Car_PorChave",
       TD_CAR.CARLIM as "Car_LimiteNoCaixa",
       TD_CAR.MINAUT as "Car_TamanhoAutorizacao",
       KV_CLI.NUMDOC as "Car_DocumentoCredenciadora",
       TD_CAR.CODCRE as "Car_CodigoCredenciadora",
       cast(case when coalesce(TD_CAR.CARATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Car_Ativo"
  from TD_CAR
  left join KV_CLI on KV_CLI.FILCLI = TD_CAR.FILADM and KV_CLI.CODCLI = TD_CAR.CODADM
