-- C 14 Classe 4
select cast(TD_CL4.CODTAB as varchar(5)) as "Cl4_Chave",
       TD_CL4.CLASS4 as "Cl4_Nome",
       cast(case when coalesce(TD_CL4.CL4ATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Cl4_Ativa"
  from TD_CL4
