-- C 17 ContaCorrente
select TD_CCC.DESCCC as "CCC_Nome",
       cast(case when coalesce(TD_CCC.COMCCC, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_CCC_ExigeComplemento",
       cast(case when coalesce(TD_CCC.CLILIV, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_CCC_AceitaClienteDiferente",
       TD_CCC.REGCCC as "CCC_RegistradorECF",
       TD_CCC.CCCLET as "CCC_Letra",
       TD_CCC.CCCIMG as "CCC_LinkImagem",
       TD_CCC.CCCNIV as "CCC_NivelTela",
       cast(TD_CCC.CODTAB as varchar(5)) as "CCC_Chave",
       TD_CCC.SQLCCC as "CCC_FormatoPromissoria",
       cast(TD_CCC.CODTAB + 10 as numeric(3)) as "CCC_MeioChave",
       TD_CCC.CCCLIM as "CCC_LimiteNoCaixa",
       TD_CCC.VLRBON as "CCC_ValorDoBonus",
       cast(case when TD_CCC.CCCCAI = 'F' then 'false' else 'true' end as varchar(5)) as "B_CCC_AceitaDepositoRetirada",
       TD_CCC.DIARET as "CCC_Validade",
       cast(case when coalesce(TD_CCC.CCCATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_CCC_Ativa"
  from TD_CCC
