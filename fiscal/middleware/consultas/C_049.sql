-- C 49 UnidadeFederativa
select TD_EST.ESTADO as "Uf_Sigla",
       TD_EST.ESTADO as "Uf_Chave",
       TD_EST.NOMEST as "Uf_Nome",
       TD_EST.PERICM as "Uf_AliquotaICMS",
       TD_EST.ICMINT as "Uf_AliquotaInternaICMS",
       TD_EST.INSCST as "Uf_InscricaoEstadual",
       TD_EST.MAX_CF as "Uf_ValorMaximoCF",
       TD_EST.SUBLIM as "Uf_SubLimite",
       cast(case when coalesce(TD_EST.ICMCID, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Uf_ICMSCidade",
       cast('1058' as varchar(5)) as "Pai_Chave",
       TD_EST.ICMIMP as "Uf_AliquotaICMSImportacao",
       cast(case when coalesce(TD_EST.NORINT, 0) = 0 then 'false' else 'true' end as varchar(5)) as "B_Uf_ICMSNormalSeInterno",
       cast(case when coalesce(TD_EST.ESTATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Uf_Ativa",
       TD_EST.PERFCP as "Uf_PercFundoCombatePobreza",
       cast(case when coalesce(TD_EST.BASMAR, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Uf_MajorarBaseICMSDestDifal"
  from TD_EST
 where TD_EST.ATU_EM >= :dateHour_Inicio and TD_EST.ATU_EM < :dateHour_Fim
 order by TD_EST.ATU_EM
