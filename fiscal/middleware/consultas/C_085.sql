-- C 85 Análise de Crédito
select coalesce(KV_ACR.NUMDOC, KV_CLI.NUMDOC) as "Cre_Documento",
       KV_ACR.NOVLIM as "Cre_ValorConcedido",
       cast(null as varchar(3)) as "Cre_Codigo",
       KV_CLI.VALLIM as "Cre_Validade"
  from KV_ACR
  join KV_CLI on KV_CLI.FILCLI = KV_ACR.FILCLI and KV_CLI.CODCLI = KV_ACR.CODCLI
 where KV_ACR.CODFIL = :str_Filial
   and coalesce(KV_ACR.FLGACR, ' ') <> 'A'
   and KV_ACR.ATU_EM >= :dateHour_Inicio
/*<opcional>*/   and KV_ACR.ATU_EM < :dateHour_Fim/*</opcional>*/
 order by KV_ACR.ATU_EM
