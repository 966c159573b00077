-- C 526 Restrições do cliente
select RES.TIPRES as "Tipo",
       RES.RESTRI as "Restricao",
       sum(RES.DIVIDA) + :real_Valor as "Divida",
       sum(RES.OCORRE) as "Ocorrencias",
       min(coalesce(RES.LIMITE, 0)) as "Limite"
  from (select TV_RES_002_VQ7T.TIPRES, TV_RES_002_VQ7T.RESTRI, TV_RES_002_VQ7T.DIVIDA, TV_RES_002_VQ7T.OCORRE,
               TV_RES_002_VQ7T.LIMITE
          from TV_RES_002_VQ7T
         where exists (select 1 from (:set_Documentos) DOC where TV_RES_002_VQ7T.NUMDOC like DOC.Chave)
/*<opcional>*/        union all
        select TIPRES, RESTRI, DIVIDA, OCORRE, LIMITE from TV_RES_001_VQ7T where (FILCLI, CODCLI) in (:set_Clientes)
        union all
        select TIPRES, RESTRI, DIVIDA, OCORRE, LIMITE from TV_RES_003_VQ7T where (FILCLI, CODCLI) in (:set_Clientes)
        union all
        select TIPRES, RESTRI, DIVIDA, OCORRE, LIMITE from TV_RES_004_VQ7T where (FILCLI, CODCLI) in (:set_Clientes)
        union all
        select TIPRES, RESTRI, DIVIDA, OCORRE, LIMITE from TV_RES_006_VQ7T where (FILCLI, CODCLI) in (:set_Clientes)/*</opcional>*/
/*<opcional>*/        union all
        select 0, rpad('Cheque desta placa devolvido ', 31), KV_CHR.VLRCHE, 1, 0
          from KV_CHR
         where KV_CHR.FLGEST = 'V'
           and KV_CHR.PLACAS = :str_Placas
           and not exists (select 1 from (:set_Documentos) DOC where KV_CHR.NUMDOC like DOC.Chave)/*</opcional>*/
       ) RES
 group by RES.TIPRES, RES.RESTRI
having RES.TIPRES <> 1 or max(coalesce(RES.LIMITE, 0)) < sum(RES.DIVIDA) + :real_Valor
