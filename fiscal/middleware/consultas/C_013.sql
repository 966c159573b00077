-- C 13 Classe 3
select cast(TD_CL3.CODTAB as varchar(5)) as "Cl3_Chave",
       TD_CL3.CLASS3 as "Cl3_Nome",
       cast(case when coalesce(TD_CL3.CL3ATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Cl3_Ativa"
  from TD_CL3
