-- C 61 Cambio
select cast(KV_CAM.CODMOE as varchar(5)) as "Moe_Chave",
       KV_CAM.VLRREF as "Cam_Valor",
       KV_CAM.DATREF as "Cam_Data"
  from KV_CAM
 where KV_CAM.ATU_EM >= :dateHour_Inicio and KV_CAM.ATU_EM < :dateHour_Fim
 order by KV_CAM.ATU_EM
