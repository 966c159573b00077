-- C 509 Única DAV
select KV_ORC.CODFIL as "TmpDoc_FilChave",
       cast((case KV_ORC.TIPPED when 'S' then '1' when 'O' then '2' when 'P' then '3' end || KV_ORC.CODFIL || KV_ORC.NUMPED) as varchar(12)) as "TmpDoc_Chave",
       cast(case KV_ORC.TIPPED when 'S' then '1' when 'O' then '2' when 'P' then '3' end as varchar(1)) as "TmpDoc_SerCodigo",
       to_number(KV_ORC.NUMPED) as "TmpDoc_TrnCOO",
       KV_ORC.PED_EM as "TmpDoc_DataHora",
       cast(case when KV_CLI.FLGTIP = 0 then trim(KV_CLI.NOMCLI) || coalesce(' ' || trim(KV_CLI.ULTNOM), '')
                 else trim(KV_CLI.NOMCLI) end as varchar(85)) as "TmpDoc_ParNome",
       case when KV_ORC.FILCLI = KV_CFG.VC_FILCLI and KV_ORC.CODCLI = KV_CFG.VC_CODCLI then KV_ORC.DOCNFP else coalesce(KV_CLI.NUMDOC, VIN.NUMDOC) end as "TmpDoc_ParDocumento",
       KV_CLI.FLGTIP as "TmpDoc_ParTipoPessoa",
       cast(case when coalesce(KV_CLI.ESTRAN, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_TmpDoc_Estrangeiro",
       cast(KV_ORC.FILCLI || KV_ORC.CODCLI as varchar(9)) as "TmpDoc_ParChave",
       KV_ORC.VLRTOT as "TmpDoc_Valor",
       KV_ORC.VLRSAD as "TmpDoc_ValorAdicionais",
       cast(case when KV_LCK.LCKDOC is not null then '3' else 'A' end as varchar(1)) as "TmpDoc_Situacao",
       cast(KV_ORC.CODCTR as varchar(5)) as "TmpDoc_UniNegChave",
       cast('true' as varchar(5)) as "B_TmpDoc_Financeiro"
  from KV_ORC
  join KV_CLI on KV_CLI.FILCLI = KV_ORC.FILCLI and KV_CLI.CODCLI = KV_ORC.CODCLI
  join KV_TPR on KV_TPR.CODFIL = KV_ORC.FILPRE and KV_TPR.CODPRE = KV_ORC.CODPRE
  left join KV_CLI VIN on VIN.FILCLI = KV_CLI.FILVIN and VIN.CODCLI = KV_CLI.CODVIN
  left join KV_LCK on KV_LCK.LCKDOC = (case KV_ORC.TIPPED when 'S' then '1' when 'O' then '2' when 'P' then '3' end || KV_ORC.CODFIL || KV_ORC.NUMPED)
 cross join KV_CFG
 where KV_ORC.TIPPED = case substr(:str_Chave, 1, 1) when '1' then 'S' when '2' then 'O' when '3' then 'P' end
   and KV_ORC.CODFIL = substr(:str_Chave, 2, 3)
   and KV_ORC.NUMPED = substr(:str_Chave, 5, 8)
