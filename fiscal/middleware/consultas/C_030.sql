-- C 30 Natureza
select TD_NAT.NATURE as "Nat_Descricao",
       cast(TD_NAT.CODTAB as varchar(5)) as "Nat_Chave",
       cast(case when coalesce(TD_NAT.NATATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Nat_Ativa",
       cast(case when KV_CFG.SISDFE = 1 then 0 else coalesce(TD_NAT.NATMEN, 0) end as numeric(2)) as "Nat_Codigo",
       TD_NAT.NATDEN as "Nat_EstadualCFOP",
       TD_NAT.NATFOR as "Nat_InterestadualCFOP",
       cast(REV.CODTAB as varchar(5)) as "NatRev_Chave",
       TD_NAT.TIPNAT as "Nat_Tipo",
       TD_NAT.SERVIN as "Nat_SerieVinculadaChave",
       TD_NAT.CSTNOR as "Nat_NormalCST",
       TD_NAT.CST_ST as "Nat_SubstituicaoCST",
       TD_NAT.SITPIS as "Nat_CSTPIS",
       TD_NAT.SITCOF as "Nat_CSTCOFINS",
       cast(case when coalesce(TD_NAT.TRIBUT, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Nat_CalculaTributos",
       cast(case when coalesce(TD_NAT.FINANC, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Nat_LancaFinanceiros",
       cast(case when coalesce(TD_NAT.LANVEN, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Nat_Venda",
       cast(case when coalesce(TD_NAT.DEVVIN, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Nat_DevolveVinculo",
       cast(case when coalesce(TD_NAT.CONLOC, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Nat_ConsumoLocal",
       cast(case when coalesce(TD_NAT.CONSFI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Nat_ConsumoFinal",
       TD_NAT.NATPRE as "Nat_Preco"
  from TD_NAT
  left join TD_NAT REV on to_char(REV.NATDEN) = TD_NAT.NATRED
 cross join KV_CFG
