-- C 45 Serie
select coalesce(TD_SER.SEREXT, TD_SER.CODSER) as "Ser_Codigo",
       TD_SER.DESSER as "Ser_Nome",
       TD_SER.CODSER as "Ser_Chave",
       TD_SER.MODNOT as "Ser_Modelo",
       (select max(to_number(KV_VEN.NUMNOT))
          from KV_VEN
         where KV_VEN.CODFIL = :str_Filial
           and KV_VEN.CODSER = TD_SER.CODSER
           and KV_VEN.NUMECF = :str_ECF
           and KV_VEN.NUMNOT not like '###%') as "Ser_UltimoDocumento",
       cast(case when coalesce(TD_SER.SERATI, 'F') = 'F' or TD_SER.TITAVU = 'T' then 'false' else 'true' end as varchar(5)) as "B_Ser_Ativa",
       cast(case when coalesce(TD_SER.RECIBO, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Ser_Recibo",
       cast(case when coalesce(TD_SER.SERMAN, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Ser_Manual"
  from TD_SER
