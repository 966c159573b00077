-- C 37 PlanoCartao
select cast(KV_PLAXCAR.FILPGT || KV_PLAXCAR.CODPGT as varchar(6)) as "PlaCar_PlaChave",
       cast(KV_PLAXCAR.CARTAO as varchar(5)) as "PlaCar_CarChave",
       cast(case when coalesce(KV_PLAXCAR.FLGCRE, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_PlaCar_Credito",
       cast(case when coalesce(KV_PLAXCAR.FLGDEB, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_PlaCar_Debito",
       cast('true' as varchar(5)) as "B_PlaCar_Ativo"
  from KV_PLAXCAR
  join KV_PLA on KV_PLA.FILPGT = KV_PLAXCAR.FILPGT and KV_PLA.CODPGT = KV_PLAXCAR.CODPGT
 where KV_PLA.ATU_EM >= :dateHour_Inicio
   and KV_PLA.ATU_EM < :dateHour_Fim
 order by KV_PLA.ATU_EM
