-- C 72 Concorrentes
select cast(TD_CNC.CODTAB as varchar(5)) as "Con_Chave",
       TD_CNC.NOMCNC as "Con_Nome",
       cast(case when coalesce(TD_CNC.CNCATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Con_Ativo"
  from TD_CNC
