-- C 77 Saldos
select KV_SAL.CODFIL as "Sal_FilChave",
       cast(KV_GRA.FILMAT || KV_GRA.SEQUEN as varchar(13)) as "Sal_ProChave",
       cast(KV_SAL.CODMUL as varchar(5)) as "Sal_EstChave",
       coalesce(KV_SAL.QTDEST, 0) as "Sal_Estoque",
       coalesce(KV_SAL.RESERV, 0) as "Sal_Reserva",
       KV_GRA.CODEXT as "Pro_CodigoExterno",
       SaldoEmTransito(KV_GRA.FILMAT, KV_GRA.CODMAT, KV_GRA.CODCOR, KV_GRA.CODTAM, KV_SAL.CODMUL, KV_SAL.CODFIL,
                       Agora()) as "Sal_Transito"
  from KV_SAL
  join KV_GRA on KV_GRA.FILMAT = KV_SAL.FILMAT and KV_GRA.CODMAT = KV_SAL.CODMAT and KV_GRA.CODCOR = KV_SAL.CODCOR
             and KV_GRA.CODTAM = KV_SAL.CODTAM
  join KV_PRO on KV_PRO.FILMAT = KV_SAL.FILMAT and KV_PRO.CODMAT = KV_SAL.CODMAT
 where KV_SAL.CODFIL in (select GRU.CODFIL
                           from TD_FIL GRU
                           join TD_FIL FIL on FIL.CODGRU = GRU.CODGRU
                          where FIL.CODFIL = :str_Filial)
/*<opcional>*/   and KV_GRA.CODEXT in (:set_CodigoExterno)/*</opcional>*/
/*<opcional>*/   and KV_PRO.FILMAT = :str_FilialProduto/*</opcional>*/
/*<opcional>*/   and KV_SAL.CODFIL = :str_FilialUnica/*</opcional>*/
/*<opcional>*/   and cast(coalesce(KV_PRO.ESTCHE, 0) as varchar(1)) = :str_Extra/*</opcional>*/
/*<opcional>*/   and KV_SAL.ATU_EM >= :dateHour_Inicio/*</opcional>*/
/*<opcional>*/   and KV_SAL.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and (KV_GRA.FILMAT, KV_GRA.SEQUEN) in (:set_Produtos)/*</opcional>*/
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
   and ((KV_PRO.SIGNAT is null or KV_PRO.SIGNAT >= 0) and KV_GRA.GRAATI = 'T'
        or KV_PRO.ATU_EM >= to_date('01/01/2017', 'dd/mm/yyyy'))
