-- R 9 Sangria por Tipo
select TD_CAI.CX_DES as tipo,
       abs(sum(KV_FIN.VLRMOV)) as valor
  from KV_FIN
  join KV_CTA on KV_CTA.CODFIL = KV_FIN.FILNUM and KV_CTA.SEQUEN = KV_FIN.SEQNUM and KV_CTA.TIPCTA = KV_FIN.TIPNUM
  join KV_USU on KV_USU.FILUSU = KV_FIN.FILUSU and KV_USU.CODUSU = KV_FIN.CODUSU
  left join KV_OPE on KV_OPE.FILFIN = KV_FIN.CODFIL and KV_OPE.SEQFIN = KV_FIN.SEQUEN
  left join TD_CAI on TD_CAI.CODTAB = KV_OPE.CODCAI
 where KV_FIN.CODFIL = :str_Filial
/*<opcional>*/   and KV_OPE.NUMECF = :str_Numecf/*</opcional>*/
   and KV_FIN.VLRMOV < 0
   and KV_FIN.DATOPE between :dateHour_Data and to_date(to_char(:dateHour_Data, 'dd/mm/yyyy') || ' 235959', 'dd/mm/yyyy hh24miss')
   and KV_CTA.USOCTA = 'E'
   and TD_CAI.CX_DES is not null
 group by TD_CAI.CX_DES
