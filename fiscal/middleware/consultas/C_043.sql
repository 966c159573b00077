-- C 43 Promocao
select cast(KV_CPM.CODFIL || KV_CPM.SEQUEN as varchar(13)) as "Promo_Chave",
       cast('true' as varchar(5)) as "B_Promo_Ativa",
       cast(KV_GRA.FILMAT || KV_GRA.SEQUEN as varchar(13)) as "Promo_ProChave",
       cast(coalesce(KV_CPM.FILPGT, '') || coalesce(KV_CPM.CODPGT, '') as varchar(6)) as "Promo_PlaChave",
       KV_CPM.FILPRO as "Promo_FilChave",
       KV_TPR.ESTADO as "Promo_UfChave",
       cast(KV_PRO.CLASS1 as varchar(5)) as "Promo_Cl1Chave",
       cast(KV_PRO.CLASS2 as varchar(5)) as "Promo_Cl2Chave",
       cast(KV_PRO.CLASS3 as varchar(5)) as "Promo_Cl3Chave",
       cast(KV_PRO.CLASS4 as varchar(5)) as "Promo_Cl4Chave",
       cast(KV_PRO.DEPART as varchar(5)) as "Promo_DepChave",
       cast(KV_PRO.FILMAR || lpad(KV_PRO.CODMAR, 6) || KV_PRO.ITEMAR as varchar(14)) as "Promo_MarChave",
       coalesce(KV_CPM.DATINI, Agora()) as "Promo_ValidaDesde",
       KV_CPM.DATFIM as "Promo_ValidaAte",
       case when coalesce(KV_CPM.QTDCPM, 0) = 0 then 1 else KV_CPM.QTDCPM end as "Promo_MultiploQuantidade",
       round(KV_CPM.PRECPM + KV_CPM.PRECPM * coalesce(TD_IPI.RESIPI, 0) / 100,
             case when KV_CFG.CKPAPREDEC > 0 then KV_CFG.CKPAPREDEC else 4 end) as "Promo_Valor",
       cast(KV_TPR.CODFIL || KV_TPR.CODPRE as varchar(8)) as "Promo_TabPreChave",
       0 as "Promo_Percentual"
  from KV_CPM
  join KV_PRE on KV_PRE.FILPRE = KV_CPM.FILPRE and KV_PRE.SEQUEN = KV_CPM.SEQPRE
  left join KV_TPR on KV_TPR.CODFIL = KV_PRE.FILPRE and KV_TPR.CODPRE = KV_PRE.CODPRE
  join KV_GRA on KV_GRA.FILMAT = KV_PRE.FILMAT and KV_GRA.CODMAT = KV_PRE.CODMAT and KV_GRA.CODCOR = KV_PRE.CODCOR
             and KV_GRA.CODTAM = KV_PRE.CODTAM
  join KV_PRO on KV_PRO.FILMAT = KV_PRE.FILMAT and KV_PRO.CODMAT = KV_PRE.CODMAT
  left join TD_IPI on TD_IPI.CODTAB = KV_PRO.CODIPI
 cross join KV_CFG
 where KV_CPM.ATU_EM >= :dateHour_Inicio
   and KV_CPM.ATU_EM < :dateHour_Fim
   and ((KV_PRO.SIGNAT is null or KV_PRO.SIGNAT >= 0) and KV_GRA.GRAATI = 'T'
        or KV_PRO.ATU_EM >= to_date('01/01/2017', 'dd/mm/yyyy'))
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
 order by KV_CPM.ATU_EM
