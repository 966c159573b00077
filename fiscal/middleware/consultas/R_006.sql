-- R 6 Recebimentos Por Meio de Pagamentos
select RECEBIMENTOS.meio,
       sum(RECEBIMENTOS.valor) as valor
  from (select cast(upper(MEIODEPAGAMENTO(KV_REC.CODFIL, KV_REC.SEQUEN, KV_REC.NUMPAR, KV_REC.SUBPAR, 3)) as varchar(30)) as meio,
               KV_REC.VLRPGT as valor
        from KV_REC
  join TV_VEN on TV_VEN.CODFIL = KV_REC.CODFIL and TV_VEN.SEQUEN = KV_REC.SEQUEN
  join KV_CLI on KV_CLI.FILCLI = TV_VEN.FILCLI and KV_CLI.CODCLI = TV_VEN.CODCLI
         where KV_REC.FILREC = :str_Filial
/*<opcional>*/   and KV_REC.NUMECF = :str_Numecf/*</opcional>*/
           and KV_REC.FLGEST = 'P'
           and KV_REC.AVISTA = 'F'
           and KV_REC.PAGAME between :dateHour_Data and to_date(to_char(:dateHour_Data, 'dd/mm/yyyy') || ' 235959', 'dd/mm/yyyy hh24miss')
           and TV_VEN.FLGEST <> 'C'
   and TV_VEN.FINANC = 'T'
   and TV_VEN.LANVEN = 'T'
        union all
        select cast('C/C - ' || TD_CCC.DESCCC as varchar(30)),
               KV_CCC.VLRLAN
          from KV_CCC
          join TD_CCC on TD_CCC.CODTAB = KV_CCC.TIPCCC
          join KV_USU on KV_USU.FILUSU = KV_CCC.FILUSU and KV_USU.CODUSU = KV_CCC.CODUSU
          join KV_CLI on KV_CLI.FILCLI = KV_CCC.FILCLI and KV_CLI.CODCLI = KV_CCC.CODCLI
         where KV_CCC.CODFIL = :str_Filial
/*<opcional>*/   and KV_CCC.NUMECF = :str_Numecf/*</opcional>*/
           and KV_CCC.DATOPE between :dateHour_Data and to_date(to_char(:dateHour_Data, 'dd/mm/yyyy') || ' 235959', 'dd/mm/yyyy hh24miss')
           and KV_CCC.STATUS = 'P'
           and KV_CCC.VLRLAN > 0) RECEBIMENTOS
 group by RECEBIMENTOS.meio
 order by sum(RECEBIMENTOS.valor) desc
