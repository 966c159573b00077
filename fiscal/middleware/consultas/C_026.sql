-- C 26 ImpostoUF
select cast(KV_GRA.FILMAT || KV_GRA.SEQUEN as varchar(13)) as "IUF_ProChave",
       KV_IUF.ESTADO as "IUF_UFChave",
       KV_IUF.CALSUB as "IUF_CalculoST",
       TD_ICM.RESICM as "IUF_AliquotaICMS",
       TD_IES.ICMSES as "IUF_AliquotaEspecial",
       TD_IME.ICMSME as "IUF_ReducaoME",
       RED.ICMSRE as "IUF_ReducaoBase",
       RIN.ICMSRE as "IUF_ReducaoBaseInterestadual",
       RED.REDCON as "IUF_ReducaoConsumidorFinal",
       TD_IR1.ICMSR1 as "IUF_ReducaoEstados7",
       TD_IR2.ICMSR2 as "IUF_ReducaoEstados12",
       RED.REDTRA as "IUF_ReducaoTransf",
       KV_IUF.REDSIM as "IUF_ReducaoSTSimples",
       RED.APLCON as "IUF_AplicacaoConsumidorFinal",
       coalesce(KV_IUF.SUBTRI, '@') as "IUF_TipoICMS",
       coalesce(KV_IUF.FLGRED, 'J') as "IUF_AplicacaoReducao",
       cast(case when coalesce(KV_IUF.INSAGR, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_IUF_InsumoAgropecuario",
       cast(case when coalesce(KV_IUF.REDICM, 0) = 0 then 'false' else 'true' end as varchar(5)) as "B_IUF_ReduzBaseICMSProprio",
       cast(case when coalesce(KV_IUF.REGESPIMP, 0) = 0 then 'false' else 'true' end as varchar(5)) as "B_IUF_RegimeEspecialImportacao",
       cast(case when coalesce(KV_IUF.ICMISE, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_IUF_IsentoICMS",
       TD_TRI.CODTRI as "IUF_CodigoTributario",
       KV_IUF.REGESP as "IUF_TipoTributacao",
       KV_IUF.MVAVEN as "IUF_MVAVenda",
       cast(KV_IUF.CODCFP as varchar(5)) as "IUF_ChaveCFOP",
       coalesce(KV_IUF.PERFCP, TD_EST.PERFCP) as "IUF_PercFundoCombatePobreza",
       cast('true' as varchar(5)) as "B_IUF_Ativo",
       KV_IUF.CODBEN_00 as "IUF_CodigoBeneficioFiscal_00",
       KV_IUF.CODBEN_10 as "IUF_CodigoBeneficioFiscal_10",
       KV_IUF.CODBEN_20 as "IUF_CodigoBeneficioFiscal_20",
       KV_IUF.CODBEN_30 as "IUF_CodigoBeneficioFiscal_30",
       KV_IUF.CODBEN_40 as "IUF_CodigoBeneficioFiscal_40",
       KV_IUF.CODBEN_41 as "IUF_CodigoBeneficioFiscal_41",
       KV_IUF.CODBEN_50 as "IUF_CodigoBeneficioFiscal_50",
       KV_IUF.CODBEN_51 as "IUF_CodigoBeneficioFiscal_51",
       KV_IUF.CODBEN_60 as "IUF_CodigoBeneficioFiscal_60",
       KV_IUF.CODBEN_70 as "IUF_CodigoBeneficioFiscal_70",
       KV_IUF.CODBEN_90 as "IUF_CodigoBeneficioFiscal_90",
       KV_IUF.PERDIF as "IUF_PercICMSDiferimento"
  from KV_IUF
  join KV_GRA on KV_GRA.FILMAT = KV_IUF.FILMAT and KV_GRA.CODMAT = KV_IUF.CODMAT
  join KV_PRO on KV_PRO.FILMAT = KV_IUF.FILMAT and KV_PRO.CODMAT = KV_IUF.CODMAT
  left join TD_EST on TD_EST.ESTADO = KV_IUF.ESTADO
  left join TD_IME on TD_IME.CODTAB = KV_IUF.REDUME
  left join TD_IR2 on TD_IR2.CODTAB = KV_IUF.REDUC2
  left join TD_IR1 on TD_IR1.CODTAB = KV_IUF.REDUC1
  left join TD_IRE RED on RED.CODTAB = KV_IUF.REDALI
  left join TD_IRE RIN on RIN.CODTAB = KV_IUF.REDINT
  left join TD_IES on TD_IES.CODTAB = KV_IUF.REDESP
  left join TD_ICM on TD_ICM.CODTAB = KV_IUF.RESICM
  left join TD_TRI on TD_TRI.CODTAB = KV_IUF.CODTRI
 where KV_IUF.ATU_EM >= :dateHour_Inicio
/*<opcional>*/   and KV_IUF.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and mod(to_number(KV_GRA.CODMAT), :int_QtdGrupos) = :int_Grupo/*</opcional>*/
/*<opcional>*/   and (KV_GRA.FILMAT, KV_GRA.SEQUEN) in (:set_Produtos)/*</opcional>*/
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
   and ((KV_PRO.SIGNAT is null or KV_PRO.SIGNAT >= 0) and KV_GRA.GRAATI = 'T'
        or KV_PRO.ATU_EM >= to_date('01/01/2017', 'dd/mm/yyyy'))
 order by KV_IUF.ATU_EM
