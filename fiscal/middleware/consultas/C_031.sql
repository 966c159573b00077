-- C 31 ObservacaoFiscal
select cast(TD_OBS.CODTAB as varchar(5)) as "ObsFis_Chave",
       TD_OBS.TXTOBS as "ObsFis_Observacao",
       cast(case when coalesce(TD_OBS.OBSATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_ObsFis_Ativa"
  from TD_OBS
