-- C 18 Departamento
select cast(TD_DEP.CODTAB as varchar(5)) as "Dep_Chave",
       TD_DEP.DESDEP as "Dep_Nome",
       cast(case when coalesce(TD_DEP.DEPATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Dep_Ativo"
  from TD_DEP
