-- C 50 UnidadeNegocio
select cast(TD_CTR.CODTAB as varchar(5)) as "UniNeg_Chave",
       TD_CTR.DESCTR as "UniNeg_Nome",
       cast(case when coalesce(TD_CTR.CTRATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_UniNeg_Ativa"
  from TD_CTR
