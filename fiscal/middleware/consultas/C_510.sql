-- C 510 Itens da DAV
select KV_IOR.CODFIL as "FilChave",
       cast((case KV_ORC.TIPPED when 'S' then '1' when 'O' then '2' when 'P' then '3' end || KV_ORC.CODFIL || KV_ORC.NUMPED) as varchar(12)) as "Chave",
       KV_IOR.NUMITE as "ItemId",
       cast(TV_IPR_FAST.FILMAT || TV_IPR_FAST.SEQUEN as varchar(13)) as "ProChave",
       cast(KV_IOR.FILDOU || KV_IOR.SEQDOU as varchar(13)) as "MedChave",
       cast(KV_IOR.FILRCT || KV_IOR.SEQRCT as varchar(13)) as "ReceitaChave",
       cast(KV_IOR.FILLOT || KV_IOR.SEQLOT as varchar(13)) as "LoteChave",
       cast(KV_IOR.CODMUL as varchar(5)) as "EstChave",
       KV_IOR.FILRES as "FilChaveReserva",
       greatest(TV_IPR_FAST.ATU_EM, coalesce(TV_IPR_FAST.ATUGRA, TV_IPR_FAST.ATU_EM)) as "UltimaAtualizacao",
       TV_IPR_FAST.NOMPRO as "ProNome",
       TV_IPR_FAST.MEDUNI as "ProUnidade",
       cast(case when coalesce(TV_IPR_FAST.DECIMA, 0) = 0 then 'false' else 'true' end as varchar(5)) as "B_AceitaDecimais",
       KV_IOR.VLRENT as "ValorUnitario",
       KV_IOR.VLRCUS as "ValorItem",
       KV_IOR.VLRITE as "ValorLiquido",
       KV_IOR.QTDITE as "Quantidade",
       case when SEP.ENTREGUES = 0 then KV_IOR.QTDITE else KV_IVO.CONTEM end as "QtdPendente",
       case when KV_CFG.BLQ_CF_RETIRA_DEPOSITO = 'T' and KV_IOR.TIPENT = '3' then 'N' else KV_IOR.TIPENT end as "TipoEntrega",
       KV_IOR.NUMFOR as "CodigoExterno",
       KV_IOR.MONTAR as "Montagem",
       cast('@' as varchar(1)) as "TipoICMS",
       cast(case when KV_IOR.FLGEST = 'C' or KV_ORC.FLGEST = 'C' then 1
                 when KV_IOR.FLGEST = 'E' then 2
                 when KV_IOR.FLGEST = 'O' then 3
                 when KV_IOR.FLGEST = 'T' then 4
                 when KV_IOR.TIPENT = '6' then 5
                 when KV_IOR.SEQIVE is not null then 6
                 when KV_ORC.COMAND = 'E' then 7
                 when coalesce(KV_ORC.APROVA, ' ') <> 'A' then 8
                 when coalesce(KV_ORC.APRCLI, ' ') <> '1' then 9
                 when KV_TPR.FIL_CK is not null and KV_TPR.FIL_CK <> :str_Filial then 10
                 when coalesce(KV_IOR.QTDITE, 0) <= 0 then 11
                 when SEP.ENTREGUES > 0 and coalesce(KV_IVO.CONTEM, 0) <= 0 then 12
                 when SEP.ENTREGUES > 0 and coalesce(KV_IVO.FLGEST, ' ') <> 'E' then 13
                 when KV_ORC.TELEVE = 'T' and KV_IOR.TIPENT = '2' then 14
                 when KV_ORC.TELEVE = 'T' and SEP.ENCOMENDAS = 0 then 15
                 when KV_ORC.DATVAL < trunc(Agora()) then 16
                 when coalesce(KV_IOR.VLRENT, 0) <= 0 or coalesce(KV_IOR.VLRITE, 0) <= 0 then 17
                 when KV_IOR.FLGEST in ('A', 'R') then 99
                 else 0 end as numeric(2)) as "SituacaoItem",
       TV_IPR_FAST.REFPRO as "ReferenciaVenda",
       KV_IOR.QTDPRE as "QtdPrescrita",
       coalesce(KV_IVO.CONTEM, 0) as "QtdSeparada",
       KV_IOR.SUBFRE as "SubsidioDeFrete",
       KV_IOR.VLRFRE as "ValorFrete",
       KV_IOR.OBSERV as "Observacao",
       cast(case when coalesce(KV_IOR.PROSUG, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_ProdutoSugerido"
  from KV_IOR
  join KV_ORC on KV_ORC.CODFIL = KV_IOR.CODFIL and KV_ORC.TIPPED = KV_IOR.TIPPED and KV_ORC.NUMPED = KV_IOR.NUMPED
  join TV_IPR_FAST on TV_IPR_FAST.FILMAT = KV_IOR.FILMAT and TV_IPR_FAST.CODMAT = KV_IOR.CODMAT
                  and TV_IPR_FAST.CODCOR = KV_IOR.CODCOR and TV_IPR_FAST.CODTAM = KV_IOR.CODTAM
  join KV_CLI on KV_CLI.FILCLI = KV_ORC.FILCLI and KV_CLI.CODCLI = KV_ORC.CODCLI
  join KV_TPR on KV_TPR.CODFIL = KV_ORC.FILPRE and KV_TPR.CODPRE = KV_ORC.CODPRE
  join (select DAV.CODFIL, DAV.TIPPED, DAV.NUMPED,
               (select count(*) from KV_IOR ENC
                 where ENC.CODFIL = DAV.CODFIL and ENC.TIPPED = DAV.TIPPED and ENC.NUMPED = DAV.NUMPED
                   and ENC.TIPENT = '7') as ENCOMENDAS,
               (select count(*) from KV_IVO SEP
                 where SEP.FILPED = DAV.CODFIL and SEP.TIPPED = DAV.TIPPED and SEP.NUMPED = DAV.NUMPED
                   and SEP.FLGEST = 'E' and SEP.CONTEM > 0) as ENTREGUES
          from KV_ORC DAV) SEP on SEP.CODFIL = KV_ORC.CODFIL and SEP.TIPPED = KV_ORC.TIPPED and SEP.NUMPED = KV_ORC.NUMPED
  left join KV_IVO on KV_IVO.FILPED = KV_IOR.CODFIL and KV_IVO.TIPPED = KV_IOR.TIPPED
                  and KV_IVO.NUMPED = KV_IOR.NUMPED and KV_IVO.NUMITE = KV_IOR.NUMITE
  left join KV_CLI IND on IND.FILCLI = KV_ORC.FILGUI and IND.CODCLI = KV_ORC.CODGUI
 cross join KV_CFG
 where KV_ORC.TIPPED = case substr(:str_Chave, 1, 1) when '1' then 'S' when '2' then 'O' when '3' then 'P' end
   and KV_ORC.CODFIL = substr(:str_Chave, 2, 3)
   and KV_ORC.NUMPED = substr(:str_Chave, 5, 8)
