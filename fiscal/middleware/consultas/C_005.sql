-- C 5 Categoria 2
select cast(TD_CT2.CODTAB as varchar(5)) as "Ct2_Chave",
       TD_CT2.NOMCT2 as "Ct2_Nome",
       cast(case when coalesce(TD_CT2.CT2ATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Ct2_Ativa"
  from TD_CT2
