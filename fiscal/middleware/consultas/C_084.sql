-- C 84 Financeiras
select cast(TD_FIN.CODTAB as varchar(5)) as "Financ_Chave",
       TD_FIN.DESFIN as "Financ_Nome",
       cast(TD_FIN.CARTAO as varchar(5)) as "Financ_CarChave",
       cast(case when coalesce(TD_FIN.FINATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "Financ_Ativa"
  from TD_FIN
