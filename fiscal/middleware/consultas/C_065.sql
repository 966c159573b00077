-- C 65 Correspondente Bancário
select cast(TD_RTT.CODTAB as varchar(5)) as "CorBan_Chave",
       TD_RTT.DESRTT as "CorBan_Nome",
       cast(case when coalesce(TD_RTT.RTTEST, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_CorBan_Estornavel",
       cast(case when coalesce(TD_RTT.RTTATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_CorBan_Ativo",
       TD_RTT.RTTDIG as "CorBan_FormatoDigitacao",
       TD_RTT.RTTBAR as "CorBan_FormatoBarras",
       TD_RTT.RTTTIP as "CorBan_Tipo",
       cast(case when coalesce(TD_RTT.RTTTEF, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_CorBan_OnLine"
  from TD_RTT
