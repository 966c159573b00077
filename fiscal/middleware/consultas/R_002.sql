-- R 2 Metas de vendas
select KV_USU.APEUSU as VENDEDOR,
       VENDAS.QUANTIDADE,
       VENDAS.VALOR,
       VENDAS.DESCONTO,
       VENDAS.VALOR_ITENS,
       coalesce((select sum(coalesce(TV_CMS.COMISSAO, 0))
                   from TV_CMS
                  where TV_CMS.CODFIL = VENDAS.CODFIL
                    and TV_CMS.FILVEN = VENDAS.FILVEN
                    and TV_CMS.CODVEN = VENDAS.CODVEN
                    and trunc(TV_CMS.DATA) between trunc(:dateHour_Data) and ADD_DAY(ADD_MONTHS(trunc(:dateHour_Data), 1), -1)), 0) as COMISSAO,
       coalesce(TV_MET.VALOR1, 0) as META,
       coalesce(TV_MET.VLRREA, 0) as REAL,
       case when coalesce(TV_MET.VALOR1, 0) = 0 then 0 else coalesce(TV_MET.VLRREA, 0) / TV_MET.VALOR1 * 100 end as DESVIOPER,
       coalesce(TV_MET.VLRREA, 0) - coalesce(TV_MET.VALOR1, 0) as DESVIOVLR
  from (select KV_VEN.CODFIL,
               KV_VEN.FILVEN,
               KV_VEN.CODVEN,
               sum(KV_VEN.VLRLIQ) as VALOR,
               sum(KV_VEN.DESRAT) as DESCONTO,
               sum(KV_VEN.VLRNOT) as VALOR_ITENS,
               sum(KV_VEN.QTDITE) as QUANTIDADE
          from KV_VEN
         where KV_VEN.CODFIL = :str_Filial
           and KV_VEN.LANVEN = 'T'
           and KV_VEN.FLGEST <> 'C'
           and trunc(KV_VEN.DATHOR) between trunc(:dateHour_Data) and ADD_DAY(ADD_MONTHS(trunc(:dateHour_Data), 1), -1)
         group by KV_VEN.CODFIL, KV_VEN.FILVEN, KV_VEN.CODVEN) VENDAS
  join KV_USU on KV_USU.FILUSU = VENDAS.FILVEN and KV_USU.CODUSU = VENDAS.CODVEN
  join TV_MET on TV_MET.FILUSU = VENDAS.FILVEN and TV_MET.CODUSU = VENDAS.CODVEN
             and TV_MET.ANOREF = to_number(to_char(:dateHour_Data, 'YYYY'))
             and TV_MET.MESREF = to_number(to_char(:dateHour_Data, 'MM'))
 order by VENDAS.CODFIL, KV_USU.APEUSU
