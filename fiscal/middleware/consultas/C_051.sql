-- C 51 Usuario
select cast(KV_USU.FILUSU || KV_USU.CODUSU as varchar(9)) as "Usu_Chave",
       KV_USU.APEUSU as "Usu_Apelido",
       cast(KV_USU.FILCLI || KV_USU.CODCLI as varchar(9)) as "Usu_ParChave",
       cast(case when trim(KV_USU.CHVMAT) is null or trim(KV_USU.CHVMAT) = '' then to_char(to_number(KV_USU.CODEXT))
                 else KV_USU.CHVMAT end as varchar(15)) as "Usu_Matricula",
       KV_USU.PERCOM as "Usu_Comissao",
       cast(KV_USU.FILDIF || KV_USU.SEQDIF || KV_USU.TIPDIF as varchar(14)) as "Usu_CtaDiferencaChave",
       KV_USU.FILATV as "Usu_FilChave",
       cast(case when coalesce(KV_USU.SIGNAT, 0) >= 0 then 'true' else 'false' end as varchar(5)) as "B_Usu_Ativo",
       KV_USU.CSENHA as "Usu_Senha",
       KV_USU.VALSEN as "Usu_ValidadeSenha",
       PERMISSOESUSUARIO(KV_USU.FILUSU, KV_USU.CODUSU, 'F', 'T') as "Usu_Permissoes",
       cast(case when KV_USU.FILCLI = '001' and KV_USU.CODCLI = '     0' then 9 else KV_USU.NIVUSU end as numeric(1)) as "Usu_Nivel"
  from KV_USU
 where KV_USU.ATU_EM >= :dateHour_Inicio
   and KV_USU.ATU_EM < :dateHour_Fim
