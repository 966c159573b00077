-- C 55 MotivoDevolucao
select cast(TD_DEV.CODTAB as varchar(5)) as "MotDev_Chave",
       TD_DEV.DESDEV as "MotDev_Descricao",
       cast(case when coalesce(TD_DEV.DEVATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_MotDev_Ativo",
       TD_DEV.DEVCOM as "MotDev_DevolveComissao",
       TD_DEV.DEVMON as "MotDev_DevolveComissaoMontagem",
       0 as "MotDev_Multa",
       TD_DEV.DEVATE as "MotDev_LimiteDias",
       TD_DEV.USODEV as "MotDev_Uso",
       TD_DEV.DEVICM as "MotDev_DiasParaDevolucaoDeICMS",
       cast(case when coalesce(TD_DEV.CLIDEV, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_MotDev_ExigeMesmoCliente",
       cast(TD_DEV.MULDEV as varchar(5)) as "MotDev_EstChave"
  from TD_DEV
