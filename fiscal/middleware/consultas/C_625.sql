-- C 625 CEP count
select count(*) as "Qtd"
  from KV_MUN
  join KV_BAI on KV_BAI.CODMUN = KV_MUN.CODIGO
  join KV_LOG on KV_LOG.CODBAI = KV_BAI.CODBAI
 where KV_MUN.CODIBG = to_number(:str_Chave)
/*<opcional>*/   and KV_LOG.NOMLOG like :str_Logradouro/*</opcional>*/
/*<opcional>*/   and KV_BAI.NOMBAI like :str_Bairro/*</opcional>*/
