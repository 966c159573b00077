-- C 16 Conta
select KV_CTA.TITCTA as "Cta_Titulo",
       substr(KV_CTA.TITCTA, 1, 64) as "Cta_TituloCurto",
       cast(KV_CTA.CODFIL || KV_CTA.SEQUEN || KV_CTA.TIPCTA as varchar(14)) as "Cta_Chave",
       cast('true' as varchar(5)) as "B_Cta_Ativa"
  from KV_CTA
 where KV_CTA.ATU_EM >= :dateHour_Inicio
 order by KV_CTA.ATU_EM
