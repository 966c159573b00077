-- C 46 TabelaPreco
select cast(KV_TPR.CODFIL || KV_TPR.CODPRE as varchar(8)) as "TabPre_Chave",
       KV_TPR.DESPRE as "TabPre_Nome",
       KV_TPR.ESTADO as "TabPre_UfChave",
       cast(KV_TPR.CATEG1 as varchar(5)) as "TabPre_Ct1Chave",
       cast(KV_TPR.CATEG2 as varchar(5)) as "TabPre_Ct2Chave",
       cast(KV_TPR.CATEG3 as varchar(5)) as "TabPre_Ct3Chave",
       KV_TPR.FILDES as "TabPre_FilChave",
       cast(KV_TPR.CODCTR as varchar(5)) as "TabPre_UniNegChave",
       cast(case when coalesce(KV_TPR.DATMIN, trunc(Agora())) > trunc(Agora())
                   or coalesce(KV_TPR.DATMAX, trunc(Agora())) < trunc(Agora()) then 'false' else 'true' end as varchar(5)) as "B_TabPre_Ativa",
       KV_TPR.VAREJO as "TabPre_Tipo"
  from KV_TPR
 order by KV_TPR.ATU_EM
