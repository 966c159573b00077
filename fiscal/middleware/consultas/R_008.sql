-- R 8 Recebimento + Vendas por Meio de Pagamento
select cast(upper(MEIODEPAGAMENTO(KV_REC.CODFIL, KV_REC.SEQUEN, KV_REC.NUMPAR, KV_REC.SUBPAR, 3)) as varchar(30)) as meio,
       sum(KV_REC.VLRPGT) as valor
  from KV_REC
  join TV_VEN on TV_VEN.CODFIL = KV_REC.CODFIL and TV_VEN.SEQUEN = KV_REC.SEQUEN
  join KV_CLI on KV_CLI.FILCLI = TV_VEN.FILCLI and KV_CLI.CODCLI = TV_VEN.CODCLI
  join KV_DOM on KV_DOM.CODARQ = 'VEN' and KV_DOM.NOMCPO = 'FLGEST' and KV_DOM.CODCHR = TV_VEN.FLGEST
  join TD_FIL on TD_FIL.CODFIL = TV_VEN.CODFIL
  join TD_ECF on TD_ECF.FILECF = TV_VEN.CODFIL and TD_ECF.NUMECF = TV_VEN.NUMECF
 where KV_REC.FILREC = :str_Filial
/*<opcional>*/   and KV_REC.NUMECF = :str_Numecf/*</opcional>*/
   and KV_REC.FLGEST = 'P'
   and KV_REC.PAGAME between :dateHour_Data and to_date(to_char(:dateHour_Data, 'dd/mm/yyyy') || ' 235959', 'dd/mm/yyyy hh24miss')
   and TV_VEN.FLGEST <> 'C'
   and TV_VEN.FINANC = 'T'
   and TV_VEN.LANVEN = 'T'
 group by cast(upper(MEIODEPAGAMENTO(KV_REC.CODFIL, KV_REC.SEQUEN, KV_REC.NUMPAR, KV_REC.SUBPAR, 3)) as varchar(30))
 order by sum(KV_REC.VLRPGT) desc
