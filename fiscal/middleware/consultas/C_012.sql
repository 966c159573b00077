-- C 12 Classe 2
select cast(TD_CL2.CODTAB as varchar(5)) as "Cl2_Chave",
       TD_CL2.CLASS2 as "Cl2_Nome",
       cast(case when coalesce(TD_CL2.CL2ATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Cl2_Ativa"
  from TD_CL2
