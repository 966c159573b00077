-- C 602 Documentos (CF/NF) - count
select count(*) as "Qtd"
  from KV_VEN
  join KV_CLI on KV_CLI.FILCLI = KV_VEN.FILCLI and KV_CLI.CODCLI = KV_VEN.CODCLI
 where 1 = 1
/*<opcional>*/   and KV_VEN.CODFIL = :str_Filial/*</opcional>*/
/*<opcional>*/   and KV_VEN.NUMECF = :str_ECF/*</opcional>*/
/*<opcional>*/   and KV_VEN.CODSER = :str_Serie/*</opcional>*/
/*<opcional>*/   and KV_VEN.NUMNOT = lpad(:str_Numero, 6)/*</opcional>*/
/*<opcional>*/   and KV_VEN.DATHOR >= :dateHour_Inicio/*</opcional>*/
/*<opcional>*/   and KV_VEN.DATHOR <= :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and KV_VEN.CHAVEA = :str_Chave/*</opcional>*/
/*<opcional>*/   and (KV_VEN.FILCLI, KV_VEN.CODCLI) in (:set_Clientes)/*</opcional>*/
