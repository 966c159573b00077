-- C 44 SangriaReforco
select cast(TD_CAI.CODTAB as varchar(5)) as "SanRef_Chave",
       TD_CAI.CX_DES as "SanRef_Nome",
       TD_CAI.CAIMEN as "SanRef_CodigoMenu",
       cast(case when coalesce(TD_CAI.TRANSF, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_SanRef_TransfIdentificada",
       cast(case when TD_CAI.CX_USU = 2 then 0 else TD_CAI.CX_USU end as numeric(1)) as "SanRef_Uso",
       cast(case when coalesce(TD_CAI.CX_HIS, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_SanRef_PedeHistorico",
       cast(TD_CAI.FILCAI || TD_CAI.SEQCAI || TD_CAI.TIPCAI as varchar(14)) as "SanRef_CtaChave",
       cast(case when TD_CAI.CX_USU = 2 then 'true' else 'false' end as varchar(5)) as "B_SanRef_RessarcimentoDeVale",
       TD_CAI.CX_MAX as "SanRef_ValorMaximo",
       cast(case when coalesce(TD_CAI.CX_ATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_SanRef_Ativo"
  from TD_CAI
 where coalesce(TD_CAI.CAIMEN, 0) > 0
