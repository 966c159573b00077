-- C 525 CEP a partir do Endereço
select substr(KV_LOG.CODCEP, 1, 5) as "End_CEP",
       substr(KV_LOG.CODCEP, 6, 3) as "End_Logradouro",
       KV_LOG.TIPLOG as "End_TipoLogradouro",
       KV_LOG.NOMLOG as "End_Endereco",
       KV_LOG.COMPLE as "End_Complemento",
       KV_BAI.NOMBAI as "End_Bairro",
       KV_MUN.CODIBG as "End_CidChave"
  from KV_MUN
  left join KV_BAI on KV_BAI.CODMUN = KV_MUN.CODIGO
  left join KV_LOG on KV_LOG.CODBAI = KV_BAI.CODBAI
 where KV_MUN.CODIBG = to_number(:str_Chave)
/*<opcional>*/   and KV_LOG.NOMLOG like :str_Logradouro/*</opcional>*/
/*<opcional>*/   and KV_BAI.NOMBAI like :str_Bairro/*</opcional>*/
