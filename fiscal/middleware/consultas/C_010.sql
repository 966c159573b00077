-- C 10 Cidade
select KV_IBG.NOMMUN as "Cid_Nome",
       cast(KV_IBG.CODIBG as varchar(10)) as "Cid_Chave",
       KV_IBG.CODIBG as "Cid_CodigoIBGE",
       KV_IBG.SIGEST as "Cid_UFChave",
       cast('true' as varchar(5)) as "B_Cid_Ativa"
  from KV_IBG
 where KV_IBG.ATU_EM >= :dateHour_Inicio and KV_IBG.ATU_EM < :dateHour_Fim
 order by KV_IBG.ATU_EM
