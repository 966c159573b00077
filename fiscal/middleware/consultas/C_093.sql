-- C 93 Períodos de Entrega no Pedix
select cast(TD_PER.CODTAB as varchar(5)) as "Per_Chave",
       TD_PER.DESPER as "Per_Nome",
       TD_PER.PERCOD as "Per_Codigo",
       TD_PER.PERORD as "Per_Ordem",
       cast(case when coalesce(TD_PER.PERATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Per_Ativo"
  from TD_PER
