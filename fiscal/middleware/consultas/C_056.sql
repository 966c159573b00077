-- C 56 Médico
select cast(KV_DOU.CODFIL || KV_DOU.SEQUEN as varchar(13)) as "Med_Chave",
       KV_DOU.NOMDOU as "Med_Nome",
       cast(KV_DOU.SIGEST || trim(KV_DOU.NUMCRM) as varchar(10)) as "Med_CRM",
       cast('true' as varchar(5)) as "B_Med_Ativo"
  from KV_DOU
