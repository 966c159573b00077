-- R 3 Disponibilidade Caixa
select OPERACOES.cx_des,
       OPERACOES.meio_p,
       sum(OPERACOES.VLROPE) as valor
  from (select cast(case when KV_LID.TIPOPE = 'LAN_REFSAN'
                         then case when KV_OPE.VLROPE > 0 then 'REFORÇO EM' else 'SANGRIA EM' end
                         else case when KV_OPE.VLROPE > 0 then 'ENTRADA EM ' else 'SAÍDAS EM ' end end as varchar(15)) as cx_des,
               cast(upper(case when KV_OPE.FILREC is not null
                               then case when exists (select 1 from KV_DEVxREC
                                                       where KV_DEVxREC.FILREC = KV_REC.CODFIL and KV_DEVxREC.SEQREC = KV_REC.SEQUEN
                                                         and KV_DEVxREC.PARREC = KV_REC.NUMPAR and KV_DEVxREC.SUBREC = KV_REC.SUBPAR)
                                         then 'Devolvido'
                                         when exists (select 1 from KV_LEX
                                                       where KV_LEX.FILREC = KV_REC.CODFIL and KV_LEX.SEQREC = KV_REC.SEQUEN
                                                         and KV_LEX.NUMPAR = KV_REC.NUMPAR and KV_LEX.SUBPAR = KV_REC.SUBPAR)
                                         then 'Outros'
                                         when KV_REC.SEQCHE is not null then 'Cheque'
                                         when KV_REC.CARTAO is not null then case when KV_TEF.MANUAL = 'F' then 'TEF' else 'Cartao' end
                                         when exists (select 1 from KV_CCC
                                                       where KV_CCC.CODVEN = KV_REC.CODFIL and KV_CCC.SEQVEN = KV_REC.SEQUEN
                                                         and KV_CCC.NUMPAR = KV_REC.NUMPAR and KV_CCC.SUBPAR = KV_REC.SUBPAR)
                                         then 'C/C'
                                         when exists (select 1 from KV_BON
                                                       where KV_BON.FILVEN = KV_REC.CODFIL and KV_BON.SEQVEN = KV_REC.SEQUEN)
                                         then 'Outros'
                                         when TD_OUT.DESCAR is not null then TD_OUT.DESCAR
                                         else 'Dinheiro' end
                               when KV_OPE.FILCCC is not null then 'C/C'
                               when KV_OPE.FILCHR is not null then 'Cheque'
                               when KV_OPE.FILFIN is not null then 'Dinheiro'
                               when KV_OPE.FILTEF is not null then case when KV_TEF.MANUAL = 'F' then 'TEF' else 'Cartao' end
                               when KV_OPE.CARTAO is not null then 'Cartao'
                               when KV_OPE.OUTROS is not null then 'Outros'
                               when KV_OPE.CAMBIO is not null then case when KV_OPE.CAMBIO = 0 then 'Dinheiro' else 'Cambio' end
                               when KV_OPE.FILDOP is not null or KV_OPE.DOCTRO is not null then 'Cheque'
                               else 'Outros' end) as varchar(100)) as meio_p,
               KV_OPE.VLROPE
          from KV_OPE
          join KV_LID on KV_LID.CODFIL = KV_OPE.CODFIL and KV_LID.NUMECF = KV_OPE.NUMECF and KV_LID.TRN_ID = KV_OPE.TRN_ID
          left join TR_CAI on TR_CAI.CODFIL = KV_OPE.CODFIL and TR_CAI.NUMECF = KV_OPE.NUMECF
                          and KV_OPE.TRN_ID between TR_CAI.ID_INI and TR_CAI.ID_FIM
          left join KV_REC on KV_REC.CODFIL = KV_OPE.FILREC and KV_REC.SEQUEN = KV_OPE.SEQREC
                          and KV_REC.NUMPAR = KV_OPE.NUMPAR and KV_REC.SUBPAR = KV_OPE.SUBPAR
          left join TD_OUT on TD_OUT.CODTAB = KV_REC.CODOUT
          left join KV_TEF on KV_TEF.CODFIL = KV_OPE.FILTEF and KV_TEF.SEQUEN = KV_OPE.SEQTEF
         where KV_OPE.CODFIL = :str_Filial
/*<opcional>*/   and KV_OPE.NUMECF = :str_Numecf/*</opcional>*/
           and KV_OPE.DATOPE between :dateHour_Data and to_date(to_char(:dateHour_Data, 'dd/mm/yyyy') || ' 235959', 'dd/mm/yyyy hh24miss')
           and KV_OPE.MEIPGT = 'T'
           and (TR_CAI.CODFIL is null or TR_CAI.DATABE between :dateHour_Data and to_date(to_char(:dateHour_Data, 'dd/mm/yyyy') || ' 235959', 'dd/mm/yyyy hh24miss'))) OPERACOES
 group by OPERACOES.cx_des, OPERACOES.meio_p
 order by OPERACOES.meio_p
