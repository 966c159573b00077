-- C 22 Estoque
select cast(TD_MUL.CODTAB as varchar(5)) as "Est_Chave",
       TD_MUL.DESMUL as "Est_Nome",
       cast(case when coalesce(TD_MUL.MULATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Est_Ativo"
  from TD_MUL
