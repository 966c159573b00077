-- C 64 Formatos de Chaves
select 34 as "Chv_Operacao", 'Participante' as "Chv_Tabela", ',' as "Chv_Separador",
       chr(92) || 'b([^'']{1,3})([^'']{1,06})' || chr(92) || 'b' as "Chv_Pattern",
       '(''$1'',''$2'')' as "Chv_Formato"
  from dual
union all
select 41 as "Chv_Operacao", 'Produto' as "Chv_Tabela", ',' as "Chv_Separador",
       chr(92) || 'b([^'']{1,3})([^'']{1,10})' || chr(92) || 'b' as "Chv_Pattern",
       '(''$1'',''$2'')' as "Chv_Formato"
  from dual
union all
select 73 as "Chv_Operacao", 'Lote' as "Chv_Tabela", ',' as "Chv_Separador",
       chr(92) || 'b([^'']{1,3})([^'']{1,10})' || chr(92) || 'b' as "Chv_Pattern",
       '(''$1'',''$2'')' as "Chv_Formato"
  from dual
union all
select 626 as "Chv_Operacao", 'Documentos' as "Chv_Tabela", 'union all' as "Chv_Separador",
       chr(92) || 'b([^'']{1,20})' || chr(92) || 'b' as "Chv_Pattern",
       '(select cast(''$1'' as Varchar(20)) as Chave from dual)' as "Chv_Formato"
  from dual
union all
select 64 as "Chv_Operacao", 'Chave' as "Chv_Tabela", ',' as "Chv_Separador",
       chr(92) || 'b([^'']{1,20})' || chr(92) || 'b' as "Chv_Pattern",
       '''$1''' as "Chv_Formato"
  from dual
