-- C 502 Documentos (CF/NF)
select KV_VEN.CODFIL as "TmpDoc_FilChave",
       cast('9' || KV_VEN.CODFIL || replace(KV_VEN.SEQUEN, ' ', '0') as varchar(14)) as "TmpDoc_Chave",
       KV_VEN.CODSER as "TmpDoc_SerCodigo",
       KV_VEN.NUMECF as "TmpDoc_ECFNumero",
       KV_VEN.CNT_RO as "TmpDoc_TrnCRO",
       to_number(case when KV_VEN.NUMNOT not like '###%' then KV_VEN.NUMNOT end) as "TmpDoc_TrnCOO",
       KV_VEN.DATHOR as "TmpDoc_DataHora",
       cast(case when KV_CLI.FLGTIP = 0 then trim(KV_CLI.NOMCLI) || coalesce(' ' || trim(KV_CLI.ULTNOM), '')
                 else trim(KV_CLI.NOMCLI) end as varchar(85)) as "TmpDoc_ParNome",
       cast(case when coalesce(KV_CLI.ESTRAN, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_TmpDoc_Estrangeiro",
       KV_CLI.NUMDOC as "TmpDoc_ParDocumento",
       KV_CLI.FLGTIP as "TmpDoc_ParTipoPessoa",
       cast(KV_CLI.FILCLI || KV_CLI.CODCLI as varchar(9)) as "TmpDoc_ParChave",
       abs(KV_VEN.VLRLIQ) as "TmpDoc_Valor",
       TD_NAT.NATURE as "TmpDoc_Natureza",
       cast(null as varchar(254)) as "TmpDoc_Vendedores",
       cast(case when KV_VEN.FINANC = 'F' then 'false' else 'true' end as varchar(5)) as "B_TmpDoc_Financeiro",
       cast(case when KV_VEN.FLGEST = 'C' then 'C'
                 when KV_LCK.LCKDOC is not null then '3'
/*<opcional>*/                 when KV_VEN.SEQFAT is not null
                 then case when exists (select 1
                                          from KV_VEN FAT
                                         where FAT.CODFIL = KV_VEN.CODFIL
                                           and FAT.SEQUEN = KV_VEN.SEQFAT
                                           and FAT.CODSER <> 'CF'
                                           and FAT.CODNAT in (:int_Natureza)
                                           and FAT.FLGEST <> 'C') then 'F' else 'A' end/*</opcional>*/
                 else 'A' end as varchar(1)) as "TmpDoc_Situacao",
       cast(case when KV_VEN.VLRLIQ < 0 then '+' else '-' end as varchar(1)) as "TmpDoc_TipoOperacao"
  from KV_VEN
  join KV_CLI on KV_CLI.FILCLI = KV_VEN.FILCLI and KV_CLI.CODCLI = KV_VEN.CODCLI
  join TD_NAT on TD_NAT.CODTAB = KV_VEN.CODNAT
  left join KV_LCK on KV_LCK.LCKDOC = '9' || KV_VEN.CODFIL || replace(KV_VEN.SEQUEN, ' ', '0')
 where 1 = 1
/*<opcional>*/   and KV_VEN.CODFIL = :str_Filial/*</opcional>*/
/*<opcional>*/   and KV_VEN.NUMECF = :str_ECF/*</opcional>*/
/*<opcional>*/   and KV_VEN.CODSER = :str_Serie/*</opcional>*/
/*<opcional>*/   and KV_VEN.NUMNOT = lpad(:str_Numero, 6)/*</opcional>*/
/*<opcional>*/   and KV_VEN.DATHOR >= :dateHour_Inicio/*</opcional>*/
/*<opcional>*/   and KV_VEN.DATHOR <= :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and KV_VEN.CHAVEA = :str_Chave/*</opcional>*/
/*<opcional>*/   and (KV_VEN.FILCLI, KV_VEN.CODCLI) in (:set_Clientes)/*</opcional>*/
