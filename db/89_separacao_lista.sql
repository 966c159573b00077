-- The separation list report of the sales program: the server routines it calls. Development forms of the back
-- office's own.

SET search_path = public, dialeto, oracle, pg_catalog;

-- An open separation row (state 'A', FILVOL the document's branch) for every goods item of an open DAV and of an
-- invoice not cancelled that has no row yet.
CREATE FUNCTION cria_separacao() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO kv_ivo (filvol, filped, tipped, numped, numite, flgest)
    SELECT ior.codfil, ior.codfil, ior.tipped, ior.numped, ior.numite, 'A'
      FROM kv_orc orc
      JOIN kv_ior ior ON ior.codfil = orc.codfil AND ior.tipped = orc.tipped AND ior.numped = orc.numped
      JOIN tv_ipr ipr ON ipr.filmat = ior.filmat AND ipr.codmat = ior.codmat AND ipr.codcor = ior.codcor
                     AND ipr.codtam = ior.codtam AND ipr.tippro = 0
     WHERE orc.flgest = 'A'
       AND NOT EXISTS (SELECT 1 FROM kv_ivo ivo WHERE ivo.filped = ior.codfil AND ivo.tipped = ior.tipped
                          AND ivo.numped = ior.numped AND ivo.numite = ior.numite)
     ORDER BY ior.codfil, ior.tipped, ior.numped, ior.numite;
    INSERT INTO kv_ivo (filvol, filive, seqive, numive, flgest)
    SELECT ive.codfil, ive.codfil, ive.sequen, ive.numite, 'A'
      FROM kv_ven ven
      JOIN kv_ive ive ON ive.codfil = ven.codfil AND ive.sequen = ven.sequen
      JOIN tv_ipr ipr ON ipr.filmat = ive.filmat AND ipr.codmat = ive.codmat AND ipr.codcor = ive.codcor
                     AND ipr.codtam = coalesce(ive.embori, ive.codtam) AND ipr.tippro = 0
     WHERE coalesce(ven.flgest, 'A') <> 'C'
       AND NOT EXISTS (SELECT 1 FROM kv_ivo ivo WHERE ivo.filive = ive.codfil AND ivo.seqive = ive.sequen
                          AND ivo.numive = ive.numite)
     ORDER BY ive.codfil, ive.sequen, ive.numite;
END $$;

-- What is left to separate of a DAV item (when its key is given) or of an invoice item: its quantity less what its
-- rows not cancelled hold or declare missing, never below 0. One branch per kind of key, so that each look-up of the
-- rows goes through its index.
CREATE FUNCTION qtd_a_separar(pfilive varchar, pseqive varchar, pnumive integer, pfilped varchar, ptipped varchar,
                              pnumped varchar, pnumite integer)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
    vquantidade numeric;
    vfeito numeric;
BEGIN
    IF pfilped IS NOT NULL THEN
        SELECT ior.qtdite INTO vquantidade FROM kv_ior ior
         WHERE ior.codfil = pfilped AND ior.tipped = ptipped AND ior.numped = pnumped AND ior.numite = pnumite;
        SELECT sum(coalesce(ivo.contem, 0) + coalesce(ivo.qtdfal, 0)) INTO vfeito FROM kv_ivo ivo
         WHERE ivo.filped = pfilped AND ivo.tipped = ptipped AND ivo.numped = pnumped AND ivo.numite = pnumite
           AND coalesce(ivo.flgest, 'A') <> 'C';
    ELSE
        SELECT ive.qtdmov INTO vquantidade FROM kv_ive ive
         WHERE ive.codfil = pfilive AND ive.sequen = pseqive AND ive.numite = pnumive;
        SELECT sum(coalesce(ivo.contem, 0) + coalesce(ivo.qtdfal, 0)) INTO vfeito FROM kv_ivo ivo
         WHERE ivo.filive = pfilive AND ivo.seqive = pseqive AND ivo.numive = pnumive
           AND coalesce(ivo.flgest, 'A') <> 'C';
    END IF;
    RETURN greatest(0, coalesce(vquantidade, 0) - coalesce(vfeito, 0));
END $$;

