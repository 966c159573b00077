-- C 87 Classificação 2 OS
select cast(TD_MOD.CODTAB as varchar(5)) as "OSCl2_Chave",
       TD_MOD.MODULO as "OSCl2_Nome",
       cast(case when coalesce(TD_MOD.MODATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_OSCl2_Ativo"
  from TD_MOD
