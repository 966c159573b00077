-- C 42 ProdutoFilial
select cast(KV_GRA.FILMAT || KV_GRA.SEQUEN as varchar(13)) as "Pro_Chave",
       cast(case when coalesce(VEN.FLGATI, 'T') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Pro_AtivoNaFilial",
       cast(rpad(coalesce(FormataLocalizacao(VEN.LOCAL1, VEN.LOCAL2, VEN.LOCAL3, KV_GRA.LOCALI), ' '), 40) as varchar(40)) as "Pro_Localizacao",
       case when KV_CFG.VALORTRANSFERENCIA = 'M'
            then case when coalesce(CUS.EST_CM, 0) < 0 then CustoMedio(CUS.CODFIL, CUS.FILMAT, CUS.CODMAT, CUS.CODCOR, CUS.CODTAM, 3)
                      when coalesce(CUS.EST_CM, 0) = 0 then CUS.TOT_CM
                      else round(CUS.TOT_CM / CUS.EST_CM, 4) end
            else case when coalesce(CUS.EST_CM, 0) < 0 then CustoMedio(CUS.CODFIL, CUS.FILMAT, CUS.CODMAT, CUS.CODCOR, CUS.CODTAM, 5)
                      when coalesce(CUS.EST_CM, 0) = 0 then CUS.TOTCMG
                      else round(CUS.TOTCMG / CUS.EST_CM, 4) end end as "Pro_CustoAquisicao"
  from KV_GRA
 cross join KV_CFG
  join KV_PRO on KV_PRO.FILMAT = KV_GRA.FILMAT and KV_PRO.CODMAT = KV_GRA.CODMAT
  left join KV_SAL VEN on VEN.FILMAT = KV_GRA.FILMAT and VEN.CODMAT = KV_GRA.CODMAT and VEN.CODCOR = KV_GRA.CODCOR
                      and VEN.CODTAM = KV_GRA.CODTAM and VEN.CODMUL = coalesce(KV_CFG.PAESTOQUEVENDA, 0)
  left join KV_SAL CUS on CUS.FILMAT = KV_GRA.FILMAT and CUS.CODMAT = KV_GRA.CODMAT and CUS.CODCOR = KV_GRA.CODCOR
                      and CUS.CODTAM = KV_GRA.CODTAM and CUS.CODMUL = 0
 where VEN.CODFIL = :str_Filial
   and CUS.CODFIL = :str_Filial
   and KV_PRO.ATU_EM >= :dateHour_Inicio
/*<opcional>*/   and KV_PRO.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and (KV_GRA.FILMAT, KV_GRA.SEQUEN) in (:set_Produtos)/*</opcional>*/
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
/*<opcional>*/   and mod(to_number(KV_PRO.CODMAT), :int_QtdGrupos) = :int_Grupo/*</opcional>*/
   and ((KV_PRO.SIGNAT is null or KV_PRO.SIGNAT >= 0) and KV_GRA.GRAATI = 'T'
        or KV_PRO.ATU_EM >= to_date('01/01/2017', 'dd/mm/yyyy'))
 order by KV_PRO.ATU_EM
