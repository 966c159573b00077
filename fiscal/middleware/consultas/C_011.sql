-- C 11 Classe 1
select cast(TD_CL1.CODTAB as varchar(5)) as "Cl1_Chave",
       TD_CL1.CLASS1 as "Cl1_Nome",
       cast(case when coalesce(TD_CL1.CL1ATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Cl1_Ativa"
  from TD_CL1
