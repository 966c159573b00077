-- R 7 Vendas por Meio de Pagamento
select cast(case when KV_REC.AVISTA = 'F' then 'VENDAS A PRAZO'
                 else upper(MEIODEPAGAMENTO(KV_REC.CODFIL, KV_REC.SEQUEN, KV_REC.NUMPAR, KV_REC.SUBPAR, 3)) end as varchar(30)) as meio,
       KV_REC.AVISTA as avista,
       sum(KV_REC.VLRPAR) as valor
  from KV_REC
  join TV_VEN on TV_VEN.CODFIL = KV_REC.CODFIL and TV_VEN.SEQUEN = KV_REC.SEQUEN
  join KV_CLI on KV_CLI.FILCLI = TV_VEN.FILCLI and KV_CLI.CODCLI = TV_VEN.CODCLI
 where TV_VEN.CODFIL = :str_Filial
/*<opcional>*/   and TV_VEN.NUMECF = :str_Numecf/*</opcional>*/
   and TV_VEN.DATHOR between :dateHour_Data and to_date(to_char(:dateHour_Data, 'dd/mm/yyyy') || ' 235959', 'dd/mm/yyyy hh24miss')
   and TV_VEN.FLGEST <> 'C'
   and TV_VEN.FINANC = 'T'
   and TV_VEN.LANVEN = 'T'
   and KV_REC.SUBPAR = ' 0'
 group by case when KV_REC.AVISTA = 'F' then 'VENDAS A PRAZO'
               else upper(MEIODEPAGAMENTO(KV_REC.CODFIL, KV_REC.SEQUEN, KV_REC.NUMPAR, KV_REC.SUBPAR, 3)) end, KV_REC.AVISTA
 order by KV_REC.AVISTA desc, sum(KV_REC.VLRPAR) desc
