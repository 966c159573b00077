-- C 41 Produto
select cast(TV_IPR_FAST.FILMAT || TV_IPR_FAST.SEQUEN as varchar(13)) as "Pro_Chave",
       TV_IPR_FAST.NOMPRO as "Pro_Nome",
       cast(TV_IPR_FAST.FILMAT || TV_IPR_FAST.CODMAT || '-' || TV_IPR_FAST.CODCOR || '-' || TV_IPR_FAST.CODTAM as varchar(20)) as "Pro_ChaveAlternativa",
       TV_IPR_FAST.DESECF as "Pro_NomeEcf",
       cast(TV_IPR_FAST.FILMAR || lpad(TV_IPR_FAST.CODMAR, 6) || TV_IPR_FAST.ITEMAR as varchar(14)) as "Pro_MarChave",
       TV_IPR_FAST.MEDUNI as "Pro_Unidade",
       TV_IPR_FAST.PERCOM as "Pro_Comissao",
       TV_IPR_FAST.REFBAS as "Pro_ReferenciaBasica",
       TV_IPR_FAST.REFPRO as "Pro_Referencia",
       EMB.REFPRO as "Pro_ReferenciaEmbalagem",
       cast(case when coalesce(TV_IPR_FAST.DECIMA, 0) = 0 then 'false' else 'true' end as varchar(5)) as "B_Pro_AceitaDecimais",
       TV_IPR_FAST.QTDMUL as "Pro_QtdMultipla",
       case when KV_CFG.VALORTRANSFERENCIA = 'R' then TV_IPR_FAST.CUSREP
            else trunc(ValoresProduto(KV_CFG.VALORTRANSFERENCIA, TV_IPR_FAST.FILMAT, TV_IPR_FAST.CODMAT, TV_IPR_FAST.CODCOR,
                                      TV_IPR_FAST.CODTAM, null, TV_IPR_FAST.CUSREP), 4) end as "Pro_CustoReposicao",
       TV_IPR_FAST.DESMAX as "Pro_DescontoMaximo",
       cast(coalesce(Rtf2txt(substr(TV_IPR_FAST.OBSERV, 1, 4000)), '')
            || coalesce((select AGREGATXT(COM.DESMAT)
                           from KV_KIT
                           join KV_PRO COM on COM.FILMAT = KV_KIT.FILITE and COM.CODMAT = KV_KIT.CODITE
                          where KV_KIT.FILMAT = TV_IPR_FAST.FILMAT and KV_KIT.CODMAT = TV_IPR_FAST.CODMAT
                            and KV_KIT.FLGIMP = 'T'), '') as varchar(4000)) as "Pro_Observacao",
       cast(case when coalesce(TV_IPR_FAST.NUMEXT, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Pro_NumeroExterno",
       TV_IPR_FAST.FATCON as "Pro_FatorConversao",
       TV_IPR_FAST.ORIPRO as "Pro_Origem",
       cast(TV_IPR_FAST.CODSAL as varchar(5)) as "Pro_ChaveSaldo",
       cast(case when coalesce(TV_IPR_FAST.BALSIM, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Pro_UsaBalanca",
       cast(case when coalesce(TV_IPR_FAST.CONTRO, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Pro_UsoControlado",
       TV_IPR_FAST.TIPDOC as "Pro_TipoDocumento",
       TD_IPI.RESIPI as "Pro_AliquotaIPI",
       TD_IRR.RESIRR as "Pro_AliquotaIR",
       cast(case when coalesce(TV_IPR_FAST.RETCOF, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Pro_RetencaoCOFINS",
       TV_IPR_FAST.SITCOF as "Pro_CST_COFINS",
       case when KV_ICO.QTDMOV = 0 then 0 else cast(round(KV_ICO.BASSUBDIF / KV_ICO.QTDMOV, 4) as numeric(15,4)) end as "Pro_BaseSTUltimaCompra",
       case when KV_ICO.QTDMOV = 0 then 0 else cast(round(KV_ICO.VLR_STDIF / KV_ICO.QTDMOV, 4) as numeric(15,4)) end as "Pro_ValorSTUltimaCompra",
       cast(round(case when KV_ICO.BASFCP_ST > 0 then KV_ICO.BASFCP_ST when KV_ICO.BASFCP_RET > 0 then KV_ICO.BASFCP_RET else 0 end / case when KV_ICO.QTDMOV > 0 then KV_ICO.QTDMOV else 1 end, 4) as numeric(15,4)) as "Pro_BaseFCPUltimaCompra",
       case when KV_ICO.PERFCP_ST > 0 then KV_ICO.PERFCP_ST when KV_ICO.PERFCP_RET > 0 then KV_ICO.PERFCP_RET else 0 end as "Pro_PercentualFCPUltimaCompra",
       cast(round(case when KV_ICO.VLRFCP_ST > 0 then KV_ICO.VLRFCP_ST when KV_ICO.VLRFCP_RET > 0 then KV_ICO.VLRFCP_RET else 0 end / case when KV_ICO.QTDMOV > 0 then KV_ICO.QTDMOV else 1 end, 4) as numeric(15,4)) as "Pro_ValorFCPUltimaCompra",
       TV_IPR_FAST.VLRPIS as "Pro_ValorPIS",
       TV_IPR_FAST.VENPIS as "Pro_AliquotaPIS",
       TV_IPR_FAST.VLRCOF as "Pro_ValorCOFINS",
       TV_IPR_FAST.VENCOF as "Pro_AliquotaCOFINS",
       cast(case when coalesce(TV_IPR_FAST.ISEPIS, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Pro_IsentoPIS_COFINS",
       TV_IPR_FAST.SITPIS as "Pro_CST_PIS",
       cast(case when TV_IPR_FAST.SITIPI = '9' then '9' else '5' end || coalesce(TV_IPR_FAST.SITIPI, '2') as varchar(2)) as "Pro_CST_IPI",
       TV_IPR_FAST.IIPTPR as "Pro_Manufatura",
       TV_IPR_FAST.CODSRV as "Pro_CodigoServico",
       cast(case when coalesce(TV_IPR_FAST.ICMFED, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Pro_ST_Federal",
       TV_IPR_FAST.ARRTRU as "Pro_ArredondaOuTrunca",
       TD_TRI.CODTRI as "Pro_CodigoTributacao",
       TV_IPR_FAST.CODANP as "Pro_CodigoANP",
       TV_IPR_FAST.CODNCM as "Pro_CodigoNCM",
       TV_IPR_FAST.TIPPRO as "Pro_TipoProduto",
       coalesce(TV_IPR_FAST.NOMIMG, TD_DEP.IMGDEP) as "Pro_LinkImagem",
       TV_IPR_FAST.PESBRU as "Pro_PesoBruto",
       TV_IPR_FAST.PESLIQ as "Pro_PesoLiquido",
       TV_IPR_FAST.IMGGRU as "Pro_LinkImagemGrupo",
       KV_SRV.NIVSRV as "Pro_NivelServico",
       cast(case when coalesce(TV_IPR_FAST.SIGNAT, 0) >= 0 then 'true' else 'false' end as varchar(5)) as "B_Pro_Ativo",
       cast(case when coalesce(TV_IPR_FAST.USALOT, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Pro_Lote",
       TV_IPR_FAST.COD_EX as "Pro_CodigoExcecaoIPI",
       TV_IPR_FAST.TERASS as "Pro_TermoAssociado",
       cast(coalesce(TD_MED.UNIMED, TV_IPR_FAST.MEDUNI) as varchar(2)) as "Pro_UnidadeEmbalagem",
       case when coalesce(TV_IPR_FAST.FATCON, 0) = 0 then 1 else TV_IPR_FAST.FATCON end as "Pro_QuantidadeEmbalagem",
       case when KV_ICO.QTDMOV = 0 then 0 else cast(round(KV_ICO.BASIPI / KV_ICO.QTDMOV, 4) as numeric(15,4)) end as "Pro_BaseIPIUltimaCompra",
       case when KV_ICO.QTDMOV = 0 then 0 else cast(round(KV_ICO.VLRIPI / KV_ICO.QTDMOV, 4) as numeric(15,4)) end as "Pro_ValorIPIUltimaCompra",
       case when KV_ICO.QTDMOV = 0 then 0 else cast(round((KV_ICO.ICO_VLRFRE + KV_ICO.IPIFRE) / KV_ICO.QTDMOV, 4) as numeric(15,4)) end as "Pro_ValorFreteUltimaCompra",
       cast(TV_IPR_FAST.CLASS1 as varchar(5)) as "Pro_Cl1Chave",
       cast(TV_IPR_FAST.CLASS2 as varchar(5)) as "Pro_Cl2Chave",
       cast(TV_IPR_FAST.CLASS3 as varchar(5)) as "Pro_Cl3Chave",
       cast(TV_IPR_FAST.CLASS4 as varchar(5)) as "Pro_Cl4Chave",
       cast(TV_IPR_FAST.DEPART as varchar(5)) as "Pro_DepChave",
       cast(TV_IPR_FAST.CODIMG as varchar(5)) as "Pro_GruImgChave",
       TV_IPR_FAST.CODFPS as "Pro_CodigoFinalidade",
       TV_IPR_FAST.PRECOM as "Pro_CustoCompra",
       CaracteristicasProduto(TV_IPR_FAST.FILMAT, TV_IPR_FAST.CODMAT, TV_IPR_FAST.CODCOR, TV_IPR_FAST.CODTAM) as "Pro_DescricaoDetalhada",
       cast(case when coalesce(TV_IPR_FAST.SUBFED, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Pro_SubstituidoNacionalmente",
       TV_IPR_FAST.TIPMPB as "Pro_TipoMPdoBem",
       TV_IPR_FAST.BALTAR as "Pro_Tara",
       TV_IPR_FAST.ESTCHE as "Pro_ControleEstoque",
       TV_IPR_FAST.CODCES as "Pro_CEST",
       TV_IPR_FAST.CODENQ as "Pro_EnquadramentoIPI",
       TV_IPR_FAST.CODFIS as "Pro_CodigoFiscal",
       cast(case when coalesce(TV_IPR_FAST.FOR060, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Pro_ForcaSubstituido",
       TV_IPR_FAST.USABON as "Pro_UsaBonus",
       TV_IPR_FAST.QTDBON as "Pro_QuantidadeBonus",
       cast(case when coalesce(TV_IPR_FAST.LOTONL, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Pro_LotePorUnidade",
       TV_IPR_FAST.DESMAT as "Pro_Descricao",
       TV_IPR_FAST.ESPMAT as "Pro_Especificacao",
       TV_IPR_FAST.ITEDIV as "Pro_Divisao",
       TV_IPR_FAST.ITESUB as "Pro_SubDivisao",
       TV_IPR_FAST.NOMDIV as "Pro_NomeDivisao",
       TV_IPR_FAST.NOMSUB as "Pro_NomeSubDivisao",
       TV_IPR_FAST.MAXPAR as "Pro_MaxParcelas",
       TD_ENT.CODTAB as "Pro_EntregaChave",
       case when KV_ICO.QTDMOV = 0 then 0 else cast(round(KV_ICO.VLRICMDIF / KV_ICO.QTDMOV, 4) as numeric(15,4)) end as "Pro_ValorICMSUltimaCompra",
       TV_IPR_FAST.DESGRA as "Pro_DescricaoGrade"
  from TV_IPR_FAST
 cross join KV_CFG
  left join TD_DEP on to_char(TD_DEP.CODTAB) = TV_IPR_FAST.DEPART
  left join KV_SRV on KV_SRV.CODSRV = TV_IPR_FAST.CODSRV
  left join TD_TRI on TD_TRI.CODTAB = TV_IPR_FAST.CODTRI
  left join TD_IPI on TD_IPI.CODTAB = TV_IPR_FAST.RESIPI
  left join TD_IRR on TD_IRR.CODTAB = TV_IPR_FAST.RESIRR
/*<opcional>*/  left join KV_PRO on KV_PRO.FILMAT = TV_IPR_FAST.FILMAT and KV_PRO.CODMAT = TV_IPR_FAST.CODMAT and :int_Laboratorio = 1/*</opcional>*/
  left join KV_GRA EMB on EMB.FILMAT = TV_IPR_FAST.FILMAT and EMB.CODMAT = TV_IPR_FAST.CODMAT
                      and EMB.CODCOR = TV_IPR_FAST.CODCOR and EMB.CODTAM = TV_IPR_FAST.CODSAL
  left join TD_MED on TD_MED.CODTAB = EMB.UNIDAD
  left join KV_ICO on KV_ICO.CODFIL = TV_IPR_FAST.FILCOM and KV_ICO.SEQUEN = TV_IPR_FAST.SEQCOM
                  and KV_ICO.NUMITE = TV_IPR_FAST.ITECOM
  left join TD_RGC on TD_RGC.CODTAB = TV_IPR_FAST.CODRGC
  left join TD_ENT on TD_ENT.TIPENT = TD_RGC.RGC_TIPENT
 where TV_IPR_FAST.ATU_EM >= :dateHour_Inicio
/*<opcional>*/   and TV_IPR_FAST.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and TV_IPR_FAST.FILMAT = :str_Filial/*</opcional>*/
/*<opcional>*/   and TV_IPR_FAST.CODEXT in (:set_CodigoExterno)/*</opcional>*/
/*<opcional>*/   and (TV_IPR_FAST.FILMAT, TV_IPR_FAST.SEQUEN) in (:set_Produtos)/*</opcional>*/
/*<opcional>*/   and (KV_PRO.LABORATORIO = :int_Laboratorio or (KV_PRO.FILMAT = '001' and KV_PRO.CODMAT < '  100'))/*</opcional>*/
/*<opcional>*/   and mod(to_number(TV_IPR_FAST.CODMAT), :int_QtdGrupos) = :int_Grupo/*</opcional>*/
 order by TV_IPR_FAST.ATU_EM
