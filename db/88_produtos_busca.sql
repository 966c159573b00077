-- Product finder, wholesale entry and phonetic search of the sales program: the product view TV_IPR with the
-- grade columns the finders read, the sound key of product names and produtos_nomes.

SET search_path = public, dialeto, oracle, pg_catalog;

-- TV_IPR gains, after its earlier columns: the size's package factor FATCON (1 when none), the colour and size
-- positions ORDDIV and ORDSUB, the grade list CODGRA, the sold size CODSAL of a packaged cell (NULL for a cell
-- counted in its own size), the colour and size names NOMDIV and NOMSUB, and product columns the searches and
-- labels read; last the purchase price and the weights of the cell, else of the product (the bonus redemption).
CREATE OR REPLACE VIEW tv_ipr AS
SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam, gra.refpro, gra.itediv, gra.itesub,
       pro.desmat, pro.espmat, pro.refbas, pro.depart, pro.class1, pro.class2, pro.class3, pro.class4,
       pro.desmat AS nompro, CAST(med.unimed AS VARCHAR(6)) AS meduni, gra.codfis, pro.arrtru, pro.iiptpr,
       pro.codncm, pro.codces, pro.signat, coalesce(gra.graati, 'T') AS graati, pro.tippro, pro.codfps,
       gra.precov, mar.desmar AS marca,
       coalesce(sub.fatcon, 1) AS fatcon, coalesce(div.orddiv, 0) AS orddiv, coalesce(sub.ordsub, 0) AS ordsub,
       pro.codgra,
       CAST(CASE WHEN dsub.codsal <> gra.codtam AND coalesce(sub.fatcon, 1) <> 1 THEN dsub.codsal END AS VARCHAR(5))
           AS codsal,
       coalesce(div.nomite, gra.itediv) AS nomdiv, coalesce(sub.nomite, gra.itesub) AS nomsub,
       pro.flgser, gra.usabon, gra.qtdbon, pro.qtdmul, pro.filmar, pro.codmar, pro.laboratorio,
       coalesce(gra.locali, pro.locali) AS locali, pro.usalot, pro.contra, pro.nomimg, gra.codext,
       gra.signat AS sigcel,
       coalesce(gra.precom, pro.precom) AS precom, coalesce(gra.pesliq, pro.pesliq) AS pesliq,
       coalesce(gra.pesbru, pro.pesbru) AS pesbru
  FROM kv_gra gra
  JOIN kv_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat
  LEFT JOIN td_med med ON med.codtab = pro.unidad
  LEFT JOIN kv_mar mar ON mar.codmar = pro.codmar
  LEFT JOIN td_gra dgra ON dgra.codtab = pro.codgra
  LEFT JOIN kv_div div ON div.coddiv = dgra.coddiv AND div.codite = gra.codcor
  LEFT JOIN kv_sub sub ON sub.codsub = dgra.codsub AND sub.codite = gra.codtam
  LEFT JOIN td_sub dsub ON dsub.codtab = dgra.codsub;

-- The sound key of a word or text in Portuguese: upper case without accents, "Ç" as "S"; PH as F, CH and SH as
-- X, LH as L, NH as N, QU and Q as K, C before E/I as S, other C as K, G before E/I as J, GU before E/I as G,
-- SC before E/I as S, Z as S, W as V, Y as I; H dropped; what is not a letter or digit dropped; doubled
-- letters kept once. "CIMENTO" and "SIMENTO" give the same key.
CREATE FUNCTION chave_fonetica(ptexto text) RETURNS text
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
    s text := upper(translate(coalesce(ptexto, ''),
                              'áàâãäéèêëíìîïóòôõöúùûüçñÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑ',
                              'aaaaaeeeeiiiiooooouuuusnAAAAAEEEEIIIIOOOOOUUUUSN'));
BEGIN
    s := regexp_replace(s, '[^A-Z0-9]', '', 'g');
    s := replace(s, 'PH', 'F');
    s := replace(replace(s, 'CH', 'X'), 'SH', 'X');
    s := replace(replace(s, 'LH', 'L'), 'NH', 'N');
    s := regexp_replace(s, 'SC([EI])', 'S\1', 'g');
    s := regexp_replace(s, 'C([EI])', 'S\1', 'g');
    s := replace(s, 'C', 'K');
    s := replace(s, 'QU', 'K');
    s := replace(s, 'Q', 'K');
    s := regexp_replace(s, 'G([EI])', 'J\1', 'g');
    s := regexp_replace(s, 'GU([EI])', 'G\1', 'g');
    s := translate(s, 'ZWY', 'SVI');
    s := replace(s, 'H', '');
    RETURN regexp_replace(s, '(.)\1+', '\1', 'g');
END;
$$;

-- The products whose description (DESMAT) has, for each word of the text, a word starting with it: compared by
-- their sound keys in mode 1, as written (upper case) in mode 0. A blank text finds nothing.
CREATE FUNCTION produtos_nomes(pmodo numeric, ptexto text)
RETURNS TABLE (filmat varchar, codmat varchar)
LANGUAGE sql STABLE
AS $$
SELECT pro.filmat, pro.codmat
  FROM kv_pro pro
 WHERE btrim(coalesce(ptexto, '')) <> ''
   AND NOT EXISTS (
       SELECT 1
         FROM regexp_split_to_table(btrim(ptexto), '\s+') pal(palavra)
        WHERE NOT EXISTS (
              SELECT 1
                FROM regexp_split_to_table(coalesce(pro.desmat, ''), '\s+') nom(palavra)
               WHERE CASE WHEN pmodo = 1
                          THEN left(chave_fonetica(nom.palavra), length(chave_fonetica(pal.palavra)))
                               = chave_fonetica(pal.palavra)
                          ELSE left(upper(nom.palavra), length(pal.palavra)) = upper(pal.palavra)
                     END))
$$;

