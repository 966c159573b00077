-- C 66 Feriados
select cast(KV_FER.CODFIL || KV_FER.SEQUEN as char(13)) as "Fer_Chave",
       KV_FER.MOTIVO as "Fer_Motivo",
       KV_FER.DIAFER as "Fer_Dia",
       KV_FER.MESFER as "Fer_Mes",
       KV_FER.ANOFER as "Fer_Ano",
       KV_FER.FILFER as "Fer_FilChave",
       cast('true' as varchar(5)) as "B_Fer_Ativo"
  from KV_FER
