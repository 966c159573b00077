-- C 1 InicioCarga
select to_char(Agora(), 'DD-MM-YYYY HH24.MI.SS') as "HoraDoServidor",
       to_char(greatest(KV_CFG.ATU_EM, KV_ATU.ATU_EM), 'DD-MM-YYYY HH24.MI.SS') as "Cfg_AtualizadoEm"
  from KV_CFG, KV_ATU
 where KV_ATU.DESATU = 'CONFIGURACAO'
