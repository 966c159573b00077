-- C 603 Documentos filtrando por produtos(CF/NF) - count
select count(distinct KV_VEN.CODFIL || KV_VEN.SEQUEN) as "Qtd"
  from KV_VEN
  join KV_CLI on KV_CLI.FILCLI = KV_VEN.FILCLI and KV_CLI.CODCLI = KV_VEN.CODCLI
  join KV_IVE on KV_IVE.CODFIL = KV_VEN.CODFIL and KV_IVE.SEQUEN = KV_VEN.SEQUEN
  join KV_GRA on KV_GRA.FILMAT = KV_IVE.FILMAT and KV_GRA.CODMAT = KV_IVE.CODMAT
             and KV_GRA.CODCOR = KV_IVE.CODCOR and KV_GRA.CODTAM = KV_IVE.CODTAM
 where 1 = 1
/*<opcional>*/   and KV_VEN.CODFIL = :str_Filial/*</opcional>*/
/*<opcional>*/   and KV_VEN.NUMECF = :str_ECF/*</opcional>*/
/*<opcional>*/   and KV_VEN.CODSER = :str_Serie/*</opcional>*/
/*<opcional>*/   and KV_VEN.NUMNOT = lpad(:str_Numero, 6)/*</opcional>*/
/*<opcional>*/   and KV_VEN.DATHOR >= :dateHour_Inicio/*</opcional>*/
/*<opcional>*/   and KV_VEN.DATHOR <= :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and (KV_VEN.FILCLI, KV_VEN.CODCLI) in (:set_Clientes)/*</opcional>*/
/*<opcional>*/   and KV_VEN.CNT_RO = :int_CRO/*</opcional>*/
/*<opcional>*/   and (KV_GRA.FILMAT, KV_GRA.SEQUEN) in (:set_Produtos)/*</opcional>*/
