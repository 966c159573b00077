-- C 508 DAVs em aberto de uma filial e a partir da data de validade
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
       cast('true' as varchar(5)) as "B_TmpDoc_Financeiro",
       KV_ORC.PLACAS as "TmpDoc_Placa",
       cast(KV_ORC.CODCTR as varchar(5)) as "TmpDoc_UniNegChave",
       cast(replace(coalesce((select AgregaTxt(KV_USU.APEUSU)
                                from KV_VDD
                                join KV_USU on KV_USU.FILUSU = KV_VDD.FILUSU and KV_USU.CODUSU = KV_VDD.CODUSU
                               where KV_VDD.TIPPED = KV_ORC.TIPPED
                                 and KV_VDD.FILPED = KV_ORC.CODFIL
                                 and KV_VDD.NUMPED = KV_ORC.NUMPED),
                             (select AgregaTxt(KV_USU.APEUSU)
                                from KV_USU
                               where KV_USU.FILUSU = KV_ORC.FILVEN
                                 and KV_USU.CODUSU = KV_ORC.CODVEN)), chr(13) || chr(10), ' - ') as varchar(254)) as "TmpDoc_Vendedores"
  from KV_ORC
  join KV_CLI on KV_CLI.FILCLI = KV_ORC.FILCLI and KV_CLI.CODCLI = KV_ORC.CODCLI
  join KV_TPR on KV_TPR.CODFIL = KV_ORC.FILPRE and KV_TPR.CODPRE = KV_ORC.CODPRE
  left join KV_CLI VIN on VIN.FILCLI = KV_CLI.FILVIN and VIN.CODCLI = KV_CLI.CODVIN
  left join KV_LCK on KV_LCK.LCKDOC = (case KV_ORC.TIPPED when 'S' then '1' when 'O' then '2' when 'P' then '3' end || KV_ORC.CODFIL || KV_ORC.NUMPED)
 cross join KV_CFG
 where KV_ORC.CODFIL = :str_Filial
   and KV_ORC.FLGEST = 'A'
   and KV_ORC.APROVA = 'A'
   and KV_ORC.APRCLI = '1'
   and KV_ORC.TELEVE = 'F'
   and KV_ORC.DATVAL >= trunc(Agora())
   and (KV_TPR.FIL_CK is null or KV_TPR.FIL_CK = :str_Filial)
   and exists (select 1
                 from KV_IOR
                where KV_IOR.CODFIL = KV_ORC.CODFIL
                  and KV_IOR.TIPPED = KV_ORC.TIPPED
                  and KV_IOR.NUMPED = KV_ORC.NUMPED
                  and coalesce(KV_IOR.TIPENT, ' ') <> '6'
                  and KV_IOR.FLGEST in ('A', 'R')
                  and ISNULL(KV_IOR.SEQIVE) = 'T')
/*<opcional>*/   and ((KV_ORC.FILCLI = substr(:str_Cliente, 1, 3) and KV_ORC.CODCLI = substr(:str_Cliente, 4, 6))
        or (KV_ORC.FILCLI = KV_CFG.VC_FILCLI and KV_ORC.CODCLI = KV_CFG.VC_CODCLI))/*</opcional>*/
/*<opcional>*/   and case when KV_ORC.FILCLI = KV_CFG.VC_FILCLI and KV_ORC.CODCLI = KV_CFG.VC_CODCLI then coalesce(KV_ORC.DOCNFP, :str_Documento)
            else coalesce(KV_CLI.NUMDOC, VIN.NUMDOC) end = :str_Documento/*</opcional>*/
/*<opcional>*/   and KV_ORC.ORCIMP = :str_Extra and KV_ORC.TIPPED in ('S', 'O')/*</opcional>*/
 order by KV_CLI.NOMCLI, KV_ORC.NUMPED
