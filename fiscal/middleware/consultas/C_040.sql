-- C 40 Preço
select cast(KV_GRA.FILMAT || KV_GRA.SEQUEN as varchar(13)) as "Pre_ProChave",
       cast(KV_PRE.FILPRE || KV_PRE.CODPRE as varchar(8)) as "Pre_TabPreChave",
       round(KV_PRE.PRECOV + case when TD_FIL.DESIPI = 'F' then 0 else KV_PRE.PRECOV * coalesce(TD_IPI.RESIPI, 0) / 100 end,
             case when KV_CFG.CKPAPREDEC > 0 then KV_CFG.CKPAPREDEC else 4 end) as "Pre_Preco",
       cast(KV_PRE.CODMOE as varchar(5)) as "Pre_MoeChave",
       KV_PRE.ULTREA as "Pre_UltimoReajuste",
       KV_PRE.DESMAX as "Pre_DescontoMaximo",
       KV_PRE.MULTIP as "Pre_FatorMultiplicacao",
       cast(case when coalesce(KV_PRE.FLGEST, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Pre_Ativo"
  from KV_PRE
  join KV_GRA on KV_GRA.FILMAT = KV_PRE.FILMAT and KV_GRA.CODMAT = KV_PRE.CODMAT and KV_GRA.CODCOR = KV_PRE.CODCOR
             and KV_GRA.CODTAM = KV_PRE.CODTAM
  join KV_PRO on KV_PRO.FILMAT = KV_PRE.FILMAT and KV_PRO.CODMAT = KV_PRE.CODMAT
  left join TD_IPI on TD_IPI.CODTAB = KV_PRO.CODIPI
 cross join KV_CFG
 cross join TD_FIL
 where TD_FIL.CODFIL = :str_Filial
   and KV_PRE.ATU_EM >= :dateHour_Inicio
/*<opcional>*/   and KV_PRE.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and (KV_GRA.FILMAT, KV_GRA.SEQUEN) in (:set_Produtos)/*</opcional>*/
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
/*<opcional>*/   and mod(to_number(KV_PRO.CODMAT), :int_QtdGrupos) = :int_Grupo/*</opcional>*/
 order by KV_PRE.ATU_EM
