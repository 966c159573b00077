-- C 83 Fatores de cálculo da financeira
select cast(KV_FTR.ID_FTR as varchar(14)) as "PlaFat_Chave",
       cast(KV_FTR.FILPLA || KV_FTR.CODPLA as varchar(6)) as "PlaFat_PlaChave",
       KV_FTR.QTDPAR as "PlaFat_Parcelas",
       KV_FTR.DIACAR as "PlaFat_Carencia",
       KV_FTR.FTRFIN as "PlaFat_Fator"
  from KV_FTR
  join KV_PLA on KV_PLA.FILPGT = KV_FTR.FILPLA and KV_PLA.CODPGT = KV_FTR.CODPLA
 where KV_PLA.ATU_EM >= :dateHour_Inicio
   and KV_PLA.ATU_EM < :dateHour_Fim
 order by KV_PLA.ATU_EM
