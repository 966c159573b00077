-- C 71 Motivo Variação Preço
select cast(TD_MVP.CODTAB as varchar(5)) as "MotPre_Chave",
       TD_MVP.DESMOT as "MotPre_Descricao",
       TD_MVP.USOMOT as "MotPre_Uso",
       cast(case when coalesce(TD_MVP.CONMOT, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_MotPre_SolicitaConcorrente",
       TD_MVP.PERMOT as "MotPre_Permissao",
       TD_MVP.TIPMOT as "MotPre_Tipo",
       TD_MVP.DESMAXMOT as "MotPre_AcrescimoMaximo",
       TD_MVP.ACRMAXMOT as "MotPre_DescontoMaximo",
       cast(case when coalesce(TD_MVP.MOTATI, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_MotPre_Ativo"
  from TD_MVP
 where TD_MVP.CODTAB > 0
