-- C 4 Categoria 1
select cast(TD_CT1.CODTAB as varchar(5)) as "Ct1_Chave",
       TD_CT1.NOMCT1 as "Ct1_Nome",
       cast(case when coalesce(TD_CT1.CT1ATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Ct1_Ativa"
  from TD_CT1
