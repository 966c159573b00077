-- C 500 Saldo de Estoque do Produto
select coalesce(KV_SAL.QTDEST, 0) - coalesce(KV_SAL.RESERV, 0) as "Qtd",
       cast(KV_GRA.FILMAT || KV_GRA.SEQUEN as varchar(13)) as "Chave",
       cast(KV_SAL.CODMUL as varchar(5)) as "Documento",
       cast('true' as varchar(5)) as "B_Ok"
  from KV_SAL
  join KV_GRA on KV_GRA.FILMAT = KV_SAL.FILMAT and KV_GRA.CODMAT = KV_SAL.CODMAT and KV_GRA.CODCOR = KV_SAL.CODCOR
             and KV_GRA.CODTAM = KV_SAL.CODTAM
 where KV_SAL.CODFIL = :str_Filial
/*<opcional>*/   and (KV_GRA.FILMAT, KV_GRA.SEQUEN) in (:set_Produtos)/*</opcional>*/
/*<opcional>*/   and KV_GRA.FILMAT = substr(:str_Produto, 1, 3)/*</opcional>*/
/*<opcional>*/   and KV_GRA.SEQUEN = substr(:str_Produto, 4, 10)/*</opcional>*/
/*<opcional>*/   and to_char(KV_SAL.CODMUL) in (:set_Chaves)/*</opcional>*/
