-- C 90 Tarefa OS
select cast(KV_WOR.CODFIL || KV_WOR.SEQUEN as varchar(13)) as "OSTarefa_Chave",
       KV_WOR.PRIORI as "OSTar_Prioridade",
       KV_WOR.DESTAR as "OSTar_Titulo",
       KV_WOR.TAREFA as "OSTar_Descricao",
       KV_WOR.TARPRE as "OSTar_HorasPrevistas",
       KV_WOR.COBRAR as "OSTar_HorasCobradas",
       KV_WOR.CONCLU as "OSTar_PercentualConclusao",
       to_char(KV_WOR.DATPRO, 'YYYY-MM-DD') as "OSTar_DataPrometida",
       cast(KV_WOR.MODULO as varchar(5)) as "OSTar_ModuloChave",
       KV_WOR.VERSAO as "OSTar_Versao",
       KV_WOR.RELEAS as "OSTar_Release",
       cast(KV_WOR.FLGSIT as varchar(5)) as "OSTar_SituacaoChave",
       cast(to_char(KV_WOR.TIPTAR) || KV_WOR.TIPCWS as varchar(6)) as "OSTar_ClassificacaoChave",
       KV_WOR.FATURA as "OSTar_Cobranca",
       KV_WOR.FILPOS as "OSTar_FilialPoS",
       KV_WOR.ID_POS as "OSTar_IDPoS"
  from KV_WOR
 where KV_WOR.FILPOS = :str_Filial
   and KV_WOR.ID_POS = :str_Numero
/*<opcional>*/   and KV_WOR.ATU_EM >= :dateHour_Inicio/*</opcional>*/
/*<opcional>*/   and KV_WOR.ATU_EM < :dateHour_Fim/*</opcional>*/
 order by KV_WOR.ATU_EM
