-- The DAV print of the fiscal library: the product view TV_IPR (30_estoque.sql) gains the brand of the
-- product, MARCA, the description of its KV_MAR row (78_dav.sql, loaded after the view was made).
CREATE OR REPLACE VIEW tv_ipr AS
SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam, gra.refpro, gra.itediv, gra.itesub,
       pro.desmat, pro.espmat, pro.refbas, pro.depart, pro.class1, pro.class2, pro.class3, pro.class4,
       pro.desmat AS nompro, CAST(med.unimed AS VARCHAR(6)) AS meduni, gra.codfis, pro.arrtru, pro.iiptpr,
       pro.codncm, pro.codces, pro.signat, coalesce(gra.graati, 'T') AS graati, pro.tippro, pro.codfps,
       gra.precov, mar.desmar AS marca
  FROM kv_gra gra
  JOIN kv_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat
  LEFT JOIN td_med med ON med.codtab = pro.unidad
  LEFT JOIN kv_mar mar ON mar.codmar = pro.codmar;
