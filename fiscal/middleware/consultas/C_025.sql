-- C 25 ImpostoCidade
select cast(KV_GRA.FILMAT || KV_GRA.SEQUEN as varchar(13)) as "ICid_ProChave",
       cast(KV_MUN.CODIBG as varchar(10)) as "ICid_CidChave",
       TD_ISS.RESISS as "ICid_AliquotaISS",
       KV_IMU.SITTRI as "ICid_SituacaoTributaria",
       coalesce(KV_IMU.EXIISS, '9') as "ICid_ExigibilidadeISSQN",
       cast(case when coalesce(KV_GRA.GRAATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_ICid_Ativo"
  from KV_IMU
  join TD_ISS on TD_ISS.CODTAB = KV_IMU.RESISS
  join KV_GRA on KV_GRA.FILMAT = KV_IMU.FILMAT and KV_GRA.CODMAT = KV_IMU.CODMAT
  join KV_PRO on KV_PRO.FILMAT = KV_IMU.FILMAT and KV_PRO.CODMAT = KV_IMU.CODMAT
  join KV_MUN on KV_MUN.CODIGO = KV_IMU.CODCID
 where KV_PRO.ATU_EM >= :dateHour_Inicio
/*<opcional>*/   and KV_PRO.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and (KV_GRA.FILMAT, KV_GRA.SEQUEN) in (:set_Produtos)/*</opcional>*/
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
   and ((KV_PRO.SIGNAT is null or KV_PRO.SIGNAT >= 0) and KV_GRA.GRAATI = 'T'
        or KV_PRO.ATU_EM >= to_date('01/01/2017', 'dd/mm/yyyy'))
 order by KV_IMU.ATU_EM
