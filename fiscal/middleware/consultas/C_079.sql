-- C 79 Tipo de Endereço
select cast(TD_END.CODTAB as varchar(5)) as "TipEnd_Chave",
       TD_END.DESEND as "TipEnd_Nome",
       cast(case when coalesce(TD_END.DUPEND, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_TipEnd_AceitaDuplicidade",
       cast(case when coalesce(TD_END.ENDATV, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_TipEnd_Ativo",
       TD_END.USOEND as "TipEnd_Uso"
  from TD_END
