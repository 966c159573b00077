-- C 81 Fidelização
select cast(TD_FID.CODTAB as varchar(5)) as "Fid_Chave",
       TD_FID.DESFID as "Fid_Nome",
       cast(case when coalesce(TD_FID.ATIFID, 'F') = 'F' then 'false' else 'true' end as varchar(5)) as "B_Fid_Ativa",
       TD_FID.PERFID as "Fid_Percentual",
       TD_FID.IMGFID as "Fid_LinkImagem",
       TD_FID.CLAFID as "Fid_Classe"
  from TD_FID
