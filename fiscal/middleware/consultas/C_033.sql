-- C 33 Pais
select cast(TD_PAI.CODPAI as varchar(5)) as "Pai_Chave",
       TD_PAI.DESPAI as "Pai_Apelido",
       TD_PAI.DESPAI as "Pai_Nome",
       TD_PAI.CODPAI as "Pai_CodigoIBGE",
       cast('true' as varchar(5)) as "B_Pai_Ativo"
  from TD_PAI
 where TD_PAI.ATU_EM >= :dateHour_Inicio and TD_PAI.ATU_EM < :dateHour_Fim
 order by TD_PAI.ATU_EM
