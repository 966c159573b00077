-- C 82 Tipo de Entrega
select cast(TD_ENT.CODTAB as varchar(5)) as "TipEnt_Chave",
       TD_ENT.DESENT as "TipEnt_Nome",
       cast(case when coalesce(TD_ENT.ENTATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_TipEnt_Ativo",
       TD_ENT.TIPENT as "TipEnt_Tipo",
       TD_ENT.PRZENT as "TipEnt_Prazo",
       TD_ENT.ENTFIL as "TipEnt_FilialEntrega"
  from TD_ENT
