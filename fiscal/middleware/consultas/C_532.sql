-- C 532 Extrato de Bônus
select EXTRATO."Data", EXTRATO."Valor", EXTRATO."Documento", EXTRATO."Detalhes"
  from (select cast(:dateHour_Inicio as date) as "Data",
               coalesce(sum(case when KV_BON.DATRES < trunc(:dateHour_Inicio) then 0 else KV_BON.VLRLAN end), 0.00) as "Valor",
               cast('Saldo Inicial' as varchar(40)) as "Documento",
               cast(null as varchar(39)) as "Detalhes",
               0 as ORDEM
          from KV_BON
         cross join KV_CFG
         where (KV_BON.FILCLI, KV_BON.CODCLI) in (:set_Clientes)
           and KV_BON.DATOPE < trunc(:dateHour_Inicio)
           and ADD_DAY(KV_BON.DATOPE, coalesce(KV_CFG.DIAS_BONUS, 0)) >= Agora()
           and KV_BON.DATOPE > coalesce(KV_CFG.DATA_BONUS, to_date('01/01/1900', 'dd/mm/yyyy'))
        union all
        select min(KV_BON.DATOPE),
               sum(KV_BON.VLRLAN),
               cast(coalesce(KV_BON.HISTOR, 'Lançamento Avulso') as varchar(40)),
               cast(null as varchar(39)),
               1
          from KV_BON
         cross join KV_CFG
         where (KV_BON.FILCLI, KV_BON.CODCLI) in (:set_Clientes)
           and KV_BON.DATOPE >= coalesce(KV_CFG.DATA_BONUS, to_date('01/01/1900', 'dd/mm/yyyy'))
           and KV_BON.DATOPE >= trunc(:dateHour_Inicio)
           and KV_BON.DATOPE < trunc(:dateHour_Fim) + 1
         group by KV_BON.FILVEN, KV_BON.SEQVEN, KV_BON.HISTOR
        union all
        select KV_BON.DATRES,
               -KV_BON.VLRLAN,
               cast('Resgate: ' || KV_BON.HISTOR as varchar(40)),
               cast(null as varchar(39)),
               1
          from KV_BON
         cross join KV_CFG
         where (KV_BON.FILCLI, KV_BON.CODCLI) in (:set_Clientes)
           and KV_BON.DATOPE >= coalesce(KV_CFG.DATA_BONUS, to_date('01/01/1900', 'dd/mm/yyyy'))
           and KV_BON.DATRES >= trunc(:dateHour_Inicio)
           and KV_BON.DATRES < trunc(:dateHour_Fim) + 1
        union all
        select trunc(ADD_DAY(KV_BON.DATOPE, coalesce(KV_CFG.DIAS_BONUS, 0))),
               -KV_BON.VLRLAN,
               cast('Expiração: ' || KV_BON.HISTOR as varchar(40)),
               cast(null as varchar(39)),
               1
          from KV_BON
         cross join KV_CFG
         where (KV_BON.FILCLI, KV_BON.CODCLI) in (:set_Clientes)
           and KV_BON.VLRLAN > 0
           and KV_BON.DATRES is null
           and KV_BON.DATOPE >= coalesce(KV_CFG.DATA_BONUS, to_date('01/01/1900', 'dd/mm/yyyy'))
           and trunc(ADD_DAY(KV_BON.DATOPE, coalesce(KV_CFG.DIAS_BONUS, 0))) < trunc(:dateHour_Fim)
           and trunc(ADD_DAY(KV_BON.DATOPE, coalesce(KV_CFG.DIAS_BONUS, 0))) >= trunc(:dateHour_Inicio)) EXTRATO
 order by EXTRATO."Data", EXTRATO.ORDEM
