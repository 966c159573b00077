-- R 1 Comissão de Vendas
select KV_USU.NOMUSU as VENDEDOR,
       KV_VEN.CODFIL,
       sum(KV_VEN.VLRLIQ) as VALOR,
       sum(KV_VEN.DESRAT) as DESCONTO,
       TV_CMS.FILVEN,
       TV_CMS.CODVEN,
       sum(KV_VEN.VLRNOT) as VALOR_ITENS,
       sum(KV_VEN.QTDITE) as QUANTIDADE,
       sum(coalesce(TV_CMS.COMISSAO, 0)) as COMISSAO
  from KV_VEN
  join TV_CMS on TV_CMS.CODFIL = KV_VEN.CODFIL and TV_CMS.SEQUEN = KV_VEN.SEQUEN
  join KV_USU on KV_USU.FILUSU = TV_CMS.FILVEN and KV_USU.CODUSU = TV_CMS.CODVEN
 where KV_VEN.CODFIL = :str_Filial
   and KV_VEN.LANVEN = 'T'
   and KV_VEN.FLGEST <> 'C'
   and KV_VEN.DATFIS between :dateHour_Inicio and :dateHour_Fim
 group by KV_VEN.CODFIL, TV_CMS.FILVEN, TV_CMS.CODVEN, KV_USU.NOMUSU
