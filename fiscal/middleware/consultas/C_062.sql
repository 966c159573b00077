-- C 62 Gabarito
select cast(trim(KV_GAB.SEQUEN) as varchar(5)) as "Gab_Chave",
       cast(KV_GAB.DESGAB as varchar(40)) as "Gab_Nome",
       cast(KV_GAB.TAMMIN as numeric(5)) as "Gab_TamanhoMinimo",
       cast(KV_GAB.TAMMAX as numeric(5)) as "Gab_TamanhoMaximo",
       cast(KV_GAB.TAMPRE as numeric(5)) as "Gab_TamanhoPrefixo",
       cast(KV_GAB.ESTRUR as varchar(120)) as "Gab_Estrutura",
       cast(case when coalesce(KV_GAB.SIGNAT, 0) >= 0 then 'true' else 'false' end as varchar(5)) as "B_Gab_Ativo"
  from KV_GAB
