-- C 88 Situação OS
select cast(TD_SIT.CODTAB as varchar(5)) as "OSSit_Chave",
       TD_SIT.DESSIT as "OSSit_Nome",
       cast(case when coalesce(TD_SIT.SITATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_OSSit_Ativo",
       TD_SIT.TIPSIT as "OSSit_TipoSituacao"
  from TD_SIT
