-- C 613 Clientes Count
select count(*) as "Qtd"
  from KV_CLI
 where KV_CLI.ATU_EM >= :dateHour_Inicio
/*<opcional>*/   and KV_CLI.ATU_EM < :dateHour_Fim/*</opcional>*/
/*<opcional>*/   and (KV_CLI.LABORATORIO = :int_Laboratorio or KV_CLI.FLGTIP = 5 or (KV_CLI.FILCLI = '001' and KV_CLI.CODCLI < '   100'))/*</opcional>*/
