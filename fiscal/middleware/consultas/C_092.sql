-- C 92 Parâmetros de Configuração de Sistema
select cast(KV_PCS.ID_PCS as varchar(14)) as "PCS_Chave",
       cast(case when KV_PCS.PCSATI = 'F' or KV_IPC.IPCATI = 'F' then 'false' else 'true' end as varchar(5)) as "B_PCS_Ativo",
       KV_PCS.NOMPCS as "PCS_NomeParametro",
       KV_PCS.DESPCS as "PCS_DescricaoParametro",
       KV_PCS.TIPPCS as "PCS_TipoParametro",
       cast(case when coalesce(KV_PCS.PCSGER, 'T') = 'F' then 'false' else 'true' end as varchar(5)) as "B_PCS_Geral",
       cast(case when coalesce(KV_PCS.PCSFIL, 'T') = 'F' then 'false' else 'true' end as varchar(5)) as "B_PCS_Filial",
       cast(case when coalesce(KV_PCS.PCSECF, 'T') = 'F' then 'false' else 'true' end as varchar(5)) as "B_PCS_ECF",
       cast(case when coalesce(KV_PCS.PCSSER, 'T') = 'F' then 'false' else 'true' end as varchar(5)) as "B_PCS_Serie",
       cast(KV_IPC.ID_IPC as varchar(14)) as "IPC_Chave",
       KV_IPC.VLRNUM as "PCS_ValorNumerico",
       KV_IPC.VLRINT as "PCS_ValorInteiro",
       KV_IPC.VLRTXT as "PCS_ValorTexto",
       cast(case when coalesce(KV_IPC.VLRBOO, 'T') = 'F' then 'false' else 'true' end as varchar(5)) as "B_PCS_ValorBooleano",
       KV_IPC.VLRDAT as "PCS_Data",
       KV_IPC.FILIPC as "PCS_FiltroFilial",
       KV_IPC.FILECF as "PCS_FiltroECFFilial",
       KV_IPC.NUMECF as "PCS_FiltroECFNumero",
       KV_IPC.CODSER as "PCS_FiltroSerie"
  from KV_PCS, KV_IPC
 where KV_IPC.ID_PCS = KV_PCS.ID_PCS
/*<opcional>*/   and ((KV_PCS.ATU_EM >= :dateHour_Inicio/*</opcional>*/
/*<opcional>*/   and KV_PCS.ATU_EM < :dateHour_Fim)/*</opcional>*/
/*<opcional>*/    or (KV_IPC.ATU_EM >= :dateHour_Inicio/*</opcional>*/
/*<opcional>*/   and KV_IPC.ATU_EM < :dateHour_Fim))/*</opcional>*/
   and (KV_IPC.FILIPC = :str_Filial or KV_IPC.FILIPC is null)
   and (KV_IPC.FILECF = :str_Filial or KV_IPC.FILECF is null)
   and (KV_IPC.NUMECF = :str_ECF or KV_IPC.NUMECF is null)
 order by KV_PCS.ATU_EM, KV_IPC.ATU_EM
