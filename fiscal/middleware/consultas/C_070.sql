-- C 70 Funcionalidades
select KV_FUN.NOMFUN as "Fun_Nome",
       KV_FUN.NOMFUN as "Fun_Chave",
       KV_FUN.DATFUN as "Fun_ValidaDesde",
       cast(null as date) as "Fun_ValidaAte",
       cast('true' as varchar(5)) as "B_Fun_Ativa",
       cast(null as varchar(25)) as "Fun_Conteudo"
  from KV_FUN
