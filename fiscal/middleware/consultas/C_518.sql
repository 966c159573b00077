-- C 518 Chave de um documento(CF/NF)
select cast('9' || KV_VEN.CODFIL || replace(KV_VEN.SEQUEN, ' ', '0') as varchar(14)) as "Documento",
       KV_VEN.CODFIL as "Filial",
       KV_VEN.NUMECF as "ECFNumero",
       KV_VEN.CODSER as "Serie",
       KV_VEN.NUMNOT as "Numero",
       KV_VEN.CNT_RO as "CRO",
       cast(case when KV_VEN.FLGEST = 'C' then 'C' else 'F' end as varchar(1)) as "Situacao",
       cast(KV_VEN.FILCLI || KV_VEN.CODCLI as varchar(9)) as "Chave",
       PermiteCancelamento(KV_VEN.CODFIL, KV_VEN.NUMECF, KV_VEN.CODSER, KV_VEN.NUMNOT) as "Erros"
  from KV_VEN
  left join KV_LID on KV_LID.CODFIL = KV_VEN.CODFIL and KV_LID.NUMECF = KV_VEN.NUMECF and KV_LID.TRN_ID = KV_VEN.TRN_ID
 where 1 = 1
/*<opcional>*/   and KV_VEN.CHAVEA = :str_Chave/*</opcional>*/
/*<opcional>*/   and KV_VEN.CODFIL = :str_Filial/*</opcional>*/
/*<opcional>*/   and KV_VEN.CODSER = :str_Serie/*</opcional>*/
/*<opcional>*/   and KV_VEN.NUMECF = :str_ECF/*</opcional>*/
/*<opcional>*/   and KV_VEN.CNT_RO = :int_CRO/*</opcional>*/
/*<opcional>*/   and KV_VEN.NUMNOT = lpad(:str_Numero, 6)/*</opcional>*/
/*<opcional>*/   and KV_LID.vq7_id = :int64_ID/*</opcional>*/
/*<opcional>*/   and KV_LID.INSTAL = :int_Instalacao/*</opcional>*/
