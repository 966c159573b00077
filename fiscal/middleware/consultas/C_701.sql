-- C 701 Contato
select cast(KV_CON.FILCLI || KV_CON.CODCLI as varchar(9)) as "Par_Chave",
       KV_CON.NUMCON as "ConPar_Chave",
       KV_CON.CONTAT as "ConPar_Nome",
       KV_CON.DOCCON as "ConPar_Documento",
       cast(case when KV_CON.RETPRO = 'F' then 'false' else 'true' end as varchar(5)) as "B_ConPar_RetiraProduto"
  from KV_CON
  join KV_CLI on KV_CLI.FILCLI = KV_CON.FILCLI and KV_CLI.CODCLI = KV_CON.CODCLI
 where KV_CLI.ATU_EM >= :dateHour_Inicio
   and KV_CLI.ATU_EM < :dateHour_Fim
/*<opcional>*/   and (KV_CLI.FILCLI, KV_CLI.CODCLI) in (:set_Clientes)/*</opcional>*/
/*<opcional>*/   and mod(to_number(KV_CLI.CODCLI), :int_QtdGrupos) = :int_Grupo/*</opcional>*/
/*<opcional>*/   and (KV_CLI.LABORATORIO = :int_Laboratorio or (KV_CLI.FILCLI = '001' and KV_CLI.CODCLI < '   100'))/*</opcional>*/
   and KV_CLI.FLGTIP = 1
   and KV_CLI.SIGNAT >= 0
   and KV_CON.DOCCON is not null
   and KV_CON.RETPRO = 'T'
 order by KV_CON.FILCLI, KV_CON.CODCLI, KV_CON.NUMCON
