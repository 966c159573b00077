-- C 28 Kit
select cast(KV_GRA.FILMAT || KV_GRA.SEQUEN as varchar(13)) as "Kit_ProChave",
       cast(ITE.FILMAT || ITE.SEQUEN as varchar(13)) as "Kit_ItemChave",
       KV_KIT.QTDITE as "Kit_QtdItem",
       to_number(KV_KIT.CODITE) as "Kit_Ordem",
       cast('true' as varchar(5)) as "B_Kit_Ativo"
  from KV_KIT
  join KV_GRA on KV_GRA.FILMAT = KV_KIT.FILMAT and KV_GRA.CODMAT = KV_KIT.CODMAT
             and KV_GRA.CODCOR = KV_KIT.CODCOR and KV_GRA.CODTAM = KV_KIT.CODTAM
  join KV_PRO on KV_PRO.FILMAT = KV_KIT.FILMAT and KV_PRO.CODMAT = KV_KIT.CODMAT
  join KV_GRA ITE on ITE.FILMAT = KV_KIT.FILITE and ITE.CODMAT = KV_KIT.CODITE
                 and ITE.CODCOR = KV_KIT.CORITE and ITE.CODTAM = KV_KIT.TAMITE
  join KV_PRO PIT on PIT.FILMAT = KV_KIT.FILITE and PIT.CODMAT = KV_KIT.CODITE
 where KV_PRO.ATU_EM >= :dateHour_Inicio
/*<opcional>*/   and KV_PRO.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and (KV_GRA.FILMAT, KV_GRA.SEQUEN) in (:set_Produtos)/*</opcional>*/
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
/*<opcional>*/   and (PIT.LABORATORIO = :int_Laboratorio or (PIT.FILMAT = '001' and PIT.CODMAT < '  100'))/*</opcional>*/
   and ((KV_PRO.SIGNAT is null or KV_PRO.SIGNAT >= 0) and KV_GRA.GRAATI = 'T'
        or KV_PRO.ATU_EM >= to_date('01/01/2017', 'dd/mm/yyyy'))
 order by KV_KIT.ATU_EM
