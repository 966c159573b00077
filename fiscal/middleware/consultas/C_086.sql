-- C 86 Classificação OS
select cast(TD_CWS.CODTAB as varchar(5)) as "OSCl1_Chave",
       TD_CWS.DESCWS as "OSCl1_Nome",
       cast(case when coalesce(TD_CWS.CWSATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_OSCl1_Ativo",
       cast(case when coalesce(TD_CWS.PEDAUT, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_OSCl1_PedeAutorizacao",
       TD_CWS.HORCWS as "OSCl1_HoraPadrao",
       TD_CWS.ORICWS as "OSCl1_Origem"
  from TD_CWS
