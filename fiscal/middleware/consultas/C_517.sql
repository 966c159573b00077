-- C 517 Extrato de c/c
select EXTRATO."Data", EXTRATO."Valor", EXTRATO."Documento", EXTRATO."Detalhes"
  from (select cast(:dateHour_Inicio as date) as "Data",
               KV_LIM.VSALDO - coalesce((select sum(CCC.VLRLAN)
                                           from KV_CCC CCC
                                          where CCC.FILCLI = KV_LIM.FILCLI
                                            and CCC.CODCLI = KV_LIM.CODCLI
                                            and CCC.TIPCCC = KV_LIM.TIPCCC
                                            and CCC.DATOPE >= trunc(:dateHour_Inicio)), 0) as "Valor",
               cast('Saldo Inicial' as varchar(20)) as "Documento",
               cast(null as varchar(39)) as "Detalhes",
               0 as ORDEM
          from KV_LIM
         where (KV_LIM.FILCLI, KV_LIM.CODCLI) in (:set_Clientes)
           and KV_LIM.TIPCCC = to_number(:str_Chave)
        union all
        select KV_CCC.DATOPE,
               KV_CCC.VLRLAN,
               cast(KV_CCC.CODFIL || '-' || KV_CCC.NUMDOC as varchar(20)),
               cast(case when KV_CCC.NUMPAR is not null
                         then rpad('Parcela ' || KV_CCC.NUMPAR || '-' || KV_CCC.SUBPAR, 39)
                         else substr((select TV_IPR.NOMPRO
                                        from KV_IVE
                                        join TV_IPR on TV_IPR.FILMAT = KV_IVE.FILMAT and TV_IPR.CODMAT = KV_IVE.CODMAT
                                                   and TV_IPR.CODCOR = KV_IVE.CODCOR and TV_IPR.CODTAM = KV_IVE.CODTAM
                                       where KV_IVE.CODFIL = KV_CCC.CODVEN
                                         and KV_IVE.SEQUEN = KV_CCC.SEQVEN
                                         and KV_IVE.NUMITE = 1), 1, 39) end as varchar(39)),
               1
          from KV_CCC
          join TD_CCC on TD_CCC.CODTAB = KV_CCC.TIPCCC
         where (KV_CCC.FILCLI, KV_CCC.CODCLI) in (:set_Clientes)
           and KV_CCC.TIPCCC = to_number(:str_Chave)
           and KV_CCC.DATOPE >= trunc(:dateHour_Inicio)
           and KV_CCC.DATOPE < trunc(:dateHour_Fim) + 1) EXTRATO
 order by EXTRATO."Data", EXTRATO.ORDEM
