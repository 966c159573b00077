-- C 91 Omnichannel
select cast(TD_OMI.CODTAB as varchar(5)) as "Omni_Chave",
       TD_OMI.DESOMI as "Omni_Descricao",
       cast(case when coalesce(TD_OMI.OMIATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Omni_Ativo",
       TD_OMI.OMILIS as "Omni_ServicoListaDAV",
       TD_OMI.OMIRES as "Omni_ServicoResgateDAV",
       TD_OMI.OMICON as "Omni_ServicoConfirmaResgateDAV",
       TD_OMI.OMIFIL as "Omni_Filial"
  from TD_OMI
