-- C 803 União de Grade
select cast(TM_GRA.CODFIL || TM_GRA.SEQUEN as varchar(13)) as "UniGra_Chave",
       cast(TM_GRA.FILMAT || TM_GRA.CODMAT || '-' || TM_GRA.CODCOR || '-' || TM_GRA.CODTAM as varchar(20)) as "UniGra_ChaveAlternativa_New",
       cast(TM_GRA.FILOLD || TM_GRA.CODOLD || '-' || TM_GRA.COROLD || '-' || TM_GRA.TAMOLD as varchar(20)) as "UniGra_ChaveAlternativa_Old",
       TM_GRA.REFPRO as "UniGra_Referencia_Ori",
       TM_GRA.REFDES as "UniGra_Referencia_Des"
  from TM_GRA
 where TM_GRA.DATOPE >= :dateHour_Inicio
   and TM_GRA.DATOPE < :dateHour_Fim
   and TM_GRA.MSGERR is null
