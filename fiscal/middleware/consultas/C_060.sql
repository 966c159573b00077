-- C 60 GrupoImagem
select cast(TD_IMG.CODTAB as varchar(5)) as "GruImg_Chave",
       TD_IMG.LETIMG as "GruImg_Letra",
       TD_IMG.DESIMG as "GruImg_Descricao",
       TD_IMG.NOMIMG as "GruImg_Imagem",
       cast(case when coalesce(TD_IMG.IMGATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_GruImg_Ativo"
  from TD_IMG
 where TD_IMG.CODTAB > 0
