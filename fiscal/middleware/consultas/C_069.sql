-- C 69 SQL de fórmulas
select KV_QRY.QRYCHV as "SQL_Chave",
       cast(case when KV_QRY.QRYATI = 'T' then 'true' else 'false' end as varchar(5)) as "B_SQL_Ativo",
       KV_QRY.QRYEXP as "SQL_Expressao"
  from KV_QRY
