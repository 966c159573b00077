-- R 11 Totais por Plano de Pagamento
select coalesce(PLA_PARCELA.DESPGT, PLA_VENDA.DESPGT) as TIPO,
       sum(KV_REC.VLRPAR) as valor
  from KV_REC
  join TV_VEN on TV_VEN.CODFIL = KV_REC.CODFIL and TV_VEN.SEQUEN = KV_REC.SEQUEN
  join KV_CLI on KV_CLI.FILCLI = TV_VEN.FILCLI and KV_CLI.CODCLI = TV_VEN.CODCLI
  left join KV_PLA PLA_PARCELA on PLA_PARCELA.FILPGT = KV_REC.FILPGT and PLA_PARCELA.CODPGT = KV_REC.CODPGT
  join KV_PLA PLA_VENDA on PLA_VENDA.FILPGT = TV_VEN.FILPGT and PLA_VENDA.CODPGT = TV_VEN.CODPGT
 where TV_VEN.CODFIL = :str_Filial
/*<opcional>*/   and TV_VEN.NUMECF = :str_Numecf/*</opcional>*/
   and TV_VEN.DATHOR between :dateHour_Data and to_date(to_char(:dateHour_Data, 'dd/mm/yyyy') || ' 235959', 'dd/mm/yyyy hh24miss')
   and TV_VEN.FLGEST <> 'C'
   and TV_VEN.FINANC = 'T'
   and TV_VEN.LANVEN = 'T'
   and KV_REC.SUBPAR = ' 0'
 group by coalesce(PLA_PARCELA.DESPGT, PLA_VENDA.DESPGT)
 order by sum(KV_REC.VLRPAR) desc
