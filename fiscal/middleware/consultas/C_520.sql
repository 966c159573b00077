-- C 520 Contas a Receber
select cast(KV_CCC.CODFIL || KV_CCC.SEQUEN as varchar(20)) as "Rec_Chave",
       KV_CCC.CODFIL as "Rec_FilChave",
       cast(null as varchar(5)) as "Rec_Parcela",
       cast('A' as varchar(1)) as "Rec_Situacao",
       abs(KV_CCC.VLRLAN) as "Rec_ValorOriginal",
       0 as "Rec_ValorRecebido",
       cast('0' as varchar(5)) as "Rec_MoeChave",
       trunc(KV_CCC.DATOPE) as "Rec_Vencimento",
       cast(null as date) as "Rec_DataBaixa",
       KV_CCC.DATOPE as "Rec_DataOperacao",
       cast(KV_CCC.CODFIL || '.' || KV_CCC.NUMDOC as varchar(15)) as "Rec_Documento",
       cast(5 as numeric(2)) as "Rec_Tipo",
       cast(replace(TD_CCC.DESCCC, '|', '')
            || coalesce('Placa ' || replace(KV_CCC.PLACAS, '|', ''), '') as varchar(100)) as "Rec_Observacao",
       cast(null as varchar(6)) as "Rec_PlaChave"
  from KV_CCC
  join TD_CCC on TD_CCC.CODTAB = KV_CCC.TIPCCC
 cross join KV_CFG
 where (KV_CCC.FILCLI, KV_CCC.CODCLI) in (:set_Clientes)
   and KV_CFG.RECEBE_CC_INDIVIDUAL = 'T'
   and KV_CCC.VLRLAN < 0
   and KV_CCC.STATUS in ('A', 'S')
   and KV_CCC.FILFAT is null
   and (KV_CFG.CC_DEVOLUCAO is null or KV_CCC.TIPCCC <> KV_CFG.CC_DEVOLUCAO)
   and (KV_CFG.CC_VALE_PRESENTE is null or KV_CCC.TIPCCC <> KV_CFG.CC_VALE_PRESENTE)
union all
select cast(KV_REC.CODFIL || KV_REC.SEQUEN || KV_REC.NUMPAR as varchar(20)),
       KV_VEN.CODFIL,
       cast(case when to_number(KV_REC.SUBPAR) <> 0 then KV_REC.NUMPAR || '-' || trim(KV_REC.SUBPAR)
                 else to_char(KV_REC.NUMPAR) end as varchar(5)),
       cast(case when KV_REC.RENEGO is not null then 'R' else KV_REC.FLGEST end as varchar(1)),
       KV_REC.VLRPAR,
       KV_REC.VLRPGT,
       cast(KV_REC.CODMOE as varchar(5)),
       KV_REC.DATVEN,
       KV_REC.PAGAME,
       KV_VEN.DATHOR,
       cast(case when trim(KV_VEN.CODSER) = 'CF'
                 then trim(KV_VEN.CODSER) || '-' || KV_VEN.CODFIL || '.' || KV_VEN.NUMECF || '.' || KV_VEN.CNT_RO || '.' || trim(KV_VEN.NUMNOT)
                 else trim(KV_VEN.CODSER) || '-' || KV_VEN.CODFIL || '.' || trim(KV_VEN.NUMNOT) end as varchar(15)),
       cast(case when KV_TIT.FILREC is null then 1 else 3 end as numeric(2)),
       cast(case when KV_TIT.FILREC is null then 'Carteira|'
                 else replace(TD_COB.DESCOB, '|', '') || '|Número ' || coalesce(KV_REC.CODEXT, KV_TIT.NOSNUM) end as varchar(100)),
       cast(KV_VEN.FILPGT || KV_VEN.CODPGT as varchar(6))
  from KV_REC
  join KV_VEN on KV_VEN.CODFIL = KV_REC.CODFIL and KV_VEN.SEQUEN = KV_REC.SEQUEN
  join KV_PLA on KV_PLA.FILPGT = KV_VEN.FILPGT and KV_PLA.CODPGT = KV_VEN.CODPGT
  left join KV_TIT on KV_TIT.FILREC = KV_REC.CODFIL and KV_TIT.SEQREC = KV_REC.SEQUEN and KV_TIT.PARREC = KV_REC.NUMPAR
                  and KV_TIT.SUBREC = KV_REC.SUBPAR and KV_TIT.SEQCAN is null
  left join TD_COB on TD_COB.CODTAB = KV_TIT.PORTAD
 where (KV_VEN.FILCLI, KV_VEN.CODCLI) in (:set_Clientes)
   and KV_VEN.FLGEST = 'A'
   and coalesce(KV_REC.CUPFIS, ' ') <> 'PENDENTE'
union all
select cast(KV_CHR.CODFIL || KV_CHR.SEQUEN as varchar(20)),
       KV_CHR.CODFIL,
       cast(null as varchar(5)),
       cast('A' as varchar(1)),
       KV_CHR.VLRCHE,
       0,
       cast('0' as varchar(5)),
       KV_CHR.DATVEN,
       cast(null as date),
       KV_CHR.DATOPE,
       (select max(cast(case when trim(VEN.CODSER) = 'CF'
                 then trim(VEN.CODSER) || '-' || VEN.CODFIL || '.' || VEN.NUMECF || '.' || VEN.CNT_RO || '.' || trim(VEN.NUMNOT)
                 else trim(VEN.CODSER) || '-' || VEN.CODFIL || '.' || trim(VEN.NUMNOT) end as varchar(15)))
          from KV_REC REC
          join KV_VEN VEN on VEN.CODFIL = REC.CODFIL and VEN.SEQUEN = REC.SEQUEN
         where REC.FILREC = KV_CHR.CODFIL
           and REC.SEQCHE = KV_CHR.SEQUEN),
       cast(6 as numeric(2)),
       cast('Cheque de terceiros|Número ' || KV_CHR.NUMCHE
            || coalesce(case when KV_CHR.FLGEST = 'V' then ' - Devolvido' end, '')
            || coalesce(' - ' || replace(KV_CHR.PLACAS, '|', ''), '') as varchar(100)),
       cast(null as varchar(6))
  from KV_CHR
 where KV_CHR.FLGEST in (:set_Chaves)
   and (coalesce(KV_CHR.FILCLI, ' '), coalesce(KV_CHR.CODCLI, ' ')) not in (:set_Clientes)
   and KV_CHR.NUMDOC in (select PAR.NUMDOC
                           from KV_CLI PAR
                           join KV_CLI CLI on (CLI.FILCLI, CLI.CODCLI) in (:set_Clientes)
                           left join KV_CLI VIN on VIN.FILCLI = CLI.FILVIN and VIN.CODCLI = CLI.CODVIN
                          where length(trim(coalesce(CLI.NUMDOC, VIN.NUMDOC))) > 0
                            and PAR.NUMDOC like trim(coalesce(CLI.NUMDOC, VIN.NUMDOC)) || '%')
union all
select cast(KV_CHR.CODFIL || KV_CHR.SEQUEN as varchar(20)),
       KV_CHR.CODFIL,
       cast(null as varchar(5)),
       cast('A' as varchar(1)),
       KV_CHR.VLRCHE,
       0,
       cast('0' as varchar(5)),
       KV_CHR.DATVEN,
       cast(null as date),
       KV_CHR.DATOPE,
       (select max(cast(case when trim(VEN.CODSER) = 'CF'
                 then trim(VEN.CODSER) || '-' || VEN.CODFIL || '.' || VEN.NUMECF || '.' || VEN.CNT_RO || '.' || trim(VEN.NUMNOT)
                 else trim(VEN.CODSER) || '-' || VEN.CODFIL || '.' || trim(VEN.NUMNOT) end as varchar(15)))
          from KV_REC REC
          join KV_VEN VEN on VEN.CODFIL = REC.CODFIL and VEN.SEQUEN = REC.SEQUEN
         where REC.FILREC = KV_CHR.CODFIL
           and REC.SEQCHE = KV_CHR.SEQUEN),
       cast(2 as numeric(2)),
       cast('Cheque|Número ' || KV_CHR.NUMCHE
            || coalesce(case when KV_CHR.FLGEST = 'V' then ' - Devolvido' end, '')
            || coalesce(' - ' || replace(KV_CHR.PLACAS, '|', ''), '') as varchar(100)),
       cast(null as varchar(6))
  from KV_CHR
 where KV_CHR.FLGEST in (:set_Chaves)
   and (KV_CHR.FILCLI, KV_CHR.CODCLI) in (:set_Clientes)
union all
select cast(KV_LIM.FILCLI || KV_LIM.CODCLI || KV_LIM.TIPCCC as varchar(20)),
       KV_LIM.FILCOB,
       cast(null as varchar(5)),
       cast('A' as varchar(1)),
       abs(KV_LIM.VSALDO),
       0,
       cast('0' as varchar(5)),
       Agora(),
       cast(null as date),
       Agora(),
       cast(KV_LIM.FILCLI || KV_LIM.CODCLI || KV_LIM.TIPCCC as varchar(15)),
       cast(7 as numeric(2)),
       cast(KV_LIM.OBSERV as varchar(100)),
       cast(null as varchar(6))
  from KV_LIM
 cross join KV_CFG
 where (KV_LIM.FILCLI, KV_LIM.CODCLI) in (:set_Clientes)
   and KV_CFG.RECEBE_CC_INDIVIDUAL = 'F'
   and KV_LIM.VSALDO < 0
