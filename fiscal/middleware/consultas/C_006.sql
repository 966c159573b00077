-- C 6 Categoria 3
select cast(TD_CT3.CODTAB as varchar(5)) as "Ct3_Chave",
       TD_CT3.NOMCT3 as "Ct3_Nome",
       cast(case when coalesce(TD_CT3.CT3ATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Ct3_Ativa"
  from TD_CT3
