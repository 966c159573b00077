-- C 21 Endereco
select cast(KV_CLI.FILCLI || KV_CLI.CODCLI as varchar(9)) as "Par_Chave",
       cast(KV_END.FILEND || KV_END.NUMEND as varchar(8)) as "End_Chave",
       cast(KV_END.TIPEND as varchar(5)) as "End_TipoChave",
       KV_END.NUMDOC as "End_Documento",
       case when KV_END.INSEST is not null then KV_END.INSEST
            when KV_CLI.TIPDOC = 'IE' then KV_CLI.INSEST end as "End_Documento2",
       cast(case when coalesce(KV_END.ESTRAN, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_End_Estrangeiro",
       cast((select min(KV_LOG.TIPLOG)
               from KV_LOG
              where KV_LOG.CODCEP = cast(trim(KV_END.CODCEP || KV_END.CODLOG) as char(8))) as varchar(8)) as "End_TipoLogradouro",
       cast(coalesce(trim(KV_END.ENDERE), '') as varchar(60)) as "End_Endereco",
       KV_END.NUMERO as "End_Numero",
       KV_END.BAIRRO as "End_Bairro",
       KV_END.COMPLE as "End_Complemento",
       KV_END.CODCEP as "End_CEP",
       KV_END.CODLOG as "End_Logradouro",
       KV_END.CODDDD as "End_DDD",
       cast(coalesce(KV_END.CODIBG, KV_MUN.CODIBG) as varchar(10)) as "End_CidChave",
       KV_END.NUMFON as "End_Telefone",
       KV_END.INSMUN as "End_InscricaoMunicipal",
       cast(case when coalesce(KV_END.ENDCOB, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_End_Cobranca",
       cast(case when coalesce(KV_END.ENDCOR, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_End_Correspondencia",
       cast(case when coalesce(KV_END.USA_NF, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_End_NotaFiscal",
       cast(KV_END.FIL_CK || KV_END.ECF_CK as varchar(6)) as "End_LocalInclusao",
       KV_END.COD_CK as "End_IdInclusao",
       cast(KV_END.CODPAI as varchar(5)) as "End_PaiChave",
       KV_MUN.NOMCID as "End_Cidade",
       KV_END.SIGEST as "End_UF",
       cast(case when coalesce(KV_END.SIGNAT, 0) >= 0 then 'true' else 'false' end as varchar(5)) as "B_End_Ativo",
       KV_END.NOMREC as "End_NomeRecebedor"
  from KV_END
  join KV_CLI on KV_CLI.FILCLI = KV_END.FILCLI and KV_CLI.CODCLI = KV_END.CODCLI
  left join KV_MUN on KV_MUN.CODIGO = KV_END.CODCID
  left join KV_IBG on KV_IBG.CODIBG = KV_MUN.CODIBG
 where KV_CLI.ATU_EM >= :dateHour_Inicio
/*<opcional>*/   and KV_CLI.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and (KV_CLI.FILCLI, KV_CLI.CODCLI) in (:set_Clientes)/*</opcional>*/
/*<opcional>*/   and mod(to_number(KV_CLI.CODCLI), :int_QtdGrupos) = :int_Grupo/*</opcional>*/
/*<opcional>*/   and (KV_CLI.LABORATORIO = :int_Laboratorio or KV_CLI.FLGTIP = 5 or (KV_CLI.FILCLI = '001' and KV_CLI.CODCLI < '   100'))/*</opcional>*/
 order by KV_CLI.ATU_EM
