-- C 29 Moeda
select TD_MOE.DESMOE as "Moe_Simbolo",
       cast(TD_MOE.CODTAB as varchar(5)) as "Moe_Chave",
       cast(TD_MOE.CODTAB + 110 as numeric(3)) as "Moe_MeioChave",
       TD_MOE.MOELET as "Moe_Letra",
       TD_MOE.MOEIMG as "Moe_LinkImagem",
       TD_MOE.MOENIV as "Moe_NivelTela",
       TD_MOE.MOELIM as "Moe_LimiteNoCaixa",
       cast(case when coalesce(TD_MOE.MOEATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Moe_Ativa"
  from TD_MOE
