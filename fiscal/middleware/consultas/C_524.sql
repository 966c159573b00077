-- C 524 Endereço a partir do CEP
select KV_LOG.TIPLOG as "End_TipoLogradouro",
       KV_LOG.NOMLOG as "End_Endereco",
       KV_LOG.COMPLE as "End_Complemento",
       KV_BAI.NOMBAI as "End_Bairro",
       KV_MUN.CODIBG as "End_CidChave"
  from KV_LOG
  join KV_BAI on KV_BAI.CODBAI = KV_LOG.CODBAI
  join KV_MUN on KV_MUN.CODIGO = KV_BAI.CODMUN
 where KV_LOG.CODCEP = :str_CEP || :str_Logradouro
union all
select cast('' as varchar(20)) as "End_TipoLogradouro",
       cast('' as varchar(100)) as "End_Endereco",
       cast('' as varchar(60)) as "End_Complemento",
       cast('' as varchar(60)) as "End_Bairro",
       KV_MUN.CODIBG as "End_CidChave"
  from KV_MUN
 where KV_MUN.CODCEP = (select min(MUN.CODCEP)
                          from KV_MUN MUN
                         where MUN.CODCEP >= :str_CEP
                           and MUN.CEPINI <= :str_CEP)
   and not exists (select 1 from KV_LOG where KV_LOG.CODCEP = :str_CEP || :str_Logradouro)
