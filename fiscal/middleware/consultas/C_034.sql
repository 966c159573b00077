-- C 34 Participante
select cast(KV_CLI.FILCLI || KV_CLI.CODCLI as varchar(9)) as "Par_Chave",
       KV_CLI.NOMCLI as "Par_RazaoSocial",
       KV_CLI.ULTNOM as "Par_NomeFantasia",
       cast(case when coalesce(KV_CLI.ESTRAN, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Par_Estrangeiro",
       KV_CLI.NUMDOC as "Par_Documento",
       KV_CLI.INSEST as "Par_Documento2",
       KV_CLI.TIPDOC as "Par_Documento2Tipo",
       TD_DOC.DESDOC as "Par_Documento2Nome",
       KV_CLI.ID_DAT as "Par_Documento2Emissao",
       KV_CLI.ID_ORG as "Par_Documento2Orgao",
       KV_CLI.ID_EST as "Par_Documento2Uf",
       cast(KV_CLI.FILPGT || KV_CLI.CODPGT as varchar(6)) as "Par_PlaChave",
       KV_CLI.CODEXT as "Par_Matricula",
       cast(substr(case when KV_CLI.OBSOUT is null then '' else KV_CLI.OBSOUT || chr(13) || chr(10) end
                   || coalesce(TRAZDESCRICAOFATURAMENTO(KV_CLI.FILCLI, KV_CLI.CODCLI), ''), 1, 4000) as varchar(4000)) as "Par_Observacao",
       case when KV_CLI.FILCLI = KV_CFG.VC_FILCLI and KV_CLI.CODCLI = KV_CFG.VC_CODCLI then 0
            else Divida(KV_CLI.FILCLI, KV_CLI.CODCLI, coalesce(KV_CLI.NUMDOC, VIN.NUMDOC)) end as "Par_Divida",
       KV_CLI.VALOR1 as "Par_LimiteCredito",
       KV_CLI.LIMCHE as "Par_LimiteCheque",
       cast(case when coalesce(KV_CLI.ISECHE, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Par_TrocaChequeSemTaxa",
       KV_CLI.FLGTIP as "Par_TipoPessoa",
       KV_CLI.ESTCIV as "Par_EstadoCivil",
       KV_CLI.CODSEX as "Par_Sexo",
       case when IsDigit(trim(KV_CLI.SUFRAM)) = 1 then cast(to_number(trim(KV_CLI.SUFRAM)) as numeric(9)) end as "Par_Suframa",
       KV_CLI.CODNAE as "Par_CNAE",
       KV_SPC.DDDCEL as "Par_CelularDDD",
       KV_SPC.NUMCEL as "Par_Celular",
       cast(KV_CLI.CCCPRE as varchar(5)) as "Par_CCCChave",
       cast(KV_CLI.CATEG1 as varchar(5)) as "Par_Ct1Chave",
       cast(KV_CLI.CATEG2 as varchar(5)) as "Par_Ct2Chave",
       cast(KV_CLI.CATEG3 as varchar(5)) as "Par_Ct3Chave",
       cast(KV_CLI.CODFID as varchar(5)) as "Par_FidelizacaoChave",
       cast(case when coalesce(KV_CLI.SIMPLE, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Par_SimplesNacional",
       case when KV_CLI.FLGTIP = 0 then KV_SPC.E_MAIL else KV_CLI.E_MCON end as "Par_eMail",
       cast(case when coalesce(KV_CLI.NAODIV, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Par_ImuneARestricoes",
       KV_CLI.DATCRE as "Par_UltimaAnaliseCredito",
       cast(case when coalesce(KV_CLI.ENTISE, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Par_IsentoImpostos",
       cast(case when coalesce(KV_CLI.ISENTO, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Par_ConsumidorFinal",
       KV_CLI.DETTIP as "Par_EsferaGoverno",
       cast(KV_CLI.FILVIN || KV_CLI.CODVIN as varchar(9)) as "Par_ParChave",
       KV_CLI.TOTATR as "Par_TotalAtrasos",
       KV_CLI.MAIATR as "Par_MaiorAtraso",
       KV_CLI.TOTPAR as "Par_TotalParcelas",
       cast(case when coalesce(KV_CLI.SIGNAT, 0) >= 0 then 'true' else 'false' end as varchar(5)) as "B_Par_Ativo",
       KV_CLI.DATNAS as "Par_Nascimento",
       KV_CLI.DATOPE as "Par_Desde",
       KV_SPC.CONJUG as "Par_Conjuge",
       (select AgregaTxt(substr(KV_VEI.PLACAS, 1, 3) || '-' || substr(KV_VEI.PLACAS, 4, 4))
          from KV_VEI
         where KV_VEI.FILCLI = KV_CLI.FILCLI and KV_VEI.CODCLI = KV_CLI.CODCLI) as "Par_Placas",
       cast(KV_CLI.FIL_CK || KV_CLI.ECF_CK as varchar(6)) as "Par_LocalInclusao",
       KV_CLI.COD_CK as "Par_IdInclusao",
       KV_CLI.GLOBAL as "Par_FaturamentoGlobal",
       cast(KV_CLI.FILEND || KV_CLI.NUMEND as varchar(8)) as "Par_EnderecoPrincipalId",
       KV_CLI.VALLIM as "Par_ValidadeLimiteCredito",
       cast(KV_CLI.CODPAI as varchar(5)) as "Par_PaiChave",
       cast(KV_CLI.FILIND || KV_CLI.CODIND as varchar(9)) as "Par_IndicadorChave",
       KV_CLI.DENEGA as "Par_CNPJnoSefaz"
  from KV_CLI
 cross join KV_CFG
  left join KV_CLI VIN on VIN.FILCLI = KV_CLI.FILVIN and VIN.CODCLI = KV_CLI.CODVIN
  left join KV_SPC on KV_SPC.FILCLI = KV_CLI.FILCLI and KV_SPC.CODCLI = KV_CLI.CODCLI
  left join TD_DOC on TD_DOC.TIPDOC = KV_CLI.TIPDOC
/*<opcional>*/  left join KV_REL MAR on MAR.FILPAR = KV_CLI.FILCLI and MAR.CODPAR = KV_CLI.CODCLI and MAR.TIPPAR = 'M' and :int_Laboratorio = 1
  left join KV_REL IND on IND.FILPAR = KV_CLI.FILCLI and IND.CODPAR = KV_CLI.CODCLI and IND.TIPPAR = 'I' and :int_Laboratorio = 1
  left join KV_REL FRN on FRN.FILPAR = KV_CLI.FILCLI and FRN.CODPAR = KV_CLI.CODCLI and FRN.TIPPAR = 'F' and :int_Laboratorio = 1
  left join KV_USU on KV_USU.FILCLI = KV_CLI.FILCLI and KV_USU.CODCLI = KV_CLI.CODCLI and :int_Laboratorio = 1/*</opcional>*/
 where KV_CLI.ATU_EM >= :dateHour_Inicio
/*<opcional>*/   and KV_CLI.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and KV_CLI.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and (KV_CLI.FILCLI, KV_CLI.CODCLI) in (:set_Clientes)/*</opcional>*/
/*<opcional>*/   and mod(to_number(KV_CLI.CODCLI), :int_QtdGrupos) = :int_Grupo/*</opcional>*/
/*<opcional>*/   and (KV_CLI.LABORATORIO = :int_Laboratorio or KV_CLI.FLGTIP = 5 or (KV_CLI.FILCLI = '001' and KV_CLI.CODCLI < '   100')
        or MAR.FILPAR is not null or IND.FILPAR is not null or FRN.FILPAR is not null or KV_USU.FILUSU is not null)/*</opcional>*/
 order by KV_CLI.ATU_EM
