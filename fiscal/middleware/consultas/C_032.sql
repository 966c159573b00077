-- C 32 OutrosMeios
select cast(TD_OUT.CODTAB as varchar(5)) as "OutMei_Chave",
       cast(TD_OUT.CODTAB + 310 as numeric(3)) as "OutMei_MeioChave",
       TD_OUT.DESCAR as "OutMei_Nome",
       cast(case when coalesce(TD_OUT.DADREC, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_OutMei_DadosComplementares",
       TD_OUT.OUTLET as "OutMei_Letra",
       TD_OUT.OUTIMG as "OutMei_LinkImagem",
       TD_OUT.OUTNIV as "OutMei_NivelTela",
       TD_OUT.OUTLIM as "OutMei_LimiteNoCaixa",
       TD_OUT.REGOUT as "OutMei_RegistradorECF",
       cast(case when coalesce(TD_OUT.OUTATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_OutMei_Ativo"
  from TD_OUT
