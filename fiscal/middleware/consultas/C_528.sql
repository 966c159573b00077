-- C 528 Inicialização
select KV_USU.CSENHA as "Senha",
       cast(case when coalesce(KV_USU.SIGNAT, 0) >= 0 then 'true' else 'false' end as varchar(5)) as "B_UsuarioAtivo",
       KV_USU.VALSEN as "ValidadeDaSenha",
       cast(case when substr(PERMISSOESUSUARIO(KV_USU.FILUSU, KV_USU.CODUSU), to_number(substr(:str_Numero, 1, 3)), 1) = 'S' then 'true' else 'false' end as varchar(5)) as "B_TemPermissao",
       cast(case when coalesce(KV_IDF.MANUT, 'T') = 'T' then 'true' else 'false' end as varchar(5)) as "B_EmManutencao",
       KV_IDF.VERBAS as "VersaoDaBase",
       cast(KV_CFG.VC_FILCLI || KV_CFG.VC_CODCLI as varchar(9)) as "Consumidor",
       ECF."Filial",
       ECF."NumeroECF",
       ECF."NumeroSerie",
       ECF."SiglaUF",
       ECF."CNPJ",
       ECF."Instalacoes",
       ECF."UltimoCOO",
       ECF."IPMiddle",
       ECF."PortaMiddle",
       ECF."ServidorPreVenda",
       ECF."ChaveEmpresa",
       ECF."UltimoDAV",
       ECF."UltimaOS"
  from KV_USU
 cross join KV_IDF
 cross join KV_CFG
  left join (select TD_ECF.FILECF as "Filial",
               TD_ECF.NUMECF as "NumeroECF",
               trim(TD_ECF.SERECF) as "NumeroSerie",
               max(KV_END.SIGEST) as "SiglaUF",
               max(case when length(trim(KV_END.NUMDOC)) = 14 then trim(KV_END.NUMDOC) else trim(KV_CLI.NUMDOC) end) as "CNPJ",
               coalesce(max(KV_LID.INSTAL) + 1, 1) as "Instalacoes",
               greatest(coalesce(max(KV_LID.TRN_ID), 0), coalesce(max(KV_LID.CONCOO), 0)) as "UltimoCOO",
               max(TD_FIL.IP_MIDDLE) as "IPMiddle",
               max(TD_FIL.PORTA_MIDDLE) as "PortaMiddle",
               cast(max(TD_FIL.IP_PEDIXLOCAL) as varchar(20)) as "ServidorPreVenda",
               substr(max(TD_FIL.NUMSER), 4, 4) as "ChaveEmpresa",
               (select coalesce(max(to_number(case when LeParametroBoo('USA_PEDIX_DESK_WEB', TD_ECF.FILECF, null, null, null) = 'F'
                                                then KV_ORC.NUMPED else KV_ORC.NUMPED_RE end)), 0)
                  from KV_ORC
                 where KV_ORC.CODFIL = TD_ECF.FILECF and KV_ORC.TIPPED = 'O') as "UltimoDAV",
               (select coalesce(max(to_number(case when LeParametroBoo('USA_PEDIX_DESK_WEB', TD_ECF.FILECF, null, null, null) = 'F'
                                                then KV_ORC.NUMPED else KV_ORC.NUMPED_RE end)), 0)
                  from KV_ORC
                 where KV_ORC.CODFIL = TD_ECF.FILECF and KV_ORC.TIPPED = 'S') as "UltimaOS"
               from TD_ECF
               left join KV_LID on KV_LID.CODFIL = TD_ECF.FILECF and KV_LID.NUMECF = TD_ECF.NUMECF
               left join KV_CLI on KV_CLI.FILCLI = TD_ECF.FILECF and KV_CLI.CODCLI = '     0'
               left join TD_FIL on TD_FIL.CODFIL = TD_ECF.FILECF
               left join KV_END on KV_END.FILCLI = KV_CLI.FILCLI and KV_END.CODCLI = KV_CLI.CODCLI
                               and KV_END.FILEND = KV_CLI.FILCLI and KV_END.NUMEND = KV_CLI.NUMEND
              where upper(TD_ECF.MAQECF) = upper(:str_ECF)
              group by TD_ECF.FILECF, TD_ECF.NUMECF, TD_ECF.SERECF) ECF on 1 = 1
 where coalesce(KV_USU.CHVMAT, to_char(to_number(KV_USU.CODEXT))) = :str_Usuario
    or KV_USU.APEUSU = :str_Usuario
