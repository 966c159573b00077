-- C 89 Fluxo de Situação OS
select cast(KV_FLW.CODFIL || KV_FLW.SEQUEN as varchar(13)) as "OSFlu_Chave",
       KV_FLW.SITORI as "OSFlu_SituacaoOrigem",
       KV_FLW.SITDES as "OSFlu_SituacaoDestino"
  from KV_FLW
