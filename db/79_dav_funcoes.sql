-- Server functions of the DAV screen's queries: the full text of an address, the plain text of a rich-text
-- observation, the flag of a state, the operating-expense rates, the non-zero choice and the text of the
-- stock places.

SET search_path = public, dialeto, oracle, pg_catalog;

-- One line of a partner's address: street, number, complement, district, city - state, CEP; at most 255
-- characters; NULL when the address does not exist.
CREATE FUNCTION EnderecoCompleto(pfilcli varchar, pcodcli varchar, pfilend varchar, pnumend integer)
RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT substr(concat_ws(', ', nullif(trim(e.endere), ''), nullif(trim(e.numero), ''), nullif(trim(e.comple), ''),
                            nullif(trim(e.bairro), ''),
                            nullif(concat_ws(' - ', nullif(trim(m.nomcid), ''), nullif(trim(coalesce(m.sigest, e.sigest)), '')), ''),
                            CASE WHEN e.codcep IS NOT NULL THEN 'CEP ' || trim(e.codcep) END), 1, 255)::varchar
      FROM kv_end e
      LEFT JOIN kv_mun m ON m.codigo = e.codcid
     WHERE e.filcli = pfilcli AND e.codcli = pcodcli AND e.filend = pfilend AND e.numend = pnumend
$$;

-- The plain text of a rich text, lines joined by CR LF: paragraphs and line breaks end lines, tabs stay,
-- \'hh is read as Windows-1252 and \uN as Unicode; font, colour, style, picture and other hidden groups are
-- skipped. A text that does not start with "{\rtf" is returned as it is, without carriage returns.
CREATE FUNCTION Rtf2Txt(prtf text)
RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    ocultos CONSTANT text[] := ARRAY['fonttbl', 'colortbl', 'stylesheet', 'info', 'pict', 'object', 'header', 'footer',
        'headerl', 'headerr', 'footerl', 'footerr', 'themedata', 'colorschememapping', 'latentstyles', 'datastore',
        'listtable', 'listoverridetable', 'rsidtbl', 'generator', 'xmlnstbl', 'pgdsctbl', 'filetbl', 'revtbl'];
    linhas text[] := '{}';
    linha text := '';
    algum boolean := false;
    pilha_oculto boolean[] := ARRAY[false];
    pilha_uc integer[] := ARRAY[1];
    pular integer := 0;
    i integer := 1;
    n integer;
    c text;
    d text;
    palavra text;
    temparam boolean;
    param integer;
    ps integer;
    topo integer;
BEGIN
    IF prtf IS NULL THEN
        RETURN NULL;
    END IF;
    IF left(prtf, 5) <> '{\rtf' THEN
        linhas := string_to_array(replace(prtf, chr(13), ''), chr(10));
        IF linhas[array_length(linhas, 1)] = '' THEN
            linhas := linhas[1:array_length(linhas, 1) - 1];
        END IF;
        RETURN nullif(array_to_string(linhas, chr(13) || chr(10)), '');
    END IF;
    n := length(prtf);
    WHILE i <= n LOOP
        c := substr(prtf, i, 1);
        topo := array_length(pilha_oculto, 1);
        IF c = '{' THEN
            pilha_oculto := pilha_oculto || pilha_oculto[topo];
            pilha_uc := pilha_uc || pilha_uc[topo];
            i := i + 1;
        ELSIF c = '}' THEN
            IF topo > 1 THEN
                pilha_oculto := pilha_oculto[1:topo - 1];
                pilha_uc := pilha_uc[1:topo - 1];
            END IF;
            i := i + 1;
        ELSIF c = chr(13) OR c = chr(10) THEN
            i := i + 1;
        ELSIF c <> '\' THEN
            IF pular > 0 THEN
                pular := pular - 1;
            ELSIF NOT pilha_oculto[topo] THEN
                linha := linha || c;
                algum := true;
            END IF;
            i := i + 1;
        ELSE
            i := i + 1;
            EXIT WHEN i > n;
            d := substr(prtf, i, 1);
            IF d IN ('\', '{', '}') THEN
                IF pular > 0 THEN
                    pular := pular - 1;
                ELSIF NOT pilha_oculto[topo] THEN
                    linha := linha || d;
                    algum := true;
                END IF;
                i := i + 1;
            ELSIF d = '''' THEN
                IF pular > 0 THEN
                    pular := pular - 1;
                ELSIF NOT pilha_oculto[topo] AND substr(prtf, i + 1, 2) ~ '^[0-9A-Fa-f]{2}$' THEN
                    linha := linha || convert_from(decode(substr(prtf, i + 1, 2), 'hex'), 'WIN1252');
                    algum := true;
                END IF;
                i := i + 3;
            ELSIF d = '*' THEN
                pilha_oculto[topo] := true;
                i := i + 1;
            ELSIF d = '~' THEN
                IF NOT pilha_oculto[topo] THEN
                    linha := linha || chr(160);
                END IF;
                i := i + 1;
            ELSIF d !~ '^[A-Za-z]$' THEN
                i := i + 1;
            ELSE
                palavra := substring(substr(prtf, i) FROM '^[A-Za-z]+');
                i := i + length(palavra);
                temparam := false;
                ps := i;
                IF substr(prtf, i, 1) ~ '^[-0-9]$' THEN
                    i := i + 1;
                    WHILE i <= n AND substr(prtf, i, 1) ~ '^[0-9]$' LOOP
                        i := i + 1;
                    END LOOP;
                    param := coalesce(nullif(nullif(substr(prtf, ps, i - ps), '-'), '')::integer, 0);
                    temparam := true;
                END IF;
                IF substr(prtf, i, 1) = ' ' THEN
                    i := i + 1;
                END IF;
                IF palavra = ANY (ocultos) THEN
                    pilha_oculto[topo] := true;
                ELSIF pilha_oculto[topo] THEN
                    NULL;
                ELSIF palavra IN ('par', 'line', 'sect', 'page') THEN
                    linhas := linhas || linha;
                    linha := '';
                    algum := false;
                ELSIF palavra = 'tab' THEN
                    linha := linha || chr(9);
                    algum := true;
                ELSIF palavra = 'uc' AND temparam THEN
                    pilha_uc[topo] := param;
                ELSIF palavra = 'u' AND temparam THEN
                    linha := linha || chr(CASE WHEN param < 0 THEN param + 65536 ELSE param END);
                    algum := true;
                    pular := pilha_uc[topo];
                ELSIF palavra = 'emdash' THEN
                    linha := linha || chr(8212);
                ELSIF palavra = 'endash' THEN
                    linha := linha || chr(8211);
                ELSIF palavra = 'bullet' THEN
                    linha := linha || chr(8226);
                ELSIF palavra IN ('lquote', 'rquote') THEN
                    linha := linha || '''';
                ELSIF palavra IN ('ldblquote', 'rdblquote') THEN
                    linha := linha || '"';
                END IF;
            END IF;
        END IF;
    END LOOP;
    IF algum OR linha <> '' THEN
        linhas := linhas || linha;
    END IF;
    RETURN nullif(array_to_string(linhas, chr(13) || chr(10)), '');
END;
$$;

-- The letter of a state, for queries that compare a column with it ('C' cancelled, 'A' open ...).
CREATE FUNCTION RETORNAFLAG(pflag varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$ SELECT upper(substr(pflag, 1, 1))::varchar $$;

-- The first of the two values that is neither NULL nor 0; else the second (0 when NULL).
CREATE FUNCTION NVLZ(pvalor numeric, palternativo numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN coalesce(pvalor, 0) <> 0 THEN pvalor ELSE coalesce(palternativo, 0) END $$;

-- The stock places of a balance row joined by ", " (missing ones skipped); NULL when none.
-- STABLE like concat_ws, so that queries inline it instead of calling it per row.
CREATE FUNCTION FormataLocalizacao(plocal1 varchar, plocal2 varchar, plocal3 varchar)
RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT nullif(concat_ws(', ', nullif(trim(plocal1), ''), nullif(trim(plocal2), ''), nullif(trim(plocal3), '')), '')::varchar
$$;

-- Operating-expense rates of a price table for a product's classes, department and a branch: the fixed rate
-- PERFIX and the variable one PERVAR of the most specific row (a row naming the branch before one for every
-- branch, then the one naming more of the classes and department); no row when none applies. A query joins it
-- LATERAL, which the planner inlines.
CREATE FUNCTION DespesasOperacionais(pfilpre varchar, pcodpre integer, pclass1 varchar, pclass2 varchar,
                                     pclass3 varchar, pclass4 varchar, pdepart varchar, pcodfil varchar)
RETURNS TABLE (perfix numeric, pervar numeric)
LANGUAGE sql STABLE AS $$
    SELECT d.perfix, d.pervar
      FROM kv_dop d
     WHERE (d.filpre IS NULL OR (d.filpre = pfilpre AND d.codpre = pcodpre))
       AND (d.codfil IS NULL OR d.codfil = pcodfil)
       AND (d.class1 IS NULL OR d.class1 = pclass1) AND (d.class2 IS NULL OR d.class2 = pclass2)
       AND (d.class3 IS NULL OR d.class3 = pclass3) AND (d.class4 IS NULL OR d.class4 = pclass4)
       AND (d.depart IS NULL OR d.depart = pdepart)
     ORDER BY (d.codfil IS NOT NULL) DESC, (d.filpre IS NOT NULL) DESC,
              (d.class1 IS NOT NULL)::int + (d.class2 IS NOT NULL)::int + (d.class3 IS NOT NULL)::int
              + (d.class4 IS NOT NULL)::int + (d.depart IS NOT NULL)::int DESC, d.sequen
     LIMIT 1
$$;

-- One of the two rates above: 'F' the fixed one, 'V' the variable one; 0 when none applies.
CREATE FUNCTION DespesaOperacional(ptipo varchar, pfilpre varchar, pcodpre integer, pclass1 varchar, pclass2 varchar,
                                   pclass3 varchar, pclass4 varchar, pdepart varchar, pcodfil varchar)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT CASE WHEN upper(ptipo) = 'F' THEN d.perfix ELSE d.pervar END
                       FROM DespesasOperacionais(pfilpre, pcodpre, pclass1, pclass2, pclass3, pclass4, pdepart,
                                                 pcodfil) d), 0)
$$;

